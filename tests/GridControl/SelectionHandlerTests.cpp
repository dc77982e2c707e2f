/*
 * Runs focus moves and mouse gestures against a small grid, then compares the resulting selection,
 * focus, editor state and raised events with expected values. In the first half a focus move
 * carries shift keys and an activation policy to the view's selection handler, which changes the
 * selection kept by the model controller; the fixture reads that selection back as a set of cells.
 * The second half builds on the same fixture, adds fake edit cells and an event log, and feeds
 * presses, double clicks and releases to click handlers bound to one cell. Table-driven tests
 * reuse one view for all their cases, so each case first puts the view into a known state.
 */
#include "FakeEditors.h"
#include "GridTestView.h"

#include "KestAssert.h"
#include "KestGridEventArgs.h"
#include "KestGridSelectionHandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using TPolicy = TKestGridEditorActivationPolicy;
using TCells = std::set<std::pair<int, int>>; // (row, column)

// The model is built with these bounds and Selection() scans exactly this area, while the tests
// use literal indexes up to row 4 and column 2. Shrinking either constant puts those literals out
// of range.
constexpr int RowCount = 5;
constexpr int ColumnCount = 3;
const TShiftState NoKeys;
const TShiftState ShiftKey{TShiftStateItem::ssShift};
const TShiftState CtrlKey{TShiftStateItem::ssCtrl};
const TShiftState CtrlShiftKeys{TShiftStateItem::ssCtrl, TShiftStateItem::ssShift};
// Marks a step as a selection gesture. It matters with Ctrl: a Ctrl move with this policy adds or
// removes the cell, while one with only eaActivateByKeyboardFocus moves the focus and leaves the
// selection as it was.
const TPolicy SelectGesture{eaSelectCurrentEvent};

// Every cell of a row holds the row's number, so row 2 is {2, 2, 2}.
std::vector<TMemoryTestModel::TRow> EqualNumberRows()
{
    std::vector<TMemoryTestModel::TRow> Result;
    for (int Row = 0; Row < RowCount; ++Row)
        Result.push_back(TMemoryTestModel::TRow(ColumnCount, Variant(Row)));
    return Result;
}

class SelectionHandlerTest : public ::testing::Test
{
protected:
    void Policy(TKestGridSelectionPolicy Policy) { View.GetOptions()->SetSelectionPolicy(Policy); }
    // Every selected cell; under a row policy the selected rows, each as (row, -1).
    TCells Selection() const
    {
        TKestGridModelController &Controller = *View.GetModelController();
        TCells Result;
        for (int Row = 0; Row < RowCount; ++Row) {
            // The policy is asked at the time of reading, so a test has to state its expectation
            // in the form of the policy then in force: (2, 1) for a cell, (2, -1) for a whole row.
            if (View.IsRowSelectionPolicy()) {
                if (Controller.IsRowSelected(Row))
                    Result.insert({Row, -1});
                continue;
            }
            for (int Column = 0; Column < ColumnCount; ++Column)
                if (Controller.IsCellSelected(Row, Column))
                    Result.insert({Row, Column});
        }
        return Result;
    }

    // Declaration order matters: the grid takes the model's address and View refers into the grid,
    // so the model has to be built first and destroyed last.
    TMemoryTestModel Model{ColumnCount, EqualNumberRows()};
    TGridTestGrid Grid{&Model};
    TGridTestView &View = Grid.View();
};

