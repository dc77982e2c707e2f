/*
 * Lays out the panes of a split side by side or stacked, with a draggable bar between each two
 * neighbours that are not empty. A layout pass enters at SetGeometry, which sorts out empty panes,
 * brings the bars up to date and hands the rest to LayoutSplitChildren. Dock sizes are the
 * remembered wishes from which each pass distributes the room; a drag writes new dock sizes and
 * leaves the moving of widgets to the next pass. Changes to the child list only mark the bars as
 * outdated, and they are rebuilt on next use. The drop previews run the same distribution without
 * storing dock sizes.
 */
#include "KestDockingSplitPanel.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "KestAssert.h"
#include "KestDockingLayoutEngine.h"
#include "KestDockingPaneLengths.h"
#include "KestDockingPanelManager.h"
#include "KestDockingSplitterLimits.h"
#include "KestGeometry.h"
#include "KestPainter.h"

// ---------------------------------------------------------------------------------
// Splitters

TKestDockSplitterBase::TKestDockSplitterBase(TKestDockLayoutPanel *Panel) : TStyledControl(Panel), FLayoutPanel(Panel)
{
}

void TKestDockSplitterBase::UpdateCursor()
{
    setCursor(IsHorizontal() ? Qt::SplitVCursor : Qt::SplitHCursor);
}

// The plain fill goes first, so it shows wherever the style painted over it leaves gaps.
void TKestDockSplitterBase::paintEvent(QPaintEvent *)
{
    ApplyStyleLookup();
    QPainter Canvas(this);
    TKestPainter Painter(Canvas, 1.0);
    Painter.FillRect(ScaleRect(TRectF(0, 0, width(), height()), Painter.GetScaleFactor()),
                     KestDockConst::EmptyPanelColor);
    PaintStyle(Canvas, rect());
}

void TKestDockSplitterBase::resizeEvent(QResizeEvent *Event)
{
    TStyledControl::resizeEvent(Event);
    UpdateCursor();
}

TKestDockPanelSplitter::TKestDockPanelSplitter(TKestDockSplitLayoutPanel *Panel, TKestDockPanelBase *First,
                                               TKestDockPanelBase *Second)
    : TKestDockSplitterBase(Panel), FFirst(First), FSecond(Second)
{
    KEST_ASSERT(First && Second);
    // Called here and not in the base constructor, because it asks IsHorizontal, which does not
    // reach this class's version until the base part is complete.
    UpdateCursor();
}

// The widget in whose coordinates the whole drag is reckoned: mouse positions, bar geometry and
// pane rectangles must share it to be compared.
QWidget *TKestDockSplitterBase::GetReferenceControl() const
{
    return FLayoutPanel;
}

TRectF TKestDockSplitterBase::GetSplitterGeometry() const
{
    const QWidget *Reference = GetReferenceControl();
    // The bar's own position already is in the reference's coordinates when that is its parent;
    // otherwise it goes by way of the screen.
    const QPointF TopLeft = Reference == parentWidget() ? QPointF(pos()) : Reference->mapFromGlobal(mapToGlobal(QPointF(0, 0)));
    return TRectF(float(TopLeft.x()), float(TopLeft.y()), float(TopLeft.x() + width()), float(TopLeft.y() + height()));
}

TPointF TKestDockSplitterBase::ReferencePos(const QMouseEvent *Event) const
{
    // Taken from the global position, since the bar moves under the mouse during the drag and a
    // position relative to it would shift along.
    return TPointF::FromQPointF(GetReferenceControl()->mapFromGlobal(Event->globalPosition()));
}

// Records where the mouse and the bar were at the press. No dock size changes yet.
void TKestDockSplitterBase::BeginDrag(TPointF Pos)
{
    FAllowedRect = TRectF();
    FUnitedRect = TRectF();
    FPressedPos = Pos;
    FPressedGeometry = GetSplitterGeometry();
}

