/*
 * Checks how a grid view reacts to its model controller, by driving a test view whose overridden
 * steps count their calls. Changes enter either directly through ApplyViewChanges or through the
 * controller's host interface, and meet view states left pending by earlier callbacks; the tests
 * then read which steps ran, in which order, and which events were raised. The counters belong to
 * the shared view, so a test resets them after its preparation and just before the action it
 * measures. Later tests cover focus moves, selection, column and filter callbacks, the field
 * chooser, and a view marked as being destroyed.
 */
#include "GridTestView.h"

#include "../GridModel/MemoryTestModel.h"
#include "TestSupport.h"

#include "KestAssert.h"
#include "KestGridEventArgs.h"
#include "KestGridFieldChooser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Member order matters: the grid is built on the model's address and View refers into the grid.
// Members are destroyed in reverse, so the grid is gone before its model.
class ViewChangesTest : public ::testing::Test
{
protected:
    // Calling the host interface by hand plays the controller's part, so a test can send one
    // callback without a real model change behind it.
    TKestGridViewInterface &Host() { return *View.GetModelController()->GetViewHost(); }
    // Counts layout passes since the last ResetCounters, not since the fixture was built.
    int Relayouts() const { return View.TestLayout().UpdateLayoutCalls; }

    // Four rows and three columns; the tests below rely on these sizes, for instance when they
    // wrap the focus with % 4 and % 3.
    TMemoryTestModel Model{3, NumberRows(4, 3)};
    TGridTestGrid Grid{&Model};
    TGridTestView &View = Grid.View();
};

} // namespace

// --- the apply pass --------------------------------------------------------------------

// What one pass does for each mix of controller changes and pending view states: reload
// the virtual rows, reset the automatic row heights, and lay out again or only run the
// rows pass and repaint the rows panel; after rows sorted anew the view follows the
// focused row (FocusedRowChanged with the focused row as old and new).
TEST_F(ViewChangesTest, ApplyViewChangesDecisionTable)
{
    using F = TKestGridChangeFlags;
    using S = TKestGridViewStates;
    // Changes, States and RowAutoHeight are the input, the three last flags the expected outcome.
    // Some rows differ in one input to show what decides: "data without state" still reloads the
    // rows, while "data state and selection" does not, so the reload hangs on the change flag and
    // not on the pending state. Likewise "data" relays out only when automatic row heights are on,
    // whereas "rows" does so without them.
    struct Case
    {
        const char *Name;
        F Changes;
        S States;
        bool RowAutoHeight;
        bool RowsReset;
        bool HeightsReset;
        bool Relayout;
    } Cases[] = {
        {"selection only", F{ccfSelectionChanged}, S{}, false, false, false, false},
        {"layout only", F{ccfLayoutChanged}, S{}, false, false, false, true},
        {"layout and selection", F{ccfLayoutChanged, ccfSelectionChanged}, S{}, false, false, false, true},
        {"data", F{ccfDataChanged}, S{gstControllerDataChanged}, false, true, false, false},
        {"data, auto heights", F{ccfDataChanged}, S{gstControllerDataChanged}, true, true, true, true},
        {"data without state", F{ccfDataChanged}, S{}, false, true, false, false},
        {"rows", F{ccfRowsChanged}, S{gstControllerDataChanged}, false, true, true, true},
        {"sorting and grouping", F{ccfSortingChanged, ccfGroupingChanged}, S{}, false, false, false, false},
        {"model rows", F{ccfModelRowsChanged}, S{}, false, false, false, false},
        {"group expanded", F{}, S{gstGroupExpanded}, false, false, false, true},
        {"group collapsed", F{}, S{gstGroupCollapsed}, false, false, false, true},
        {"columns changed", F{}, S{gstColumnsChanged}, false, false, true, true},
        {"layout requested", F{}, S{gstRequestUpdateLayout}, false, false, true, true},
        {"data state and selection", F{ccfSelectionChanged}, S{gstControllerDataChanged}, false, false, false, false},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        // Every case sets the option, because all cases run on the same view and would otherwise
        // inherit the value of the one before.
        View.TestOptions().RowAutoHeight = C.RowAutoHeight;
        View.ResetCounters();
        View.ApplyViewChanges(C.Changes, C.States);
        EXPECT_EQ(View.Engine().ResetVirtualRowsCalls, C.RowsReset ? 1 : 0);
        EXPECT_EQ(View.ResetAutoHeightInfoCalls, C.HeightsReset ? 1 : 0);
        EXPECT_EQ(Relayouts(), C.Relayout ? 1 : 0);
        EXPECT_EQ(View.UpdateRowsCalls, 1); // a relayout ends in the rows pass as well
        // The direct repaint of the rows panel is only required when no layout pass runs; a lower
        // bound is enough, as several steps may ask for it.
        if (!C.Relayout) {
            EXPECT_GE(View.TestRowsPanel().RepaintCalls, 1);
        }
        // The states are visible as context only while the pass runs: the view recorded them
        // during the pass, and afterwards the context must be empty again so that nothing leaks
        // into the next one.
        EXPECT_EQ(View.LastContextStates, C.States);
        EXPECT_TRUE(View.GetViewContextStates().IsEmpty());
        // The pass does not move the focus, so the same index is expected as old and new. Only the
        // sorting case reports it; for the others the list must stay empty.
        const int Focused = View.GetFocusedRowIndex();
        if (C.Changes.Contains(ccfSortingChanged)) {
            EXPECT_EQ(View.FocusedRowChanges, (std::vector<std::pair<int, int>>{{Focused, Focused}}));
        } else {
            EXPECT_TRUE(View.FocusedRowChanges.empty());
        }
        // An apply pass leaves the focus graphic alone; it is updated by a real focus move, as the
        // focus test below shows with a count of one.
        EXPECT_EQ(View.UpdateFocusGraphicCalls, 0);
    }
}

