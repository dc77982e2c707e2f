/*
 * Turns a cursor point into a dock target without changing the panel tree. The constructor reads
 * the features of the dragged control panels once, and Find then hands one root after another to
 * SnapToLayout until one accepts. SnapToLayout picks a panel under the point, tries a tab attach,
 * then asks SnapToEdgeArea for a side, CanDockAt for permission and PreviewRect for the rectangle
 * to show. The manager and the dragged panel are held as raw pointers, so both must outlive the
 * search.
 */
#include "KestDockingDropTarget.h"

#include "KestAssert.h"
#include "KestDockingCentralPanel.h"
#include "KestDockingControlPanel.h"
#include "KestDockingEdgeRule.h"
#include "KestDockingLayoutEngine.h"
#include "KestDockingPanelManager.h"
#include "KestDockingSplitPanel.h"
#include "KestDockingTabbedPanel.h"
#include "KestDockingWindow.h"
#include "KestGeometry.h"

TKestDockDropTargetSearch::TKestDockDropTargetSearch(TKestDockPanelManager *Manager, TKestDockPanelBase *DragPanel)
    : FManager(Manager), FDragPanel(DragPanel)
{
    KEST_ASSERT(Manager && DragPanel);
    FScale = ControlScale(DragPanel);
    // One control panel that refuses to float or dock decides for the whole dragged panel.
    // Features changed after this point are not seen by the search.
    for (TKestDockPanelBase *P : DragPanel->FindPanels(KestDockClass::ControlPanel)) {
        auto *Control = static_cast<TKestDockControlPanel *>(P);
        const TKestDockPanelFeatures Features = Control->GetFeatures();
        if (!Features.Contains(TKestDockPanelFeature::DockPanelFloatable))
            FFloatable = false;
        if (!Features.Contains(TKestDockPanelFeature::DockPanelDockable) ||
            TKestDockLayoutPanel::GetAllowedAreas(Control, KestDockClass::ControlPanel).IsEmpty())
            FDockable = false;
    }
}

TKestDockDropTarget TKestDockDropTargetSearch::Find(TPoint Point) const
{
    TKestDockDropTarget Result;
    if (!FDockable)
        return Result;
    const TKestDockCustomWindow *Own = FDragPanel->TopDockWindow();
    for (TKestDockCustomWindow *Window : FManager->LayoutEngine()->GetWindowList()) {
        if (Window == Own || !Window->IsFloatingWindow() || !Window->IsVisible() || !Window->GetLayoutPanel())
            continue;
        if (SnapToLayout(Window->GetLayoutPanel(), Point, Result))
            return Result;
    }
    if (SnapToLayout(FManager->GetLayoutPanel(), Point, Result))
        return Result;
    return TKestDockDropTarget();
}

TKestDockPanelBase *TKestDockDropTargetSearch::PanelAtPoint(TKestDockPanelBase *Panel, TPoint Point)
{
    if (!Panel || !Panel->ScreenRect().Contains(Point))
        return nullptr;
    // The first child in list order that contains the point wins. A point inside a layout but in
    // none of its children yields the layout itself.
    if (auto *Layout = qobject_cast<TKestDockLayoutPanel *>(Panel))
        for (TKestDockPanelBase *Child : Layout->ChildPanelList())
            if (TKestDockPanelBase *Found = PanelAtPoint(Child, Point))
                return Found;
    return Panel;
}

bool TKestDockDropTargetSearch::SnapToLayout(TKestDockPanelBase *Root, TPoint Point, TKestDockDropTarget &Result) const
{
    TKestDockPanelBase *P = PanelAtPoint(Root, Point);
    // Climbs from a control panel to the layout holding it. Outside the root nothing is found and
    // the root itself is used, which lets a drag dock from beyond its border.
    while (P && !qobject_cast<TKestDockLayoutPanel *>(P) && !qobject_cast<TKestDockCentralControl *>(P))
        P = P->GetParentPanel();
    if (!P)
        P = Root;
    const TRect R = P->ScreenRect();
    auto *Group = qobject_cast<TKestDockTabbedLayoutPanel *>(P);
    // Tried before the edges: a title bar lies close to an edge of its group and would otherwise
    // give a side dock.
    if (Group && Group->CanDockInRect(R, Point) && CanAttach(P)) {
        Result = {P, NoDockPanelArea, true, R};
        return true;
    }
    const TKestDockPanelArea Area = SnapToEdgeArea({R, Point, P != Root, FFloatable, FScale});
    if (Area == NoDockPanelArea || !CanDockAt(P, Area, false))
        return false;
    Result = {P, Area, false, PreviewRect(Area, P)};
    return true;
}

bool TKestDockDropTargetSearch::CanDockAt(TKestDockPanelBase *Panel, TKestDockPanelArea Area, bool Center) const
{
    const TKestDockPanelAreas Allowed = TKestDockLayoutPanel::GetAllowedAreas(FDragPanel, KestDockClass::ControlPanel);
    // Permission for the inside area lets any side pass this check; the layout still has its own
    // say below.
    if (!Allowed.Contains(Area) && !Allowed.Contains(TKestDockPanelArea::InsideDockPanelArea))
        return false;
    if (auto *Layout = qobject_cast<TKestDockLayoutPanel *>(Panel))
        return Layout->CanDock(Area, FDragPanel, Center);
    return Panel == FManager->LayoutEngine()->GetCentralPanel();
}

bool TKestDockDropTargetSearch::CanAttach(TKestDockPanelBase *Panel) const
{
    if (auto *Layout = qobject_cast<TKestDockLayoutPanel *>(Panel))
        return Layout->CanDock(TKestDockPanelArea::InsideDockPanelArea, FDragPanel, false);
    return true;
}

TRect TKestDockDropTargetSearch::PreviewRect(TKestDockPanelArea Area, TKestDockPanelBase *Target) const
{
    TKestDockSplitLayoutPanel *SiteRoot = FManager->GetLayoutPanel();
    if (!Target)
        Target = SiteRoot;
    if (!Target)
        return TRect();
    const TKestDockCustomWindow *Window = Target->DockWindow();
    // A root has no parent split to measure in, so its own rectangle is divided.
    if (Target == SiteRoot || (Window && Window->IsFloatingWindow() && Window->GetLayoutPanel() == Target))
        return TKestDockSplitLayoutPanel::CalculatePanelsRectChild(Target, FDragPanel, Area);
    if (qobject_cast<TKestDockTabbedLayoutPanel *>(Target->GetParentPanel()))
        Target = Target->GetParentPanel();
    auto *Split = qobject_cast<TKestDockSplitLayoutPanel *>(Target->GetParentPanel());
    if (!Split)
        return TRect();
    const bool Horizontal = Area == TKestDockPanelArea::LeftDockPanelArea || Area == TKestDockPanelArea::RightDockPanelArea;
    // Follows InsertPanelIntoLayout: Left beside a target in a horizontal split adds a sibling
    // there, while Top wraps the target in a new split and takes room from the target alone.
    if (Split->IsHorizontal() == Horizontal)
        return Split->CalcInsertRectInSplit(Area, FDragPanel, Target);
    return TKestDockSplitLayoutPanel::CalculatePanelsRectChild(Target, FDragPanel, Area);
}
