/*
 * Decides where a dragged band or column header may be dropped in a banded table view, and then
 * carries the drop out. CheckDropColumnTarget resets the drop state and picks one of four tests by
 * whether the dragged item and the target are bands or columns. The test that accepts records the
 * target band, row, zone or visual index in the fields and shows the arrows. AcceptEvent later
 * replays that record on the view inside one update, so a field left at -1 means that its step is
 * skipped or has no target.
 */
#include "KestGridBandedDragObject.h"

#include "KestAssert.h"
#include "KestGridBandedTableColumn.h"
#include "KestGridBandedTableView.h"
#include "KestGridTableBand.h"
#include "KestGridTableHeader.h"
#include "KestGridViewGraphic.h"

#include <algorithm>

TKestGridBandedTableDragColumnObject::TKestGridBandedTableDragColumnObject(TKestGridBandedTableView *View,
                                                                           const TPoint &Point,
                                                                           TKestGridTableColumnBase *Item,
                                                                           TKestGraphicPrimitive *Graphic)
    : TKestGridTableDragColumnObject(View, Point, Item, Graphic)
{
}

TKestGridBandedTableView *TKestGridBandedTableDragColumnObject::BandedView() const
{
    // The cast holds because the constructor takes nothing but a banded view.
    return static_cast<TKestGridBandedTableView *>(GetView());
}

void TKestGridBandedTableDragColumnObject::Clear()
{
    TKestGridTableDragColumnObject::Clear();
    // Band 0 and row 0 are real targets, so -1 stands for "not part of this drop".
    FSourceBandIndex = -1;
    FSourceRowIndex = -1;
    FInsertedRowIndex = -1;
    FBandZone = ZoneUndefined;
    FHeaderDrop = false;
}

void TKestGridBandedTableDragColumnObject::GetVisibleRange(const TKestGridTableColumnBase *Item, int &Left,
                                                           int &Width) const
{
    // An item inside a band is measured by its top-level band; an item without one is measured by
    // itself.
    const TKestGridTableBand *Top = BandedView()->GetTopLevelBand(Item);
    TKestGridTableDragColumnObject::GetVisibleRange(Top ? Top : Item, Left, Width);
}

int TKestGridBandedTableDragColumnObject::FieldChooserTargetIndex(const TKestGridColumnBase *Column,
                                                                  const TKestGridColumnBase *Item, bool Upper) const
{
    const TKestGridBandedTableView *View = BandedView();
    const bool Bands = BandedView()->AsBand(Column) && BandedView()->AsBand(Item);
    const bool Columns = !BandedView()->AsBand(Column) && !BandedView()->AsBand(Item);
    // Only two bands or two columns under the same parent band have a common order to be placed
    // in; any other pair gives -1.
    if (!(Bands || Columns) || View->ParentBandOf(Column) != View->ParentBandOf(Item))
        return -1;
    return TKestGridTableDragColumnObject::FieldChooserTargetIndex(Column, Item, Upper);
}

// ---------------------------------------------------------------------------------
// The drop test

bool TKestGridBandedTableDragColumnObject::CheckDropColumnTarget(const TPoint &Point, TKestGridTableColumnBase *Target,
                                                                 TKestGridTableColumnGraphic *TargetCell)
{
    if (!Target || !TargetCell)
        return TKestGridTableDragColumnObject::CheckDropColumnTarget(Point, Target, TargetCell);
    // Each test writes only the fields it uses. A row index left from the cell tested before would
    // make AcceptEvent open a new row on a drop that is merely sideways.
    Clear();
    TKestGridTableColumnBase *Dragged = GetColumn();
    if (Dragged->GetFixedKind() != Target->GetFixedKind())
        return false;
    auto *DraggedBand = BandedView()->AsBand(Dragged);
    auto *TargetBand = BandedView()->AsBand(Target);
    const bool TargetColumn = BandedView()->AsBandedColumn(Target) != nullptr;
    bool Accepted = false;
    if (DraggedBand && TargetColumn)
        Accepted = CheckBandOnColumn(Point, DraggedBand, Target, TargetCell);
    else if (DraggedBand && TargetBand)
        Accepted = CheckBandOnBand(Point, DraggedBand, TargetBand, TargetCell);
    else if (BandedView()->AsBandedColumn(Dragged) && TargetBand)
        Accepted = CheckColumnOnBand(Point, Dragged, TargetBand, TargetCell);
    else if (BandedView()->AsBandedColumn(Dragged) && TargetColumn)
        Accepted = CheckColumnOnColumn(Point, Dragged, Target, TargetCell);
    // AcceptBand reads this to tell a drop on a header, which may change the nesting, from one
    // that only reorders.
    FHeaderDrop = Accepted;
    return Accepted;
}