// With neither changes nor states even the rows pass is skipped, although any single flag in the
// table above is enough to run it once.
TEST_F(ViewChangesTest, AnEmptyPassDoesNothing)
{
    View.ResetCounters();
    View.ApplyViewChanges({}, {});
    EXPECT_EQ(View.UpdateRowsCalls, 0);
    EXPECT_EQ(Relayouts(), 0);
    EXPECT_EQ(View.TestRowsPanel().RepaintCalls, 0);
}

// The controller's changes meet the states collected since the last pass; rows or data
// changes add the controller-data state.
TEST_F(ViewChangesTest, ControllerChangesMergeWithThePendingStates)
{
    // The two Before flags choose which group callback comes ahead of the controller's change.
    // Seen is the merged set the pass has to run with, so "after an expansion" expects
    // gstGroupExpanded and a relayout although the change itself is only a selection.
    struct Case
    {
        const char *Name;
        bool GroupExpandedBefore;
        bool GroupCollapsedBefore;
        TKestGridChangeFlags Changes;
        TKestGridViewStates Seen;
        bool Relayout;
    } Cases[] = {
        {"selection alone", false, false, {ccfSelectionChanged}, {}, false},
        {"after an expansion", true, false, {ccfSelectionChanged}, {gstGroupExpanded}, true},
        {"after a collapse", false, true, {ccfSelectionChanged}, {gstGroupCollapsed}, true},
        {"data", false, false, {ccfDataChanged}, {gstControllerDataChanged}, false},
        {"rows", false, false, {ccfRowsChanged}, {gstControllerDataChanged}, true},
    };
    // Both totals live outside the loop and run over all cases. Exactly one case expands and one
    // collapses, hence the final value of 1 for each.
    int Expanded = 0;
    int Collapsed = 0;
    View.OnGroupExpand = [&](TKestGridViewBase *Sender, PKestGridModelGroup) {
        EXPECT_EQ(Sender, &View);
        ++Expanded;
    };
    View.OnGroupCollapse = [&](TKestGridViewBase *, PKestGridModelGroup) { ++Collapsed; };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        // The callback only leaves its state behind and raises its event; the state waits for the
        // next ControllerChanged. No real group is needed for that, so null is passed.
        if (C.GroupExpandedBefore)
            Host().GroupExpanded(nullptr);
        if (C.GroupCollapsedBefore)
            Host().GroupCollapsed(nullptr);
        // Resetting after the group callbacks keeps whatever they did themselves out of the counts
        // for the merged pass.
        View.ResetCounters();
        Host().ControllerChanged(C.Changes);
        EXPECT_EQ(View.LastContextStates, C.Seen);
        EXPECT_EQ(Relayouts(), C.Relayout ? 1 : 0);
        // The pass has to use up the pending states, or the next case would see the expansion of
        // this one again.
        EXPECT_TRUE(View.GetViewStates().IsEmpty());
    }
    EXPECT_EQ(Expanded, 1);
    EXPECT_EQ(Collapsed, 1);
}

