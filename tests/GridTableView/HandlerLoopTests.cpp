// Event handlers that may run a nested loop (a message, a dialog) while the user clicked a
// primitive: whatever the loop does to the view (a resize, a model reset, the column's
// removal), the primitive's own handler touches nothing of itself once it was freed.

#include "TableTestGrid.h"

#include "KestDeleteManager.h"
#include "KestGridEventArgs.h"
#include "KestGridModelController.h"
#include "KestGridTableCellButtons.h"
#include "KestGridTableCells.h"
#include "KestGridTableRowsLayout.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TKestGridTableCellGraphic *ShownCell(const TTableTestGrid &Grid, int Row, int Column)
{
    return dynamic_cast<TKestGridTableCellGraphic *>(
        Grid.View().GetRowsLayout()->GetCellGraphic(Grid.View().GetModelController()->GetGridRow(Row), Column));
}

void ClickAt(TTableTestGrid &Grid, TPoint P)
{
    Grid.Grid().MouseMove({}, float(P.X), float(P.Y));
    Grid.Grid().MouseDown(TMouseButton::mbLeft, {}, float(P.X), float(P.Y));
    Grid.Grid().MouseUp(TMouseButton::mbLeft, {}, float(P.X), float(P.Y));
}

constexpr int ClickedColumn = 1;
constexpr int ClickedRow = 2;

struct TLoopChange
{
    const char *Name;
    std::function<void(TTableTestGrid &)> Change;
};

// What a message's loop may let happen, each laid out at once as the next paint would.
const TLoopChange LoopChanges[] = {
    {"resize", [](TTableTestGrid &G) {
         G.Grid().resize(915, 700);
         G.Layout();
         G.Grid().resize(120, 231);
         G.Layout();
     }},
    {"model reset", [](TTableTestGrid &G) {
         G.Model().Reset();
         G.Layout();
     }},
    {"column removed", [](TTableTestGrid &G) {
         G.View().RemoveColumn(ClickedColumn);
         G.Layout();
     }},
    {"buttons made again", [](TTableTestGrid &G) {
         if (G.View().GetColumnCount() > ClickedColumn)
             G.Column(ClickedColumn).AddButton(ChoiceButton, RightPosition, FixedPolicy, {}, {}, 14);
         G.Layout();
     }},
};

struct TClickedPrimitive
{
    const char *Name;
    // Hooks Run into the event the click raises.
    std::function<void(TTableTestGrid &, std::function<void()> Run)> Hook;
    // Where the click goes.
    std::function<TPoint(TTableTestGrid &)> Point;
};

TPoint ButtonPoint(TTableTestGrid &G)
{
    TKestGridTableCellButtonGraphic *B = ShownCell(G, ClickedRow, ClickedColumn)->Buttons().front();
    return B->MapToSite(TPoint(B->GetWidth() / 2, B->GetHeight() / 2));
}

TPoint CellPoint(TTableTestGrid &G)
{
    return ShownCell(G, ClickedRow, ClickedColumn)->MapToSite(TPoint(5, 5));
}

const TClickedPrimitive Clicked[] = {
    {"cell button",
     [](TTableTestGrid &G, std::function<void()> Run) {
         G.View().OnCellButtonClick = [Run](TKestGridViewBase *, TKestGridCellButtonClickEventArgs &) { Run(); };
     },
     ButtonPoint},
    {"cell click",
     [](TTableTestGrid &G, std::function<void()> Run) {
         G.View().OnCellClick = [Run](TKestGridViewBase *, TKestGridCellClickEventArgs &) { Run(); };
     },
     CellPoint},
    {"cell press moving the focus",
     [](TTableTestGrid &G, std::function<void()> Run) {
         G.View().OnFocusRowChange = [Run](TKestGridViewBase *, int, int) { Run(); };
     },
     CellPoint},
    {"header click sorting",
     [](TTableTestGrid &G, std::function<void()> Run) {
         G.View().OnSorting = [Run](TKestGridViewBase *, TKestGridColumnSortingArgs &) { Run(); };
     },
     [](TTableTestGrid &G) { return G.CellPoint(ClickedColumn, 20, 8); }},
};

} // namespace

TEST(HandlerLoops, APrimitiveFreedDuringItsOwnHandlerIsNotTouchedAfterIt)
{
    for (const TClickedPrimitive &Primitive : Clicked)
        for (const TLoopChange &Change : LoopChanges) {
            SCOPED_TRACE(std::string(Primitive.Name) + ", " + Change.Name);
            TTableTestGrid Grid(3, TextRows(20, 3));
            Grid.Column(ClickedColumn).AddButton(ChoiceButton, RightPosition, FixedPolicy, {}, {}, 14);
            Grid.Layout();
            Grid.Render();
            int Runs = 0;
            Primitive.Hook(Grid, [&Grid, &Change, &Runs] {
                // Once: the loop's change is the same whatever raised it.
                if (Runs++ == 0)
                    Change.Change(Grid);
            });
            ClickAt(Grid, Primitive.Point(Grid));
            EXPECT_GT(Runs, 0);
            TDeleteManager::DeleteManagerInstance().Flush();
            Grid.Layout();
            Grid.Render();
        }
}
