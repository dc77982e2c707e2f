// Rows of a wide view hold cells only for the columns near the screen: wherever the view
// scrolls to, every column it shows has its cell in every row and in the footer, placed
// under its header cell, and the view paints as a view opened at that place; an open
// editor keeps its cell while its column scrolls away.

#include "TableTestGrid.h"
#include "TextRepository.h"

#include "KestGridModelController.h"
#include "KestGridTableCells.h"
#include "KestGridTableHeader.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableSummaryRows.h"
#include "KestGridTableViewGraphic.h"
#include "KestScrollable.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace KestKeys;

namespace CellColumnsTests {

constexpr int Columns = 150;
constexpr int Width = 600;

class CellColumns : public ::testing::Test
{
protected:
    TTextRepositoryInstall Install;
};

// A view of Columns columns of seeded widths, a few of them fixed to either side, the
// footer shown for odd seeds, grouped with group footers for every third.
struct TWideGrid
{
    explicit TWideGrid(unsigned Seed) : Grid(Columns, 30, Width, 300)
    {
        std::mt19937 Random(Seed);
        TKestGridTableView &View = Grid.View();
        View.BeginUpdate();
        // Values show at once, so that a view scrolled to a place paints as one opened there.
        Grid.Options().SetFastScrollEffect(false);
        for (int Index = 0; Index < Columns; ++Index)
            Grid.Column(Index).SetWidth(float(30 + Random() % 120));
        for (int Fix = int(Random() % 3); Fix > 0; --Fix)
            Grid.Column(int(Random() % Columns)).SetFixedKind(FixedLeft);
        for (int Fix = int(Random() % 3); Fix > 0; --Fix)
            Grid.Column(int(Random() % Columns)).SetFixedKind(FixedRight);
        if (Seed % 2) {
            Grid.Options().SetFooterSummaryVisible(true);
            for (int Index = 0; Index < Columns; Index += 3)
                Grid.Column(Index).SetFooterSummary(SummarySum);
        }
        if (Seed % 3 == 0) {
            TKestGridTableColumn &By = Grid.Column(0);
            Grid.Options().SetGroupSummaryPlace(GroupSummaryFooter);
            for (int Index = 1; Index < Columns; Index += 4)
                Grid.Column(Index).SetGroupSummary(&By, SummarySum);
            By.SetGroupIndex(0);
        }
        View.EndUpdate();
        Grid.Layout();
    }
    TKestGraphicScrollBar &Bar() const { return *Grid.View().GetLayout()->ScrollHor(); }
    // As the bar does: no layout pass follows.
    void ScrollTo(int Value) const { Bar().SetValue(Value); }

