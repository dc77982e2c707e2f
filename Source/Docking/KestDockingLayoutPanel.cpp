#include "KestDockingLayoutPanel.h"

#include "KestAssert.h"
#include "KestDockingControlPanel.h"

TKestDockLayoutPanel::TKestDockLayoutPanel(TKestDockPanelManager *Manager, const QString &ClassName)
    : TKestDockPanelBase(Manager, ClassName, TKestDockNodeRole::Layout)
{
}

TKestDockLayoutPanel::~TKestDockLayoutPanel()
{
    EndDragOfThis();
    // The engine frees a layout panel emptied; a node freed otherwise leaves its
    // children detached (they stay the engine's).
    for (TKestDockPanelBase *Child : FChildPanelList)
        OrphanChildForDeletion(Child);
    FChildPanelList.clear();
}

bool TKestDockLayoutPanel::CanDock(TKestDockPanelArea Area, TKestDockPanelBase *DragPanel, bool)
{
    return IsValidDockArea(Area) && GetAllowedAreas(DragPanel, KestDockClass::ControlPanel).Contains(Area);
}

TKestDockPanelArray TKestDockLayoutPanel::FindPanels(const QString &ClassName)
{
    TKestDockPanelArray Result;
    if (ClassNameIs(ClassName)) {
        // An empty panel of the sought class hides its subtree as well.
        if (IsEmpty())
            return Result;
        Result.push_back(this);
    }
    for (TKestDockPanelBase *Child : FChildPanelList) {
        TKestDockPanelArray Found = Child->FindPanels(ClassName);
        Result.insert(Result.end(), Found.begin(), Found.end());
    }
    return Result;
}

bool TKestDockLayoutPanel::IsEmpty() const
{
    for (const TKestDockPanelBase *Child : FChildPanelList)
        if (!Child->IsEmpty())
            return false;
    return true;
}

int TKestDockLayoutPanel::ContainsPanel(const TKestDockPanelBase *PanelBase) const
{
    if (PanelBase == this)
        return 1;
    for (size_t I = 0; I < FChildPanelList.size(); ++I)
        if (FChildPanelList[I]->ContainsPanel(PanelBase) != -1)
            return int(I);
    return -1;
}

void TKestDockLayoutPanel::ChildLayoutChanged()
{
    if (GetParentPanel())
        GetParentPanel()->ChildLayoutChanged();
    if (DockWindow() && DockWindow()->IsFloatingWindow())
        DockWindow()->ChildLayoutChanged();
}

void TKestDockLayoutPanel::ParentLayoutChanged()
{
    for (TKestDockPanelBase *Child : TKestDockPanelArray(FChildPanelList))
        Child->ParentLayoutChanged();
}

TKestDockPanelAreas TKestDockLayoutPanel::GetAllowedAreas(TKestDockPanelBase *PanelBase, const QString &ClassName)
{
    TKestDockPanelAreas Result;
    if (!PanelBase)
        return Result;
    for (TKestDockPanelBase *Found : PanelBase->FindPanels(ClassName)) {
        auto *Control = qobject_cast<TKestDockControlPanel *>(Found);
        if (!Control)
            continue;
        for (int A = 0; A <= int(TKestDockPanelArea::InsideDockPanelArea); ++A)
            if (Control->IsAreaAllowed(TKestDockPanelArea(A)))
                Result.Include(TKestDockPanelArea(A));
    }
    return Result;
}

bool IsLayoutPanelKind(const TKestDockPanelBase *Panel, TKestDockLayoutPanel::Kind Kind)
{
    auto *Layout = qobject_cast<const TKestDockLayoutPanel *>(Panel);
    return Layout && Layout->GetLayoutType() == Kind;
}

TKestDockLayoutPanel *AsLayoutPanel(TKestDockPanelBase *Panel, TKestDockLayoutPanel::Kind Kind)
{
    return IsLayoutPanelKind(Panel, Kind) ? static_cast<TKestDockLayoutPanel *>(Panel) : nullptr;
}
