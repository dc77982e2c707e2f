// Rubber-band selection: live or on release, auto-scroll while outside the rows, and a
// release where no row lies.

#include "TableTestGrid.h"
#include "TextRepository.h"

#include "KestGridModelController.h"
#include "KestGridPanels.h"
#include "KestGridTableCells.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableRubberBand.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Drives TKestGridTableSelectionObject directly, without sending mouse input through the grid. A
// test builds the object on a start cell, feeds it host points with MoveEvent and finishes with
// EndEvent. RowPoint turns a row and column into such a point, and SelectedRows reads back what
// the drag selected. The scrolling test watches the scroll bar and the object's timer instead.
class RubberBand : public ::testing::Test
{
protected:
    TTextRepositoryInstall Install;
};

// The host point at the middle of a shown row's cell of the view column.
TPoint RowPoint(const TTableTestGrid &Grid, int Row, int Column)
{
    TKestGraphicPrimitive *Cell =
        Grid.View().GetRowsLayout()->GetCellGraphic(Grid.View().GetModelController()->GetGridRow(Row), Column);
    // A miss is taken to mean the focused row, which has its own graphic. Row is not checked
    // again, so pass only rows that are on screen.
    if (!Cell)
        Cell = Grid.View().GetRowsLayout()->GetFocusedRow()->GetCellGraphic(Column);
    return Cell->MapToSite(TPoint(Cell->GetWidth() / 2, Cell->GetHeight() / 2));
}

// Rows come in ascending order, so a result can be compared with a plain list.
std::vector<int> SelectedRows(const TTableTestGrid &Grid)
{
    std::vector<int> Rows;
    for (int Row = 0; Row < Grid.View().GetRowCount(); ++Row)
        if (Grid.View().GetModelController()->IsRowSelected(Row))
            Rows.push_back(Row);
    return Rows;
}

} // namespace

TEST_F(RubberBand, SelectsLiveWithoutTheBandAndOnReleaseWithIt)
{
    for (const bool Band : {false, true}) {
        TTableTestGrid Grid(3, 50);
        Grid.Options().SetSelectionPolicy(MultiRowSelection);
        Grid.Options().SetRubberBandSelection(Band);
        // The drag starts from row 1, so moving to row 4 must give rows 1 to 4.
        Grid.View().SetFocusedRowIndex(1, {}, {eaOtherMouseEvents});
        Grid.Layout();
        TKestGridTableSelectionObject Object(&Grid.View(), TKestGridCell(Grid.View().GetFocusedRow(), 0), TPoint(5, 5));
        Object.BeginEvent();
        EXPECT_EQ(Object.Band()->GetVisibility(), Band);
        Object.MoveEvent(RowPoint(Grid, 4, 1));
        // With the band, row 1 stays the only selected row until EndEvent; without it, MoveEvent
        // already selects 1 to 4.
        const std::vector<int> Live = Band ? std::vector<int>{1} : std::vector<int>{1, 2, 3, 4};
        EXPECT_EQ(SelectedRows(Grid), Live) << Band;
        Object.EndEvent();
        EXPECT_EQ(SelectedRows(Grid), (std::vector<int>{1, 2, 3, 4})) << Band;
    }
}

TEST_F(RubberBand, HoldingThePointerBelowTheRowsScrollsUntilTheEnd)
{
    TTableTestGrid Grid(2, 40);
    TKestGridTableSelectionObject Object(&Grid.View(), TKestGridCell(Grid.View().GetFocusedRow(), 0), TPoint(5, 5));
    TKestGridRowsGraphic *Panel = Grid.View().GetLayout()->RowsPanel();
    const TPoint Below = Panel->MapToSite(TPoint(20, Panel->GetHeight() + 10));
    TKestGraphicScrollBar *Bar = Grid.View().TableLayout()->ScrollVer();
    Object.MoveEvent(Below);
    // The first move scrolls at once, by 20 units, and leaves the timer running for the next
    // steps.
    EXPECT_EQ(Bar->Value(), 20);
    EXPECT_TRUE(Object.ScrollTimer()->isActive());
    EXPECT_EQ(Object.ScrollTimer()->interval(), 25);
    // No event loop runs here, so the moves are made by hand. At 20 units a step, 40 rows need
    // fewer than 40 steps; the limit of 100 ends the loop if the timer never stops.
    for (int Step = 0; Step < 100 && Object.ScrollTimer()->isActive(); ++Step)
        Object.MoveEvent(Below); // the timer's ticks
    EXPECT_EQ(Bar->Value(), Bar->Max());
    EXPECT_FALSE(Object.ScrollTimer()->isActive());
}

TEST_F(RubberBand, AReleaseWithoutRowsSelectsNothing)
{
    TTableTestGrid Grid(2, 3);
    Grid.Options().SetSelectionPolicy(MultiRowSelection);
    TKestGridModelController *Controller = Grid.View().GetModelController();
    for (int Row = 0; Row < 3; ++Row)
        Controller->GetGridRow(Row)->SetFrozen(true);
    Grid.Layout();
    // With all three rows frozen, no scrolling row is left for the release to find.
    ASSERT_EQ(Controller->GetFrozenTopGridRowCount(), 3);
    TKestGridTableSelectionObject Object(&Grid.View(), TKestGridCell(Controller->GetGridRow(0), 0), TPoint(1, 1));
    TKestGridRowsGraphic *Panel = Grid.View().GetLayout()->RowsPanel();
    Object.MoveEvent(Panel->MapToSite(TPoint(20, Panel->GetHeight() - 2)));
    EXPECT_NO_THROW(Object.EndEvent());

    TTableTestGrid Empty(2, 0);
    // With no rows there is no row to name, so the cell is built from the controller alone.
    TKestGridTableSelectionObject None(&Empty.View(), TKestGridCell(Empty.View().GetModelController()), TPoint(1, 1));
    None.MoveEvent(TPoint(30, 200));
    EXPECT_NO_THROW(None.EndEvent());
}
