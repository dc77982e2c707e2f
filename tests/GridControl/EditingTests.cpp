/*
 * Checks cell editing in a grid view, from deciding whether a gesture may open an editor to
 * storing the typed value. The tests drive a real view over a small in-memory model, while fake
 * editors, edit cells and a repository record calls and can be told to refuse. A typical test
 * focuses a cell, opens its editor, types, then closes it or moves the focus, and compares the
 * model, the event order and the reported messages. The fixture wires the fakes to the columns
 * before each test and unhooks them afterwards; a derived fixture adds the new-row line.
 * Table-driven tests share one view across their cases, so each pass has to restore what it
 * changed.
 */
#include "FakeEditors.h"
#include "GridTestView.h"

#include "KestGridEventArgs.h"
#include "KestGridSelectionHandler.h"
#include "KestMessageHook.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using TPolicy = TKestGridEditorActivationPolicy;

// --- activation policy -----------------------------------------------------------------

TEST(ActivationPolicyTest, ExpandReplacesAggregatesByTheirFlags)
{
    struct Case
    {
        TPolicy Policy;
        TPolicy Expanded;
    };
    // Aggregates turn into their parts: eaActivateByEditPress becomes Enter plus F2, and
    // eaActivateByKeyPress_WithEating becomes the key press flag plus eaEatingKeyEvents. Flags
    // that are not aggregates pass through, as eaEatingMouseEvents does beside the expanded click,
    // and an empty policy stays empty.
    const Case Cases[] = {
        {{eaActivateByAnyEvents}, TPolicy::FromBits(0x36DB)},
        {{eaActivateByClick, eaEatingMouseEvents},
         {eaActivateByClickNoFocused, eaActivateByClickFocused, eaEatingMouseEvents}},
        {{eaActivateByMousePress}, {eaActivateByMousePressNoFocused, eaActivateByMousePressFocused}},
        {{eaActivateByDblClick}, {eaActivateByDblClickNoFocused, eaActivateByDblClickFocused}},
        {{eaActivateByEditPress}, {eaActivateByEnter, eaActivateByKeyPress_F2}},
        {{eaActivateByKeyPress_WithEating}, {eaActivateByKeyPress, eaEatingKeyEvents}},
        {{eaActivateByKeyboardFocus, eaSelectCurrentEvent}, {eaActivateByKeyboardFocus, eaSelectCurrentEvent}},
        {{}, {}},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(TKestGridViewBase::ExpandActivationPolicy(C.Policy).Bits(), C.Expanded.Bits())
            << "policy bits " << C.Policy.Bits();
}

// Shared fixture: a focused, editable cell at row 0, column 0, with a fake edit cell behind each
// column. Tests change the fakes' public switches to make a step fail.
class EditingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // All columns share one Repository, so a switch set on it applies to every column. The
        // engine gets raw pointers; Cells keeps the ownership.
        for (int Index = 0; Index < View.GetColumnCount(); ++Index) {
            View.TestColumn(Index)->Repository = &Repository;
            Cells.push_back(std::make_unique<TFakeEditCell>(Grid.Grid(), View, View.TestColumn(Index)));
            View.Engine().EditCells[Index] = Cells.back().get();
        }
        ASSERT_TRUE(View.SetCellFocus(0, 0, {}, {}));
        // Setting the initial focus is itself recorded, so the counters are reset last. Tests can
        // then compare FocusedRowChanges with exact lists.
        View.ResetCounters();
    }
    void TearDown() override
    {
        // The handlers may refer to the test's locals, which are gone by now.
        View.OnEditorEditModeChange = View.OnEditorModify = nullptr;
        // Cleared before the hide calls below, so that closing a leftover editor cannot run a
        // test's lambda.
        View.OnEditorBeforeStart = View.OnEditorStart = View.OnEditorBeforeStop = View.OnEditorStop = nullptr;
        View.OnNewRowEditorClick = nullptr;
        View.HideNewRowEditor();
        View.HideEditor();
        // The engine's pointers must go before the fixture's members are destroyed: Cells is
        // declared last and is therefore destroyed first, while the grid still exists.
        View.Engine().EditCells.clear();
    }

    TFakeEditCell &Cell(int Column) { return *Cells[size_t(Column)]; }
    // Opens the editor on the focused cell and types Value into it.
    TFakeEditor &Edit(const Variant &Value)
    {
        // EXPECT is used because gtest's ASSERT macros need a function returning void. The focus
        // must be on a cell with an edit cell, since the editor is dereferenced without a null
        // check.
        EXPECT_TRUE(View.ShowEditor({eaActivateByKeyboardFocus}));
        EXPECT_TRUE(View.IsEditing());
        TFakeEditor &Editor = *Cell(View.GetFocusedColumnIndex()).Editor();
        Editor.Type(Value);
        return Editor;
    }
    // Reads the model's own storage and not the view, so a value still sitting in an open editor
    // does not show up here.
    Variant ModelValue(int Row, int Column) const { return Model.RowValues(Row)[size_t(Column)]; }

    // Declaration order matters from here on: Hook's lambda writes to Messages, Grid is built on
    // Model, and View is bound to Grid. Each must come after what it uses, and destruction runs in
    // reverse.
    std::vector<QString> Messages;
    TKestScopedMessageHook Hook{[this](TKestMessageKind, const QString &Text) { Messages.push_back(Text); }};
    // Four rows, 0 to 3, with value 0 in the first cell. Tests rely on both: a row count of 5
    // means a row was added, and a 0 in the first cell means nothing was stored there.
    TEditTestModel Model{3, NumberRows(4, 3)};
    TGridTestGrid Grid{&Model};
    TGridTestView &View = Grid.View();
    TFakeEditorRepository Repository;
    std::vector<std::unique_ptr<TFakeEditCell>> Cells;
};

