/*
 * Runs the two header drags of the table view: moving a column to another place, and dragging a
 * header edge to change a column's width or row span. During a column drag the drop checks write
 * the place found into FSourceVisualIndex or FSourceGroupIndex, where -1 means none, and put
 * arrows beside it; AcceptEvent later applies these two fields. MoveEvent also moves the dragged
 * picture, tracks whether a release would hide the column, and starts the timer that scrolls the
 * header near its edges. The sizing drag keeps no more than a pixel delta while the mouse moves
 * and paints a dotted line from it; the column itself changes in AcceptEvent.
 */
#include "KestGridTableDragObjects.h"

#include "KestAssert.h"
#include "KestDataGrid.h"
#include "KestGridFieldChooser.h"
#include "KestGridHitInfo.h"
#include "KestGridTableColumn.h"
#include "KestGridTableHeader.h"
#include "KestGridTableView.h"
#include "KestGridTableViewGraphic.h"
#include "KestPainter.h"

#include <algorithm>

// The up and down bands, a fifth of the height each, are tested before the left and right halves,
// so they win in the corners. In a cell 100 wide and 50 high with Vertical set, Y 0 to 9 is up, 41
// to 50 is down, and between them X 0 to 50 is left and 51 to 100 is right. The halves look at X
// alone, so a Y outside the cell still gives a side.
TKestGridLayoutZone HitTestDropZone(const TKestGraphicPrimitive *Cell, const TPoint &Pos, bool Vertical)
{
    // Doubles keep the fraction of the band height: a height of 22 gives a band of 4.4, so Y 4
    // still counts as up.
    const double W = Cell->GetWidth();
    const double H = Cell->GetHeight();
    if (Vertical) {
        if (0 <= Pos.Y && Pos.Y < H / 5)
            return ZoneUp;
        if (H - H / 5 < Pos.Y && Pos.Y <= H)
            return ZoneDown;
    }
    if (0 <= Pos.X && Pos.X <= W / 2)
        return ZoneLeft;
    if (W / 2 <= Pos.X && Pos.X <= W)
        return ZoneRight;
    return ZoneUndefined;
}

// ---------------------------------------------------------------------------------
// TKestGridDropArrows

TKestGridDropArrows::TKestGridDropArrows(TKestCustomDataGrid *Grid)
    : FUpArrow(std::make_unique<TKestGridColumnArrowForm>(Grid, ZoneUp)),
      FDownArrow(std::make_unique<TKestGridColumnArrowForm>(Grid, ZoneDown)),
      FLeftArrow(std::make_unique<TKestGridColumnArrowForm>(Grid, ZoneLeft)),
      FRightArrow(std::make_unique<TKestGridColumnArrowForm>(Grid, ZoneRight))
{
}

// The form stays owned by this object. A zone without an arrow, such as ZoneUndefined, gives
// nullptr, so callers have to test the result.
TKestGridColumnArrowForm *TKestGridDropArrows::Arrow(TKestGridLayoutZone Zone) const
{
    switch (Zone) {
    case ZoneUp:
        return FUpArrow.get();
    case ZoneDown:
        return FDownArrow.get();
    case ZoneLeft:
        return FLeftArrow.get();
    case ZoneRight:
        return FRightArrow.get();
    default:
        return nullptr;
    }
}

// Marks a vertical insertion line at X in screen coordinates: the down arrow ends at Top and the
// up arrow begins at Bottom, so both point at the line from outside. Half the arrow's width less 1
// centres it; a form 10 wide starts at X - 4. The side arrows are hidden because a previous target
// may have shown them.
void TKestGridDropArrows::ShowVertical(int X, int Top, int Bottom)
{
    const TSize Down = FDownArrow->GetSizeHint();
    const TSize Up = FUpArrow->GetSizeHint();
    FDownArrow->SetVisibleOnScreen(true);
    FDownArrow->MoveTo(X - RoundHalfEven(Down.cx / 2.0 - 1), Top - Down.cy);
    FUpArrow->SetVisibleOnScreen(true);
    FUpArrow->MoveTo(X - RoundHalfEven(Up.cx / 2.0 - 1), Bottom);
    FLeftArrow->SetVisibleOnScreen(false);
    FRightArrow->SetVisibleOnScreen(false);
}