// Each step is a focus move with the gesture's keys and policy.
TEST_F(SelectionHandlerTest, FocusMovesBecomeSelections)
{
    struct Step
    {
        int Row;
        int Column;
        TShiftState Keys;
        TPolicy Policy;
    };
    struct Case
    {
        const char *Name;
        TKestGridSelectionPolicy SelectionPolicy;
        std::vector<Step> Steps;
        // The complete expected selection after the last step; a cell missing here must not be
        // selected.
        TCells Selected;
    };
    // In the toggle cases the first two steps select (0,0) and (0,1), Ctrl adds (3,2), and Ctrl on
    // (0,0) removes it and makes it the anchor. Ctrl+Shift to (0,1) then unselects the range
    // (0,0)-(0,1) and leaves {(3,2)}, whereas Shift alone selects that range again beside (3,2).
    // In the replacing case the anchor stays at (1,0), so the second Shift move gives rows 1 to 2
    // of column 0 and drops the rest of the first range.
    const Case Cases[] = {
        {"a plain move selects the new cell", MultiCellSelection, {{1, 1, NoKeys, {}}, {2, 0, NoKeys, {}}}, {{2, 0}}},
        {"without multiple selection Shift is dropped and the selection cleared", CellSelection,
         {{1, 1, NoKeys, SelectGesture}, {3, 2, ShiftKey, SelectGesture}}, {{3, 2}}},
        {"Shift extends from the anchor", MultiCellSelection,
         {{1, 0, NoKeys, SelectGesture}, {3, 1, ShiftKey, SelectGesture}},
         {{1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}}},
        {"a second Shift range replaces the first", MultiCellSelection,
         {{1, 0, NoKeys, {}}, {3, 1, ShiftKey, {}}, {2, 0, ShiftKey, {}}}, {{1, 0}, {2, 0}}},
        {"Ctrl with a selection gesture adds a cell", MultiCellSelection,
         {{0, 0, NoKeys, SelectGesture}, {2, 2, CtrlKey, SelectGesture}}, {{0, 0}, {2, 2}}},
        {"after a Ctrl toggle off, Ctrl+Shift unselects the range", MultiCellSelection,
         {{0, 0, NoKeys, SelectGesture},
          {0, 1, ShiftKey, SelectGesture},
          {3, 2, CtrlKey, SelectGesture},
          {0, 0, CtrlKey, SelectGesture},
          {0, 1, CtrlShiftKeys, SelectGesture}},
         {{3, 2}}},
        {"after a Ctrl toggle off, Shift alone selects the range again", MultiCellSelection,
         {{0, 0, NoKeys, SelectGesture},
          {0, 1, ShiftKey, SelectGesture},
          {3, 2, CtrlKey, SelectGesture},
          {0, 0, CtrlKey, SelectGesture},
          {0, 1, ShiftKey, SelectGesture}},
         {{0, 0}, {0, 1}, {3, 2}}},
        {"Ctrl without a selection gesture keeps the selection", MultiCellSelection,
         {{0, 0, NoKeys, {}}, {2, 1, CtrlKey, {eaActivateByKeyboardFocus}}}, {{0, 0}}},
        {"a row range spans every column", MultiRowSelection,
         {{1, 2, NoKeys, SelectGesture}, {3, 0, ShiftKey, SelectGesture}}, {{1, -1}, {2, -1}, {3, -1}}},
        {"Shift upwards", MultiRowSelection, {{3, 0, NoKeys, {}}, {1, 0, ShiftKey, {}}}, {{1, -1}, {2, -1}, {3, -1}}},
        {"RowSelection drops Shift", RowSelection, {{1, 0, NoKeys, {}}, {3, 0, ShiftKey, {}}}, {{3, -1}}},
        {"IgnoreSelection selects nothing", IgnoreSelection, {{1, 0, NoKeys, {}}, {3, 0, ShiftKey, {}}}, {}},
    };
    for (const Case &C : Cases) {
        Policy(C.SelectionPolicy);
        View.GetModelController()->ClearSelect();
        // Parks the focus on a cell that no case starts from, so that the first step is a real
        // move. Whatever this move selects is replaced by the first step, which has no keys in any
        // of the cases.
        ASSERT_TRUE(View.SetCellFocus(4, 2, {}, {}));
        // A refused move ends the whole test, because the later steps would build on a wrong
        // anchor; a wrong selection below only fails its own case.
        for (const Step &S : C.Steps)
            ASSERT_TRUE(View.SetCellFocus(S.Row, S.Column, S.Keys, S.Policy)) << C.Name;
        EXPECT_EQ(Selection(), C.Selected) << C.Name;
    }
}