// The repository allows a focused mouse press, a double click and Enter.
TEST_F(EditingTest, CanActivateEditorWhenEveryRequestedFlagIsAllowed)
{
    Repository.Policy = {eaActivateByMousePressFocused, eaActivateByDblClick, eaActivateByEnter};
    struct Case
    {
        TPolicy Request;
        bool Allowed;
    };
    // Both sides are compared flag by flag after expansion. The allowed eaActivateByDblClick
    // covers its focused and unfocused forms, but the allowed focused mouse press does not cover
    // the unfocused one. One missing flag refuses the whole request, and an empty request is
    // refused too.
    const Case Cases[] = {
        {{eaActivateByDblClickFocused}, true},
        {{eaActivateByDblClickNoFocused}, true},
        {{eaActivateByDblClick}, true},
        {{eaActivateByEnter}, true},
        {{eaActivateByKeyboardFocus}, false},
        {{eaActivateByMousePressNoFocused}, false},
        {{eaActivateByEnter, eaActivateByKeyboardFocus}, false},
        {{eaActivateByEditPress}, false}, // Enter and F2; F2 is not allowed
        {{}, false},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(View.CanActivateEditor(C.Request), C.Allowed) << "request bits " << C.Request.Bits();

    // Enter was allowed in the table above, so the two refusals that follow come from the missing
    // repository and then from the missing focused column.
    View.TestColumn(0)->Repository = nullptr;
    EXPECT_FALSE(View.CanActivateEditor({eaActivateByEnter}));
    View.TestColumn(0)->Repository = &Repository;
    ASSERT_TRUE(View.SetFocusedColumnIndex(-1, {}, {}));
    EXPECT_FALSE(View.CanActivateEditor({eaActivateByEnter}));
}

TEST_F(EditingTest, ShowEditorHostsTheEditWidgetAndRaisesTheStartEvents)
{
    std::vector<QString> Events;
    // The handler records the mode at the moment of the call, which lets the test prove that the
    // editor is already in edit mode when OnEditorStart is raised.
    View.OnEditorEditModeChange = [&](TKestGridViewBase *, TKestGridEditorAbstract *Editor) {
        Events.push_back(Editor->IsEditMode() ? "edit mode on" : "edit mode off");
    };
    View.OnEditorStart = [&](TKestGridViewBase *, TKestGridEditorEventArgs &Args) {
        EXPECT_EQ(Args.GetColumn(), View.GetColumn(0));
        EXPECT_EQ(Args.GetRow(), View.GetFocusedRow());
        EXPECT_EQ(Args.GetActivationPolicy(), TPolicy{eaActivateByKeyboardFocus});
        Events.push_back("start");
    };

    ASSERT_TRUE(View.ShowEditor({eaActivateByKeyboardFocus}));

    TFakeEditor *Editor = Cell(0).Editor();
    ASSERT_NE(Editor, nullptr);
    EXPECT_EQ(View.ActiveEditor(), Editor);
    EXPECT_TRUE(Editor->IsEditMode());
    // Hosted is a history, not the current widget: a null entry, then the edit widget. The size
    // check at the end uses it to show that a repeated request hosts nothing again.
    EXPECT_EQ(Cell(0).Hosted, (std::vector<QWidget *>{nullptr, &Editor->EditWidget}));
    EXPECT_EQ(Events, (std::vector<QString>{"edit mode on", "start"}));
    EXPECT_EQ(View.FocusedRowChanges, (std::vector<std::pair<int, int>>{{0, 0}})); // scrolled into view
    EXPECT_TRUE(View.GetEditContext().Changed);
    // A second request keeps the open editor.
    EXPECT_TRUE(View.ShowEditor({eaActivateByKeyboardFocus}));
    EXPECT_EQ(Cell(0).Hosted.size(), 2u);
}

TEST_F(EditingTest, StartAnswersWithoutAnEditorWhereNoneMayOpen)
{
    // Answer is what ShowEditor() returns, which differs from whether an editor opened. A
    // read-only cell, a repository that is not editable and a handled event all answer true with
    // no editor, so a caller that needs one must ask IsEditing().
    struct Case
    {
        const char *Name;
        std::function<void()> Arrange;
        bool Answer;
    };
    const Case Cases[] = {
        {"read-only model cell", [&] { Model.ReadOnlyColumns = {0}; }, true},
        {"repository not editable", [&] { Repository.Editable = false; }, true},
        {"OnEditorBeforeStart handled",
         [&] { View.OnEditorBeforeStart = [](TKestGridViewBase *, TKestGridEditorEventArgs &Args) { Args.SetHandled(true); }; },
         true},
        {"no edit cell", [&] { View.Engine().EditCells.erase(0); }, false},
        {"no focused column", [&] { View.SetFocusedColumnIndex(-1, {}, {}); }, false},
        {"group row", [&] { View.TestColumn(1)->SetGroupIndex(0); View.SetCellFocus(0, 0, {}, {}); }, false},
    };
    for (const Case &C : Cases) {
        C.Arrange();
        // Checks the arrangement of the last case: grouping by column 1 must have turned row 0
        // into a group row. For the other names the condition is simply true.
        ASSERT_TRUE(C.Name == std::string("group row") ? View.GetFocusedRow()->GetType() == GroupRow : true);
        EXPECT_EQ(View.ShowEditor({eaActivateByKeyboardFocus}), C.Answer) << C.Name;
        EXPECT_FALSE(View.IsEditing()) << C.Name;
        EXPECT_EQ(Cell(0).Editor(), nullptr) << C.Name;
        // Back to an editable first cell for the next case.
        Model.ReadOnlyColumns.clear();
        Repository.Editable = true;
        View.OnEditorBeforeStart = nullptr;
        // The "no edit cell" case erased only the engine's pointer; the fake is still owned by
        // Cells and can be registered again.
        View.Engine().EditCells[0] = &Cell(0);
        // Grouping is cleared before the focus is set, so that row 0 is a data row again when it
        // receives the focus.
        View.ClearGrouping();
        View.SetCellFocus(0, 0, {}, {});
    }
}

TEST_F(EditingTest, CloseEditorStoresTheValueAndShowsTheDisplayWidget)
{
    std::vector<QString> Events;
    View.OnEditorBeforeStop = [&](TKestGridViewBase *, TKestGridEditorEventArgs &) { Events.push_back("before stop"); };
    View.OnEditorStop = [&](TKestGridViewBase *, TKestGridEditorEventArgs &Args) {
        EXPECT_EQ(Args.GetColumn(), View.GetColumn(0));
        EXPECT_TRUE(Args.GetActivationPolicy().IsEmpty());
        // OnEditorStop is raised twice per close. The first call comes while the editor is still
        // in edit mode and can refuse the close; the second comes after edit mode has ended.
        // ActiveEditor() is still set in both.
        Events.push_back(View.ActiveEditor()->IsEditMode() ? "stop (veto)" : "stop");
    };
    TFakeEditor &Editor = Edit(Variant(77));

    ASSERT_TRUE(View.CloseEditor());

    EXPECT_EQ(ModelValue(0, 0), Variant(77));
    EXPECT_FALSE(View.IsEditing());
    EXPECT_EQ(View.ActiveEditor(), nullptr);
    // The fake editor outlives the close, because its edit cell keeps it; that is why the
    // reference can still be read here.
    EXPECT_FALSE(Editor.IsEditMode());
    EXPECT_EQ(Editor.UpdateContextCalls, 1); // the model's value read back
    EXPECT_EQ(Cell(0).HostedWidget(), &Editor.DisplayWidget);
    // The order is the contract: the vetoable stop, then OnEditorBeforeStop, then the final stop.
    EXPECT_EQ(Events, (std::vector<QString>{"stop (veto)", "before stop", "stop"}));
    EXPECT_EQ(View.GetEditContext().PersistentRow, nullptr);
}

TEST_F(EditingTest, HideEditorDropsTheValue)
{
    Edit(Variant(77));
    // Unlike CloseEditor(), hiding stores nothing: the typed 77 is lost and the model keeps its 0.
    View.HideEditor();
    EXPECT_FALSE(View.IsEditing());
    EXPECT_EQ(ModelValue(0, 0), Variant(0));
}

TEST_F(EditingTest, ARefusedCloseKeepsTheEditorOpen)
{
    struct Case
    {
        const char *Name;
        std::function<void()> Arrange;
        // The texts shown at the cell. Only a refusal by the store gives a hint; a failed
        // validation or a handler's veto leaves the list empty.
        std::vector<QString> Hints;
    };
    const Case Cases[] = {
        {"model refuses", [&] { Model.RefuseStore = true; }, {"Can't set value to the model."}},
        // A store that throws is a refusal, not a store.
        {"store throws", [&] { Model.StoreThrows = "value out of range"; }, {"value out of range"}},
        {"validation fails", [&] { Cell(0).Editor()->ValidateAnswer = false; }, {}},
        {"OnEditorBeforeStop vetoes",
         [&] { View.OnEditorBeforeStop = [](TKestGridViewBase *, TKestGridEditorEventArgs &Args) { Args.SetHandled(true); }; },
         {}},
        {"OnEditorStop vetoes",
         [&] { View.OnEditorStop = [](TKestGridViewBase *, TKestGridEditorEventArgs &Args) { Args.SetHandled(true); }; },
         {}},
    };
    for (const Case &C : Cases) {
        TFakeEditor &Editor = Edit(Variant(77));
        // Emptied after the editor is open and before the fault is arranged, so the comparison
        // sees just the hints of this close.
        Cell(0).Site().Hints.clear();
        C.Arrange();

        EXPECT_FALSE(View.CloseEditor()) << C.Name;
        EXPECT_TRUE(View.IsEditing()) << C.Name;
        EXPECT_TRUE(Editor.IsEditMode()) << C.Name;
        EXPECT_EQ(Cell(0).Site().Hints, C.Hints) << C.Name;
        // The focus cannot leave the cell either.
        EXPECT_FALSE(View.SetCellFocus(2, 1, {}, {})) << C.Name;
        EXPECT_EQ(View.GetFocusedRowIndex(), 0) << C.Name;
        EXPECT_EQ(View.GetFocusedColumnIndex(), 0) << C.Name;
        // The typed 77 must not be in the model in any case, including the two vetoes, although
        // the editor still holds it.
        EXPECT_EQ(ModelValue(0, 0), Variant(0)) << C.Name;

        Model.RefuseStore = false;
        Model.StoreThrows.clear();
        Editor.ValidateAnswer = true;
        View.OnEditorBeforeStop = nullptr;
        View.OnEditorStop = nullptr;
        // Hiding drops the refused value, so the next case starts with a closed editor and an
        // unchanged model. The handlers are removed first.
        View.HideEditor();
    }
}

TEST_F(EditingTest, PostValidatesUnlessValidatedAndValidationIsOff)
{
    struct Case
    {
        bool ValidationEnabled;
        bool Validated;
        int ValidateCalls;
    };
    // Validation is skipped on one condition only: the editor is already validated and the
    // repository has validation off. With either one different, PostEditor() validates once.
    const Case Cases[] = {{false, true, 0}, {false, false, 1}, {true, true, 1}};
    for (const Case &C : Cases) {
        Repository.ValidationEnabled = C.ValidationEnabled;
        TFakeEditor &Editor = Edit(Variant(5));
        // Set after Edit(), so that typing cannot overwrite the state the case asks for.
        Editor.Validated = C.Validated;
        EXPECT_TRUE(View.PostEditor());
        EXPECT_EQ(Editor.ValidateCalls, C.ValidateCalls) << C.ValidationEnabled << C.Validated;
        // The count is set back to zero so that a later case starts afresh if it gets the same
        // editor object.
        Editor.ValidateCalls = 0;
        View.HideEditor();
    }
}

TEST_F(EditingTest, AnUnmodifiedEditorClosesWithoutStoring)
{
    ASSERT_TRUE(View.ShowEditor({eaActivateByKeyboardFocus}));
    // Without a typed value the close still succeeds, but it leaves no pending edit in the model
    // and does not read the value back into the editor.
    EXPECT_TRUE(View.CloseEditor());
    EXPECT_EQ(Model.PendingEdits, 0);
    EXPECT_EQ(Cell(0).Editor()->UpdateContextCalls, 0);
}

TEST_F(EditingTest, ImmediatePostStoresEveryModification)
{
    TFakeEditor &Editor = Edit(Variant(41));
    std::vector<TKestGridEditorAbstract *> Modified;
    // Installed after Edit(), so the two entries expected at the end come from the two direct
    // DoEditorModify() calls.
    View.OnEditorModify = [&](TKestGridViewBase *, TKestGridEditorAbstract *Sender) { Modified.push_back(Sender); };

    // Without ImmediatePost a modification only raises the event, and the model keeps 0. With it,
    // the same call stores 41 and leaves the editor open.
    View.DoEditorModify(&Editor);
    EXPECT_EQ(ModelValue(0, 0), Variant(0));
    Repository.ImmediatePost = true;
    View.DoEditorModify(&Editor);
    EXPECT_EQ(ModelValue(0, 0), Variant(41));
    EXPECT_TRUE(View.IsEditing());
    EXPECT_EQ(Modified.size(), 2u);
}

TEST_F(EditingTest, AFocusMoveClosesTheEditorAndOpensOneWhereThePolicyAllows)
{
    Edit(Variant(12));
    // The last argument is the activation policy of the gesture. The move first stores 12 from the
    // old cell, then opens the editor of column 1 because the repository allows this policy.
    ASSERT_TRUE(View.SetCellFocus(1, 1, {}, {eaActivateByKeyboardFocus}));
    EXPECT_EQ(ModelValue(0, 0), Variant(12));
    EXPECT_TRUE(View.IsEditing());
    EXPECT_EQ(View.ActiveEditor(), Cell(1).Editor());

    // Now a keyboard move is no longer allowed to open an editor. The move itself still succeeds
    // and closes the editor in column 1.
    Repository.Policy = {eaActivateByDblClick};
    ASSERT_TRUE(View.SetCellFocus(2, 1, {}, {eaActivateByKeyboardFocus}));
    EXPECT_FALSE(View.IsEditing());
    EXPECT_EQ(View.GetFocusedRowIndex(), 2);
    // The gesture's modifiers and policy are lent to the selection handler only for the move.
    EXPECT_TRUE(View.GetSelectionHandler()->GetActivationPolicy().IsEmpty());
    EXPECT_FALSE(View.GetEditContext().Changed);
}

TEST_F(EditingTest, AFocusMoveSubmitsByTheEditStrategy)
{
    struct Case
    {
        TKestGridEditStrategy Strategy;
        int Row;
        int Column;
        bool Submits;
    };
    // From cell 0, 0, OnRowChange submits only when the row differs, while OnFieldChange also
    // submits when just the column does: the move to 0, 1 gives no submit under the first and one
    // under the second. Staying on the same cell submits under neither.
    const Case Cases[] = {
        {OnRowChange, 1, 0, true},  {OnRowChange, 0, 1, false}, {OnRowChange, 0, 0, false},
        {OnFieldChange, 1, 0, true}, {OnFieldChange, 0, 1, true}, {OnFieldChange, 0, 0, false},
    };
    TKestGridModelController &Controller = *View.GetModelController();
    for (const Case &C : Cases) {
        ASSERT_TRUE(View.SetCellFocus(0, 0, {}, {}));
        Controller.SetEditStrategy(C.Strategy);
        ASSERT_TRUE(Controller.SetModelValue(2, 3, EditRole, Variant(5))); // a pending edit
        // Taken after the return to 0, 0 and the pending edit, so the difference counts only the
        // move being tested.
        const int Before = Model.SubmitCalls;

        EXPECT_TRUE(View.SetCellFocus(C.Row, C.Column, {}, {}));
        EXPECT_EQ(Model.SubmitCalls - Before, C.Submits ? 1 : 0) << C.Strategy << " " << C.Row << C.Column;
        // Flushes the edit in the cases that did not submit. Otherwise the next pass would start
        // with it still pending, and its return to 0, 0 could submit it.
        Controller.SubmitData();
    }
}

TEST_F(EditingTest, AFailedSubmitKeepsTheFocusAndReportsTheModelsError)
{
    ASSERT_TRUE(View.GetModelController()->SetModelValue(2, 3, EditRole, Variant(5)));
    Model.SubmitSucceeds = false;

    // The submit comes before the focus change, so a failure can refuse the move: the focus stays
    // on row 0 and the model's own "disk full" ends the reported text.
    EXPECT_FALSE(View.SetCellFocus(2, 0, {}, {}));
    EXPECT_EQ(View.GetFocusedRowIndex(), 0);
    EXPECT_EQ(Messages, (std::vector<QString>{"Error: Data Error. Can't submit data to the data model. Error: disk full"}));
}

// --- new row ---------------------------------------------------------------------------

class NewRowTest : public EditingTest
{
protected:
    // The base fixture has to run first, since it connects the columns and sets the focus on an
    // ordinary row before the new-row option is switched on.
    void SetUp() override
    {
        EditingTest::SetUp();
        View.TestOptions().NewRowAvailable = true;
    }
};

TEST_F(NewRowTest, OpeningAndLeavingWithoutTypingRemovesTheRow)
{
    ASSERT_TRUE(View.ShowNewRowEditor());
    EXPECT_TRUE(View.IsNewRowEditing());
    // Opening inserts a real row into the model at once: 4 rows become 5, and the focus goes to
    // the added model row 4, in the first column.
    EXPECT_EQ(Model.GetRowCount({}), 5);
    EXPECT_EQ(View.GetFocusedRow()->GetModelRowIndex(), 4);
    EXPECT_EQ(View.GetFocusedColumnIndex(), 0);
    EXPECT_GE(View.TestLayout().UpdateLayoutCalls, 1);
    EXPECT_TRUE(View.ShowNewRowEditor()); // already open

    // Moving away from an untouched new row takes it out of the model again, so the count falls
    // back to 4. The move still reaches the requested row.
    ASSERT_TRUE(View.SetCellFocus(1, 0, {}, {}));
    EXPECT_FALSE(View.IsNewRowEditing());
    EXPECT_EQ(Model.GetRowCount({}), 4);
    EXPECT_EQ(View.GetFocusedRow()->GetModelRowIndex(), 1);
}

TEST_F(NewRowTest, TypingAValueAndLeavingSubmitsTheRow)
{
    ASSERT_TRUE(View.ShowNewRowEditor());
    Edit(Variant(99));
    const int Submits = Model.SubmitCalls;

    // One focus move does the whole chain: it closes the cell editor, puts 99 into model row 4,
    // submits the row and ends new-row editing.
    ASSERT_TRUE(View.SetCellFocus(0, 0, {}, {}));
    EXPECT_FALSE(View.IsNewRowEditing());
    EXPECT_FALSE(View.IsEditing());
    ASSERT_EQ(Model.GetRowCount({}), 5);
    EXPECT_EQ(ModelValue(4, 0), Variant(99));
    // Asks for at least one more submit, not for an exact number.
    EXPECT_GT(Model.SubmitCalls, Submits);
    EXPECT_EQ(View.GetFocusedRow()->GetModelRowIndex(), 0);
}

TEST_F(NewRowTest, ASubmitFailureKeepsTheNewRow)
{
    ASSERT_TRUE(View.ShowNewRowEditor());
    Edit(Variant(99));
    Model.SubmitSucceeds = false;

    EXPECT_FALSE(View.CloseNewRowEditor());
    EXPECT_TRUE(View.IsNewRowEditing());
    EXPECT_EQ(Model.GetRowCount({}), 5);
    EXPECT_EQ(Messages, (std::vector<QString>{"Error: Data Error. Can't submit data to the data model. Error: disk full"}));
    // Lets the model submit again before TearDown() hides the new row that is still open.
    Model.SubmitSucceeds = true;
}

TEST_F(NewRowTest, RefusalsToOpenTheNewRow)
{
    struct Case
    {
        const char *Name;
        std::function<void()> Arrange;
        bool Answer;
        // The expected texts, compared with the fixture's list of the same name. Only the insert
        // refused by the model is reported; the other cases end silently.
        std::vector<QString> Messages;
    };
    // As with OnEditorBeforeStart, a handled click answers true although no row was added. Hiding
    // all columns leaves no cell in which the new row could be edited.
    const Case Cases[] = {
        {"insert refused", [&] { Model.RefuseInsert = true; }, false,
         {"Error: Data Error. Can't add new row to the data model. Data provider is invalid."}},
        {"no new row", [&] { View.TestOptions().NewRowAvailable = false; }, false, {}},
        {"OnNewRowEditorClick handled",
         [&] { View.OnNewRowEditorClick = [](TKestGridViewBase *, TKestGridNewRowEventArgs &Args) { Args.SetHandled(true); }; },
         true, {}},
        {"no first column", [&] { for (int I = 0; I < View.GetColumnCount(); ++I) View.GetColumn(I)->SetVisible(false); },
         false, {}},
    };
    for (const Case &C : Cases) {
        Messages.clear();
        C.Arrange();
        EXPECT_EQ(View.ShowNewRowEditor(), C.Answer) << C.Name;
        EXPECT_FALSE(View.IsNewRowEditing()) << C.Name;
        EXPECT_EQ(Model.GetRowCount({}), 4) << C.Name;
        EXPECT_EQ(Messages, C.Messages) << C.Name;
        Model.RefuseInsert = false;
        View.TestOptions().NewRowAvailable = true;
        View.OnNewRowEditorClick = nullptr;
        for (int I = 0; I < View.GetColumnCount(); ++I)
            View.GetColumn(I)->SetVisible(true);
    }
}

TEST_F(NewRowTest, ANewRowInACollapsedGroupThatMayNotOpenIsRemoved)
{
    View.TestColumn(1)->SetGroupIndex(0);
    // With every group collapsed, the inserted row lies inside a closed group, and showing it
    // needs an expansion that the handler below denies. The row is then removed again, so the
    // count is back at 4.
    View.CollapseAll();
    View.OnGroupBeforeExpand = [](TKestGridViewBase *, const PKestGridModelGroup, bool &Allow) { Allow = false; };

    EXPECT_FALSE(View.ShowNewRowEditor());
    EXPECT_FALSE(View.IsNewRowEditing());
    EXPECT_EQ(Model.GetRowCount({}), 4);
    EXPECT_EQ(Messages, (std::vector<QString>{"Error: Data Error. Can't add new row to the data model. The row is not visible."}));
    // This handler is not among those TearDown() clears, so the test resets it itself.
    View.OnGroupBeforeExpand = nullptr;
}

TEST_F(NewRowTest, ATouchedNewRowCountsAsModifiedFromTheClickHandler)
{
    // SetModified(true) makes the row count as edited from the start. An untouched row would be
    // removed on leaving; this one is submitted and stays as the fifth.
    View.OnNewRowEditorClick = [](TKestGridViewBase *, TKestGridNewRowEventArgs &Args) { Args.SetModified(true); };
    ASSERT_TRUE(View.ShowNewRowEditor());
    ASSERT_TRUE(View.CloseNewRowEditor());
    EXPECT_EQ(Model.GetRowCount({}), 5); // kept although nothing was typed
}

// --- style option ------------------------------------------------------------------------

TEST_F(EditingTest, StyleOptionTakesCopiesOfThePaletteAndTheZoomedFont)
{
    QFont Font = View.GetOptions()->GetCellFont();
    Font.setPointSizeF(9);
    View.GetOptions()->SetCellFont(Font);
    View.GetOptions()->SetZoomFactor(1.25f);
    // With model decoration off the zoomed size is rounded: 9 × 1.25 = 11.25 becomes 11. Switched
    // on further down, it stays 11.25.
    View.GetOptions()->SetModelDecoration(false);
    TKestPalette &Palette = View.GetOptions()->GetCellPalette();
    // Set to a group other than the expected 2, so the checks below can tell the option's copy
    // from the options' own palette.
    Palette.SetCurrentColorGroup(0);

    TKestGridEditorStyleOption Option;
    const PKestGridRow Row = View.GetRow(1);
    View.InitEditorStyleOption(Option, Row, 0, true, false, true, true, false, TRect(1, 2, 30, 20));

    EXPECT_EQ(Palette.GetCurrentColorGroup(), 0); // the options' palette is left alone
    EXPECT_EQ(Option.Palette.GetCurrentColorGroup(), 2); // the grid has no focus
    EXPECT_EQ(Option.Palette.Data, Palette.Data);
    EXPECT_EQ(Option.Font.pointSizeF(), 11.0); // 11.25 rounded
    EXPECT_EQ(Option.Rect, TRect(1, 2, 30, 20));
    using F = TKestStyleStateFlag;
    // Row 1 is not the focused row, so State_HasFocus is absent even though column 0 is focused.
    EXPECT_EQ(Option.State, (TKestStyleState{F::State_On, F::State_Enabled, F::State_Selected}));

    View.GetOptions()->SetModelDecoration(true);
    View.InitEditorStyleOption(Option, Row, 0, false, false, false, false, false, TRect());
    EXPECT_DOUBLE_EQ(Option.Font.pointSizeF(), 11.25);
    // The same Option is reused, so an empty state also shows that flags from the previous call do
    // not linger.
    EXPECT_TRUE(Option.State.IsEmpty());
    View.InitEditorStyleOption(Option, View.GetRow(0), 0, false, false, false, false, false, TRect());
    // Row 0 and column 0 hold the focus, so the flag is set from the view's own focus with all the
    // boolean arguments false.
    EXPECT_EQ(Option.State, TKestStyleState{F::State_HasFocus});
    // On the new-row line the focused column alone decides; an alternate row is not marked.
    View.InitEditorStyleOption(Option, nullptr, 0, true, true, false, false, false, TRect());
    EXPECT_EQ(Option.State, TKestStyleState{F::State_HasFocus});
}

} // namespace