void TKestDockSplitterBase::DragTo(TPointF Pos)
{
    if (!IsPressed())
        return;
    const TPointF Delta = Pos - FPressedPos;
    if (Delta == TPointF(0, 0) || !CalcAllowedRect(FAllowedRect, FUnitedRect))
        return;
    TRectF R = GetSplitterGeometry();
    // Reckoned from the press and not from the last move, so clamping leaves no error behind: a
    // bar pressed at 100 with the mouse 30 further right aims at 130, however far the mouse
    // strayed in between.
    const TPointF Target = ClampSplitterTarget(FPressedGeometry.TopLeft(), Delta, FAllowedRect);
    if (IsHorizontal()) {
        // A bar held at its limit ends here, before the lock, so further mouse moves cause no
        // layout.
        if (Target.Y == R.Top)
            return;
        R = TRectF(R.Left, Target.Y, R.Right, Target.Y + R.Height());
    } else {
        if (Target.X == R.Left)
            return;
        R = TRectF(Target.X, R.Top, Target.X + R.Width(), R.Bottom);
    }
    TKestDockUpdateLock Lock(FLayoutPanel->DockManager());
    // The move starts from what is on screen, not from the remembered weights. Taken
    // here, in the batch whose pass lays the new sizes out, rather than at the press:
    // a press that never moves the bar must leave every dock size as it was.
    if (auto *Split = qobject_cast<TKestDockSplitLayoutPanel *>(FLayoutPanel))
        Split->AdjustSize();
    // Must follow AdjustSize, because it divides the room using the dock lengths that AdjustSize
    // has just brought up to date.
    ApplySplitterGeometry(R, FUnitedRect);
}

// Ends the drag but keeps the sizes applied so far; there is nothing to commit.
void TKestDockSplitterBase::EndDrag()
{
    FPressedPos = KestDockConst::NoPressPos;
}

void TKestDockSplitterBase::mousePressEvent(QMouseEvent *Event)
{
    TStyledControl::mousePressEvent(Event);
    if (Event->button() == Qt::LeftButton)
        BeginDrag(ReferencePos(Event));
}

void TKestDockSplitterBase::mouseMoveEvent(QMouseEvent *Event)
{
    TStyledControl::mouseMoveEvent(Event);
    DragTo(ReferencePos(Event));
}

// The release of any button ends the drag, though only the left one starts it.
void TKestDockSplitterBase::mouseReleaseEvent(QMouseEvent *Event)
{
    TStyledControl::mouseReleaseEvent(Event);
    EndDrag();
}

// Worked out afresh on every move from the two neighbours' current rectangles and limits. Returns
// false when there is no room to move, which makes DragTo give up.
bool TKestDockPanelSplitter::CalcAllowedRect(TRectF &AllowedRect, TRectF &UnitedRect)
{
    TKestDockMinMaxSize FirstLimits, SecondLimits;
    FFirst->GetMinMaxData(FirstLimits);
    FSecond->GetMinMaxData(SecondLimits);
    const TKestDockSplitterLimits L =
        CalcPaneSplitterLimits(IsHorizontal(), FFirst->GetGeometry(), FSecond->GetGeometry(), FirstLimits, SecondLimits);
    AllowedRect = L.Allowed;
    UnitedRect = L.United;
    return L.Room;
}

// Turns the bar's new place into dock lengths for its two neighbours. Other panes keep theirs, and
// so does the neighbours' length across the axis. The widgets move only in the layout pass that
// follows.
void TKestDockPanelSplitter::ApplySplitterGeometry(const TRectF &Rect, const TRectF &UnitedRect)
{
    const bool Along = !IsHorizontal();
    const TKestDockSplitLengths Lengths =
        Along ? SplitDockLengths(Rect.Left, UnitedRect.Left, UnitedRect.Width(), FFirst->GetDockLength(true),
                                 FSecond->GetDockLength(true))
              : SplitDockLengths(Rect.Top, UnitedRect.Top, UnitedRect.Height(), FFirst->GetDockLength(false),
                                 FSecond->GetDockLength(false));
    FFirst->SetDockLength(Along, Lengths.First);
    FSecond->SetDockLength(Along, Lengths.Second);
}

// The cast is sound because the constructor takes nothing but a split panel as the bar's owner.
bool TKestDockPanelSplitter::IsHorizontal() const
{
    // A vertical split stacks its panes, so its bars lie horizontally.
    return !static_cast<TKestDockSplitLayoutPanel *>(LayoutPanel())->IsHorizontal();
}

// ---------------------------------------------------------------------------------
// Tree operations

TKestDockSplitLayoutPanel::TKestDockSplitLayoutPanel(TKestDockPanelManager *Manager, const QString &ClassName)
    : TKestDockLayoutPanel(Manager, ClassName)
{
}

TKestDockSplitLayoutPanel::~TKestDockSplitLayoutPanel()
{
    LeaveLayoutForDeletion();
    // Each bar has two owners, the unique_ptr in this list and its Qt parent. Deleting the bars
    // here takes them out of the parent's children, so the widget's destructor does not delete
    // them again.
    FSplitterList.clear();
}