// A band over the top of a column takes the place of the column's band.
bool TKestGridBandedTableDragColumnObject::CheckBandOnColumn(const TPoint &Point, TKestGridTableBand *Band,
                                                             TKestGridTableColumnBase *Target,
                                                             TKestGridTableColumnGraphic *Cell)
{
    TKestGridBandedTableView *View = BandedView();
    TKestGridTableBand *TargetBand = View->ParentBandOf(Target);
    // Nor over a column below the band itself: the band would go into its own subtree.
    if (!View->BandedOptions()->GetChangeNestedBandOnMoving() || !TargetBand || TargetBand->IsDescendant(Band))
        return false;
    if (HitTestDropZone(Cell, Point, true) != ZoneUp)
        return false;
    // The band that holds the column is recorded, not the column: AcceptBand hands this index to
    // CreateBandRow together with the zone.
    FSourceBandIndex = View->IndexOfBand(TargetBand);
    FBandZone = ZoneUp;
    ShowRowDropArrows(Target, ZoneUp);
    return true;
}

bool TKestGridBandedTableDragColumnObject::CheckBandOnBand(const TPoint &Point, TKestGridTableBand *Band,
                                                           TKestGridTableBand *Target, TKestGridTableColumnGraphic *Cell)
{
    TKestGridBandedTableView *View = BandedView();
    const TKestGridLayoutZone Zone = HitTestDropZone(Cell, Point, View->BandedOptions()->GetChangeNestedBandOnMoving());
    // A band dropped on its own cell stays where it is.
    if (Target == Band || Zone == ZoneUndefined)
        return false;
    if (Zone == ZoneUp || Zone == ZoneDown) {
        // Above or below a band of its own subtree the band would be nested under itself.
        if (Target->IsDescendant(Band))
            return false;
        FSourceBandIndex = View->IndexOfBand(Target);
        FBandZone = Zone;
        ShowRowDropArrows(Target, Zone);
        return true;
    }
    const int TargetIndex = View->GetColumnVisualIndex(Target);
    if (Target->GetParentBand() == Band->GetParentBand()) {
        const int Own = View->GetColumnVisualIndex(Band);
        // The index counts places after the band has left its old one, so a target further right
        // moves down by one. Band 1 dropped right of band 3 gives 3 + 1 - 1 = 3; dropped left of
        // band 2 it gives 2 - 1 = 1, its own place.
        int Index = TargetIndex + (Zone == ZoneRight ? 1 : 0);
        if (Own < TargetIndex)
            --Index;
        // The same place is refused only when both are equally visible: a hidden band dropped
        // beside a visible one still changes, because AcceptBand shows it.
        if (Index == Own && View->IsColumnVisible(Band) == View->IsColumnVisible(Target))
            return false;
        SetSourceVisualIndex(Index);
        // AcceptBand passes this index to SetBandIndex on every sideways header drop, so a move
        // under the same parent has to name that parent too.
        FSourceBandIndex = View->IndexOfBand(Band->GetParentBand());
    } else {
        FSourceBandIndex = Target->GetBandIndex();
        // The band is not yet among the target's siblings, so nothing is deducted: left of place 2
        // gives 2, right of it gives 3.
        SetSourceVisualIndex(TargetIndex + (Zone == ZoneRight ? 1 : 0));
    }
    ShowDropArrows(Cell, Zone);
    return true;
}

