// Cell dragging: where a drop on rows and cells lands, what the base object accepts, which
// cells start a drag and which object they make, and that presses do not move the focus
// while a cell drag is on.

#include "TableTestGrid.h"
#include "TextRepository.h"

#include "KestGridModelController.h"
#include "KestGridTableCellDrag.h"
#include "KestGridTableCells.h"
#include "KestGridTableDragObjects.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableRubberBand.h"

#include <QMimeData>

#include <gtest/gtest.h>

namespace {

// These tests check where a dragged object lands on the grid's rows and cells, and how cell drags
// begin and end. A point inside a cell is mapped to grid coordinates and passed to DragDropMove,
// which has the drag object judge the place. The object then holds the target, the model row and
// column or a parent index, and the arrows on show. The accepting subclass is needed because the
// base object refuses drops and resets its place. Each test builds and lays out its own grid
// before it looks up cells, since cell graphics belong to the laid-out rows.
class CellDrag : public ::testing::Test
{
protected:
    TTextRepositoryInstall Install;
};

// A drag that carries data: it takes every drop and records the place.
class TAcceptingCellDrag : public TKestGridCellDragObject
{
public:
    using TKestGridCellDragObject::TKestGridCellDragObject;
    // IsCell says which kind of graphic was passed. The static casts check nothing at run time, so
    // each branch must stay matched to that flag.
    bool checkDragDropEvent(TKestGridLayoutZone Zone, TKestGraphicPrimitive *Graphic, bool IsCell) override
    {
        return IsCell ? CheckCell(Zone, static_cast<TKestGridTableCellGraphic *>(Graphic))
                      : checkRow(Zone, static_cast<TKestGridTableDataRowGraphic *>(Graphic));
    }
};

// Asks the rows layout first and falls back to the focused row item, which holds its cells apart.
// The fallback does not compare rows, so Row must be a row on show or the focused one; otherwise
// the cell returned belongs to another row.
TKestGridTableCellGraphic *CellOf(const TTableTestGrid &Grid, int Row, int Column)
{
    auto *Cell = dynamic_cast<TKestGridTableCellGraphic *>(
        Grid.View().GetRowsLayout()->GetCellGraphic(Grid.View().GetModelController()->GetGridRow(Row), Column));
    if (!Cell)
        Cell = Grid.View().GetRowsLayout()->GetFocusedRow()->GetCellGraphic(Column);
    return Cell;
}

// Host point at (X, fraction Fy of the height) in the cell.
TPoint PointIn(const TKestGraphicPrimitive *Cell, int X, double Fy)
{
    // The height fraction is truncated to whole pixels: in a cell 20 high, 0.05 gives 1, 0.5 gives
    // 10 and 0.95 gives 19, so the point stays inside the cell for fractions from 0 to below 1.
    return Cell->MapToSite(TPoint(X, int(Cell->GetHeight() * Fy)));
}

bool ArrowShown(const TKestGridCellDragObject &Drag, TKestGridLayoutZone Zone)
{
    return !Drag.Arrows()->Arrow(Zone)->IsPaintDisabled();
}

} // namespace