TEST_F(ViewChangesTest, ExpandingAGroupRelaysOutAndAVetoKeepsItCollapsed)
{
    // Grouping by the first column creates the groups, and collapsing them all gives the later
    // expansion something to open.
    View.TestColumn(0)->SetGroupIndex(0);
    TKestGridModelController &Controller = *View.GetModelController();
    Controller.CollapseAllGroup();
    ASSERT_GT(Controller.ModelGroupCount(), 0);
    PKestGridModelGroup Group = Controller.ModelGroup(0);

    // The handler captures Allow by reference, so changing it further down turns the veto into
    // consent without installing a new handler.
    bool Allow = false;
    std::vector<std::string> Events;
    View.OnGroupBeforeExpand = [&](TKestGridViewBase *, const PKestGridModelGroup G, bool &Allowed) {
        EXPECT_EQ(G, Group);
        EXPECT_TRUE(Allowed);
        Allowed = Allow;
        Events.push_back("before");
    };
    View.OnGroupExpand = [&](TKestGridViewBase *, const PKestGridModelGroup) { Events.push_back("expand"); };

    View.ResetCounters();
    // A veto makes ExpandGroup return false, leaves the group collapsed and suppresses the second
    // event.
    EXPECT_FALSE(Controller.ExpandGroup(Group));
    EXPECT_FALSE(Group->Expanded);
    EXPECT_EQ(Events, (std::vector<std::string>{"before"}));

    Allow = true;
    Events.clear();
    const int RowsBefore = View.GetRowCount();
    EXPECT_TRUE(Controller.ExpandGroup(Group));
    EXPECT_EQ(Events, (std::vector<std::string>{"before", "expand"}));
    // The counters were last reset before the vetoed attempt, so a count of one also proves that
    // the veto caused no layout pass.
    EXPECT_EQ(Relayouts(), 1);
    EXPECT_GT(View.GetRowCount(), RowsBefore);
}

// --- focus -------------------------------------------------------------------------

TEST_F(ViewChangesTest, AFocusMoveReportsOldAndNewAfterTheRowsPass)
{
    // The expected pair {0, 2} holds only if the focus starts on row 0.
    ASSERT_EQ(View.GetFocusedRowIndex(), 0);
    std::vector<std::pair<int, int>> Reported;
    View.OnFocusRowChange = [&](TKestGridViewBase *Sender, int Old, int New) {
        EXPECT_EQ(Sender, &View);
        // These checks run inside the handler because the order is the point: after the call
        // returns, the counts would be the same whichever came first.
        EXPECT_EQ(View.UpdateRowsCalls, 1) << "the rows are laid out first";
        EXPECT_EQ(View.FocusedRowChanges.size(), 1u) << "the view scrolled first";
        Reported.emplace_back(Old, New);
    };
    View.ResetCounters();
    ASSERT_TRUE(View.SetFocusedRowIndex(2, {}, {eaActivateByKeyboardFocus}));
    EXPECT_EQ(Reported, (std::vector<std::pair<int, int>>{{0, 2}}));
    EXPECT_EQ(View.FocusedRowChanges, (std::vector<std::pair<int, int>>{{0, 2}}));
    EXPECT_EQ(View.UpdateFocusGraphicCalls, 1);
    EXPECT_EQ(Relayouts(), 0);
}

