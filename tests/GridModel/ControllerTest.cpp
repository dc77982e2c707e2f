/*
 * Checks the controller, its column bindings and its view interface over small in-memory models.
 * PipelineTest and BindingTest build a grid in SetUp, act on the controller, a binding or the
 * model, and then compare the view's recorded calls, the grid rows or the stored cells. Build
 * empties the call log last, so a test sees only the reports it caused itself. A test that hands
 * the controller a model from its own stack sets the fixture's model again before it ends, because
 * the controller lives on until TearDown and must not keep a pointer to a dead model.
 */
#include "ControllerFixture.h"

#include "KestAssert.h"

namespace {

// Makes one row per character: the letter, the row's own number and an empty cell. "bacab" gives
// b0, a1, c2, a3, b4, so sorting by column 1 is the same as sorting by model row, which makes
// expected orders easy to work out.
std::vector<TMemoryTestModel::TRow> Letters(const std::string &Values)
{
    std::vector<TMemoryTestModel::TRow> Rows;
    int N = 0;
    for (char C : Values)
        Rows.push_back({Variant(QString(QChar(C))), Variant(N++), Variant()});
    return Rows;
}

} // namespace

class PipelineTest : public ControllerFixture
{
protected:
    void SetUp() override { Build(Letters("bacab")); }
};

TEST_F(PipelineTest, EachOperationEndsInOneReportWithItsFlags)
{
    struct Case
    {
        const char *Name;
        std::function<void(PipelineTest &)> Run;
        std::vector<uint64_t> Calls;
    };
    // Each entry pairs an operation with the exact list of reports it may cause, so an extra,
    // missing or split report fails as well as a wrong flag. For the model reset the order counts
    // too: the 0x100 mark of ModelUpdated must come before the flags of the rebuild.
    const std::vector<Case> Cases = {
        {"nested refresh", [](PipelineTest &T) {
             T.Controller->BeginUpdate();
             T.Controller->Refresh();
             T.Controller->BeginUpdate();
             T.Controller->Refresh();
             T.Controller->EndUpdate();
             // The inner EndUpdate only lowers the nesting; the report waits for the outermost
             // one, and the two refreshes are merged into it.
             EXPECT_TRUE(T.View->Calls.empty());
             T.Controller->EndUpdate();
         }, {ResortFlags}},
        {"empty run", [](PipelineTest &T) { T.Controller->BeginUpdate(); T.Controller->EndUpdate(); }, {}},
        {"value in an unsorted column", [](PipelineTest &T) { T.Model->SetCell(1, 2, Variant(7)); },
         {Flag(ccfDataChanged)}},
        {"row inserted", [](PipelineTest &T) { T.Model->InsertRow(0, TModelIndex::Null()); },
         {Flag(ccfGroupingChanged) | Flag(ccfRowsChanged) | Flag(ccfModelRowsChanged)}},
        {"model reset", [](PipelineTest &T) { T.Model->Reset(); }, {0x100, ResortFlags}},
        {"focus moved", [](PipelineTest &T) { T.Controller->SetCellFocus(T.Controller->GetGridRow(3), 1); },
         {Flag(ccfFocusChanged)}},
        {"focus set again", [](PipelineTest &T) {
             T.Controller->SetCellFocus(T.Controller->GetGridRow(3), 1);
             // Drops the report of the first focus change, so the empty expected list speaks for
             // the repeated call alone.
             T.View->Calls.clear();
             EXPECT_FALSE(T.Controller->SetCellFocus(T.Controller->GetGridRow(3), 1));
         }, {}},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        // A fresh grid for every case, since the cases change cells, rows and focus and would
        // otherwise affect the ones after them.
        Build(Letters("bacab"));
        C.Run(*this);
        EXPECT_EQ(View->Calls, C.Calls);
    }
}

TEST_F(PipelineTest, WhileTheViewIsDestroyingFlagsAreKeptForALaterRun)
{
    // Neither the refresh nor the cell change may reach a view that is being destroyed, but their
    // flags are not lost. The next run after Destroying is false reports the union of both in one
    // call.
    View->Destroying = true;
    Controller->Refresh();
    Model->SetCell(0, 2, Variant(1));
    EXPECT_TRUE(View->Calls.empty());
    View->Destroying = false;
    Controller->Refresh();
    EXPECT_EQ(View->Calls, std::vector<uint64_t>{ResortFlags | Flag(ccfDataChanged)});
}

TEST_F(PipelineTest, UnbalancedEndUpdateIsAnAssertion)
{
    EXPECT_THROW(Controller->EndUpdate(), EAssertionFailure);
    EXPECT_THROW(TKestGridModelController(nullptr), EAssertionFailure);
}