// Puts the panel where SetExtraInsertParam asked. With children A, B and the reference B, "after"
// gives A, B, Panel and "before" gives A, Panel, B. Without a reference, or with one that is no
// child, "after" means the end and "before" the front. The request serves one insertion; later
// ones append.
void TKestDockSplitLayoutPanel::InsertChildPanel(TKestDockPanelBase *Panel)
{
    // LiftSingleChild is swapping the only child, so the place is the front and a pending insert
    // request stays untouched.
    if (FReplaceParent) {
        FChildPanelList.insert(FChildPanelList.begin(), Panel);
        return;
    }
    const int Reference = FNext ? IndexOfPanel(FChildPanelList, FNext) : -1;
    int Index;
    if (FAfter)
        Index = Reference < 0 ? int(FChildPanelList.size()) : Reference + 1;
    else
        Index = Reference < 0 ? 0 : Reference;
    FChildPanelList.insert(FChildPanelList.begin() + Index, Panel);
    FNext = nullptr;
    FAfter = true;
}

void TKestDockSplitLayoutPanel::RemoveChildPanel(TKestDockPanelBase *Panel)
{
    // In a swap the entry to drop is the only one, so there is no pair and no bar to update.
    if (FReplaceParent) {
        KEST_ASSERT(!FChildPanelList.empty());
        FChildPanelList.erase(FChildPanelList.begin());
        return;
    }
    const int Index = IndexOfPanel(FChildPanelList, Panel);
    KEST_ASSERT(Index >= 0);
    FChildPanelList.erase(FChildPanelList.begin() + Index);
    // A pane that has left must not serve as the reference of a later insertion.
    if (FNext == Panel)
        FNext = nullptr;
    // No bar may keep naming a pane that left.
    UpdateSplitters();
}

void TKestDockSplitLayoutPanel::SetHorizontal(bool Horizontal)
{
    if (Horizontal == FHorizontal)
        return;
    FHorizontal = Horizontal;
    // RebuildSplitters recognises a bar by its pair of panes alone and would keep the old ones,
    // with the cursor of the former direction, so they are all dropped.
    FSplitterList.clear();
    FSplittersDirty = true;
}

void TKestDockSplitLayoutPanel::ResetForLoad()
{
    TKestDockLayoutPanel::ResetForLoad();
    // As after inserting the present children one by one.
    FNext = nullptr;
    FAfter = !FChildPanelList.empty();
}

// Has to be called right before the panel gets this split as its parent, since the next insertion
// uses the request up.
void TKestDockSplitLayoutPanel::SetExtraInsertParam(TKestDockPanelBase *Next, bool After)
{
    FNext = Next;
    FAfter = After;
}

// Wraps a first pane. The split takes over that pane's dock size, so it asks its own parent for
// the same room. The direction is set without dropping bars, so the split must not have any yet.
void TKestDockSplitLayoutPanel::Init(TKestDockPanelBase *PanelBase, bool IsHorizontal)
{
    KEST_ASSERT(PanelBase);
    FHorizontal = IsHorizontal;
    PanelBase->SetParentPanel(this);
    SetDockSize(PanelBase->GetDockSize());
}

// The new panel enters before the old one leaves, so the split is never empty in between. From A,
// Old, C the list becomes A, Old, C, New, then A, New, Old, C and finally A, New, C. The old panel
// ends up without a parent and is not deleted here.
void TKestDockSplitLayoutPanel::ReplacePanel(TKestDockPanelBase *OldPanel, TKestDockPanelBase *PanelBase)
{
    KEST_ASSERT(OldPanel && PanelBase);
    const int OldIndex = IndexOfPanel(FChildPanelList, OldPanel);
    KEST_ASSERT(OldIndex >= 0);
    PanelBase->SetParentPanel(this);
    const int NewIndex = IndexOfPanel(FChildPanelList, PanelBase);
    KEST_ASSERT(NewIndex >= 0);
    FChildPanelList.erase(FChildPanelList.begin() + NewIndex);
    // Old's index is looked up again, as putting New in and taking it out may have shifted it.
    FChildPanelList.insert(FChildPanelList.begin() + IndexOfPanel(FChildPanelList, OldPanel), PanelBase);
    OldPanel->SetParentPanel(nullptr);
    // The list was reordered by hand after the insertion, so the change is announced once more.
    ChildLayoutChanged();
    PanelBase->ParentLayoutChanged();
}