// A column over the bottom of a bottom band enters it in a new top row.
bool TKestGridBandedTableDragColumnObject::CheckColumnOnBand(const TPoint &Point, TKestGridTableColumnBase *,
                                                             TKestGridTableBand *Target, TKestGridTableColumnGraphic *Cell)
{
    TKestGridBandedTableView *View = BandedView();
    // SetBandIndex sends a column aimed at any other band to the first bottom band below it, which
    // would not be the band the arrows mark.
    if (!View->BandedOptions()->GetChangeColumnRowOnMoving() || !Target->IsBottomBand())
        return false;
    if (HitTestDropZone(Cell, Point, true) != ZoneDown)
        return false;
    // CreateColumnRow moves the band's rows 0 and 1 to 1 and 2 and puts the column alone in row 0.
    FInsertedRowIndex = 0;
    FSourceBandIndex = View->IndexOfBand(Target);
    ShowRowDropArrows(Target, ZoneDown);
    return true;
}

bool TKestGridBandedTableDragColumnObject::CheckColumnOnColumn(const TPoint &Point, TKestGridTableColumnBase *Column,
                                                               TKestGridTableColumnBase *Target,
                                                               TKestGridTableColumnGraphic *Cell)
{
    TKestGridBandedTableView *View = BandedView();
    const bool SameBand = View->ParentBandOf(Target) == View->ParentBandOf(Column);
    // Within the same band the index stays -1 and AcceptEvent leaves the column's band alone.
    if (!SameBand)
        FSourceBandIndex = View->IndexOfBand(View->ParentBandOf(Target));
    const TKestGridLayoutZone Zone = HitTestDropZone(Cell, Point, View->BandedOptions()->GetChangeColumnRowOnMoving());
    const int TargetRow = View->GetColumnRowIndex(Target);
    if (Zone == ZoneUp || Zone == ZoneDown) {
        // For a target in row 1 the upper zone opens a new row 1 and pushes the target to row 2;
        // the lower zone opens row 2. This comes before the test for the column's own cell, so a
        // column sharing its row can be dropped above or below itself to get a row of its own.
        FInsertedRowIndex = Zone == ZoneUp ? TargetRow : TargetRow + 1;
        ShowRowDropArrows(Target, Zone);
        return true;
    }
    if (Zone == ZoneUndefined || Target == Column)
        return false;
    const int TargetIndex = View->GetColumnVisualIndex(Target);
    const int Own = View->GetColumnVisualIndex(Column);
    int Index = TargetIndex + (Zone == ZoneRight ? 1 : 0);
    const bool SameRow = TargetRow == View->GetColumnRowIndex(Column);
    // Equal row numbers need no step even across bands: AddNestedColumn keeps the column's row
    // when the new band has it, and the target is in that row.
    if (!SameRow)
        FSourceRowIndex = TargetRow;
    if (SameBand) {
        if (Own < TargetIndex)
            --Index;
        // An unchanged index in another row is still a move, so only the same row is refused.
        if (SameRow && Index == Own && View->IsColumnVisible(Column) == View->IsColumnVisible(Target))
            return false;
    }
    SetSourceVisualIndex(Index);
    ShowDropArrows(Cell, Zone);
    return true;
}

// ---------------------------------------------------------------------------------
// Marks and the drop