// The counterpart for an insertion line between rows: the left arrow form ends at Left, the right
// one begins at Right, and the vertical pair is hidden.
void TKestGridDropArrows::ShowHorizontal(int Y, int Left, int Right)
{
    const TSize L = FLeftArrow->GetSizeHint();
    const TSize R = FRightArrow->GetSizeHint();
    FLeftArrow->SetVisibleOnScreen(true);
    FLeftArrow->MoveTo(Left - L.cx, Y - RoundHalfEven(L.cy / 2.0 - 1));
    FRightArrow->SetVisibleOnScreen(true);
    FRightArrow->MoveTo(Right, Y - RoundHalfEven(R.cy / 2.0 - 1));
    FUpArrow->SetVisibleOnScreen(false);
    FDownArrow->SetVisibleOnScreen(false);
}

void TKestGridDropArrows::HideAll()
{
    for (TKestGridColumnArrowForm *Form : {FUpArrow.get(), FDownArrow.get(), FLeftArrow.get(), FRightArrow.get()})
        Form->SetVisibleOnScreen(false);
}

// ---------------------------------------------------------------------------------
// TKestGridTableDragColumnForm

void TKestGridTableDragColumnForm::PaintColumnDecoration(TKestPainter &Painter, const TKestStyleOptionHeader &Option) const
{
    ::PaintColumnDecoration(Painter, Option, Column()->GetDecorationColor());
}

void TKestGridTableDragColumnForm::PaintColumnHeaderContent(TKestPainter &Painter,
                                                            const TKestStyleOptionHeader &Option) const
{
    // The cast gives nullptr when the column has no graphic or one of another class; the picture
    // is then painted without the embedded editor.
    const auto *Cell = dynamic_cast<const TKestGridTableColumnGraphic *>(Column()->GetGPrimitive());
    ::PaintColumnHeaderContent(Painter, Option, Column()->GetTextElideMode(), Column()->GetIconApperance(), true, 1.0, 0,
                               0, Column()->GetTextOrientation(), Cell ? Cell->EditorGraphic() : nullptr);
}

// ---------------------------------------------------------------------------------
// TKestGridTableDragColumnObject

TKestGridTableDragColumnObject::TKestGridTableDragColumnObject(TKestGridTableView *View, const TPoint &Point,
                                                               TKestGridTableColumnBase *Column,
                                                               TKestGraphicPrimitive *Graphic)
    : TKestDragDropObject(Graphic), FView(View), FGrid(View->GetGrid()), FColumn(Column)
{
    KEST_ASSERT(Column != nullptr);
    // A single shot timer makes every further scroll step depend on ScrollTimerTick starting it
    // again, so returning early there ends the scrolling.
    FScrollTimer.setSingleShot(true);
    QObject::connect(&FScrollTimer, &QTimer::timeout, [this] { ScrollTimerTick(); });
    // A column without a header cell still needs a size for its picture, so its zoomed width
    // rectangle stands in.
    const TKestGridTableColumnGraphic *Cell = Column->HeaderCell();
    const TSize Size = Cell ? TSize(Cell->GetWidth(), Cell->GetHeight()) : Column->GetZoomedRect().Size();
    FDragColumnForm = std::make_unique<TKestGridTableDragColumnForm>(Column, Size);
    // The press may have been on a graphic of another width than the picture, so X is scaled to
    // keep the grip at the same relative spot: X 30 on a graphic 60 wide becomes 50 on a picture
    // 100 wide. The lower bound of 1 avoids a division by zero.
    const int GraphicWidth = Graphic && Graphic->GetWidth() > 0 ? Graphic->GetWidth() : std::max(Size.cx, 1);
    FStartPos = TPoint(Trunc(double(Point.X) / GraphicWidth * Size.cx), Point.Y);
}