// A mouse gesture that must not scroll ([eaOtherMouseEvents]) and the ColumnsAutoScroll
// option keep the view from scrolling; the events are raised all the same.
TEST_F(ViewChangesTest, ScrollingToTheFocusFollowsTheGestureAndTheOption)
{
    // The second and third case show that the policy is compared as a whole: eaOtherMouseEvents
    // alone suppresses scrolling, but together with another entry it does not. The last case turns
    // off the option, which holds back the column only and leaves the row scrolling.
    struct Case
    {
        const char *Name;
        TKestGridEditorActivationPolicy Policy;
        bool AutoScroll;
        bool ScrollsRow;
        bool ScrollsColumn;
    } Cases[] = {
        {"keyboard", {eaActivateByKeyboardFocus}, true, true, true},
        {"other mouse events", {eaOtherMouseEvents}, true, false, false},
        {"other mouse events and more", {eaOtherMouseEvents, eaSelectCurrentEvent}, true, true, true},
        {"no column auto-scroll", {}, false, true, false},
    };
    // Row and Column follow the focus from case to case. Starting at (0, 0), the cases move it to
    // (1, 1), (2, 2), (3, 0) and (0, 1), so row and column both change each time and both events
    // are due.
    int Row = 0;
    int Column = 0;
    ASSERT_TRUE(View.SetCellFocus(Row, Column, {}, {}));
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        View.GetOptions()->SetColumnsAutoScroll(C.AutoScroll);
        int RowEvents = 0;
        int ColumnEvents = 0;
        // The handlers are installed anew in each round because they capture counters that live
        // only for that round.
        View.OnFocusRowChange = [&](TKestGridViewBase *, int, int) { ++RowEvents; };
        // Column is captured by reference and advanced only after SetCellFocus has returned, so
        // during the event it still holds the old index.
        View.OnFocusColumnChange = [&](TKestGridViewBase *, int Old, int New) {
            EXPECT_EQ(Old, Column);
            EXPECT_EQ(New, (Column + 1) % 3);
            ++ColumnEvents;
        };
        View.ResetCounters();
        Row = (Row + 1) % 4;
        ASSERT_TRUE(View.SetCellFocus(Row, (Column + 1) % 3, {}, C.Policy));
        EXPECT_EQ(RowEvents, 1);
        EXPECT_EQ(ColumnEvents, 1);
        // These lists record the view's own follow-up to a focus move, which is where it scrolls;
        // they may stay empty although the events above were raised.
        EXPECT_EQ(View.FocusedRowChanges.size(), C.ScrollsRow ? 1u : 0u);
        EXPECT_EQ(View.FocusedColumnChanges.size(), C.ScrollsColumn ? 1u : 0u);
        Column = (Column + 1) % 3;
    }
}

TEST_F(ViewChangesTest, TheSelectionFollowsTheFocusUnlessItIsIgnored)
{
    TKestGridModelController &Controller = *View.GetModelController();
    View.GetOptions()->SetSelectionPolicy(IgnoreSelection);
    // Clearing first makes sure that an earlier selection cannot decide the check on row 2.
    Controller.ClearSelect();
    ASSERT_TRUE(View.SetFocusedRowIndex(2, {}, {}));
    EXPECT_FALSE(Controller.IsRowSelected(2));

    // Under RowSelection the move selects the newly focused row alone; row 2, focused while the
    // selection was ignored, is not picked up afterwards.
    View.GetOptions()->SetSelectionPolicy(RowSelection);
    ASSERT_TRUE(View.SetFocusedRowIndex(3, {}, {}));
    EXPECT_TRUE(Controller.IsRowSelected(3));
    EXPECT_FALSE(Controller.IsRowSelected(2));
}

// --- the controller's callbacks ------------------------------------------------------