TEST_F(CellDrag, ADropOnACellLandsOnTheRowLineOrTheCellByZone)
{
    struct Case
    {
        double Fy;
        int X; // in the cell
        int ModelRow;
        bool OnCell;
        // Arrows show in pairs, so one name is enough here. In the third case ZoneDown is checked
        // by this field and its partner ZoneUp by the pair check at the end of the loop.
        TKestGridLayoutZone ShownArrow;
    };
    // Row 3, view column 2: the upper fifth is the line above (before row 3), the lower
    // fifth the line below (before row 4), the middle the cell itself.
    const Case Cases[] = {
        {0.05, 4, 3, false, ZoneLeft},
        {0.95, 4, 4, false, ZoneRight},
        {0.5, 4, -1, true, ZoneDown},
        {0.5, 50, -1, true, ZoneUp},
    };
    for (const Case &C : Cases) {
        // A fresh grid and drag for each case keep a place or arrow from the previous case from
        // satisfying the checks.
        TTableTestGrid Grid(4, 10);
        Grid.Layout();
        TAcceptingCellDrag Drag(&Grid.View(), nullptr, TPointF());
        TKestGridTableCellGraphic *Cell = CellOf(Grid, 3, 2);
        Grid.Grid().DragDropMove(PointIn(Cell, C.X, C.Fy), &Drag);
        EXPECT_EQ(Drag.GetTarget(), Cell) << C.Fy;
        EXPECT_EQ(Drag.GetModelRow(), C.ModelRow) << C.Fy;
        // A row line keeps the column under the pointer, so the first case gives row 3, column 2
        // and no parent. A drop on the cell gives -1 for both, and the parent index carries row 3,
        // column 2 instead.
        EXPECT_EQ(Drag.GetModelColumn(), C.OnCell ? -1 : 2) << C.Fy;
        EXPECT_EQ(Drag.GetParentModelIndex().IsValid(), C.OnCell) << C.Fy;
        if (C.OnCell) {
            EXPECT_EQ(Drag.GetParentModelIndex().Row, 3);
            EXPECT_EQ(Drag.GetParentModelIndex().Column, 2);
        }
        EXPECT_TRUE(ArrowShown(Drag, C.ShownArrow)) << C.Fy;
        // A cell place shows the vertical pair, a row line the horizontal pair.
        EXPECT_EQ(ArrowShown(Drag, ZoneUp), C.OnCell);
        EXPECT_EQ(ArrowShown(Drag, ZoneLeft), !C.OnCell);
    }
}

TEST_F(CellDrag, ARowLineBelowTheRowsTargetsTheRowCountAndAnEmptyGridRowZero)
{
    TTableTestGrid Grid(2, 6);
    Grid.Layout();
    TAcceptingCellDrag Drag(&Grid.View(), nullptr, TPointF());
    // A null graphic means that no row lies under the pointer. The drop then goes after the last
    // row: with rows 0 to 5 the model row is 6.
    EXPECT_TRUE(Drag.checkRow(ZoneUndefined, nullptr));
    EXPECT_EQ(Drag.GetModelRow(), 6);
    EXPECT_TRUE(ArrowShown(Drag, ZoneLeft));
    // Below the last row's bottom edge, inside the rows panel.
    TKestGridTableCellGraphic *Last = CellOf(Grid, 5, 0);
    // The arrow's geometry is compared in global coordinates, so the cell's bottom edge is mapped
    // there too. The arrow's centre may be up to 2 pixels away from the line just below that edge.
    const int LastBottom = Last->MapToGlobal(TPoint(0, Last->GetHeight())).Y;
    EXPECT_NEAR(Drag.Arrows()->Arrow(ZoneLeft)->geometry().center().y(), LastBottom + 1, 2);

    TTableTestGrid Empty(2, 0);
    Empty.Layout();
    TAcceptingCellDrag None(&Empty.View(), nullptr, TPointF());
    // Even with ZoneDown the result is 0, the only place to insert into a grid of no rows.
    EXPECT_TRUE(None.checkRow(ZoneDown, nullptr));
    EXPECT_EQ(None.GetModelRow(), 0);
}

TEST_F(CellDrag, TheBaseObjectTakesNoDropAndForgetsThePlace)
{
    TTableTestGrid Grid(3, 10);
    Grid.Layout();
    TKestGridCellDragObject Drag(&Grid.View(), nullptr, TPointF());
    // A place is set by hand first, so the -1 values below prove that the move cleared it and not
    // merely that nothing was ever stored.
    Drag.SetModelRow(4);
    Drag.SetModelColumn(1);
    Grid.Grid().DragDropMove(PointIn(CellOf(Grid, 2, 1), 4, 0.5), &Drag);
    EXPECT_EQ(Drag.GetTarget(), nullptr);
    EXPECT_EQ(Drag.GetModelRow(), -1);
    EXPECT_EQ(Drag.GetModelColumn(), -1);
    EXPECT_FALSE(Drag.GetParentModelIndex().IsValid());
    for (TKestGridLayoutZone Zone : {ZoneUp, ZoneDown, ZoneLeft, ZoneRight})
        EXPECT_FALSE(ArrowShown(Drag, Zone));
}