// Takes a needless level out of the tree: Panel, the only child of a split, gives its place to its
// own only child. Does nothing if Panel's parent is not a split. Panel is left without a parent,
// and the caller has to deal with it.
void LiftSingleChild(TKestDockLayoutPanel *Panel)
{
    auto *Parent = qobject_cast<TKestDockSplitLayoutPanel *>(Panel->GetParentPanel());
    if (!Parent)
        return;
    KEST_ASSERT(Panel->GetChildCount() == 1 && Parent->GetChildCount() == 1);
    TKestDockPanelBase *Child = Panel->ChildPanelList().front();
    // While this is set, the parent's insert and remove work on the front entry alone and leave
    // the bars and the insert request as they are.
    Parent->FReplaceParent = true;
    Panel->SetParentPanel(nullptr);
    Child->SetParentPanel(Parent);
    Parent->FReplaceParent = false;
}

TKestDockPanelBase *TKestDockSplitLayoutPanel::Clone(TKestDockPanelMap *PanelMap)
{
    return ClonePanel(this, PanelMap);
}

void TKestDockSplitLayoutPanel::Assign(TKestDockPanelBase *Source, TKestDockPanelMap *PanelMap)
{
    TKestDockPanelBase::Assign(Source, PanelMap);
    auto *Split = qobject_cast<TKestDockSplitLayoutPanel *>(Source);
    KEST_ASSERT(Split);
    FHorizontal = Split->FHorizontal;
    // The base version only, because this class's own SetGeometry would start a layout before the
    // children have been copied.
    TKestDockPanelBase::SetGeometry(Split->GetGeometry());
    for (TKestDockPanelBase *Child : TKestDockPanelArray(Split->ChildPanelList()))
        if (PanelMap || !Child->IsEmpty())
            if (TKestDockPanelBase *Copy = Child->Clone(PanelMap))
                Copy->SetParentPanel(this);
}

// True if the pane comes before the given index: in A, B, C the pane B is before 2 but not before
// 1. The index is tested first, so a pane standing exactly there does not count. A pane that is
// not in the list fails the assertion once the index lies past the end.
bool TKestDockSplitLayoutPanel::IsPanelBeforePosition(const TKestDockPanelBase *PanelBase, int IndexPosition) const
{
    for (size_t I = 0; I < FChildPanelList.size(); ++I) {
        if (int(I) == IndexPosition)
            return false;
        if (FChildPanelList[I] == PanelBase)
            return true;
    }
    KestAssertionFailed(__FILE__, __LINE__);
}

bool TKestDockSplitLayoutPanel::CanDock(TKestDockPanelArea Area, TKestDockPanelBase *DragPanel, bool Center)
{
    if (!TKestDockLayoutPanel::CanDock(Area, DragPanel, Center))
        return false;
    // A panel that holds document panels may be dropped inside but not at a side.
    return Area == TKestDockPanelArea::InsideDockPanelArea || DragPanel->FindPanels(KestDockClass::DocumentPanel).empty();
}

// Limits add up along the axis, while across it the strictest one counts. In a horizontal split,
// panes with minimum widths 100 and 150 need 250 plus a bar, and minimum heights 50 and 80 need
// 80.
void TKestDockSplitLayoutPanel::GetMinMaxData(TKestDockMinMaxSize &MinMaxSize) const
{
    TKestDockPanelBase::GetMinMaxData(MinMaxSize);
    int Counted = 0;
    for (const TKestDockPanelBase *Child : FChildPanelList) {
        if (Child->IsEmpty())
            continue;
        const TKestDockMinMaxSize Limits = Child->PassMinMaxData();
        // The first pane that is not empty replaces the split's own limits, which therefore apply
        // only while all panes are empty.
        if (Counted++ == 0) {
            MinMaxSize = Limits;
            continue;
        }
        MinMaxSize.SetMinSize(FHorizontal, MinMaxSize.GetMinSize(FHorizontal) + Limits.GetMinSize(FHorizontal));
        MinMaxSize.SetMaxSize(FHorizontal, MinMaxSize.GetMaxSize(FHorizontal) + Limits.GetMaxSize(FHorizontal));
        MinMaxSize.SetMinSize(!FHorizontal, std::max(MinMaxSize.GetMinSize(!FHorizontal), Limits.GetMinSize(!FHorizontal)));
        MinMaxSize.SetMaxSize(!FHorizontal, std::min(MinMaxSize.GetMaxSize(!FHorizontal), Limits.GetMaxSize(!FHorizontal)));
    }
    if (Counted > 1) {
        // Bars take room as well, one fewer than there are panes, so both limits grow by them.
        const float Gaps = float(KestDockConst::SplitterSize * (Counted - 1));
        MinMaxSize.SetMinSize(FHorizontal, MinMaxSize.GetMinSize(FHorizontal) + Gaps);
        MinMaxSize.SetMaxSize(FHorizontal, MinMaxSize.GetMaxSize(FHorizontal) + Gaps);
    }
}