TEST_F(SelectionHandlerTest, ARowRangeRunsFromTheFirstToTheLastColumn)
{
    // Both moves stay in column 1, so a range from column 0 to column 2 can only come from the row
    // policy widening it.
    Policy(MultiRowSelection);
    ASSERT_TRUE(View.SetCellFocus(1, 1, {}, {}));
    ASSERT_TRUE(View.SetCellFocus(2, 1, ShiftKey, {}));
    const TKestGridSelectionRanges &Ranges = View.GetModelController()->GetSelection().GetRanges();
    // Asserted rather than expected, since the lines below index the first range.
    ASSERT_EQ(Ranges.Count(), 1);
    EXPECT_EQ(Ranges[0].GetLeft(), 0);
    EXPECT_EQ(Ranges[0].GetRight(), ColumnCount - 1);
    EXPECT_EQ(Ranges[0].GetTop(), 1);
    EXPECT_EQ(Ranges[0].GetBottom(), 2);
}

TEST_F(SelectionHandlerTest, AFreshHandlerStartsAShiftRangeAtTheNewFocus)
{
    Policy(MultiCellSelection);
    View.GetModelController()->ClearSelect();
    // A second handler beside the view's own one, with no earlier focus move to take an anchor
    // from; -1 is its row index for that state.
    TKestGridViewSelectionHandler Handler(&View);
    EXPECT_EQ(Handler.GetShiftRowIndex(), -1);
    Handler.SetKeyboardModifiers(ShiftKey);
    // Called directly, so the view's focus does not move. The last argument says that the focus
    // changed. With Shift down but no anchor, the range begins and ends at (2,1).
    Handler.UpdateSelection(2, 1, true);
    EXPECT_EQ(Selection(), (TCells{{2, 1}}));
}

TEST_F(SelectionHandlerTest, AnUnchangedFocusWithoutCtrlLeavesTheSelection)
{
    Policy(MultiCellSelection);
    ASSERT_TRUE(View.SetCellFocus(1, 1, {}, {}));
    ASSERT_TRUE(View.SetCellFocus(3, 1, ShiftKey, {}));
    TKestGridViewSelectionHandler &Handler = *View.GetSelectionHandler();
    // Repeats the focused cell with the changed argument false. Handled as a plain move, it would
    // cut the three-cell range down to (3,1).
    Handler.UpdateSelection(3, 1, false);
    EXPECT_EQ(Selection(), (TCells{{1, 1}, {2, 1}, {3, 1}}));
}

TEST_F(SelectionHandlerTest, KeepSelectedLeavesASelectedRowAlone)
{
    Policy(MultiRowSelection);
    ASSERT_TRUE(View.SetCellFocus(1, 0, {}, {}));
    ASSERT_TRUE(View.SetCellFocus(3, 0, ShiftKey, {}));
    TKestGridViewSelectionHandler &Handler = *View.GetSelectionHandler();
    // Set on the view's own handler, because the focus moves below go through that one.
    Handler.SetKeepSelected(true);

    // Row 2 lies inside the selected rows 1 to 3, so the plain move keeps all three. Row 4 further
    // down lies outside, and there the flag does not help: the selection becomes row 4 alone.
    ASSERT_TRUE(View.SetCellFocus(2, 0, {}, {}));
    EXPECT_EQ(Selection(), (TCells{{1, -1}, {2, -1}, {3, -1}}));
    ASSERT_TRUE(View.SetCellFocus(4, 0, {}, {}));
    EXPECT_EQ(Selection(), (TCells{{4, -1}}));
    Handler.SetKeepSelected(false);
}