// Switches off the drop highlight that the last move may have left in the field chooser. FView is
// compared as a pointer before anything is called on it.
TKestGridTableDragColumnObject::~TKestGridTableDragColumnObject()
{
    // A grid that is going away has freed its view already.
    if (FGrid && FGrid->GetRootView() == FView)
        UpdateFieldChooserTarget(nullptr);
}

TKestGridColumnArrowForm *TKestGridTableDragColumnObject::Arrow(TKestGridLayoutZone Zone) const
{
    return FArrows ? FArrows->Arrow(Zone) : nullptr;
}

void TKestGridTableDragColumnObject::BeginEvent()
{
    TKestDragDropObject::BeginEvent();
    // The arrows exist from here on; before the drag begins Arrow gives nullptr and the functions
    // that place or hide arrows do nothing.
    FArrows = std::make_unique<TKestGridDropArrows>(FView->GetGrid());
    FDragColumnForm->SetVisibleOnScreen(true);
}

// Forgets the drop place. The drop checks below call this first and then set one index at most, so
// a visual index and a group index from different targets never mix.
void TKestGridTableDragColumnObject::Clear()
{
    FSourceGroupIndex = -1;
    FSourceVisualIndex = -1;
}

void TKestGridTableDragColumnObject::HideArrows()
{
    if (FArrows)
        FArrows->HideAll();
}

// Walks from Primitive up through its parents until one has the field chooser's hit ID, and
// switches the chooser's drop highlight to match. With nullptr the walk finds nothing, which turns
// the highlight off.
bool TKestGridTableDragColumnObject::UpdateFieldChooserTarget(TKestGraphicPrimitive *Primitive)
{
    bool Over = false;
    for (TKestGraphicPrimitive *Item = Primitive; Item && !Over; Item = Item->ParentGP())
        Over = Item->GetID() == TKestGridHitInfo::hitFieldChooser;
    if (TKestGridViewGraphic *Layout = FView->GetLayout())
        if (TKestGridFieldChooserPrimitive *Chooser = Layout->GetFieldChooser())
            Chooser->ShowDropTargetArea(Over);
    return Over;
}

// Gives the horizontal strip in which Column can be seen. A fixed column gets the whole data area,
// another one the part between the fixed blocks: with an indent of 20, a data width of 500, a left
// block ending at 120 and a right block starting at 450, Left is 120 and Width 330.
void TKestGridTableDragColumnObject::GetVisibleRange(const TKestGridTableColumnBase *Column, int &Left, int &Width) const
{
    Left = FView->GetQuickButtonIndent();
    Width = FView->GetDataAreaWidth();
    if (Column->GetFixedKind() != FixedNone)
        return;
    TKestGridTableColumnBase *LastLeft = nullptr;
    TKestGridTableColumnBase *FirstRight = nullptr;
    FView->GetFixedBoundaryColumns(LastLeft, FirstRight);
    int Right = Left + Width;
    if (LastLeft && LastLeft->HeaderCell())
        Left = std::max(Left, LastLeft->HeaderCell()->GetRect().Right);
    if (FirstRight && FirstRight->HeaderCell())
        Right = std::min(Right, FirstRight->HeaderCell()->GetLeft());
    // Fixed blocks that meet or overlap leave no strip, and the width is then 0 instead of
    // negative.
    Width = std::max(0, Right - Left);
}

int TKestGridTableDragColumnObject::ScreenX(int HostX) const
{
    return FView->GetLayout()->MapToGlobal(TPoint(HostX, 0)).X;
}