// ---------------------------------------------------------------------------------
// Layout

void TKestDockSplitLayoutPanel::SetGeometry(const TRectF &Rect)
{
    TKestDockPanelBase::SetGeometry(Rect);
    if (Rect.IsEmpty()) {
        // A split squeezed to nothing takes its panes along: none keeps the place an
        // earlier pass gave it, which a later change of the tree would bring back.
        for (TKestDockPanelBase *Child : FChildPanelList)
            Child->SetGeometry(TRectF());
        return;
    }
    TKestDockLayoutEngine *Engine = DockManager()->LayoutEngine();
    TKestDockPanelBase *Central = Engine ? Engine->GetCentralPanel() : nullptr;
    TKestDockPanelArray Visible;
    bool HoldsCentral = false;
    for (TKestDockPanelBase *Child : FChildPanelList) {
        if (Child->IsEmpty()) {
            Child->SetGeometry(TRectF());
            continue;
        }
        Visible.push_back(Child);
        HoldsCentral = HoldsCentral || (Central && Child->HoldsPanel(Central));
    }
    // The central panel may sit in a nested split, so it is emptied directly and before the panes
    // get their places.
    if (HoldsCentral && !DockManager()->IsCentralPanelVisible())
        Central->SetGeometry(TRectF());
    // With fewer than two panes left, bars from before must go as well.
    RebuildSplitters();
    if (Visible.empty())
        return;
    ShowWidget(this);
    // A lone pane fills the split whatever its dock size, which stays as it was for the time when
    // it has neighbours again.
    if (Visible.size() == 1)
        Visible.front()->SetGeometry(LocalRect());
    else
        LayoutSplitChildren(LocalRect(), Visible);
}

// Makes the lengths on screen the remembered ones: a pane with dock width 200 that is shown 320
// wide remembers 320 afterwards. Only the length along the axis is taken, for the split and its
// panes that are not empty.
void TKestDockSplitLayoutPanel::AdjustSize()
{
    // A split squeezed to nothing shows no lengths to take: its panes keep theirs.
    if (GetGeometry().IsEmpty())
        return;
    SetDockLength(FHorizontal, FHorizontal ? GetGeometry().Width() : GetGeometry().Height());
    for (TKestDockPanelBase *Child : FChildPanelList)
        if (!Child->IsEmpty())
            Child->SetDockLength(FHorizontal, FHorizontal ? Child->GetGeometry().Width() : Child->GetGeometry().Height());
}

void TKestDockSplitLayoutPanel::UpdateSplitters()
{
    // During a layout pass the bars have just been rebuilt and are being walked by index, so the
    // list must stay as it is.
    if (!FRecalcLayout)
        FSplittersDirty = true;
}

int TKestDockSplitLayoutPanel::SplitterCount() const
{
    RebuildSplitters();
    return int(FSplitterList.size());
}

// Index runs from 0 to SplitterCount() - 1. The list keeps ownership, and a later change of the
// panes can delete the bar.
TKestDockPanelSplitter *TKestDockSplitLayoutPanel::Splitter(int Index) const
{
    RebuildSplitters();
    return FSplitterList[size_t(Index)].get();
}

// Children A, Empty, B, C give the pairs A-B and B-C, as an empty pane is skipped and its
// neighbours share a bar. When C leaves, the bar A-B is kept as the same object, so a drag going
// on with it survives the rebuild.
void TKestDockSplitLayoutPanel::RebuildSplitters() const
{
    if (!FSplittersDirty)
        return;
    FSplittersDirty = false;
    auto *Self = const_cast<TKestDockSplitLayoutPanel *>(this);
    // One bar per pair of consecutive non-empty children; bars whose pair is
    // unchanged stay.
    std::vector<std::pair<TKestDockPanelBase *, TKestDockPanelBase *>> Pairs;
    TKestDockPanelBase *Previous = nullptr;
    for (TKestDockPanelBase *Child : FChildPanelList) {
        if (Child->IsEmpty())
            continue;
        if (Previous)
            Pairs.emplace_back(Previous, Child);
        Previous = Child;
    }
    std::vector<std::unique_ptr<TKestDockPanelSplitter>> Splitters;
    for (const auto &[First, Second] : Pairs) {
        auto Kept = std::find_if(FSplitterList.begin(), FSplitterList.end(), [&](const auto &S) {
            // S may be null, because bars already taken over were moved out of the old list.
            return S && S->First() == First && S->Second() == Second;
        });
        Splitters.push_back(Kept != FSplitterList.end() ? std::move(*Kept)
                                                        : std::make_unique<TKestDockPanelSplitter>(Self, First, Second));
    }
    // Deletes the bars whose pair no longer exists.
    FSplitterList = std::move(Splitters);
}