TEST_F(SelectionHandlerTest, SelectedFollowsThePolicy)
{
    Policy(MultiCellSelection);
    ASSERT_TRUE(View.SetCellFocus(2, 1, {}, {}));
    const TKestGridViewSelectionHandler &Handler = *View.GetSelectionHandler();
    const PKestGridRow Row = View.GetRow(2);
    EXPECT_TRUE(Handler.Selected(Row, 1));
    EXPECT_FALSE(Handler.Selected(Row, 0));
    // A null row is a permitted argument and counts as not selected.
    EXPECT_FALSE(Handler.Selected(nullptr, 1));
    Policy(MultiRowSelection);
    // Only (2,1) was focused, and column 0 was not selected a moment ago. Under a row policy the
    // column no longer counts, so the same row now answers true for it.
    EXPECT_TRUE(Handler.Selected(Row, 0));
    Policy(IgnoreSelection);
    EXPECT_FALSE(Handler.Selected(Row, 1));
}

// --- cell click handler --------------------------------------------------------------------

class ClickHandlerTest : public SelectionHandlerTest
{
protected:
    // Puts a fake edit cell behind every column and logs the four click events. The engine
    // receives plain pointers while Cells keeps the ownership. The closing focus move to (0,0)
    // means that a press elsewhere starts on an unfocused cell; if it fails, the test body does
    // not run.
    void SetUp() override
    {
        for (int Index = 0; Index < View.GetColumnCount(); ++Index) {
            View.TestColumn(Index)->Repository = &Repository;
            Cells.push_back(std::make_unique<TFakeEditCell>(Grid.Grid(), View, View.TestColumn(Index)));
            View.Engine().EditCells[Index] = Cells.back().get();
        }
        View.OnRowClick = [this](TKestGridViewBase *, TKestGridRowClickEventArgs &Args) { Record("row click", Args.GetRow(), -1); };
        View.OnRowDblClick = [this](TKestGridViewBase *, TKestGridRowClickEventArgs &Args) {
            Record("row double click", Args.GetRow(), -1);
        };
        View.OnCellClick = [this](TKestGridViewBase *, TKestGridCellClickEventArgs &Args) {
            Record("cell click", Args.GetCell().GetRow(), Args.GetCell().GetColumnIndex());
        };
        View.OnCellDblClick = [this](TKestGridViewBase *, TKestGridCellClickEventArgs &Args) {
            Record("cell double click", Args.GetCell().GetRow(), Args.GetCell().GetColumnIndex());
        };
        ASSERT_TRUE(View.SetCellFocus(0, 0, {}, {}));
    }
    // Cells belongs to the derived fixture and is destroyed before the grid in the base. The
    // editor therefore has to be closed and the engine's pointers dropped here, while the fake
    // cells still exist.
    void TearDown() override
    {
        View.HideEditor();
        View.Engine().EditCells.clear();
    }
    // Writes one line per event, such as "cell click 3,2". Row events pass -1 as the column, and a
    // null row is written as -1 too.
    void Record(const char *Event, PKestGridRow Row, int Column)
    {
        Events.push_back(std::string(Event) + " " + std::to_string(Row ? Row->GetRowIndex() : -1) + ","
                         + std::to_string(Column));
    }
    // Only builds a handler for the cell; the caller still has to send MousePress. The caller owns
    // the result, and the view knows nothing of it unless it is handed to SetClickHandler.
    std::unique_ptr<TKestGridCellMouseClickHandler> Press(int Row, int Column)
    {
        return std::make_unique<TKestGridCellMouseClickHandler>(&View, View.GetRow(Row), Column);
    }

    // Shared by all columns, so one assignment to its Policy changes what each of them allows.
    TFakeEditorRepository Repository;
    std::vector<std::unique_ptr<TFakeEditCell>> Cells;
    std::vector<std::string> Events;
};

