#pragma once

// Drag and drop of cells and rows: the platform drag object the table view makes for a
// drag that starts on a cell (with DragEnabled) and for a platform drag that enters the
// grid.
//
// Rows and cells under the pointer ask it whether they take the drop
// (checkDragDropEvent, with the zone of the pointer in them). One that takes it records
// the place:
//   checkRow   a line between rows: FModelRow is the model row before which a dropped
//              row goes (below the last row: the row count; on an empty grid: 0)
//   CheckCell  the up and down fifths of a cell go to the row line above or below it;
//              the rest is the cell itself (FParentModelIndex)
// and the arrow windows mark it. What a drop does with the data is the application's:
// it reads the place through the accessors. The base object takes no drop.

#include "KestDragDrop.h"
#include "KestGridToolForms.h"
#include "KestGridModel.h"
#include "KestGridSelectionHandler.h"

#include <memory>

class TKestGridDropArrows;
class TKestGridTableCellGraphic;
class TKestGridTableDataRowGraphic;
class TKestGridTableView;

class TKestGridCellDragObject : public TKestNativeDragObject, public TKestGridCellDragObjectAccess
{
public:
    // Cell: the dragged cell (nullptr for a drag that entered from elsewhere); Pos: the
    // press inside it.
    TKestGridCellDragObject(TKestGridTableView *View, TKestGridTableCellGraphic *Cell, const TPointF &Pos);
    ~TKestGridCellDragObject() override;

    void BeginEvent() override {}
    void MoveEvent(const TPoint &Pos) override;
    void AcceptEvent() override {}
    void EndEvent() override {}

    // False without a cell; otherwise the selection is cleared and the drag may start.
    bool startDrag();
    // Whether Graphic (a cell when IsCell, else a data row) takes the drop in Zone. A drag
    // object that carries data overrides it and records the place with checkRow or
    // CheckCell.
    virtual bool checkDragDropEvent(TKestGridLayoutZone Zone, TKestGraphicPrimitive *Graphic, bool IsCell);
    // RowGraphic nullptr: below all rows.
    bool checkRow(TKestGridLayoutZone Zone, TKestGridTableDataRowGraphic *RowGraphic);
    bool CheckCell(TKestGridLayoutZone Zone, TKestGridTableCellGraphic *CellGraphic);

    const TModelIndex &GetParentModelIndex() const { return FParentModelIndex; }
    void SetParentModelIndex(const TModelIndex &Index) { FParentModelIndex = Index; }
    int GetModelRow() const { return FModelRow; }
    void SetModelRow(int Row) { FModelRow = Row; }
    int GetModelColumn() const { return FModelColumn; }
    void SetModelColumn(int Column) { FModelColumn = Column; }

    TKestGridTableView *GetView() const { return FView; }
    // The dragged cell; nullptr once it was freed or for a drag from elsewhere.
    TKestGridTableCellGraphic *GetCellGraphic() const;
    const TPointF &GetPos() const { return FPos; }
    TKestGridDropArrows *Arrows() const { return FArrows.get(); }

private:
    void ForgetTarget();
    // The model row a grid row stands for; -1 without one.
    static int ModelRowOf(const TKestGridTableDataRowGraphic *RowGraphic);
    // The data row graphic of the lowest scrolled row on screen; nullptr when none.
    TKestGridTableDataRowGraphic *LastRowGraphic() const;

    TKestGridTableView *FView; // not owned
    TPointF FPos;
    std::unique_ptr<TKestGridDropArrows> FArrows;
    TModelIndex FParentModelIndex = TModelIndex::Null();
    int FModelRow = -1;
    int FModelColumn = -1;
};