TEST_F(CellDrag, StartingNeedsACellAndClearsTheSelection)
{
    TTableTestGrid Grid(3, 10);
    Grid.Options().SetSelectionPolicy(MultiRowSelection);
    Grid.Layout();
    Grid.View().SelectRowRange(1, 4, {sopClear, sopSelect});
    ASSERT_TRUE(Grid.View().GetModelController()->IsRowSelected(2));
    TKestGridCellDragObject Nothing(&Grid.View(), nullptr, TPointF());
    // The failing start comes first, while rows 1 to 4 are still selected, to show that a refused
    // drag leaves the selection alone.
    EXPECT_FALSE(Nothing.startDrag());
    EXPECT_TRUE(Grid.View().GetModelController()->IsRowSelected(2));
    TKestGridCellDragObject Drag(&Grid.View(), CellOf(Grid, 2, 0), TPointF(3, 4));
    EXPECT_TRUE(Drag.startDrag());
    EXPECT_FALSE(Grid.View().GetModelController()->IsRowSelected(2));
}

TEST_F(CellDrag, WhichCellsDragAndWhatTheyMake)
{
    struct Case
    {
        TKestGridSelectionPolicy Policy;
        bool DragEnabled;
        bool OnFocusedRow; // the focused row is the selected one
        bool Source;
        bool CellDrag;
    };
    // With RowSelection a drag needs both the option and the focused row, and makes a cell drag.
    // The MultiRowSelection case is a source with the option off and makes a selection object. The
    // MultiCellSelection case, with the option on, makes a cell drag from a row without focus.
    const Case Cases[] = {
        {RowSelection, false, true, false, false},  {RowSelection, true, false, false, false},
        {RowSelection, true, true, true, true},     {MultiRowSelection, false, false, true, false},
        {MultiCellSelection, true, false, true, true},
    };
    for (const Case &C : Cases) {
        TTableTestGrid Grid(3, 10);
        Grid.Options().SetSelectionPolicy(C.Policy);
        Grid.Options().SetDragEnabled(C.DragEnabled);
        Grid.View().SetFocusedRowIndex(2, {}, {eaOtherMouseEvents});
        Grid.Layout();
        TKestGridTableCellGraphic *Cell = CellOf(Grid, C.OnFocusedRow ? 2 : 5, 1);
        EXPECT_EQ(Cell->IsDragDropSource(TPoint(3, 3)), C.Source) << int(C.Policy) << C.DragEnabled;
        if (!C.Source)
            continue;
        std::unique_ptr<TKestDragDropObject> Object = Cell->CreateDragDropObject(TPoint(3, 3));
        // The two casts are checked as opposites, so an object of neither type, or a null one,
        // fails one of them.
        EXPECT_EQ(dynamic_cast<TKestGridCellDragObject *>(Object.get()) != nullptr, C.CellDrag);
        EXPECT_EQ(dynamic_cast<TKestGridTableSelectionObject *>(Object.get()) != nullptr, !C.CellDrag);
    }
}

TEST_F(CellDrag, APlatformDragBringsACellDragAndPressesThenKeepTheFocus)
{
    TTableTestGrid Grid(3, 10);
    Grid.View().SetFocusedRowIndex(1, {}, {eaOtherMouseEvents});
    Grid.Layout();
    QMimeData Data;
    Data.setText(QStringLiteral("r"));
    const TPoint Over = PointIn(CellOf(Grid, 4, 1), 4, 0.5);
    // The grid did not start this drag; entering with mime data alone makes it create its own cell
    // drag object.
    Grid.Grid().DragEnter(&Data, QPointF(Over.X, Over.Y));
    ASSERT_NE(dynamic_cast<TKestGridCellDragObject *>(Grid.Grid().GetDragDropObject()), nullptr);
    TKestGridTableCellGraphic *Other = CellOf(Grid, 4, 1);
    // The press lands on row 4 while the drag object exists, so the focus must stay on row 1.
    Other->MouseDownEvent(TPoint(4, 4), TMouseButton::mbLeft, {});
    EXPECT_EQ(Grid.View().GetFocusedRowIndex(), 1);
    Grid.Grid().DragLeave();
    EXPECT_EQ(Grid.Grid().GetDragDropObject(), nullptr);
}