TEST_F(PipelineTest, RefreshWithoutModelShowsNothingButReportsTheRebuild)
{
    Controller->SetModel(nullptr);
    EXPECT_EQ(Controller->GetRecordCount(), 0);
    EXPECT_EQ(Controller->GetGridRowCount(), 0);
    EXPECT_EQ(Controller->GetFocusedRowIndex(), -1);
    // Taking the model away is itself a single rebuild report, although there are no rows left to
    // show.
    EXPECT_EQ(View->Calls, std::vector<uint64_t>{ResortFlags});
}

TEST_F(PipelineTest, SettingTheSameModelAgainChangesNothing)
{
    Controller->SetModel(Model.get());
    EXPECT_TRUE(View->Calls.empty());
}

TEST_F(PipelineTest, ReplacingTheModelSubmitsAndClearsFocusAndGroups)
{
    Group({0});
    Controller->SetCellFocus(Controller->GetGridRow(1), 0);
    // Leaves an unsubmitted edit in the old model; the switch below has to submit it, which is why
    // SubmitCalls becomes 1 and PendingEdits returns to 0.
    ASSERT_TRUE(B(2)->SetValue(1, EditRole, Variant(5)));
    TMemoryTestModel Other(3, Letters("zz"));
    Controller->SetModel(&Other);
    EXPECT_EQ(Model->SubmitCalls, 1);
    EXPECT_EQ(Model->PendingEdits, 0);
    // A handler left on the old model would let its later changes reach a controller that already
    // shows other rows.
    EXPECT_FALSE(Model->OnDataChange);
    EXPECT_EQ(Controller->ModelGroupCount(), 1); // regrouped for the new rows only
    EXPECT_EQ(Rows(), "[z]*");
    Controller->SetModel(Model.get());
}

TEST_F(PipelineTest, AFailedSubmitOnModelChangeIsReportedAndTheEditsStay)
{
    ASSERT_TRUE(Controller->SetModelValue(2, 0, EditRole, Variant(9)));
    Model->SubmitSucceeds = false;
    TMemoryTestModel Other(3, Letters("q"));
    // The switch goes through although the old model refuses the submit: the view gets the
    // message, and the edit stays pending in the old model.
    Controller->SetModel(&Other);
    EXPECT_EQ(View->Errors, std::vector<QString>{QStringLiteral("disk full")});
    EXPECT_EQ(Model->PendingEdits, 1);
    // The new model starts without pending edits of its own.
    EXPECT_TRUE(Controller->SubmitData());
    // With nothing edited since the switch, SubmitData succeeds without calling the model, so the
    // failed edit of the old model is not carried over to this one.
    EXPECT_EQ(Other.SubmitCalls, 0);
    Controller->SetModel(Model.get());
}

TEST_F(PipelineTest, SubmitDataKeepsTheDirtyFlagUntilTheModelAccepts)
{
    EXPECT_TRUE(Controller->SubmitData());
    EXPECT_EQ(Model->SubmitCalls, 0);
    Controller->SetModelValue(2, 0, EditRole, Variant(1));
    Model->SubmitSucceeds = false;
    EXPECT_FALSE(Controller->SubmitData());
    Model->SubmitSucceeds = true;
    EXPECT_TRUE(Controller->SubmitData());
    // Only the refused and the accepted attempt reach the model. The first SubmitData had nothing
    // to submit, and the refused one kept the flag, without which the retry would have been
    // skipped.
    EXPECT_EQ(Model->SubmitCalls, 2);
}

TEST_F(PipelineTest, DestroyingTheControllerDetachesOutlivingPersistentRows)
{
    auto Row = std::make_unique<TKestGridPersistentRow>(Controller->GetGridRow(2));
    EXPECT_EQ(Row->GetRowIndex(), 2);
    Controller->SetModelValue(2, 0, EditRole, Variant(1));
    // The tester was hooked onto the model after the controller, so it goes first, as in Release.
    // View dangles once the controller is freed; Release touches it only while Controller is set.
    Tester.reset();
    Controller.reset();
    EXPECT_EQ(Model->SubmitCalls, 1);
    // The persistent row outlives its controller and must answer as detached rather than reach
    // into freed memory.
    EXPECT_EQ(Row->GetRowIndex(), -1);
    EXPECT_EQ(Row->GetController(), nullptr);
}

// --- Column binding --------------------------------------------------------------------

class BindingTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        // Column 0 holds a numeric text, a plain text, a null and a number, one row for each way a
        // conversion can go. Column 1 holds 1 to 4, which the relation test uses as foreign keys.
        Build({{Variant("12"), Variant(1), Variant()},
               {Variant("abc"), Variant(2), Variant()},
               {Variant::Null(), Variant(3), Variant()},
               {Variant(7), Variant(4), Variant()}});
    }
};