void TKestGridBandedTableDragColumnObject::ShowRowDropArrows(TKestGridTableColumnBase *Target, TKestGridLayoutZone Zone)
{
    const TKestGridTableColumnGraphic *Cell = Target->HeaderCell();
    // Without a header cell there is nothing to mark, but the drop stays accepted.
    if (!Cell)
        return;
    TKestGridBandedTableView *View = BandedView();
    const TPoint CellTop = Cell->MapToGlobal(TPoint(0, 0));
    const int Y = Zone == ZoneUp ? CellTop.Y : Cell->MapToGlobal(TPoint(0, Cell->GetHeight())).Y;
    int VisLeft = 0;
    int VisWidth = 0;
    GetVisibleRange(Target, VisLeft, VisWidth);
    const TKestGraphicPrimitive *Layout = View->GetLayout();
    const int ScreenVisLeft = Layout->MapToGlobal(TPoint(VisLeft, 0)).X;
    int LineLeft = ScreenVisLeft;
    int LineWidth = View->GetDataAreaWidth();
    const TKestGridTableBand *Band = BandedView()->AsBand(Target);
    if (!Band)
        Band = View->ParentBandOf(Target);
    // A new row runs across the whole band, so the line takes the width of the band's header, for
    // a column that of the band around it. The data area's width serves when there is no such
    // header.
    if (Band && Band->HeaderCell()) {
        LineLeft = Band->HeaderCell()->MapToGlobal(TPoint(0, 0)).X;
        LineWidth = Band->HeaderCell()->GetWidth();
    }
    // The line is cut to the visible part: a band from 100 to 400 with 150 to 350 visible gets its
    // arrows at 150 and 350.
    PlaceRowArrows(Y, std::max(LineLeft, ScreenVisLeft), std::min(LineLeft + LineWidth, ScreenVisLeft + VisWidth));
}

void TKestGridBandedTableDragColumnObject::AcceptEvent()
{
    TKestGridBandedTableView *View = BandedView();
    if (auto *Band = BandedView()->AsBand(GetColumn())) {
        TKestDragDropObject::AcceptEvent();
        InViewUpdate(*View, [&] { AcceptBand(Band); });
        return;
    }
    auto *Column = BandedView()->AsBandedColumn(GetColumn());
    KEST_ASSERT(Column != nullptr);
    InViewUpdate(*View, [&] {
        Column->SetVisible(true);
        // The band comes before the row, because both row calls work on the band the column is in
        // at that moment. No test sets both row fields, so at most one of the two row steps runs.
        if (FSourceBandIndex != -1)
            Column->SetBandIndex(FSourceBandIndex);
        if (FInsertedRowIndex != -1)
            View->CreateColumnRow(FInsertedRowIndex, Column);
        if (FSourceRowIndex != -1)
            Column->SetRowIndex(FSourceRowIndex);
        TKestGridTableDragColumnObject::AcceptEvent();
    });
}

void TKestGridBandedTableDragColumnObject::AcceptBand(TKestGridTableBand *Band)
{
    TKestGridBandedTableView *View = BandedView();
    Band->SetVisible(true);
    if (FBandZone == ZoneUp || FBandZone == ZoneDown) {
        // Both tests that set an upper or lower zone also record a target band.
        KEST_ASSERT(FSourceBandIndex != -1);
        View->CreateBandRow(Band, FSourceBandIndex, FBandZone);
        return;
    }
    // A drop among the field chooser's items changes no nesting.
    if (!FHeaderDrop) {
        if (GetSourceVisualIndex() != -1)
            Band->SetVisualIndex(std::min(GetSourceVisualIndex(), View->GetMaxVisualIndex(Band)));
        return;
    }
    // Beside one of its own nested bands: they move up into the band's place first (keeping
    // its fixed block), so the target place counts from the band's own.
    int Index = GetSourceVisualIndex();
    // The band's place must be read before SetBandIndex changes it. With the band at place 2, a
    // drop right of its nested band 1 gives 2 + 2 = 4: the nested bands take 2 and 3, and the band
    // follows them.
    if (View->IndexOfBand(Band) == FSourceBandIndex)
        Index += View->GetColumnVisualIndex(Band);
    Band->SetBandIndex(FSourceBandIndex);
    // The limit is asked for after SetBandIndex, so that it is the one under the new parent.
    Band->SetVisualIndex(std::min(Index, View->GetMaxVisualIndex(Band)));
}