void TKestGridTableDragColumnObject::MoveEvent(const TPoint &Pos)
{
    FLastPos = Pos;
    TKestCustomDataGrid *Grid = FView->GetGrid();
    const bool OverFieldChooser = UpdateFieldChooserTarget(Grid->PrimitiveAtPoint(Pos));
    const TPoint Screen = FView->GetLayout()->MapToGlobal(Pos);
    FDragColumnForm->MoveTo(Screen.X - FStartPos.X, Screen.Y - FStartPos.Y);
    // Without a target the indexes and arrows of the last one would otherwise remain.
    if (!GetTarget()) {
        Clear();
        HideArrows();
    }
    const TRect LayoutRect = FView->GetLayout()->GetRect();
    const bool Outside = !LayoutRect.Contains(Pos);
    // Over the field chooser or outside the layout, a visible column that may be hidden gets the
    // remove cursor and the flag that EndEvent reads. Moving back clears both, so the place of the
    // release decides.
    if ((OverFieldChooser || Outside) && FView->CanHideColumn(FColumn)) {
        if (FView->IsColumnVisible(FColumn)) {
            SetCursor(FRemoveCursor);
            FHideColumnFlag = true;
        }
    } else if (FHideColumnFlag) {
        FHideColumnFlag = false;
        SetDefaultCursor();
    }
    TKestGraphicScrollBar *Bar = FView->GetLayout()->ScrollHor();
    const bool BarShown = Bar && FView->GetLayout()->ScrollHorGP()->GetVisibility();
    // A running timer is left alone, so further moves do not start its delay afresh. An idle one
    // starts when the pointer is inside the visible strip and within ScrollZone of either end.
    if (FView->GetOptions()->GetColumnsAutoScroll() && !FScrollTimer.isActive() && BarShown) {
        int Left = 0;
        int Width = 0;
        GetVisibleRange(FColumn, Left, Width);
        const bool Inside = Pos.X >= Left && Pos.X < Left + Width;
        if (Inside && (Pos.X - Left < ScrollZone || Left + Width - Pos.X < ScrollZone))
            FScrollTimer.start(FirstScrollDelay);
        else
            FScrollTimer.stop();
    }
    TKestDragDropObject::MoveEvent(Pos);
}

// Does one step of the automatic scrolling, using the last pointer position because the mouse may
// be resting.
void TKestGridTableDragColumnObject::ScrollTimerTick()
{
    FScrollTimer.stop();
    if (!FColumn->HeaderCell())
        return;
    int Left = 0;
    int Width = 0;
    GetVisibleRange(FColumn, Left, Width);
    const TPoint P = FLastPos;
    // The rectangle checks the height alone: the point is passed with X 0, and the real X was
    // compared with the strip just before.
    if (P.X < Left || P.X >= Left + Width || !TRect(0, 0, 1 << 20, FView->GetLayout()->GetHeight()).Contains(TPoint(0, P.Y)))
        return;
    // The header is about to move under the pointer, so the arrows, the indexes and the cursors
    // found for the old scroll position are dropped first.
    HideArrows();
    Clear();
    SetDefaultCursor();
    SetDefaultAcceptedCursor();
    TKestGraphicScrollBar *Bar = FView->GetLayout()->ScrollHor();
    if (!Bar)
        return;
    const int FromLeft = P.X - Left;
    const int FromRight = Left + Width - P.X;
    if (FromLeft < ScrollZone && Bar->Value() > Bar->Min()) {
        // The step grows towards the edge: 8 at the edge itself, 6 at a distance of 16 and 5 at
        // 20, where 5.5 is truncated.
        Bar->SetValue(Bar->Value() - Trunc(8 - FromLeft / 8.0));
        FScrollTimer.start(ScrollRepeat);
        SetCursor(FScrLeftCursor);
        SetAcceptedCursor(FScrLeftCursor);
    } else if (FromRight < ScrollZone && Bar->Max() > Bar->Value()) {
        // The distance on this side is at least 1, since the pointer lies inside the strip, so the
        // largest step here is 7.
        Bar->SetValue(Bar->Value() + Trunc(8 - FromRight / 8.0));
        FScrollTimer.start(ScrollRepeat);
        SetCursor(FScrRightCursor);
        SetAcceptedCursor(FScrRightCursor);
    }
    // The move finds the target under the scrolled header again.
    FView->GetGrid()->DragDropMove(P, this);
}

void TKestGridTableDragColumnObject::PlaceArrows(int X, int Top, int Bottom)
{
    if (FArrows)
        FArrows->ShowVertical(X, Top, Bottom);
}

