// Keyboard navigation of the table view, as a table of (start, key) -> focus.

#include "PagingWalk.h"
#include "TableTestGrid.h"
#include "TextRepository.h"

#include "KestGridAction.h"
#include "KestGridModelController.h"
#include "KestGridTableRowsLayout.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace KestKeys;

namespace {

class Keyboard : public ::testing::Test
{
protected:
    // A member of the fixture outlives the grids, which are locals of the test bodies.
    TTextRepositoryInstall Install;
};

// The name goes into the failure message, as the cases run in a loop and share the same check
// lines.
struct TKeyCase
{
    const char *Name;
    int Row, Column; // start focus (view column index)
    uint16_t Key;
    TShiftState Shift;
    int WantRow, WantColumn;
};

// Key and Char are copies, so a change ViewKeyDown makes to them is lost here; tests that check
// whether a key was used up call ViewKeyDown themselves. The layout pass afterwards lets the next
// check or press work on rows laid out for the new focus.
void Press(TTableTestGrid &Grid, uint16_t Key, TShiftState Shift = {}, char16_t Char = 0)
{
    Grid.View().ViewKeyDown(Key, Char, Shift);
    Grid.Layout();
}

} // namespace

TEST_F(Keyboard, NavigationTable)
{
    const TShiftState ShiftKey{TShiftStateItem::ssShift};
    // The grid has 3 columns and 10 rows, so column 2 and row 9 are the last. Right and Left wrap
    // within their row, (3, 2) to (3, 0), while Tab goes on to the next row, (2, 2) to (3, 0), and
    // from the last cell back to (0, 0).
    const TKeyCase Cases[] = {
        {"right moves", 0, 0, vkRight, {}, 0, 1},
        {"right wraps to the first column", 3, 2, vkRight, {}, 3, 0},
        {"left wraps to the last column", 3, 0, vkLeft, {}, 3, 2},
        {"down", 4, 1, vkDown, {}, 5, 1},
        {"up at row 0 stays", 0, 1, vkUp, {}, 0, 1},
        {"down at the last row stays", 9, 1, vkDown, {}, 9, 1},
        {"tab to the next column", 2, 0, vkTab, {}, 2, 1},
        {"tab past the last column", 2, 2, vkTab, {}, 3, 0},
        {"tab on the last cell wraps to row 0", 9, 2, vkTab, {}, 0, 0},
        {"backtab before the first column", 2, 0, vkTab, ShiftKey, 1, 2},
        {"backtab on row 0 wraps to the last row", 0, 0, vkTab, ShiftKey, 9, 2},
        {"home", 6, 1, vkHome, {}, 0, 1},
        {"end", 2, 1, vkEnd, {}, 9, 1},
    };
    for (const TKeyCase &C : Cases) {
        // A new grid for each case keeps the focus and scroll position of one case out of the
        // next.
        TTableTestGrid Grid(3, 10);
        Grid.View().SetCellFocus(C.Row, C.Column, {}, {eaOtherMouseEvents});
        Press(Grid, C.Key, C.Shift);
        EXPECT_EQ(Grid.View().GetFocusedRowIndex(), C.WantRow) << C.Name;
        EXPECT_EQ(Grid.View().GetFocusedColumnIndex(), C.WantColumn) << C.Name;
    }
}

// A key the view uses comes back as 0, as Ctrl+A does in a later test. With no rows to go to, Home
// and End must come back unchanged.
TEST_F(Keyboard, HomeAndEndOnAnEmptyViewLeaveTheKey)
{
    TTableTestGrid Grid(3, 0);
    for (uint16_t Key : {vkHome, vkEnd}) {
        uint16_t K = Key;
        char16_t Char = 0;
        Grid.View().ViewKeyDown(K, Char, {});
        EXPECT_EQ(K, Key);
    }
}