    TTableTestGrid Grid;
};

// Where the column's cells show across the rows panel: its header cell's place, moved by
// the scroll unless the column is fixed.
std::pair<int, int> ScreenSpan(TTableTestGrid &Grid, int Index)
{
    const TRect R = Grid.Cell(Index).GetRect();
    const int Shift = Grid.Column(Index).GetFixedKind() == FixedNone ? Grid.Header().ScrollX() : 0;
    return {R.Left - Shift, R.Right - Shift};
}

// Every column that reaches into the panel has its cell in every data row and the footer,
// under its header cell; no row holds a cell for most of the columns. Returns the columns
// found on screen.
int CheckCells(TTableTestGrid &Grid, const std::string &Where)
{
    TKestGridTableView &View = Grid.View();
    TKestGridVirtualRowsLayout &Layout = *View.GetRowsLayout();
    const int Indent = View.GetQuickButtonIndent();
    const int PanelWidth = View.GetLayout()->BoundedRect().Width();
    int OnScreen = 0;
    for (int Index = 0; Index < Columns; ++Index) {
        const auto [Left, Right] = ScreenSpan(Grid, Index);
        if (!Grid.Cell(Index).GetVisibility() || Right <= 0 || Left >= PanelWidth)
            continue;
        ++OnScreen;
        for (int Pool = 0; Pool < Layout.PoolSize(); ++Pool) {
            const TKestGridTableVirtualRow &Row = *Layout.PoolRow(Pool);
            if (Row.GetType() == Summary) {
                EXPECT_NE(Row.GetGroupSummaryGP()->CellOf(&Grid.Column(Index)), nullptr)
                    << Where << ": group footer, column " << Index;
            }
            if (Row.GetType() != Data)
                continue;
            const TKestGridTableCellGraphic *Cell = Row.GetCellGraphic(Index);
            EXPECT_NE(Cell, nullptr) << Where << ": column " << Index << ", grid row " << Row.RowIndex();
            if (!Cell)
                continue;
            EXPECT_EQ(Cell->GetColumn(), &Grid.Column(Index)) << Where;
            EXPECT_EQ(Cell->GetRect().Left, Grid.Cell(Index).GetRect().Left - Indent) << Where << ": column " << Index;
            EXPECT_EQ(Cell->GetRect().Width(), Grid.Cell(Index).GetRect().Width()) << Where << ": column " << Index;
        }
        if (View.TableOptions()->GetFooterSummaryVisible()) {
            EXPECT_NE(View.TableLayout()->TableFooter()->SummaryGraphic()->CellOf(&Grid.Column(Index)), nullptr)
                << Where << ": footer, column " << Index;
        }
    }
    for (int Pool = 0; Pool < Layout.PoolSize(); ++Pool)
        EXPECT_LT(Layout.PoolRow(Pool)->GetDataRowGP()->Cells().size(), size_t(Columns / 3)) << Where;
    return OnScreen;
}

TEST_F(CellColumns, EveryPlaceAScrollReachesShowsItsColumnsAsAViewOpenedThere)
{
    int Footers = 0;
    for (unsigned Seed = 1; Seed <= 6; ++Seed) {
        TWideGrid Wide(Seed);
        const int Max = Wide.Bar().Max();
        ASSERT_GT(Max, 4 * Width) << "seed " << Seed;
        std::mt19937 Random(Seed * 7919);
        // Both ends, small steps that stay in the range the cells cover, jumps that leave it.
        std::vector<int> Places{0, 7, 14, Max, Max - 5, Max / 2};
        for (int Jump = 0; Jump < 5; ++Jump)
            Places.push_back(int(Random() % unsigned(Max + 1)));
        for (const int Place : Places) {
            Wide.ScrollTo(Place);
            const std::string Where = "seed " + std::to_string(Seed) + ", scrolled to " + std::to_string(Place);
            EXPECT_GT(CheckCells(Wide.Grid, Where), 2) << Where;
            for (int Pool = 0; Pool < Wide.Grid.View().GetRowsLayout()->PoolSize(); ++Pool)
                Footers += Wide.Grid.View().GetRowsLayout()->PoolRow(Pool)->GetType() == Summary;
            TWideGrid Fresh(Seed);
            Fresh.ScrollTo(Place);
            EXPECT_EQ(Wide.Grid.Render(), Fresh.Grid.Render()) << Where;
        }
    }
    EXPECT_GT(Footers, 0) << "no group footer was checked";
}

// A program's column calls one at a time on a scrolled view, each laid out by its own
// pass: after each the rows hold the cells of the columns the panel then shows.
TEST_F(CellColumns, ColumnCallsOneAtATimeLeaveTheCellsOfTheColumnsShown)
{
    for (unsigned Seed = 1; Seed <= 3; ++Seed) {
        TWideGrid Wide(Seed);
        Wide.ScrollTo(Wide.Bar().Max() / 3);
        std::mt19937 Random(Seed * 104729);
        for (int Step = 0; Step < 40; ++Step) {
            TKestGridTableColumn &Column = Wide.Grid.Column(int(Random() % Columns));
            switch (Random() % 6) {
            case 0: Column.SetVisible(!Column.IsVisible()); break;
            case 1: Column.SetWidth(float(30 + Random() % 120)); break;
            case 2: Column.SetVisualIndex(0); break;
            case 3: Column.SetVisualIndex(Columns - 1); break;
            default: Column.SetFixedKind(TKestGridColumnFixedKind(Random() % 3)); break;
            }
            const std::string Where = "seed " + std::to_string(Seed) + ", step " + std::to_string(Step);
            EXPECT_GT(CheckCells(Wide.Grid, Where), 2) << Where;
        }
    }
}

TEST_F(CellColumns, AnOpenEditorKeepsItsCellWhileItsColumnScrollsAway)
{
    TWideGrid Wide(2);
    TKestGridTableView &View = Wide.Grid.View();
    View.SetCellFocus(2, 1, {}, {eaOtherMouseEvents});
    Wide.Grid.Layout();
    uint16_t Key = vkF2;
    char16_t Char = 0;
    View.ViewKeyDown(Key, Char, {});
    ASSERT_TRUE(View.IsEditing());
    const TKestGraphicPrimitive *EditCell = View.GetEditContext().CellGP;
    ASSERT_NE(EditCell, nullptr);

    Wide.ScrollTo(Wide.Bar().Max());
    CheckCells(Wide.Grid, "scrolled away from the editor");
    ASSERT_TRUE(View.IsEditing());
    EXPECT_EQ(View.GetEditContext().CellGP, EditCell);
    EXPECT_EQ(View.GetRowsLayout()->GetFocusedRow()->GetCellGraphic(1), EditCell);

    Wide.ScrollTo(0);
    EXPECT_EQ(View.GetRowsLayout()->GetFocusedRow()->GetCellGraphic(1), EditCell);
    EXPECT_TRUE(View.CloseEditor());
    EXPECT_FALSE(View.IsEditing());
    // Closed, the cell stays as the focused one; its neighbour's goes once it leaves the range.
    Wide.ScrollTo(Wide.Bar().Max());
    EXPECT_EQ(View.GetRowsLayout()->GetFocusedRow()->GetCellGraphic(1), EditCell);
    EXPECT_EQ(View.GetRowsLayout()->GetFocusedRow()->GetCellGraphic(2), nullptr);
    CheckCells(Wide.Grid, "after the editor closed");
}

// The bar scrolls the focused cell far away: it keeps its cell and the keyboard focus, so
// the next key still moves on from it and brings the view back.
TEST_F(CellColumns, KeysReachTheFocusedCellWhereverTheBarScrolled)
{
    for (const int Focused : {1, Columns - 2}) {
        TWideGrid Wide(5);
        TKestGridTableView &View = Wide.Grid.View();
        Wide.Grid.Grid().show();
        QApplication::setActiveWindow(&Wide.Grid.Grid());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Wide.Grid.Grid()));
        Wide.Grid.Grid().setFocus();
        View.SetCellFocus(2, Focused, {}, {eaOtherMouseEvents});
        Wide.Grid.Layout();
        Wide.ScrollTo(Focused < Columns / 2 ? Wide.Bar().Max() : 0);
        ASSERT_EQ(View.GetColumnSeenWidth(&Wide.Grid.Column(Focused)), 0);
        const TKestGraphicPrimitive *Cell = View.GetRowsLayout()->GetFocusedRow()->GetCellGraphic(Focused);
        ASSERT_NE(Cell, nullptr) << "column " << Focused;
        EXPECT_EQ(Wide.Grid.Grid().GetFocusedGP(), Cell);

        QTest::keyClick(&Wide.Grid.Grid(), Qt::Key_Left);
        Wide.Grid.Layout();
        EXPECT_EQ(View.GetFocusedColumnIndex(), Focused - 1);
        EXPECT_GT(View.GetColumnSeenWidth(&Wide.Grid.Column(Focused - 1)), 0);
        EXPECT_EQ(Wide.Grid.Grid().GetFocusedGP(), View.GetRowsLayout()->GetFocusedRow()->GetCellGraphic(Focused - 1));
        CheckCells(Wide.Grid, "after the key");
    }
}

} // namespace CellColumnsTests