void TKestGridTableDragColumnObject::PlaceRowArrows(int Y, int Left, int Right)
{
    if (FArrows)
        FArrows->ShowHorizontal(Y, Left, Right);
}

// Target may be a header cell or a column tab; for anything else, or a column that is not a table
// column, the arrows stay as they are.
void TKestGridTableDragColumnObject::ShowDropArrows(TKestGraphicPrimitive *Target, TKestGridLayoutZone Side)
{
    const TKestGridColumnBase *Column = nullptr;
    if (const auto *Cell = dynamic_cast<const TKestGridColumnPrimitive *>(Target))
        Column = Cell->GetColumn();
    else if (const auto *Tab = dynamic_cast<const TKestGridTabColumnPrimitiveBase *>(Target))
        Column = Tab->GetColumn();
    const auto *TableColumn = dynamic_cast<const TKestGridTableColumnBase *>(Column);
    if (!TableColumn)
        return;
    const TPoint TopLeft = Target->MapToGlobal(TPoint(0, 0));
    int X = Side == ZoneRight ? Target->MapToGlobal(TPoint(Target->GetWidth(), 0)).X : TopLeft.X;
    int Left = 0;
    int Width = 0;
    GetVisibleRange(TableColumn, Left, Width);
    // A cell partly scrolled under a fixed block has its edge outside the strip, so the arrows are
    // pulled to the strip's end: with a strip from 120 to 450, an edge at 90 gives 120. The inner
    // maximum keeps the upper bound from falling below the lower one, which std::clamp requires.
    X = std::clamp(X, ScreenX(Left), std::max(ScreenX(Left), ScreenX(Left + Width)));
    PlaceArrows(X, TopLeft.Y, TopLeft.Y + Target->GetHeight());
}

bool TKestGridTableDragColumnObject::CheckDropColumnTarget(const TPoint &Point, TKestGridTableColumnBase *TargetColumn,
                                                           TKestGridTableColumnGraphic *TargetCell)
{
    Clear();
    // With no column shown there is no cell to aim at, so the drop goes to index 0 and the arrows
    // stand at the start of the header.
    if (!TargetColumn && FView->ShownColumns().empty()) {
        FSourceVisualIndex = 0;
        const TPoint Corner = FView->GetLayout()->MapToGlobal(TPoint(FView->GetQuickButtonIndent(), 0));
        PlaceArrows(Corner.X, Corner.Y, Corner.Y + FView->GetCellHeight(nullptr));
        return true;
    }
    // Both columns have to be data columns, so bands drop out here, and equal fixed kinds keep a
    // drag from carrying a column into another fixed block.
    const auto *Dragged = dynamic_cast<const TKestGridTableColumn *>(FColumn);
    const auto *Target = dynamic_cast<const TKestGridTableColumn *>(TargetColumn);
    if (!Dragged || !Target || Target == Dragged || Dragged->GetFixedKind() != Target->GetFixedKind() || !TargetCell)
        return false;
    const TKestGridLayoutZone Zone = HitTestDropZone(TargetCell, Point, false);
    int Index = 0;
    if (Zone == ZoneLeft)
        Index = Target->GetVisualIndex();
    else if (Zone == ZoneRight)
        Index = Target->GetVisualIndex() + 1;
    else
        return false;
    // The index counts places after the dragged column has left its own, so a move to the right
    // loses one. Dragging column 1 onto the right half of column 4 gives 5, then 4.
    if (Dragged->GetVisualIndex() < Target->GetVisualIndex())
        --Index;
    // A drop on its own place is refused, unless the two columns differ in visibility: a hidden
    // column dropped beside a shown one keeps its index but becomes visible in AcceptEvent.
    if (Index == Dragged->GetVisualIndex() && FView->IsColumnVisible(Dragged) == FView->IsColumnVisible(Target))
        return false;
    FSourceVisualIndex = Index;
    ShowDropArrows(TargetCell, Zone);
    return true;
}