TEST_F(ViewChangesTest, SelectionChangesRepaintTheCellsAndRaiseTheEvent)
{
    // The two selections stay empty, as only their addresses are compared: the engine and the
    // event must receive the very objects the controller passed in.
    TKestGridSelection Selection;
    TKestGridSelection Old;
    const TKestGridSelection *Seen[2] = {};
    View.OnSelectionChanged = [&](TKestGridViewBase *Sender, TKestGridSelection *S, TKestGridSelection *O) {
        EXPECT_EQ(Sender, &View);
        EXPECT_EQ(View.Engine().RepaintSelectionCalls, 1) << "repainted first";
        Seen[0] = S;
        Seen[1] = O;
    };
    View.ResetCounters();
    Host().SelectionChanged(&Selection, &Old);
    EXPECT_EQ(View.Engine().LastSelection, &Selection);
    EXPECT_EQ(View.Engine().LastOldSelection, &Old);
    EXPECT_EQ(Seen[0], &Selection);
    EXPECT_EQ(Seen[1], &Old);
    // A selection change repaints cells directly and needs no rows pass.
    EXPECT_EQ(View.UpdateRowsCalls, 0);
}

// With false the three columns survive the coming update; with true they are dropped at once,
// before any new data arrives.
TEST_F(ViewChangesTest, ModelAboutToBeUpdatedClearsTheColumnsOnlyWhenAskedTo)
{
    View.ResetCounters();
    Host().ModelAboutToBeUpdated(false);
    EXPECT_EQ(View.GetColumnCount(), 3);
    EXPECT_GE(View.ClearColumnFiltersCalls, 1); // the filter panel was hidden
    Host().ModelAboutToBeUpdated(true);
    EXPECT_EQ(View.GetColumnCount(), 0);
}

// The row count follows the new model data in both rounds, so a view without automatic columns
// still takes part in the reset.
TEST_F(ViewChangesTest, AModelResetRebuildsTheColumnsOnlyWithAutoCreateColumns)
{
    for (bool AutoCreate : {true, false}) {
        SCOPED_TRACE(AutoCreate);
        View.GetOptions()->SetAutoCreateColumns(AutoCreate);
        View.RemoveColumns(); // a reset keeps existing columns; it only adds missing ones
        View.ResetCounters();
        Model.ReplaceAll(NumberRows(5, 3));
        EXPECT_EQ(View.GetColumnCount(), AutoCreate ? 3 : 0);
        EXPECT_GE(Relayouts(), 1);
        EXPECT_EQ(View.GetRowCount(), 5);
    }
    // Without AutoCreateColumns a column added by hand stays the only one.
    View.AddColumn(1, QStringLiteral("kept"));
    // The option is still off from the last round, which also left no columns, so the one added by
    // hand must be the only one after the update.
    Host().ModelUpdated();
    EXPECT_EQ(View.GetColumnCount(), 1);
}

TEST_F(ViewChangesTest, ColumnCallbacksAnswerFromTheColumnList)
{
    EXPECT_EQ(Host().DataBindingByColumnIndex(1), View.GetDataBinding(View.GetColumn(1)));
    // Valid indexes run from 0 to 2, so -1 and 3 test the nearest value on either side; both give
    // null.
    for (int Index : {-1, 3})
        EXPECT_EQ(Host().DataBindingByColumnIndex(Index), nullptr) << Index;
    EXPECT_EQ(Host().KeepGroupLevelExpanded(), -1);
    EXPECT_FALSE(Host().IsDestroying());

    // Hidden columns are skipped: the answer moves from 0 to 1 and becomes -1 once no column is
    // visible.
    EXPECT_EQ(Host().GetFirstColumnIndex(), 0);
    View.GetColumn(0)->SetVisible(false);
    EXPECT_EQ(Host().GetFirstColumnIndex(), 1);
    View.GetColumn(1)->SetVisible(false);
    View.GetColumn(2)->SetVisible(false);
    EXPECT_EQ(Host().GetFirstColumnIndex(), -1);

    // The argument is the model's column, not a position in the view: the new view column goes to
    // the end, at index 3, and is bound to model column 1.
    Host().ColumnInserted(1);
    ASSERT_EQ(View.GetColumnCount(), 4);
    TKestGridModelDataBinding *Inserted = View.GetDataBinding(View.GetColumn(3));
    EXPECT_EQ(Inserted->GetColumn(), 1);
    // A null binding matches no column and removes nothing.
    Host().ColumnRemoved(nullptr);
    EXPECT_EQ(View.GetColumnCount(), 4);
    Host().ColumnRemoved(Inserted);
    EXPECT_EQ(View.GetColumnCount(), 3);
    EXPECT_EQ(View.GetColumnByDataBinding(Inserted), nullptr);
}