void TKestDockSplitLayoutPanel::ChildLayoutChanged()
{
    TKestDockLayoutPanel::ChildLayoutChanged();
    // A child that turned empty or came back changes which panes are neighbours.
    UpdateSplitters();
}

namespace {

float HeldInLimits(const TKestDockPanelBase *Pane, bool Horizontal, float Length)
{
    const TKestDockMinMaxSize Limits = Pane->PassMinMaxData();
    // The minimum is applied last and wins if the limits contradict each other: a length of 500
    // with maximum 300 and minimum 350 gives 350.
    return std::max(std::min(Length, Limits.GetMaxSize(Horizontal)), Limits.GetMinSize(Horizontal));
}

// The length along the axis that a pane would take with room for all: a pane asks for
// its dock length, the central panel for its minimum, a split holding the central panel
// for what its own panes ask for (summed along its axis, the most of them across it,
// where a pane beside the central one takes any length).
float NaturalLength(const TKestDockPanelBase *Pane, const TKestDockPanelBase *Central, bool Horizontal)
{
    if (Pane == Central)
        return HeldInLimits(Pane, Horizontal, 0);
    auto *Split = qobject_cast<const TKestDockSplitLayoutPanel *>(Pane);
    if (!Split || !Pane->HoldsPanel(Central))
        return HeldInLimits(Pane, Horizontal, Pane->GetDockLength(Horizontal));
    // Across the axis a pane beside the central one counts with its minimum only: if the central
    // panel needs 100 and the pane below it has minimum width 150 and dock width 400, the result
    // is 150.
    const bool Along = Split->IsHorizontal() == Horizontal;
    float Length = 0;
    int Count = 0;
    for (const TKestDockPanelBase *Child : Split->ChildPanelList()) {
        if (Child->IsEmpty())
            continue;
        if (Along)
            Length += NaturalLength(Child, Central, Horizontal);
        else if (Child->HoldsPanel(Central))
            Length = std::max(Length, NaturalLength(Child, Central, Horizontal));
        else
            Length = std::max(Length, HeldInLimits(Child, Horizontal, 0));
        ++Count;
    }
    if (Along && Count > 1)
        Length += float(Count - 1) * KestDockConst::SplitterSize;
    return HeldInLimits(Pane, Horizontal, Length);
}

} // namespace

// Gathers each pane's wish and limits, has the room distributed and leaves the result in the
// panes' FLength. FLength is overwritten in previews too, so a caller has to read it before the
// next call. Only with Apply, as in a real layout, does a dock size change.
void TKestDockSplitLayoutPanel::AdjustPanesLength(TKestDockPanelManager *Manager, const TKestDockPanelArray &PanelList,
                                                  const TRectF &Rect, bool Horizontal, bool Apply,
                                                  float &TotalLength, float &LengthAvail)
{
    TKestDockLayoutEngine *Engine = Manager ? Manager->LayoutEngine() : nullptr;
    const TKestDockPanelBase *Central = Engine ? Engine->GetCentralPanel() : nullptr;
    std::vector<TKestDockPaneInput> Inputs;
    Inputs.reserve(PanelList.size());
    for (const TKestDockPanelBase *P : PanelList) {
        const TKestDockMinMaxSize Limits = P->PassMinMaxData();
        const TSizeF Dock = P->GetDockSize();
        const bool HoldsCentral = Central && P->HoldsPanel(Central);
        Inputs.push_back({P->GetDockLength(Horizontal), Limits.GetMinSize(Horizontal), Limits.GetMaxSize(Horizontal),
                          HoldsCentral, Dock.cx == 0 && Dock.cy == 0,
                          HoldsCentral ? NaturalLength(P, Central, Horizontal) : 0});
    }
    const bool CentralVisible = Manager && Manager->IsCentralPanelVisible();
    const TKestDockPaneDistribution D = DistributePaneLengths(
        Inputs, Horizontal ? Rect.Width() : Rect.Height(), CentralVisible, KestDockConst::SplitterSize);
    for (size_t I = 0; I < PanelList.size(); ++I)
        PanelList[I]->FLength = D.Lengths[I];
    // A negative index means that no pane fills up the rest. The filler's old size is wiped in
    // both directions, and only a positive length is stored again, so otherwise it stays 0 by 0
    // and is reported as such in the next pass.
    if (Apply && D.Filler >= 0) {
        TKestDockPanelBase *Filler = PanelList[size_t(D.Filler)];
        Filler->SetDockSize(TSizeF(0, 0));
        if (D.FillerLength > 0)
            Filler->SetDockLength(Horizontal, D.FillerLength);
    }
    TotalLength = D.TotalLength;
    LengthAvail = D.LengthAvail;
}

