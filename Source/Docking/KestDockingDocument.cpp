/*
 * Lays out the document area and decides which drags it takes. The area is a split whose document
 * groups each show one document at a time below a tab bar. A group's bar settles its own height
 * and visibility, and the placing of the documents reads both back, so the bar has to be up to
 * date first. The size a document is shown at is stored as its dock size, by the group and by the
 * document itself, under one shared test. Area and group answer drags separately: both look at
 * what the drag holds, the group also at its place in the split.
 */
#include "KestDockingDocument.h"

#include <QPainter>

#include "KestAssert.h"
#include "KestDockingCentralPanel.h"
#include "KestDockingLayoutEngine.h"
#include "KestDockingPanelManager.h"
#include "KestDockingTabBar.h"
#include "KestDockingTitleBar.h"
#include "KestDockingWindow.h"
#include "KestGeometry.h"
#include "KestPainter.h"

namespace {

constexpr TAlphaColor DocumentAreaColor = 0xFF808080;

bool HoldsDocuments(TKestDockPanelBase *Panel)
{
    return !Panel->FindPanels(KestDockClass::DocumentPanel).empty();
}

// Whether a document shown at a (non-empty) size remembers it. Slid out of a strip it
// does not: the popup is as long as its dock size, and the group's tabs would take
// their height off it at every pass. Nor while a layout file is read: the passes on
// the way lay it out at sizes from before, which a load into new panels would not
// see; the load's final pass gives it the size it is shown at.
bool TakesShownSize(const TKestDockControlPanel *Document, const TRectF &Rect)
{
    return !Rect.IsEmpty() && !Document->IsAutoHide()
           && Document->DockManager()->State() != TKestDockManagerState::dsReadState;
}

// Runs the side along the split's own direction (beside its children)?
bool AlongSplit(const TKestDockSplitLayoutPanel *Split, TKestDockPanelArea Area)
{
    // Any area other than top or bottom counts as left or right, so callers pass only real sides.
    // In a horizontal split Top gives true and Left false; in a vertical one it is the reverse.
    const bool TopOrBottom = Area == TKestDockPanelArea::TopDockPanelArea || Area == TKestDockPanelArea::BottomDockPanelArea;
    return Split->IsHorizontal() ? TopOrBottom : !TopOrBottom;
}

int CountChildren(const TKestDockLayoutPanel *Layout, const QString &ClassName)
{
    // Looks at direct children only; groups inside a nested split are not counted.
    return int(std::count_if(Layout->ChildPanelList().begin(), Layout->ChildPanelList().end(),
                             [&ClassName](const TKestDockPanelBase *P) { return P->ClassNameIs(ClassName); }));
}

} // namespace

// ---------------------------------------------------------------------------------
// TKestDockDocumentLayoutPanel

TKestDockDocumentLayoutPanel::TKestDockDocumentLayoutPanel(TKestDockPanelManager *Manager)
    : TKestDockSplitLayoutPanel(Manager, KestDockClass::DocumentLayout)
{
}

TKestDockPanelBase *TKestDockDocumentLayoutPanel::Clone(TKestDockPanelMap *PanelMap)
{
    return ClonePanel(this, PanelMap);
}

void TKestDockDocumentLayoutPanel::Assign(TKestDockPanelBase *Source, TKestDockPanelMap *PanelMap)
{
    auto *Area = qobject_cast<TKestDockDocumentLayoutPanel *>(Source);
    KEST_ASSERT(Area);
    TKestDockPanelBase::Assign(Source, PanelMap);
    SetHorizontal(Area->IsHorizontal());
    // The loop runs over a copy of the list, so a change to the source's children during cloning
    // cannot upset it.
    for (TKestDockPanelBase *Child : TKestDockPanelArray(Area->ChildPanelList())) {
        // The central control is never copied. Empty children are dropped only without a map; with
        // one they are cloned too.
        if (qobject_cast<TKestDockCentralControl *>(Child) || (!PanelMap && Child->IsEmpty()))
            continue;
        // A clone may be null; that child is then left out and the rest still follow.
        if (TKestDockPanelBase *Copy = Child->Clone(PanelMap))
            Copy->SetParentPanel(this);
    }
    SetGeometry(Area->GetGeometry());
}

bool TKestDockDocumentLayoutPanel::IsEmpty() const
{
    auto *Window = dynamic_cast<TKestDockWindow *>(TopDockWindow());
    // No floating or other TKestDockWindow on top: the central panel's visibility alone decides,
    // whatever documents are held.
    if (!Window)
        return !DockManager()->IsCentralPanelVisible();
    TKestDockLayoutPanel *Root = Window->GetLayoutPanel();
    // A window without a root layout counts as not empty.
    if (!Root)
        return false;
    // IsSplitEmpty calls the base test by its qualified name; a plain IsEmpty here would call this
    // method again without end.
    return IsSplitEmpty() && Root->FindPanels(KestDockClass::ControlPanel).empty();
}