bool TKestGridTableDragColumnObject::CheckDropHeaderTarget(const TPoint &Point, TKestGridGroupPanelPrimitive *GroupPanel,
                                                           TKestGridColumnBase *Column)
{
    Clear();
    int Target = 0;
    // Later tabs overwrite the result of earlier ones. With tabs at 10 to 110 and 120 to 220, X
    // 130 is past the first middle and gives 1, while X 180 is past the second and gives 2. A
    // point before all tabs gives 0.
    for (int Index = 0; Index < GroupPanel->GetColumnTabCount(); ++Index) {
        const TKestGridTabColumnPrimitive *Tab = GroupPanel->GetColumnTab(Index);
        if (Point.X >= Tab->GetLeft() - GroupTabGap)
            Target = Index;
        if (Point.X > Tab->GetLeft() + Tab->GetWidth() / 2)
            Target = Index + 1;
    }
    // Dropping a grouped column just before or just after itself changes nothing. The test for -1
    // must come first: for an ungrouped column Own + 1 is 0, and the first place would be refused.
    const int Own = FView->GetColumnGroupIndex(Column);
    if (Own != -1 && (Target == Own || Target == Own + 1))
        return false;
    FSourceGroupIndex = Target;
    int X = 0;
    int Top = 0;
    int Bottom = GroupPanel->GetHeight();
    // The arrows stand in the middle of the gap before the target tab, at the right edge of the
    // last tab when the column goes to the end, or at the start of an empty panel over its full
    // height.
    if (Target < GroupPanel->GetColumnTabCount()) {
        const TKestGridTabColumnPrimitive *Tab = GroupPanel->GetColumnTab(Target);
        X = Tab->GetLeft() - GroupTabGap / 2;
        Top = Tab->GetTop();
        Bottom = Tab->GetRect().Bottom;
    } else if (GroupPanel->GetColumnTabCount() > 0) {
        const TKestGridTabColumnPrimitive *Tab = GroupPanel->GetColumnTab(GroupPanel->GetColumnTabCount() - 1);
        X = Tab->GetRect().Right;
        Top = Tab->GetTop();
        Bottom = Tab->GetRect().Bottom;
    } else {
        X = GroupTabGap;
    }
    const TPoint Upper = GroupPanel->MapToGlobal(TPoint(X, Top));
    PlaceArrows(Upper.X, Upper.Y, GroupPanel->MapToGlobal(TPoint(X, Bottom)).Y);
    return true;
}

bool TKestGridTableDragColumnObject::CheckDropFieldChooserTarget(const TPoint &Point,
                                                                 TKestGridFieldChooserPanel *FieldChooser,
                                                                 TKestGridColumnBase *Column)
{
    Clear();
    for (TKestGridTabColumnPrimitiveBase *Item : FieldChooser->VisibleTabs()) {
        const TRect R = Item->GetRect();
        if (Point.Y < R.Top || Point.Y >= R.Bottom)
            continue;
        // The upper half of a tab means before it and the lower half after it: for a tab at 40
        // with height 20, Y 49 is upper and 50 is lower.
        const bool Upper = Point.Y < R.Top + R.Height() / 2;
        FSourceVisualIndex = FieldChooserTargetIndex(Column, Item->GetColumn(), Upper);
        const TPoint Edge = Item->MapToGlobal(TPoint(0, Upper ? 0 : Item->GetHeight()));
        // Top and bottom are the same edge, so the two arrows meet there at the middle of the tab.
        PlaceArrows(Edge.X + Item->GetWidth() / 2, Edge.Y, Edge.Y);
        return true;
    }
    return false;
}

// The index is a place in the view's column order, not in the chooser's list, and is again counted
// without the dragged column: moving column 2 below the item with index 5 gives 6, then 5. It
// never goes below 0, because AcceptEvent reads -1 as no place.
int TKestGridTableDragColumnObject::FieldChooserTargetIndex(const TKestGridColumnBase *Column,
                                                           const TKestGridColumnBase *Item, bool Upper) const
{
    int Index = FView->GetColumnVisualIndex(Item) + (Upper ? 0 : 1);
    if (FView->GetColumnVisualIndex(Column) < FView->GetColumnVisualIndex(Item))
        --Index;
    return std::max(0, Index);
}