namespace {

// The lengths along the axis of the panels whose FLength was just distributed.
std::vector<float> PlacedLengths(const TKestDockPanelArray &PanelList, float TotalLength, float LengthAvail,
                                 float Available)
{
    // Collects the lengths from FLength again, so this has to follow AdjustPanesLength directly
    // and with the same panels.
    TKestDockPaneDistribution D;
    D.TotalLength = TotalLength;
    D.LengthAvail = LengthAvail;
    for (const TKestDockPanelBase *P : PanelList)
        D.Lengths.push_back(P->FLength);
    return PlacePaneLengths(D, Available, KestDockConst::SplitterSize);
}

// The rectangle Near..Near + Length along the axis, Rect's extent across it.
TRectF PaneRect(const TRectF &Rect, bool Horizontal, float Near, float Length)
{
    if (Horizontal)
        return TRectF(Near, Rect.Top, Near + Length, Rect.Bottom);
    return TRectF(Rect.Left, Near, Rect.Right, Near + Length);
}

// Size and position are rounded separately, so the preview's size does not depend on where it
// lies: left 10.5 and width 20.5 become 10 and 20.
TRect ToScreenRect(const QWidget *Reference, const TRectF &R)
{
    const QPointF TopLeft = Reference->mapToGlobal(QPointF(R.Left, R.Top));
    return RectFromBounds(RoundHalfEven(TopLeft.x()), RoundHalfEven(TopLeft.y()), RoundHalfEven(R.Width()),
                          RoundHalfEven(R.Height()));
}

} // namespace

void TKestDockSplitLayoutPanel::LayoutSplitChildren(const TRectF &Rect, const TKestDockPanelArray &PanelList)
{
    // Placing a pane can lead back here; the pass already running finishes the job.
    if (FRecalcLayout)
        return;
    FRecalcLayout = true;
    struct TReset
    {
        bool &Flag;
        // Clears the flag on every way out, or all later passes would be skipped.
        ~TReset() { Flag = false; }
    } Reset{FRecalcLayout};

    RebuildSplitters();
    float TotalLength, LengthAvail;
    AdjustPanesLength(DockManager(), PanelList, Rect, FHorizontal, true, TotalLength, LengthAvail);
    const float Start = FHorizontal ? Rect.Left : Rect.Top;
    const float Available = FHorizontal ? Rect.Width() : Rect.Height();
    const std::vector<float> Lengths = PlacedLengths(PanelList, TotalLength, LengthAvail, Available);
    const TRect Bounds = ScaleRect(Rect, 1.0f);
    size_t SplitterIndex = 0;
    float Near = Start;
    for (size_t I = 0; I < PanelList.size(); ++I) {
        const TRectF PaneR = PaneRect(Rect, FHorizontal, Near, Lengths[I]);
        const float Far = Near + Lengths[I];
        // There is one bar fewer than panes, so the last pane gets none.
        if (SplitterIndex < FSplitterList.size()) {
            const TRect Bar = ScaleRect(PaneRect(Rect, FHorizontal, Far, KestDockConst::SplitterSize), 1.0f);
            TKestDockPanelSplitter *Splitter = FSplitterList[SplitterIndex++].get();
            // Panes that need more than the split offers run past its edge; cutting the bar to the
            // bounds keeps it within the panel.
            Splitter->setGeometry(TRect::Intersect(Bar, Bounds).ToQRect());
            ShowWidget(Splitter);
        }
        ShowWidget(PanelList[I]);
        PanelList[I]->SetGeometry(PaneR);
        Near = Far + KestDockConst::SplitterSize;
    }
    // Comes last, since the loop may have shown panes that now cover a bar.
    RaiseSplitters();
}