bool TKestDockDocumentLayoutPanel::CanDock(TKestDockPanelArea Area, TKestDockPanelBase *DragPanel, bool Center)
{
    if (!TKestDockSplitLayoutPanel::CanDock(Area, DragPanel, Center))
        return false;
    if (!GetAllowedAreas(DragPanel, KestDockClass::DocumentPanel).Contains(Area))
        return false;
    // Both kinds must be in the drag: one with documents alone is refused here and is left to the
    // groups.
    return HoldsDocuments(DragPanel) && !DragPanel->FindPanels(KestDockClass::ControlPanel).empty()
           && Area == TKestDockPanelArea::InsideDockPanelArea;
}

TKestDockDocumentTabbedLayoutPanel *TKestDockDocumentLayoutPanel::GetActivTabbedLayout() const
{
    TKestDockPanelBase *Active = DockManager()->GetActiveDockPanel();
    // Stays null unless the active panel is a document sitting in a document group.
    TKestDockPanelBase *ActiveGroup = Active && Active->ClassNameIs(KestDockClass::DocumentPanel)
                                          ? qobject_cast<TKestDockDocumentTabbedLayoutPanel *>(Active->GetParentPanel())
                                          : nullptr;
    TKestDockDocumentTabbedLayoutPanel *First = nullptr;
    for (TKestDockPanelBase *Child : FChildPanelList) {
        KEST_ASSERT(Child);
        auto *Group = qobject_cast<TKestDockDocumentTabbedLayoutPanel *>(Child);
        if (!Group)
            continue;
        // An active group that belongs to another area never matches a child here, so the first
        // group is returned then.
        if (Group == ActiveGroup)
            return Group;
        if (!First)
            First = Group;
    }
    return First;
}

void TKestDockDocumentLayoutPanel::paintEvent(QPaintEvent *)
{
    QPainter Canvas(this);
    TKestPainter Painter(Canvas, 1.0);
    Painter.FillRect(ScaleRect(TRectF(0, 0, float(width()), float(height())), Painter.GetScaleFactor()),
                     DocumentAreaColor);
}

// ---------------------------------------------------------------------------------
// TKestDockDocumentTabbedLayoutPanel

TKestDockDocumentTabbedLayoutPanel::TKestDockDocumentTabbedLayoutPanel(TKestDockPanelManager *Manager)
    : TKestDockTabbedLayoutPanel(Manager, KestDockClass::DocumentTabbedLayout)
{
    // UpdateTabBar and SetChildrenGeometry put the bar at y 0 and the documents under it without
    // asking for the position, so they rely on this value.
    SetTabPosition(TKestDockTabPosition::TopTabPosition);
}

TKestDockPanelBase *TKestDockDocumentTabbedLayoutPanel::Clone(TKestDockPanelMap *PanelMap)
{
    return ClonePanel(this, PanelMap);
}

bool TKestDockDocumentTabbedLayoutPanel::CanDockBesideInSplit(TKestDockPanelArea Area, TKestDockPanelBase *DragPanel,
                                                             bool Center) const
{
    // The parent must be a split: CanDock checks that before it calls, and the pointer is used
    // untested here.
    auto *Split = qobject_cast<TKestDockSplitLayoutPanel *>(GetParentPanel());
    // With two tool groups in a horizontal split, Top and Bottom are refused while Left and Right
    // pass; with one tool group all four sides pass.
    if (Center)
        return !(CountChildren(Split, KestDockClass::TabbedLayout) > 1 && AlongSplit(Split, Area));
    TKestDockPanelArray Groups;
    for (TKestDockPanelBase *Child : Split->ChildPanelList())
        if (Child->ClassNameIs(KestDockClass::DocumentTabbedLayout))
            Groups.push_back(Child);
    const int I = IndexOfPanel(Groups, this);
    if (I >= 0) {
        const bool First = I == 0, Last = I == int(Groups.size()) - 1;
        const auto Before = Split->IsHorizontal() ? TKestDockPanelArea::LeftDockPanelArea : TKestDockPanelArea::TopDockPanelArea;
        const auto After = Split->IsHorizontal() ? TKestDockPanelArea::RightDockPanelArea : TKestDockPanelArea::BottomDockPanelArea;
        // Sides between two document groups are refused. Of three groups in a horizontal split,
        // the first takes Left but not Right, the middle one neither, the last Right but not Left;
        // a lone group takes both. Top and Bottom are not affected.
        if ((Area == Before && !First) || (Area == After && !Last))
            return false;
    }
    return !HoldsDocuments(DragPanel);
}