TEST_F(BindingTest, ANewBindingHasTheDefaultRoles)
{
    TKestGridModelDataBinding Binding(Controller.get(), 1);
    EXPECT_EQ(Binding.GetDisplayRole(), DisplayRole);
    EXPECT_EQ(Binding.GetEditRole(), EditRole);
    EXPECT_EQ(Binding.GetSortRole(), DisplayRole);
    EXPECT_EQ(Binding.GetSummaryRole(), DisplayRole);
    EXPECT_TRUE(Binding.GetSupportedSummaryTypes().IsEmpty());
    EXPECT_EQ(Binding.GetRelationMode(), NoRelation);
    EXPECT_EQ(Binding.GetForeignKeyColumn(), 0);
    EXPECT_EQ(Binding.GetForeignKeyMasterRole(), EditRole);
    EXPECT_EQ(Binding.GetforeignKeyRole(), DisplayRole);
    EXPECT_EQ(Binding.GetForeignRoleMapping(TitleRole), NoRole);
    EXPECT_EQ(Binding.GetForeignColumnMapping(TitleRole), -1);
    EXPECT_EQ(Binding.GetForeignColumnNameMapping(TitleRole), QString());
    EXPECT_EQ(Binding.GetColumnName(), QStringLiteral("c1"));
    // Row -1 is refused instead of read; the temporary Variant lives until the whole expression
    // has been evaluated.
    EXPECT_EQ(Binding.GetValue(-1, DisplayRole, *std::make_unique<Variant>()), false);
}

// A value takes the type of the column's default only where the conversion keeps all of
// it: one that does not convert, or would lose range or digits, stays as it is, read and
// written (defaults fill new rows only).
TEST_F(BindingTest, ValuesTakeTheTypeOfTheColumnsDefaultOnlyWhereNothingIsLost)
{
    // Sets an integer default for the display role alone, so conversion applies to reads and
    // writes in that role: the text "12" of row 0 reads as the integer 12, while "abc" stays a
    // text.
    Controller->SetDefaultValue(0, Variant(0), DisplayRole);
    struct Case
    {
        int Row;
        Variant Expected;
    };
    for (const Case &C : {Case{0, Variant(12)}, Case{1, Variant("abc")}, Case{3, Variant(7)}}) {
        Variant Value;
        EXPECT_TRUE(B(0)->GetValue(C.Row, DisplayRole, Value));
        EXPECT_EQ(Value.Type(), C.Expected.Type()) << C.Row;
        EXPECT_EQ(Value, C.Expected) << C.Row;
    }
    struct Write
    {
        Variant Given;
        Variant Stored;
    };
    const Write Writes[] = {
        {Variant("15"), Variant(15)},
        {Variant(5000000000LL), Variant(5000000000LL)}, // beyond the 32-bit default
        {Variant(2.5), Variant(2.5)},                    // no rounding to a whole number
        {Variant("abc"), Variant("abc")},                // the model decides what it takes
    };
    for (const Write &W : Writes) {
        EXPECT_TRUE(B(0)->SetValue(3, DisplayRole, W.Given));
        const Variant &Stored = Model->RowValues(3)[0];
        EXPECT_EQ(Stored.Type(), W.Stored.Type()) << Variant::TypeName(W.Given.Type());
        EXPECT_EQ(Stored, W.Stored) << Variant::TypeName(W.Given.Type());
    }
    // A null stays null both ways: an empty cell is not shown or stored as the default.
    Variant Cleared;
    EXPECT_TRUE(B(0)->GetValue(2, DisplayRole, Cleared));
    EXPECT_TRUE(Cleared.IsNull());
    EXPECT_TRUE(B(0)->SetValue(3, DisplayRole, Variant::Null()));
    EXPECT_TRUE(Model->RowValues(3)[0].IsNull());
    // Writing converts too; a role without a default is left as it is.
    EXPECT_TRUE(B(0)->SetValue(1, DisplayRole, Variant("42")));
    EXPECT_EQ(Model->RowValues(1)[0], Variant(42));
    Variant Raw;
    B(0)->GetValue(1, EditRole, Raw);
    EXPECT_EQ(Raw, Variant(42));
    Variant Missing;
    // Defaults are kept per role: the one set above for DisplayRole does not answer for EditRole.
    EXPECT_FALSE(Controller->GetDefaultValue(0, EditRole, Missing));
    EXPECT_TRUE(Missing.IsEmpty());
}

