// A column that only moves (a new fixed kind or visual place), takes a new width or is
// shown or hidden among the scrolling columns is laid out by a pass that keeps the other
// widths, follows the needed width of the header and keeps the cells' own layouts: after every
// such step, and after the full passes between them, the view stands as a full layout
// pass leaves it, grouped (the indent follows the first column), zoomed, with automatic
// widths and with the header's buttons shown.

#include "RowCellPlaces.h"
#include "TableTestGrid.h"

#include "KestGridTableCells.h"
#include "KestGridTableRowsLayout.h"
#include "KestScrollable.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QTest>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// What a layout pass decides: every header cell's place, edges and its parts' places, the
// widths, the header's blocks and the scroll range, each data row's cells.
struct TLaidOut
{
    std::vector<TRect> Places;
    std::vector<float> Widths;
    std::vector<int> Edges; // each shown cell's first, last, top and bottom flags
    int ColumnsWidth = 0;
    int LeftFixed = 0;
    int RightFixed = 0;
    int ScrollMax = 0;

    bool operator==(const TLaidOut &) const = default;
};

TLaidOut LaidOut(const TTableTestGrid &Grid)
{
    TLaidOut Result;
    TKestGridTableView &View = Grid.View();
    for (TKestGridColumnBase *Column : View.GetColumnVisualIndexies()) {
        auto *TableColumn = static_cast<TKestGridTableColumnBase *>(Column);
        Result.Widths.push_back(TableColumn->GetWidth());
        const TKestGridTableColumnGraphic *Cell = TableColumn->HeaderCell();
        Result.Places.push_back(Cell->GetVisibility() ? Cell->GetRect() : TRect());
        if (Cell->GetVisibility())
            Result.Edges.push_back(Cell->FFirst | Cell->FLast << 1 | Cell->FTop << 2 | Cell->FBottom << 3);
        for (int Part = 0; Part < Cell->ChildrenCount(); ++Part)
            Result.Places.push_back(Cell->ChildGP(Part)->GetRect());
    }
    Result.ColumnsWidth = Grid.Header().GetColumnsWidth();
    Result.LeftFixed = Grid.Header().LeftFixedIndent();
    Result.RightFixed = Grid.Header().RightFixedIndent();
    Result.ScrollMax = View.GetLayout()->ScrollHor() ? View.GetLayout()->ScrollHor()->Max() : -1;
    AppendDataRowCellPlaces(View, Result.Places);
    return Result;
}

// Where a data cell's vertical line differs from the view's lines (each cell draws its
// own): empty where every cell of every row has it, as those that come into view must.
std::string CellBorderMismatch(const TTableTestGrid &Grid)
{
    TKestGridTableView &View = Grid.View();
    int Right = 0;
    int Bottom = 0;
    TBrush Brush;
    TStrokeDash Dash = TStrokeDash::Solid;
    View.GetCellBorders(Right, Bottom, Brush, Dash);
    TKestGridVirtualRowsLayout &Rows = *View.GetRowsLayout();
    for (int Pool = 0; Pool < Rows.PoolSize(); ++Pool) {
        const TKestGridTableVirtualRow &Row = *Rows.PoolRow(Pool);
        if (Row.GetType() != Data)
            continue;
        for (int Index = 0; Index < View.GetColumnCount(); ++Index) {
            const TKestGridTableCellGraphic *Cell = Row.GetCellGraphic(Index);
            if (Cell && (Cell->BorderRight() != Right || !(Cell->GetBorderBrush() == Brush) ||
                         Cell->GetBorderDash() != Dash))
                return "row " + std::to_string(Pool) + ", column " + std::to_string(Index);
        }
    }
    return {};
}

// What the steps change: columns moved and fixed anywhere; widths set too, and columns
// shown and hidden more often; or columns moved to either end and fixed to either block,
// as a program's calls one at a time do, among hidden ones.
enum class TSteps { Moves, Widths, ToTheEdges };