TEST_F(Keyboard, LeftAndRightCollapseAndExpandAFocusedGroupRow)
{
    // Row / 3 gives 0, 0, 0, 1, 1, 1: two groups of three rows. Expanded, the view has 2 group
    // rows and 6 data rows, 8 in all; Left on the first group hides its three and leaves 5, and
    // Right brings back the 8.
    std::vector<TMemoryTestModel::TRow> Data;
    for (int Row = 0; Row < 6; ++Row)
        Data.push_back({Variant(Row / 3), Variant(Row)});
    TTableTestGrid Grid(2, Data);
    Grid.Column(0).SetGroupIndex(0);
    Grid.View().ExpandAll();
    Grid.Layout();
    Grid.View().SetFocusedRowIndex(0, {}, {eaOtherMouseEvents});
    // The row counts below mean something only if view row 0 is the group row and not a data row.
    ASSERT_EQ(Grid.View().GetFocusedRow()->GetType(), GroupRow);
    const int Rows = Grid.View().GetRowCount();
    Press(Grid, vkLeft);
    EXPECT_EQ(Grid.View().GetRowCount(), Rows - 3);
    EXPECT_EQ(Grid.View().GetFocusedRowIndex(), 0);
    Press(Grid, vkRight);
    EXPECT_EQ(Grid.View().GetRowCount(), Rows);
}

TEST_F(Keyboard, UpAndDownOpenAndCloseTheNewRow)
{
    TTableTestGrid Grid(3, 10);
    Grid.Options().SetNewRowPlace(NewRowTop);
    Grid.View().SetFocusedRowIndex(0, {}, {eaOtherMouseEvents});
    // Shift+Up has to be tried while the new row is still closed, as the plain Up after it opens
    // the row. The three presses share one grid, and each relies on the state the one before left.
    Press(Grid, vkUp, {TShiftStateItem::ssShift});
    EXPECT_FALSE(Grid.View().IsNewRowEditing());
    Press(Grid, vkUp);
    EXPECT_TRUE(Grid.View().IsNewRowEditing());
    Press(Grid, vkDown);
    EXPECT_FALSE(Grid.View().IsNewRowEditing());
}

TEST_F(Keyboard, CtrlASelectsAllAndTypedTextOpensTheEditor)
{
    TTableTestGrid Grid(3, 10);
    Grid.Options().SetSelectionPolicy(MultiRowSelection);
    Grid.View().SetCellFocus(1, 1, {}, {eaOtherMouseEvents});
    uint16_t Key = 'A';
    char16_t Char = 'a';
    Grid.View().ViewKeyDown(Key, Char, {TShiftStateItem::ssCtrl});
    // Both the key and the character are cleared, so the "a" can't go on to be typed into a cell;
    // the view must not be editing afterwards either.
    EXPECT_EQ(Key, 0);
    EXPECT_EQ(Char, 0);
    EXPECT_FALSE(Grid.View().IsEditing());
    for (int Row = 0; Row < 10; ++Row)
        EXPECT_TRUE(Grid.View().GetModelController()->IsRowSelected(Row)) << Row;

    // The Ctrl+A call set both variables to 0, so they are filled again before the next key.
    Key = 'X';
    Char = 'x';
    Grid.View().ViewKeyDown(Key, Char, {});
    EXPECT_TRUE(Grid.View().IsEditing());
    // Escape cancels the editor.
    Press(Grid, vkEscape);
    EXPECT_FALSE(Grid.View().IsEditing());
    Press(Grid, vkF2);
    EXPECT_TRUE(Grid.View().IsEditing());
}