bool TKestDockDocumentTabbedLayoutPanel::CanDock(TKestDockPanelArea Area, TKestDockPanelBase *DragPanel, bool Center)
{
    // Center counts as permission by itself; the base class is asked only without it.
    const bool TabbedAllows = Center || TKestDockTabbedLayoutPanel::CanDock(Area, DragPanel, false);
    if (TabbedAllows) {
        if (Area == TKestDockPanelArea::InsideDockPanelArea)
            return true;
        if (IsDockSide(Area) && qobject_cast<TKestDockSplitLayoutPanel *>(GetParentPanel()))
            return CanDockBesideInSplit(Area, DragPanel, Center);
    }
    // Reached when the base refused, or for an area not settled above. Inside can still be
    // accepted for a drag with documents, even against the base's answer; a side without Center
    // cannot.
    if (Area != TKestDockPanelArea::InsideDockPanelArea && !Center)
        return false;
    return HoldsDocuments(DragPanel);
}

void TKestDockDocumentTabbedLayoutPanel::UpdateTabBar()
{
    TKestDockPanelTabBar *Bar = PanelTabBar();
    const TRectF R = GetGeometry();
    // The hidden state set here is what makes SetChildrenGeometry reserve no room for tabs.
    if (R.Width() <= 0 || R.Height() <= 0) {
        Bar->hide();
        return;
    }
    Bar->show();
    Bar->setGeometry(0, 0, RoundHalfEven(R.Width()), Bar->GetDefaultSize().height());
}

void TKestDockDocumentTabbedLayoutPanel::SetChildrenGeometry(const TRectF &)
{
    // The active document below the tabs (not under them); the others empty.
    TRectF R = LocalRect();
    // Top is capped at Bottom: with a bar 28 high and Bottom at 20, Top becomes 20 and the
    // rectangle is empty, not inverted. isHidden is true only for a bar hidden explicitly, so its
    // height also counts while the window is not on screen yet.
    R.Top = std::min(R.Bottom, float(PanelTabBar()->isHidden() ? 0 : PanelTabBar()->height()));
    for (TKestDockPanelBase *Child : FChildPanelList) {
        auto *Panel = qobject_cast<TKestDockControlPanel *>(Child);
        KEST_ASSERT(Panel);
        // Every document remembers the size it is shown at, the ones behind other tabs
        // too: which tab is in front must not change a size (a loaded layout brings
        // the last tab to the front).
        if (TakesShownSize(Panel, R))
            Panel->SetDockSize(TSizeF(R.Width(), R.Height()));
        // The layout is redone only when a title bar was still showing, not at every pass.
        if (!Panel->GetTitleBar()->isHidden()) {
            Panel->GetTitleBar()->hide();
            Panel->PanelLayout()->UpdateLayout();
        }
        // Documents behind get an empty rectangle, which stores no size; that is why the size was
        // set above. Visibility comes last, because a document's own SetGeometry also changes it.
        Panel->SetGeometry(Panel == ActivePanel() ? R : TRectF());
        Panel->setVisible(Panel == ActivePanel());
    }
}

// ---------------------------------------------------------------------------------
// TKestDockDocumentPanel

TKestDockDocumentPanel::TKestDockDocumentPanel(TKestDockPanelManager *Manager, const QString &Caption)
    : TKestDockControlPanel(Manager, Caption, KestDockClass::DocumentPanel)
{
    // GetAllowedAreas is overridden to return Inside regardless of this field, so a later
    // SetAllowedAreas does not widen a document's choice.
    SetAllowedAreas({TKestDockPanelArea::InsideDockPanelArea});
}

void TKestDockDocumentPanel::SetGeometry(const TRectF &Rect)
{
    TKestDockControlPanel::SetGeometry(Rect);
    // A document remembers the size it is given (here rather than on the resize
    // event, which a hidden widget gets only once shown).
    if (TakesShownSize(this, Rect))
        SetDockSize(TSizeF(Rect.Width(), Rect.Height()));
    // Visibility follows the rectangle, so a caller wanting another state must set it after this
    // call.
    setVisible(!Rect.IsEmpty());
}

TKestDockDocumentLayoutPanel *DocumentLayoutOf(TKestDockPanelBase *Panel)
{
    // The walk starts at Panel itself; a null Panel skips the loop and gives null.
    for (TKestDockPanelBase *P = Panel; P; P = P->GetParentPanel())
        if (auto *Area = qobject_cast<TKestDockDocumentLayoutPanel *>(P))
            return Area;
    return nullptr;
}