void TKestDockSplitLayoutPanel::RaiseSplitters()
{
    // The bars paint over the panes. Raising costs even a bar that is on top already,
    // so they are raised only when a pane stands above one of them.
    const QObjectList &Children = children();
    // Qt keeps children in stacking order, the topmost last. Pane, bar, pane gives 1 against 2 and
    // the bars are raised; pane, pane, bar gives 2 against 1 and nothing happens. Without bars the
    // start value ends it as well.
    qsizetype LowestBar = Children.size(), HighestPane = -1;
    for (qsizetype I = 0; I < Children.size(); ++I) {
        if (qobject_cast<TKestDockPanelSplitter *>(Children[I]))
            LowestBar = std::min(LowestBar, I);
        else if (qobject_cast<TKestDockPanelBase *>(Children[I]))
            HighestPane = I;
    }
    if (LowestBar > HighestPane)
        return;
    for (const auto &Splitter : FSplitterList)
        Splitter->raise();
}

// Finds where Child would lie if the panels of the list shared Rect, stepping over one bar's width
// between panes as the layout does. An empty list yields the whole Rect, and a Child that is not
// listed yields the last panel's place.
TRectF TKestDockSplitLayoutPanel::CalcChildRectInSplit(bool Horizontal, const TKestDockPanelArray &PanelList,
                                                      const TRectF &Rect, const TKestDockPanelBase *Child)
{
    if (PanelList.empty())
        return Rect;
    float TotalLength, LengthAvail;
    AdjustPanesLength(PanelList.front()->DockManager(), PanelList, Rect, Horizontal, false, TotalLength, LengthAvail);
    const float Available = Horizontal ? Rect.Width() : Rect.Height();
    const std::vector<float> Lengths = PlacedLengths(PanelList, TotalLength, LengthAvail, Available);
    float Near = Horizontal ? Rect.Left : Rect.Top;
    TRectF Result = Rect;
    for (size_t I = 0; I < PanelList.size(); ++I) {
        Result = PaneRect(Rect, Horizontal, Near, Lengths[I]);
        if (PanelList[I] == Child)
            return Result;
        Near += Lengths[I] + KestDockConst::SplitterSize;
    }
    return Result;
}

// The preview for a new split in Near's place: both panels share Near's present area, in the order
// the drop side gives. For the right side that is Near, PanelBase along the horizontal axis, so
// the result is the right-hand part, in screen coordinates.
TRect TKestDockSplitLayoutPanel::CalculatePanelsRectChild(TKestDockPanelBase *Near, TKestDockPanelBase *PanelBase,
                                                          TKestDockPanelArea Area)
{
    const bool After = Area == TKestDockPanelArea::RightDockPanelArea || Area == TKestDockPanelArea::BottomDockPanelArea;
    const bool Horizontal = Area == TKestDockPanelArea::LeftDockPanelArea || Area == TKestDockPanelArea::RightDockPanelArea;
    const TKestDockPanelArray List = After ? TKestDockPanelArray{Near, PanelBase} : TKestDockPanelArray{PanelBase, Near};
    return ToScreenRect(Near, CalcChildRectInSplit(Horizontal, List, Near->LocalRect(), PanelBase));
}

// The preview for a drop among the panes already here. Area only decides between before and after
// the target; the axis is the split's own. Target has to be a child that is not empty and not
// Panel itself, or Panel never enters the list.
TRect TKestDockSplitLayoutPanel::CalcInsertRectInSplit(TKestDockPanelArea Area, TKestDockPanelBase *Panel,
                                                       TKestDockPanelBase *Target)
{
    KEST_ASSERT(Target);
    const bool After = Area == TKestDockPanelArea::RightDockPanelArea || Area == TKestDockPanelArea::BottomDockPanelArea;
    TKestDockPanelArray List;
    for (TKestDockPanelBase *Child : FChildPanelList) {
        // A panel moved within its own split must not count twice: with A, B, C, dropping C to the
        // right of A is reckoned as A, C, B.
        if (Child->IsEmpty() || Child == Panel)
            continue;
        if (Child == Target && !After)
            List.push_back(Panel);
        List.push_back(Child);
        if (Child == Target && After)
            List.push_back(Panel);
    }
    return ToScreenRect(this, CalcChildRectInSplit(FHorizontal, List, LocalRect(), Panel));
}