void TKestGridTableDragColumnObject::AcceptEvent()
{
    TKestDragDropObject::AcceptEvent();
    auto *Column = dynamic_cast<TKestGridTableColumn *>(FColumn);
    // The visual index, visibility and grouping change inside a single view update; the return
    // below leaves just this function object.
    InViewUpdate(*FView, [&] {
        if (FSourceVisualIndex != -1) {
            // The place found during the move is capped at the highest index the view allows for
            // this column.
            FColumn->SetVisualIndex(std::min(FSourceVisualIndex, FView->GetMaxVisualIndex(FColumn)));
            FColumn->SetVisible(true);
        }
        const int Grouped = FView->GetColumnGroupIndex(FColumn);
        // Neither grouped nor dropped on the group panel: there is no grouping to change, and the
        // column is simply shown.
        if (FSourceGroupIndex == -1 && Grouped == -1) {
            FColumn->SetVisible(true);
            return;
        }
        if (FSourceGroupIndex != -1 && FView->TableOptions()->IsColumnHidingOnGroupingEnabled() && Column &&
            Column->IsHidingOnGroupingEnabled())
            FColumn->SetVisible(false);
        // Leaving its old group place shifts the later ones down: group 0 dropped at place 2
        // becomes group 1. The other branch also serves a grouped column dropped outside the
        // panel, where -1 ungroups it.
        if (Grouped != -1 && FSourceGroupIndex != -1 && Grouped < FSourceGroupIndex)
            FColumn->SetGroupIndex(FSourceGroupIndex - 1);
        else
            FColumn->SetGroupIndex(FSourceGroupIndex);
    });
}

void TKestGridTableDragColumnObject::EndEvent()
{
    // A tick still pending would otherwise scroll the header after the drag has ended.
    FScrollTimer.stop();
    HideArrows();
    FDragColumnForm->SetVisibleOnScreen(false);
    TKestDragDropObject::EndEvent();
    // Only a release out of the view hides; a cancelled drag changes nothing.
    if (FHideColumnFlag && !IsCancelled())
        FColumn->SetVisible(false);
}

// ---------------------------------------------------------------------------------
// TKestGridTableColumnSizingObject

TKestGridTableColumnSizingObject::TKestGridTableColumnSizingObject(TKestGridTableColumnBase *Column,
                                                                   TOrientation Orientation, const TPoint &PressPos)
    : TKestDragDropObject(Column->HeaderCell()), FScreenPos(PressPos), FColumn(Column), FView(Column->GetTableView()),
      FOrient(Orientation)
{
    SetImmediateStart(true);
    const TKestGridTableColumnGraphic *Cell = Column->HeaderCell();
    KEST_ASSERT(Cell != nullptr);
    // The right edge of the header as it was at the press, in site coordinates; the sizing line is
    // placed from here plus the delta. The column must have a header cell, as asserted above.
    FRightTop = Cell->MapToSite(TPoint(Cell->GetWidth() - 1, 0));
    SetAcceptedCursor(Orientation == TOrientation::Horizontal ? crHSplit : crVSplit);
}

// The header cell of the column that carries the group indent is wider than the column's own
// width: a cell of 120 with an indent of 20 gives 100. Limits and the new width apply to the part
// without the indent.
int TKestGridTableColumnSizingObject::SizedWidth() const
{
    TKestGridTableView *View = FColumn->GetTableView();
    int Width = FColumn->HeaderCell()->GetWidth();
    if (View->HasGroupIndent(FColumn))
        Width -= View->GetGroupIndent();
    return Width;
}

void TKestGridTableColumnSizingObject::BeginEvent()
{
    TKestDragDropObject::BeginEvent();
    FColumn->GetView()->GetGrid()->update();
}