// Which gesture opens an editor shows the policy the gesture sent: the repository allows
// exactly one flag.
TEST_F(ClickHandlerTest, EachGestureSendsItsActivationPolicy)
{
    // SelectPress is a press whose last argument marks it as a selection gesture; the other three
    // pass false there.
    enum TGesture { PressOnly, PressRelease, PressDblClick, SelectPress };
    struct Case
    {
        const char *Name;
        bool CellFocused;
        TGesture Gesture;
        TKestGridEditorActivationPolicyFlag Allowed;
        bool Opens;
    };
    // The cases that pair a gesture with the flag of the opposite focus state expect no editor.
    // They show that the handler tells a focused cell from an unfocused one instead of sending
    // both flags.
    const Case Cases[] = {
        {"press, unfocused", false, PressOnly, eaActivateByMousePressNoFocused, true},
        {"press, unfocused, focused flag", false, PressOnly, eaActivateByMousePressFocused, false},
        {"press, focused", true, PressOnly, eaActivateByMousePressFocused, true},
        {"click, unfocused", false, PressRelease, eaActivateByClickNoFocused, true},
        {"click, focused", true, PressRelease, eaActivateByClickFocused, true},
        {"click, focused, unfocused flag", true, PressRelease, eaActivateByClickNoFocused, false},
        {"double click, unfocused", false, PressDblClick, eaActivateByDblClickNoFocused, true},
        {"double click, focused", true, PressDblClick, eaActivateByDblClickFocused, true},
        {"selection gesture", false, SelectPress, eaActivateByMousePressNoFocused, false},
    };
    for (const Case &C : Cases) {
        // Closes the editor the previous case may have opened; otherwise IsEditing() could report
        // that one.
        View.HideEditor();
        // The press goes to (2,1), so focusing row 2 makes the cell focused beforehand and
        // focusing row 0 leaves it unfocused.
        ASSERT_TRUE(View.SetCellFocus(C.CellFocused ? 2 : 0, 1, {}, {}));
        Repository.Policy = {C.Allowed};
        auto Handler = Press(2, 1);
        EXPECT_TRUE(Handler->MousePress({}, TMouseButton::mbLeft, {}, C.Gesture == SelectPress)) << C.Name;
        // The double click follows the press on the same handler with no release between them.
        if (C.Gesture == PressDblClick) {
            EXPECT_TRUE(Handler->MouseDblClick({}, TMouseButton::mbLeft, {}, false)) << C.Name;
        }
        if (C.Gesture == PressRelease) {
            EXPECT_TRUE(Handler->MouseRelease({}, TMouseButton::mbLeft, {}, false)) << C.Name;
        }
        // Every gesture focuses the pressed row, including those that open no editor.
        EXPECT_EQ(View.GetFocusedRowIndex(), 2) << C.Name;
        EXPECT_EQ(View.IsEditing(), C.Opens) << C.Name;
    }
}

TEST_F(ClickHandlerTest, AReleaseAfterADoubleClickRaisesOnlyTheDoubleClickEvents)
{
    auto Handler = Press(2, 1);
    ASSERT_TRUE(Handler->MousePress({}, TMouseButton::mbLeft, {}, false));
    ASSERT_TRUE(Handler->MouseDblClick({}, TMouseButton::mbLeft, {}, false));
    // Moves the focus away between the double click and its release, so that a release which
    // focused the pressed cell again would show up as row 2.
    ASSERT_TRUE(View.SetCellFocus(4, 0, {}, {}));

    EXPECT_TRUE(Handler->MouseRelease({}, TMouseButton::mbLeft, {}, false));
    EXPECT_EQ(View.GetFocusedRowIndex(), 4); // the release did not move the focus back
    EXPECT_EQ(Events, (std::vector<std::string>{"row double click 2,-1", "cell double click 2,1"}));
    // The release clears both flags although it raised no click event, which leaves the handler
    // ready for a new press.
    EXPECT_FALSE(Handler->IsPressed());
    EXPECT_FALSE(Handler->IsDblClicked());
}

TEST_F(ClickHandlerTest, AClickRaisesTheClickEventsOnce)
{
    auto Handler = Press(3, 2);
    EXPECT_FALSE(Handler->MouseRelease({}, TMouseButton::mbLeft, {}, false)); // no press yet
    EXPECT_TRUE(Events.empty());
    ASSERT_TRUE(Handler->MousePress({}, TMouseButton::mbLeft, {}, false));
    EXPECT_TRUE(Handler->MouseRelease({}, TMouseButton::mbLeft, {}, false));
    EXPECT_EQ(Events, (std::vector<std::string>{"row click 3,-1", "cell click 3,2"}));
    // The first release used up the press, so a second one is refused and adds no event.
    EXPECT_FALSE(Handler->MouseRelease({}, TMouseButton::mbLeft, {}, false));
    EXPECT_EQ(Events.size(), 2u);
}