// Next to the pinned rows, Page Up from the first scrolled row and Page Down from the last
// one go on as Up and Down do: into the pinned rows, rows pinned at the top or the bottom,
// in panels of several heights.
TEST_F(Keyboard, PagingFromTheEdgeOfTheScrolledRowsGoesOnIntoThePinnedOnes)
{
    for (const TKestGridRowFrozenPlace Place : {FrozenTop, FrozenBottom})
        for (const int Height : {200, 320, 450}) {
            SCOPED_TRACE(testing::Message() << "place " << int(Place) << ", height " << Height);
            TTableTestGrid Grid(2, 60, 600, Height);
            TKestGridModelController &Controller = *Grid.View().GetModelController();
            Controller.SetFrozenPlace(Place);
            // Rows frozen at the top keep their places, so the next one to freeze is at index 0,
            // 1, then 2. A row frozen at the bottom moves to the end and the rest move up, so the
            // next one is at index 0 each time.
            for (int Count = 0; Count < 3; ++Count)
                Grid.View().GetRow(Place == FrozenTop ? Count : 0)->SetFrozen(true);
            Grid.Layout();
            ASSERT_EQ(Controller.GetFrozenTopGridRowCount() + Controller.GetFrozenBottomGridRowCount(), 3);
            // First and Last bound the scrolled rows. Of 60 rows with 3 frozen, they are 3 and 59
            // with the frozen rows at the top, 0 and 56 with them at the bottom.
            const int First = Controller.GetFrozenTopGridRowCount();
            const int Last = Controller.GetGridRowCount() - Controller.GetFrozenBottomGridRowCount() - 1;
            const struct
            {
                int Start;
                uint16_t Page, Step;
            } Cases[] = {{First, vkPrior, vkUp}, {Last, vkNext, vkDown}};
            for (const auto &Case : Cases) {
                Grid.View().SetFocusedRowIndex(Case.Start, {}, {eaOtherMouseEvents});
                Press(Grid, Case.Step);
                // The single step sets the expected row, then the focus goes back to the same
                // start for the page key, so both keys are judged from the same place.
                const int Want = Grid.View().GetFocusedRowIndex();
                Grid.View().SetFocusedRowIndex(Case.Start, {}, {eaOtherMouseEvents});
                Press(Grid, Case.Page);
                EXPECT_EQ(Grid.View().GetFocusedRowIndex(), Want) << "from row " << Case.Start;
                // Comparing the two keys alone would also pass if neither moved. The focus must
                // leave the start exactly when pinned rows lie that way: with rows frozen at the
                // top, Up from row 3 moves, while Down from row 59 stays.
                const bool PinnedBeyond = Case.Page == vkPrior ? Place == FrozenTop : Place == FrozenBottom;
                EXPECT_EQ(Want != Case.Start, PinnedBeyond) << "from row " << Case.Start;
            }
        }
}

TEST_F(Keyboard, PageDownMovesToTheLastShownRowThenAPageOn)
{
    TTableTestGrid Grid(2, 200);
    Grid.View().SetFocusedRowIndex(0, {}, {eaOtherMouseEvents});
    TKestGridVirtualRowsLayout &Layout = *Grid.View().GetRowsLayout();
    // Read before the first press, because the second one scrolls and changes which row is at the
    // bottom.
    const int Bottom = Layout.GetBottomRow()->GetRowIndex();
    Press(Grid, vkNext);
    EXPECT_EQ(Grid.View().GetFocusedRowIndex(), Bottom);
    Press(Grid, vkNext);
    EXPECT_GT(Grid.View().GetFocusedRowIndex(), Bottom);
    EXPECT_TRUE(Grid.View().IsRowShowing(Grid.View().GetFocusedRowIndex()));
    Press(Grid, vkPrior);
    // Page Up from inside a page goes to the top row shown, the mirror of the first Page Down.
    EXPECT_EQ(Layout.GetTopRow()->GetRowIndex(), Grid.View().GetFocusedRowIndex());
}

// With automatic heights the rows differ: Page Down from the top goes to the last row
// shown whole, whatever the heights of the rows before it.
TEST_F(Keyboard, PageDownWithAutomaticHeightsGoesToTheLastWholeRow)
{
    const QString Tall = QStringLiteral("0123456789012345678901234"); // three lines
    const struct
    {
        const char *Name;
        // Period 1000 with phase 1 makes row 1 alone tall, as the next match would be row 1001 of
        // 60 rows. Period 1 with phase 0 matches each row.
        int Period, Phase; // rows with Row % Period == Phase are tall
    } Cases[] = {
        {"row 1 tall", 1000, 1}, {"every third row tall", 3, 0}, {"every fourth row tall", 4, 2},
        {"every fifth row tall", 5, 4}, {"all rows tall", 1, 0},
    };
    for (const auto &C : Cases) {
        std::vector<TMemoryTestModel::TRow> Data;
        for (int Row = 0; Row < 60; ++Row)
            Data.push_back({Variant(Row % C.Period == C.Phase ? Tall : QStringLiteral("x")), Variant(Row)});
        TTableTestGrid Grid(2, Data);
        Grid.Options().SetRowAutoHeight(true);
        Grid.Render();
        Grid.View().SetFocusedRowIndex(0, {}, {eaOtherMouseEvents});
        Grid.Layout();
        TKestGridVirtualRowsLayout &Layout = *Grid.View().GetRowsLayout();
        TKestGridModelController &Controller = *Grid.View().GetModelController();
        int LastWhole = 0;
        // Counts on from row 0 to the last row before the first one the layout does not call
        // visible. This has to happen before the key press, while row 0 is still at the top.
        while (Layout.IsRowVisible(Controller.GetGridRow(LastWhole + 1)))
            ++LastWhole;
        Press(Grid, vkNext);
        EXPECT_EQ(Grid.View().GetFocusedRowIndex(), LastWhole) << C.Name;
        // The first Page Down moves the focus within the page and must not scroll.
        EXPECT_EQ(Layout.GetTopRow()->GetRowIndex(), 0) << C.Name;
    }
}

