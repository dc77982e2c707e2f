/*
 * Tracks where a dragged cell would drop and marks the place with arrows. The target is held in
 * one of two forms: a gap between rows, as a model row and column under a null parent, or a cell
 * itself, as a parent index with row and column -1. The row and cell checks store the target and
 * show its arrows, and MoveEvent clears both once the position is not accepted.
 */
#include "KestGridTableCellDrag.h"

#include "KestDataGrid.h"
#include "KestGridModelController.h"
#include "KestGridPanels.h"
#include "KestGridTableCells.h"
#include "KestGridTableColumn.h"
#include "KestGridTableDragObjects.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableView.h"
#include "KestGridViewGraphic.h"

#include <algorithm>

TKestGridCellDragObject::TKestGridCellDragObject(TKestGridTableView *View, TKestGridTableCellGraphic *Cell,
                                                 const TPointF &Pos)
    : TKestNativeDragObject(View->GetGrid(), Cell), FView(View), FPos(Pos),
      FArrows(std::make_unique<TKestGridDropArrows>(View->GetGrid()))
{
}

TKestGridCellDragObject::~TKestGridCellDragObject() = default;

TKestGridTableCellGraphic *TKestGridCellDragObject::GetCellGraphic() const
{
    // Null when the source is gone or is no table cell; startDrag then refuses to begin.
    return dynamic_cast<TKestGridTableCellGraphic *>(GetSource());
}

bool TKestGridCellDragObject::startDrag()
{
    if (!GetCellGraphic())
        return false;
    FView->GetModelController()->ClearSelect();
    return true;
}

// Refuses every target offered this way; checkRow and CheckCell are the checks that accept one.
bool TKestGridCellDragObject::checkDragDropEvent(TKestGridLayoutZone, TKestGraphicPrimitive *, bool)
{
    return false;
}

void TKestGridCellDragObject::ForgetTarget()
{
    FModelRow = -1;
    FModelColumn = -1;
    FParentModelIndex = TModelIndex::Null();
    FArrows->HideAll();
}

void TKestGridCellDragObject::MoveEvent(const TPoint &)
{
    // An accepted target must stay, as the checks have stored it; without this reset, old arrows
    // would remain over a place that takes no drop.
    if (!IsAccepted())
        ForgetTarget();
}

int TKestGridCellDragObject::ModelRowOf(const TKestGridTableDataRowGraphic *RowGraphic)
{
    // A missing graphic, row or grid row gives -1, which checkRow passes on without adding 1.
    const PKestGridRow Row = RowGraphic && RowGraphic->GetRow() ? RowGraphic->GetRow()->GetGridRow() : nullptr;
    return Row ? Row->GetModelRowIndex() : -1;
}

// Null when the bottom row has no laid-out data row; checkRow then draws its line at the panel's
// top.
TKestGridTableDataRowGraphic *TKestGridCellDragObject::LastRowGraphic() const
{
    TKestGridVirtualRowsLayout *Layout = FView->GetRowsLayout();
    const PKestGridRow Bottom = Layout ? Layout->GetBottomRow() : nullptr;
    const TKestGridTableVirtualRow *Row = Bottom ? Layout->FindVirtualRow(Bottom, Data) : nullptr;
    return Row ? Row->GetDataRowGP() : nullptr;
}

// FModelRow is the row to insert before: over model row 4, ZoneUp gives 4 and any other zone 5.
// Without a row graphic, a view with rows takes the end, so 10 model rows give 9 + 1 = 10, and an
// empty view takes row 0.
bool TKestGridCellDragObject::checkRow(TKestGridLayoutZone Zone, TKestGridTableDataRowGraphic *RowGraphic)
{
    FModelColumn = 0;
    int Row = -1;
    if (RowGraphic)
        Row = ModelRowOf(RowGraphic);
    else if (TKestModelAbstract *Model = FView->GetModel(); Model && FView->GetRowCount() > 0) {
        Zone = ZoneDown;
        Row = Model->GetRowCount(FView->GetModelController()->GetParentIndex()) - 1;
        RowGraphic = LastRowGraphic();
    } else {
        Zone = ZoneUp;
        Row = 0;
    }
    if (Row != -1 && Zone != ZoneUp)
        ++Row;
    FModelRow = Row;
    FParentModelIndex = TModelIndex::Null();

    // The row line on screen, clipped to the rows panel.
    const TKestGraphicPrimitive *Panel = FView->GetLayout()->RowsPanel();
    const TPoint PanelTopLeft = Panel->MapToGlobal(TPoint(0, 0));
    int Left = PanelTopLeft.X;
    int Right = PanelTopLeft.X + Panel->GetWidth();
    int Y = PanelTopLeft.Y;
    if (RowGraphic) {
        const TPoint TopLeft = RowGraphic->MapToGlobal(TPoint(0, 0));
        Y = Zone == ZoneUp ? TopLeft.Y : TopLeft.Y + RowGraphic->GetHeight() + 1;
        // A panel from 100 to 500 and a row from 40 to 340 give a line from 100 to 340.
        Left = std::max(Left, TopLeft.X);
        Right = std::min(Right, TopLeft.X + RowGraphic->GetWidth());
    }
    // A row wholly beside the panel would put Right before Left; the line then shrinks to zero
    // length.
    FArrows->ShowHorizontal(Y, Left, std::max(Left, Right));
    return true;
}

bool TKestGridCellDragObject::CheckCell(TKestGridLayoutZone Zone, TKestGridTableCellGraphic *CellGraphic)
{
    const TKestGridModelDataBinding *Binding = CellGraphic ? CellGraphic->GetDataBinding() : nullptr;
    const int ModelColumn = Binding ? Binding->GetColumn() : -1;
    if (Zone == ZoneUp || Zone == ZoneDown) {
        TKestGridTableVirtualRow *Row = CellGraphic ? CellGraphic->GetRowLayoutItem() : nullptr;
        const bool Result = checkRow(Zone, Row ? Row->GetDataRowGP() : nullptr);
        // Set after checkRow, which resets the column to 0. It is -1 for a cell without a data
        // binding.
        FModelColumn = ModelColumn;
        return Result;
    }
    const PKestGridRow GridRow = CellGraphic ? CellGraphic->GetGridRow() : nullptr;
    TKestModelAbstract *Model = FView->GetModel();
    // Dropping onto the cell makes the cell's own index the parent; a cell without a grid row asks
    // for row -1.
    FParentModelIndex = Model ? Model->CreateIndex(GridRow ? GridRow->GetModelRowIndex() : -1, ModelColumn,
                                                   TModelIndex::Null())
                              : TModelIndex::Null();
    FModelRow = -1;
    FModelColumn = -1;
    if (CellGraphic) {
        const TPoint TopLeft = CellGraphic->MapToGlobal(TPoint(0, 0));
        // The arrow stands at the cell's middle: left edge 200 and width 80 put it at 240, over
        // the cell's full height.
        FArrows->ShowVertical(TopLeft.X + CellGraphic->GetWidth() / 2, TopLeft.Y,
                              TopLeft.Y + CellGraphic->GetHeight());
    }
    return true;
}