// Steps of one to three changes on views of as many settings as Seeds, each step laid out
// as the changes ask, then checked against a full layout pass.
void CheckStepsAgainstFullPasses(TSteps Steps, unsigned Seeds)
{
    const bool Widths = Steps == TSteps::Widths;
    for (unsigned Seed = 1; Seed <= Seeds; ++Seed) {
        const int Columns = 6 + int(Seed) * 4;
        TTableTestGrid Grid(Columns, 12, 500 + int(Seed) * 40, 300);
        TKestGridTableView &View = Grid.View();
        std::mt19937 Random(Seed);
        View.BeginUpdate();
        Grid.Options().SetFastScrollEffect(false);
        for (int Index = 0; Index < Columns; ++Index)
            Grid.Column(Index).SetWidth(float(40 + Random() % 90));
        if (Seed % 3 == 0)
            Grid.Column(int(Random() % unsigned(Columns))).SetGroupIndex(0);
        if (Seed % 4 == 1) {
            Grid.Options().SetZoomEnabled(true);
            Grid.Options().SetZoomFactor(1.25f);
        }
        Grid.Options().SetColumnAutoWidth(Seed % 5 == 2);
        Grid.Options().SetFilterEnabled(Seed % 2 == 0);
        if (Seed % 2 == 1)
            Grid.Options().SetGridLineWidth(2);
        View.EndUpdate();
        Grid.Layout();
        // Mostly moves; now and then a full pass between them: a column hidden or shown,
        // removed or added.
        const auto ToAnEdge = [&](TKestGridTableColumn &Column) {
            const int Count = View.GetColumnCount();
            switch (Random() % 6) {
            case 0:
                Column.SetVisible(!Column.IsVisible());
                break;
            case 1:
                Column.SetVisualIndex(0);
                break;
            case 2:
                Column.SetVisualIndex(Count - 1);
                break;
            default:
                Column.SetFixedKind(TKestGridColumnFixedKind(Random() % 3));
                break;
            }
        };
        const auto Change = [&] {
            const int Count = View.GetColumnCount();
            TKestGridTableColumn &Column = Grid.Column(int(Random() % unsigned(Count)));
            if (Steps == TSteps::ToTheEdges) {
                ToAnEdge(Column);
                return;
            }
            switch (Random() % (Widths ? 13 : 10)) {
            case 0:
                Column.SetVisible(!Column.IsVisible());
                break;
            case 1:
                if (Count > 3)
                    View.RemoveColumn(int(Random() % unsigned(Count)));
                break;
            case 2:
                View.AddColumn(int(Random() % unsigned(Grid.Model().GetColumnCount({}))), QStringLiteral("Added"));
                break;
            case 3:
            case 4:
            case 5:
                Column.SetFixedKind(TKestGridColumnFixedKind(Random() % 3));
                break;
            case 6:
                // Near the ends: a fixed column moves within its block.
                Column.SetVisualIndex(Random() % 2 ? int(Random() % 4) : Count - 1 - int(Random() % 4));
                break;
            case 10:
            case 11:
                // Wider or narrower, now and then below the minimum (ignored).
                Column.SetWidth(float(Random() % 9 == 0 ? 5 : 30 + Random() % 120));
                break;
            case 12:
                Column.SetVisible(!Column.IsVisible());
                break;
            default:
                Column.SetVisualIndex(int(Random() % unsigned(Count)));
                break;
            }
        };
        for (int Step = 0; Step < 60; ++Step) {
            // Up to three changes, each laid out on its own: a pass follows the last's.
            for (int Changes = 1 + int(Random() % 3); Changes > 0; --Changes)
                Change();
            const std::string Where = "seed " + std::to_string(Seed) + ", step " + std::to_string(Step);
            // Cells that came into view take the rows' lines; halfway the lines change
            // and, once laid out, every cell follows.
            if (Step == 30) {
                Grid.Options().SetGridLineColor(0xFF2040A0);
                Grid.Layout();
            }
            ASSERT_EQ(CellBorderMismatch(Grid), "") << Where;
            const TLaidOut Moved = LaidOut(Grid);
            const QImage Shown = Grid.Render();
            // The walk of the shown columns kept by the steps is the walk made anew.
            const std::vector<TKestGridColumnBase *> Walk = View.ShownColumns();
            View.InvalidateColumnWalk();
            ASSERT_EQ(Walk, View.ShownColumns()) << Where;
            View.RequestUpdateLayout(0);
            ASSERT_TRUE(Moved == LaidOut(Grid)) << Where;
            ASSERT_EQ(Shown, Grid.Render()) << Where;
        }
    }
}

} // namespace

TEST(PlacementPass, MovedColumnsStandAsAFullLayoutPassLeavesThem)
{
    CheckStepsAgainstFullPasses(TSteps::Moves, 10);
}

// A column moved to the front or the end, or fixed to either block, is placed from the
// header's record of the last pass; the columns between keep their order there.
TEST(PlacementPass, ColumnsMovedToTheEdgesStandAsAFullLayoutPassLeavesThem)
{
    CheckStepsAgainstFullPasses(TSteps::ToTheEdges, 4);
}

// A width set on a shown column, or a column of the scrolling area shown or hidden, outside
// automatic widths moves the cells after it in a placement pass: the header's width, its
// fixed blocks, the scroll range and every row's cells stand as a full pass leaves them,
// mixed with moves and full passes.
TEST(PlacementPass, ResizedShownAndHiddenColumnsStandAsAFullLayoutPassLeavesThem)
{
    CheckStepsAgainstFullPasses(TSteps::Widths, 5);
}

// After a program's column call the cell under the resting mouse is found again once the
// event loop turns: the one now standing there, in a header of enough cells to be indexed.
TEST(PlacementPass, TheCellUnderTheMouseIsFoundAgainAfterEachColumnCall)
{
    struct Case
    {
        const char *Name;
        std::function<void(TTableTestGrid &)> Call;
    };
    const Case Cases[] = {
        {"hide", [](TTableTestGrid &Grid) { Grid.Column(2).SetVisible(false); }},
        {"show", [](TTableTestGrid &Grid) { Grid.Column(1).SetVisible(true); }},
        {"width", [](TTableTestGrid &Grid) { Grid.Column(0).SetWidth(Grid.Column(0).GetWidth() + 60); }},
        {"move to the front", [](TTableTestGrid &Grid) { Grid.Column(150).SetVisualIndex(0); }},
        {"fix", [](TTableTestGrid &Grid) { Grid.Column(0).SetFixedKind(FixedRight); }},
    };
    for (const Case &C : Cases) {
        TTableTestGrid Grid(200, 5);
        TKestCustomDataGrid &Control = Grid.Grid();
        if (std::string(C.Name) == "show") {
            Grid.Column(1).SetVisible(false);
            Grid.Layout();
        }
        Control.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Control)) << C.Name;
        const TPoint P = Grid.CellPoint(2, 10, Grid.Cell(2).GetHeight() / 2);
        QCursor::setPos(Control.mapToGlobal(QPoint(P.X, P.Y)));
        Control.MouseMove({}, float(P.X), float(P.Y));
        ASSERT_TRUE(Grid.Cell(2).IsAncestorOrSelf(Control.GetOverGP())) << C.Name;
        C.Call(Grid);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Control.GetOverGP() == Control.PrimitiveAtPoint(P); }, 10000))
            << C.Name;
        EXPECT_FALSE(Grid.Cell(2).IsAncestorOrSelf(Control.GetOverGP())) << C.Name;
        EXPECT_NE(Control.GetOverGP(), nullptr) << C.Name;
    }
}