// Page Down and Page Up over rows of many heights (some taller than the panel), panels of
// many heights and both scroll styles: each press moves on, the focused row shows whole, and
// every row is shown whole on some page in either direction (see WalkPages).
TEST_F(Keyboard, PagingNeverSkipsARowEitherWay)
{
    // Two styles, seven seeds and seven heights make 98 grids, each walked in both directions. The
    // trace names the combination, which a failure inside WalkPages would not tell by itself.
    for (const TKestGridScrollItemStyle Style : {ScrollByItem, ScrollByPixel})
        for (int Seed = 0; Seed < 7; ++Seed)
            for (const int Height : {140, 187, 233, 301, 377, 452, 530}) {
                SCOPED_TRACE(testing::Message() << "style " << int(Style) << " seed " << Seed << " height " << Height);
                TTableTestGrid Grid(2, RowsOfManyHeights(45, Seed), 600, Height);
                Grid.Options().SetScrollRowStyle(Style);
                Grid.Options().SetRowAutoHeight(true);
                Grid.Render();
                WalkPages(Grid, false);
                WalkPages(Grid, true);
            }
}

// Pressed in the grid, Ctrl+A is the key table's Select All, not the shortcut of the Sort
// Ascending action, which keeps it as its shortcut (the menu shows it); that holds with the
// keyboard focus in a child widget of the grid too. Other shortcuts stay the actions'.
TEST_F(Keyboard, CtrlAInTheGridSelectsAllWhileTheSortActionKeepsItsShortcut)
{
    TTableTestGrid Grid(3, 10);
    TKestGridTableView &View = Grid.View();
    Grid.Options().SetSelectionPolicy(MultiRowSelection);
    Grid.Grid().show();
    QApplication::setActiveWindow(&Grid.Grid());
    // A widget gets the keyboard focus only in an active window, so the focus checks below depend
    // on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Grid.Grid()));
    // The grid is the parent and deletes the check box with itself.
    auto *Child = new QCheckBox(&Grid.Grid());
    Child->show();
    for (QWidget *Focus : {static_cast<QWidget *>(&Grid.Grid()), static_cast<QWidget *>(Child)}) {
        SCOPED_TRACE(Focus == Child ? "focus in a child widget" : "focus on the grid");
        View.SetCellFocus(1, 1, {}, {eaOtherMouseEvents});
        // Without this, the second pass could succeed on the selection left by the first.
        View.GetModelController()->ClearSelect();
        Grid.Layout();
        Focus->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Focus->hasFocus(); }));
        // Unlike Press, which calls the view directly, this sends the key through Qt's event
        // handling, where an action's shortcut could take it first.
        QTest::keyClick(Focus, Qt::Key_A, Qt::ControlModifier);
        // Column 1 holds the focus, so a sort started by the shortcut would show here.
        EXPECT_EQ(View.GetColumnSortOrder(&Grid.Column(1)), SortNone);
        for (int Row = 0; Row < 10; ++Row)
            EXPECT_TRUE(View.GetModelController()->IsRowSelected(Row)) << Row;
    }
    const TKestAction *Sort = TKestGridViewBase::FindActionByID(View.GetActionList(), SortAscendingAction);
    EXPECT_EQ(Sort->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    // Ctrl+D must still sort. This also shows that shortcuts do fire in this window, so the
    // unsorted column above is not just a sign of shortcuts being dead in the test.
    QTest::keyClick(&Grid.Grid(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(View.GetColumnSortOrder(&Grid.Column(1)), SortDescending);
}