void TKestGridTableColumnSizingObject::MoveEvent(const TPoint &Pos)
{
    const int OldX = FDeltaX;
    const int OldY = FDeltaY;
    if (FOrient == TOrientation::Vertical) {
        FDeltaY = Pos.Y - FScreenPos.Y;
    } else {
        const int W = SizedWidth();
        // The limits act on the new width, not on the mouse movement, so the line stops at them:
        // from 100 with a minimum of 20, a pull of 95 to the left gives 20 and a delta of -80.
        const int NewWidth = Trunc(FColumn->ClampWidth(float(W + Pos.X - FScreenPos.X)));
        FDeltaX = NewWidth - W;
    }
    if (OldX != FDeltaX || OldY != FDeltaY) {
        const TRect Line = GetSizingLineRect();
        // The old and the new line are repainted together, so the old one is erased.
        FColumn->GetView()->GetGrid()->InvalidateControlRect(TRect::Union(Line, FPaintRect));
        FPaintRect = Line;
    }
    TKestDragDropObject::MoveEvent(Pos);
}

// Gives the line one pixel thick that shows the result of a release: upright over the layout's
// height for a width, level across the view for a row span.
TRect TKestGridTableColumnSizingObject::GetSizingLineRect() const
{
    const TKestGridViewGraphic *Layout = FColumn->GetView()->GetLayout();
    const TPoint Origin = Layout->MapToSite(TPoint(0, 0));
    if (FOrient == TOrientation::Horizontal) {
        const int X = FRightTop.X + FDeltaX;
        return TRect(X, Origin.Y, X + 1, Origin.Y + Layout->GetHeight());
    }
    auto *Column = dynamic_cast<TKestGridTableColumn *>(FColumn);
    KEST_ASSERT(Column != nullptr);
    const int Span = std::max(1, FColumn->GetTableView()->GetColumnRowSpan(Column));
    const int L = std::max(1, Trunc(double(FColumn->HeaderCell()->GetHeight()) / Span));
    // The level line snaps to whole header rows and keeps at least one. A cell 60 high spanning 2
    // rows has rows of 30: a delta of 45 gives 3 rows, and -70 gives 0, raised to 1.
    const int N = std::max(Trunc(double(FDeltaY) / L) + Span, 1);
    const int Y = L * N + FRightTop.Y;
    return TRect(Origin.X, Y, Origin.X + Layout->ViewRect().Width(), Y + 1);
}

void TKestGridTableColumnSizingObject::PaintEvent(TKestPainter &Painter)
{
    const TRect Line = GetSizingLineRect();
    Painter.SetPenColor(0xFF000000);
    Painter.SetPenDash(TStrokeDash::Dot);
    Painter.SetPenThickness(1);
    if (FOrient == TOrientation::Horizontal)
        Painter.DrawLine(TPoint(Line.Left, Line.Top), TPoint(Line.Left, Line.Bottom - 1));
    else
        Painter.DrawLine(TPoint(Line.Left, Line.Top), TPoint(Line.Right - 1, Line.Top));
    // Later drawing with the same painter would otherwise come out dotted.
    Painter.SetPenDash(TStrokeDash::Solid);
}

void TKestGridTableColumnSizingObject::AcceptEvent()
{
    TKestDragDropObject::AcceptEvent();
    TKestGridTableView *View = FColumn->GetTableView();
    if (FOrient == TOrientation::Vertical) {
        // The same row height and truncation as in GetSizingLineRect, so the new span matches the
        // line the user saw.
        const int Span = std::max(1, View->GetColumnRowSpan(FColumn));
        const int L = std::max(1, Trunc(double(FColumn->HeaderCell()->GetHeight()) / Span));
        View->SetColumnRowSpan(FColumn, std::max(Span + Trunc(double(FDeltaY) / L), 1));
    } else if (FDeltaX != 0) {
        // Adds the delta to the width it was computed from, which gives the limited width of the
        // last move. A zero delta is skipped, so a plain click on the edge sets no width.
        View->SetColumnWidth(FColumn, float(SizedWidth() + FDeltaX));
    }
    View->GetLayout()->Update();
}

void TKestGridTableColumnSizingObject::EndEvent()
{
    TKestDragDropObject::EndEvent();
    // Repaints the grid so that the sizing line disappears even when nothing was changed.
    FColumn->GetView()->GetGrid()->update();
}