TEST_F(BindingTest, AForeignKeyReadsThroughTheRelationModel)
{
    auto Relation = std::make_unique<TMemoryTestModel>(
        2, std::vector<TMemoryTestModel::TRow>{{Variant(1), Variant("one")}, {Variant(3), Variant("three")}});
    // The binding takes ownership of the relation model below; this plain pointer stays for
    // looking at its rows.
    TMemoryTestModel *RelationModel = Relation.get();
    int Queries = 0;
    View->OnQueryRelation = [&](TKestGridRelationEventArgs &Args) {
        ++Queries;
        EXPECT_EQ(Args.GetDataBinding(), B(1));
    };
    EXPECT_EQ(B(1)->GetRelationModel(), nullptr);
    EXPECT_EQ(B(1)->GetRelationModel(), nullptr);
    // Without a relation model of its own the binding asks the view on each call; an unanswered
    // query is not remembered.
    EXPECT_EQ(Queries, 2);

    B(1)->SetRelationModel(std::move(Relation), TModelIndex::Null());
    B(1)->SetRelationMode(ForeignKeyRelation);
    // The cell's own value is looked up in c0 of the relation model, and the display role then
    // reads c1 of the row found. Model row 2 holds key 3, which matches the second relation row
    // and shows "three".
    B(1)->SetForeignKey(QStringLiteral("c0"), EditRole, EditRole);
    B(1)->SetRoleMapping(DisplayRole, QStringLiteral("c1"), DisplayRole);
    EXPECT_EQ(B(1)->GetForeignColumnNameMapping(DisplayRole), QStringLiteral("c1"));

    Variant Value("untouched");
    EXPECT_TRUE(B(1)->GetValue(2, DisplayRole, Value));
    EXPECT_EQ(Value, Variant("three"));
    EXPECT_TRUE(B(1)->GetValue(2, EditRole, Value)); // the master role reads the key itself
    EXPECT_EQ(Value, Variant(3));
    Value = Variant("untouched");
    EXPECT_FALSE(B(1)->GetValue(1, DisplayRole, Value)); // key 2 has no related row
    EXPECT_EQ(Value, Variant("untouched"));
    // Writing the display role changes the related row's text, not the key: row 0 keeps key 1
    // while the relation row becomes "uno".
    EXPECT_TRUE(B(1)->SetValue(0, DisplayRole, Variant("uno")));
    EXPECT_EQ(RelationModel->RowValues(0)[1], Variant("uno"));
    EXPECT_EQ(Model->RowValues(0)[1], Variant(1));

    B(1)->SetRelationDataSource(nullptr);
    EXPECT_EQ(B(1)->GetRelationDataSource(), nullptr);
    EXPECT_FALSE(B(1)->GetValue(2, DisplayRole, Value));
}

TEST(ViewInterface, UnassignedCallbacksAnswerNeutrally)
{
    TKestGridViewInterfaceImplemetation View;
    bool Allow = true;
    View.GroupExpanding(nullptr, Allow);
    View.ControllerChanged({ccfRowsChanged});
    EXPECT_TRUE(Allow);
    EXPECT_EQ(View.DataBindingByColumnIndex(0), nullptr);
    EXPECT_EQ(View.GetFirstColumnIndex(), 0);
    EXPECT_EQ(View.KeepGroupLevelExpanded(), -1);
    EXPECT_FALSE(View.IsDestroying());
    TKestGridChangeFlags Seen;
    View.OnControllerChanged = [&](const TKestGridChangeFlags &Changes) { Seen = Changes; };
    View.ControllerChanged({ccfFocusChanged, ccfModelRowsChanged});
    // The two flags sit at bits 5 and 7: 0x20 + 0x80 = 0xA0. Renumbering the enum would fail here.
    EXPECT_EQ(Seen.Bits(), 0xA0u);
}

// --- Selection -------------------------------------------------------------------------

TEST_F(PipelineTest, SelectedRowsFollowTheirDataAndAModelChangeClearsThem)
{
    int Changes = 0;
    View->OnSelectionChanged = [&](TKestGridSelection *Selection, TKestGridSelection *Old) {
        ++Changes;
        EXPECT_EQ(Selection, &Controller->GetSelection());
        EXPECT_NE(Old, nullptr);
    };
    TKestGridSelectionRanges Ranges;
    Ranges.Add(*Controller, {0, 0}, {1, 1}); // model rows 0 and 1
    // Clearing and selecting in one command counts as one selection change.
    Controller->SelectRanges(Ranges, {sopClear, sopSelect});
    EXPECT_EQ(Changes, 1);
    Sort(1, SortDescending); // model rows 4 .. 0
    EXPECT_FALSE(Controller->IsRowSelected(0));
    // The selection sticks to model rows: after the descending sort, model row 1 is at grid row 3
    // and model row 0 at grid row 4. Only columns 0 and 1 were in the range, so column 2 stays
    // unselected.
    EXPECT_TRUE(Controller->IsRowSelected(3));
    EXPECT_TRUE(Controller->IsCellSelected(4, 1));
    EXPECT_FALSE(Controller->IsCellSelected(4, 2));

    TMemoryTestModel Other(3, Letters("xyz"));
    Controller->SetModel(&Other);
    for (int Row = 0; Row < 3; ++Row)
        EXPECT_FALSE(Controller->IsRowSelected(Row));
    Controller->SetModel(Model.get());
}