// Opening the new row frees the view's click handler, also from inside its own click event.
TEST_F(ClickHandlerTest, AClickEventMayFreeItsClickHandler)
{
    View.TestOptions().NewRowAvailable = true;
    // The view now owns the handler, which lets opening the new row free it.
    View.SetClickHandler(Press(1, 2));
    // Replaces only the row click callback from SetUp; the cell click callback still records.
    View.OnRowClick = [this](TKestGridViewBase *, TKestGridRowClickEventArgs &Args) {
        Record("row click", Args.GetRow(), -1);
        EXPECT_TRUE(View.ShowNewRowEditor());
    };
    // This reference is valid only until the row click callback runs inside MouseRelease. After
    // that call the test looks at the returned value and the view's pointer, not at Handler.
    TKestGridCellMouseClickHandler &Handler = *View.GetClickHandler();
    ASSERT_TRUE(Handler.MousePress({}, TMouseButton::mbLeft, {}, false));

    EXPECT_TRUE(Handler.MouseRelease({}, TMouseButton::mbLeft, {}, false));
    EXPECT_EQ(View.GetClickHandler(), nullptr);
    // The cell event still names the pressed row, although a row was added before it.
    EXPECT_EQ(Events, (std::vector<std::string>{"row click 1,-1", "cell click 1,2"}));
    View.HideNewRowEditor();
}

TEST_F(ClickHandlerTest, ARightPressFocusesWithoutKeysAndKeepsASelectionHoldingTheCell)
{
    Policy(MultiCellSelection);
    ASSERT_TRUE(View.SetCellFocus(1, 0, {}, {}));
    ASSERT_TRUE(View.SetCellFocus(2, 1, ShiftKey, {}));
    const TCells Range{{1, 0}, {1, 1}, {2, 0}, {2, 1}};
    ASSERT_EQ(Selection(), Range);

    // Had Shift been passed on, the range would run from the anchor (1,0) to (1,1) and shrink to
    // two cells. All four staying selected shows that the keys were dropped.
    EXPECT_TRUE(Press(1, 1)->MousePress({}, TMouseButton::mbRight, ShiftKey, false));
    EXPECT_EQ(Selection(), Range);
    EXPECT_EQ(View.GetFocusedRowIndex(), 1);
    // The keep flag holds only for the duration of the press; left on, it would change how later
    // plain moves select.
    EXPECT_FALSE(View.GetSelectionHandler()->GetKeepSelected());
    // Outside the selection the press selects the cell alone: its Shift was not passed on.
    EXPECT_TRUE(Press(4, 2)->MousePress({}, TMouseButton::mbRight, ShiftKey, false));
    EXPECT_EQ(Selection(), (TCells{{4, 2}}));
    EXPECT_FALSE(View.IsEditing());
    // The middle button does nothing.
    EXPECT_FALSE(Press(0, 0)->MousePress({}, TMouseButton::mbMiddle, {}, false));
    EXPECT_EQ(View.GetFocusedRowIndex(), 4);
}

TEST_F(ClickHandlerTest, ProgrammingErrorsAreCaught)
{
    EXPECT_THROW(TKestGridCellMouseClickHandler(&View, nullptr, 0), EAssertionFailure);
    auto Handler = Press(1, 0);
    View.BeginUpdate();
    // The assertion fires during an open update and leaves the pointer owning its handler, so the
    // same call can succeed after EndUpdate() and reset the pointer to null.
    EXPECT_THROW(FreeClickHandler(Handler), EAssertionFailure);
    View.EndUpdate();
    FreeClickHandler(Handler);
    EXPECT_EQ(Handler, nullptr);
}

} // namespace