TEST_F(ViewChangesTest, FilterAndRelationCallbacksReachTheViewAndItsEvents)
{
    std::vector<std::string> Events;
    View.OnFilterActivate = [&](TKestGridViewBase *Sender) {
        EXPECT_EQ(Sender, &View);
        Events.push_back("activate");
    };
    View.OnFilterDeactivate = [&](TKestGridViewBase *) { Events.push_back("deactivate"); };
    View.ResetCounters();
    Host().FilterActivated();
    Host().FilterDeactivated();
    // Activating and deactivating each notify the view once, hence two calls.
    EXPECT_EQ(View.FilterChangedCalls, 2);
    EXPECT_EQ(Events, (std::vector<std::string>{"activate", "deactivate"}));

    // The event must get the caller's own object and not a copy, so that what a handler sets in it
    // reaches the code that asked; comparing addresses proves this.
    TKestGridRelationEventArgs Args(View.GetModelController(), View.GetDataBinding(View.GetColumn(0)));
    TKestGridRelationEventArgs *Seen = nullptr;
    View.OnRelationConnect = [&](TKestGridViewBase *, TKestGridRelationEventArgs &A) { Seen = &A; };
    Host().QueryRelation(Args);
    EXPECT_EQ(Seen, &Args);
}

// The field chooser's lists follow the column set in the pass that applies the change.
TEST_F(ViewChangesTest, ChangedColumnsRebuildTheFieldChooser)
{
    // The panel lists hidden columns: hiding column 1 adds its tab, and removing that column must
    // take the tab away again. Nothing here asks for a rebuild; the column changes alone have to
    // bring it about.
    TKestGridFieldChooserPrimitive *FieldChooser = View.GetLayout()->GetFieldChooser();
    ASSERT_NE(FieldChooser, nullptr);
    TKestGridFieldChooserPanel *Panel = FieldChooser->GetPanel0();
    EXPECT_EQ(Panel->GetColumnTabCount(), 0);
    View.GetColumn(1)->SetVisible(false);
    EXPECT_EQ(Panel->GetColumnTabCount(), 1);
    EXPECT_NE(Panel->GetColumnTab(View.GetColumn(1)), nullptr);
    ASSERT_TRUE(View.RemoveColumn(1));
    EXPECT_EQ(Panel->GetColumnTabCount(), 0);
}

// From the moment the view is marked as being destroyed nothing is applied any more,
// and a controller change reaching it is a programming error.
TEST_F(ViewChangesTest, AViewBeingDestroyedAppliesNothing)
{
    // The state is written straight into the field, so the view counts as being destroyed while
    // the object is still alive and can be called and inspected.
    View.FViewStates = {gstViewDestroying};
    EXPECT_TRUE(Host().IsDestroying());
    View.ResetCounters();
    View.RequestUpdateLayout(0);
    // A marked column change inside an update bracket would be due when the bracket ends; here
    // EndUpdate must drop it.
    View.BeginUpdate();
    View.MarkColumnsChanged();
    View.EndUpdate();
    EXPECT_EQ(Relayouts(), 0);
    EXPECT_EQ(View.UpdateRowsCalls, 0);
    EXPECT_EQ(View.UpdateFocusGraphicCalls, 0);

    // Removing the columns first makes a wrongly run rebuild visible as a count above zero.
    View.RemoveColumns();
    Host().ModelUpdated(); // would rebuild the columns of a live view
    EXPECT_EQ(View.GetColumnCount(), 0);
    EXPECT_THROW(Host().ControllerChanged({ccfDataChanged}), EAssertionFailure);
}
