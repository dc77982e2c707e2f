/*
 * Checks that a controller which follows model events step by step ends in the same state as one
 * built from scratch. TSetup applies one configuration to both, State turns what must agree into
 * text, and the random sweep compares the two texts after each change it makes. The fixed cases
 * below then take single events on a ten-row table: removal, insertion, changed values, foreign
 * parents, default values and a row being added. In them the model is changed first and the
 * controller's records are read straight after.
 */
#include "ControllerFixture.h"

#include "KestAssert.h"

#include <random>
#include <set>

namespace {

// Columns: 0 group letter, 1 number, 2 text, 3 a unique id.
constexpr int Columns = 4;

TMemoryTestModel::TRow RandomRow(std::mt19937 &Random, int Id)
{
    // The draws stand in separate statements, so their order is fixed and a seed gives the same
    // rows again. Few distinct values make ties common: three letters, numbers 0 to 39, and texts
    // of which "p" and "P" differ only in case.
    const char Letter = char('a' + Random() % 3);
    const int Number = int(Random() % 40);
    static const char *Texts[] = {"p", "q", "r", "P"};
    Variant Text = Random() % 9 == 0 ? Variant::Null() : Variant(Texts[Random() % 4]);
    return {Variant(QString(QChar(Letter))), Variant(Number), Text, Variant(Id)};
}

// One configuration applied alike to the patched controller and to the reference.
struct TSetup
{
    // These are ids from column 3, not row numbers. Inserts and removals shift rows, and an id
    // still finds the same record in the reference's copy.
    std::set<int> TopIds{2, 7, 11, 20}, BottomIds{5, 14, 23};

    static void AddFilter(TKestGridFilter *Filter, int Column, const Variant &Value, TKestGridFilterValueOperator Op)
    {
        auto Root = std::make_unique<TKestGridFilterGroupCondition>(Filter);
        Root->AddValue(Column, DisplayRole, Value, Op, FilterAnd);
        Filter->SetCondition(std::move(Root), false);
        // The condition is handed over before the filter is switched on. Callers then refresh, on
        // their own or as part of Apply.
        Filter->SetActive(true);
    }

    // Bindings must be in column order, as the index is taken for the column. The result groups by
    // letter, then sorts by text descending and by number ascending.
    void Apply(TKestGridModelController &C, TMemoryTestModel &Model,
               std::vector<std::unique_ptr<TKestGridModelDataBinding>> &Bindings) const
    {
        C.BeginUpdate();
        C.SetGroupOrder(Bindings[0].get(), -1, SortAscending);
        C.SetSortOrder(Bindings[2].get(), -1, SortDescending);
        C.SetSortOrder(Bindings[1].get(), -1, SortAscending);
        // Two separate filters are set: a record needs a number above 3 in the one and a text
        // other than "q" in the other.
        AddFilter(C.GetFilter(), 1, Variant(3), FilterGreater);
        AddFilter(C.GetModelFilter(), 2, Variant("q"), FilterNotEqual);
        for (int Row = 0; Row < Model.GetRowCount(TModelIndex::Null()); ++Row) {
            const int Id = Model.RowValues(Row)[3].ToInteger();
            // Top is asked first and would win for an id in both sets; the sets here share none.
            if (TopIds.count(Id) || BottomIds.count(Id))
                C.AddModelRowToFrozenFilter(Row, TopIds.count(Id) ? FrozenTop : FrozenBottom);
        }
        C.GetSummary()->SetFooterSetting(Bindings[1].get(), DisplayRole, SummarySum);
        C.GetSummary()->SetDefaultGroupSetting(Bindings[1].get(), DisplayRole, SummaryMax);
        C.Refresh();
        C.EndUpdate();
    }
};

// What must agree between a patched controller and a full rebuild.
std::string State(TKestGridModelController &C, TKestGridModelDataBinding *SummaryBinding)
{
    std::string Text = "pure " + std::to_string(C.GetPureRowCount()) + " frozen "
                       + std::to_string(C.GetFrozenTopGridRowCount()) + "/"
                       + std::to_string(C.GetFrozenBottomGridRowCount()) + "\nrecords";
    // The order of the records matters, not just which ones are there, so a row patched into the
    // wrong place changes the text.
    for (int Row : C.GetRecordsMap()) {
        Text += ' ';
        Text += std::to_string(Row);
    }
    Text += "\nfooter " + C.GetSummary()->GetFooterSummaryValue(SummaryBinding)->Value.ToString().toStdString();
    for (const TKestGridModelGroup &G : C.GetGroups())
        Text += "\ngroup " + G.GroupValue.ToString().toStdString() + " " + std::to_string(G.FirstRecord) + "-"
                + std::to_string(G.LastRecord) + (G.Last ? " last" : "") + " max "
                + C.GetSummary()->GetGroupSummaryValue(G.Index, SummaryBinding)->Value.ToString().toStdString();
    return Text;
}

} // namespace

class ModelChangeTest : public ControllerFixture
{
protected:
    // A fresh controller over a copy of the model, set up alike: the full rebuild.
    std::string RebuiltState(const TSetup &Setup)
    {
        // The copy has event handlers of its own, so attaching a second controller leaves the
        // first one's connection alone. It is declared before the controller and so outlives it.
        TMemoryTestModel Copy(Columns, Model->AllRows());
        auto ViewHost = std::make_unique<TRecordingView>();
        // The raw pointer is taken before ViewHost is moved into the controller, since the view is
        // still needed at the end.
        TRecordingView *RebuiltView = ViewHost.get();
        TKestGridModelController Rebuilt(std::move(ViewHost));
        Rebuilt.SetShowWaitCursor(false);
        std::vector<std::unique_ptr<TKestGridModelDataBinding>> RebuiltBindings;
        for (int C = 0; C < Columns; ++C)
            RebuiltBindings.push_back(std::make_unique<TKestGridModelDataBinding>(&Rebuilt, C));
        Rebuilt.SetModel(&Copy);
        Setup.Apply(Rebuilt, Copy, RebuiltBindings);
        const std::string Text = State(Rebuilt, RebuiltBindings[1].get());
        // Set while the view still exists: the bindings and the controller are destroyed when this
        // function returns.
        RebuiltView->Destroying = true;
        return Text;
    }
};

TEST_F(ModelChangeTest, PatchedStateEqualsAFullRebuildAfterRandomChanges)
{
    std::mt19937 Random(20261215);
    std::vector<TMemoryTestModel::TRow> Rows;
    int NextId = 0;
    for (; NextId < 30; ++NextId)
        Rows.push_back(RandomRow(Random, NextId));
    Build(Rows, Columns);
    const TSetup Setup;
    Setup.Apply(*Controller, *Model, Bindings);
    // Both must agree before the first change, or a mismatch in the loop could not be blamed on a
    // step.
    ASSERT_EQ(State(*Controller, B(1)), RebuiltState(Setup));
    // Without frozen rows at the start, the sweep would not cover how they are patched.
    ASSERT_GT(Controller->GetFrozenTopGridRowCount(), 0);

    for (int Step = 0; Step < 400; ++Step) {
        const int Count = Model->GetRowCount(TModelIndex::Null());
        std::string What;
        // Numbers 2 and 3 both fall to the default, so two steps in five change a cell, on
        // average.
        switch (Random() % 5) {
        case 4:
            // A rebuild of the patched controller itself re-reads the frozen-rows filter.
            What = "refresh";
            Controller->Refresh();
            break;
        case 0: {
            // Count + 1 places, so that a row can also go after the last one.
            const int Row = int(Random() % uint32_t(Count + 1));
            What = "insert at " + std::to_string(Row);
            // Ids are never reused. New ones start at 30, above the ids in TopIds and BottomIds,
            // so an inserted row is not frozen.
            Model->InsertRowValues(Row, RandomRow(Random, NextId++));
            break;
        }
        case 1: {
            if (Count == 0)
                continue;
            const int Row = int(Random() % uint32_t(Count));
            // Removes one to three rows but never past the end: from row 8 of 10 at most 2.
            const int N = 1 + int(Random() % uint32_t(std::min(3, Count - Row)));
            What = "remove " + std::to_string(Row) + " x" + std::to_string(N);
            Model->RemoveRows(Row, N, TModelIndex::Null());
            break;
        }
        default: {
            if (Count == 0)
                continue;
            const int Row = int(Random() % uint32_t(Count));
            // Leaves out column 3, because a changed id would alter which rows the reference
            // freezes.
            const int Column = int(Random() % 3);
            What = "change " + std::to_string(Row) + "," + std::to_string(Column);
            // A whole random row is drawn and only one cell of it used, so the id -1 never reaches
            // the model.
            Model->SetCell(Row, Column, RandomRow(Random, -1)[size_t(Column)]);
            break;
        }
        }
        ASSERT_EQ(State(*Controller, B(1)), RebuiltState(Setup)) << "step " << Step << ": " << What;
    }
    EXPECT_GT(Model->GetRowCount(TModelIndex::Null()), 0);
}

class ModelChangeCases : public ControllerFixture
{
protected:
    void SetUp() override
    {
        std::vector<TMemoryTestModel::TRow> Rows;
        // The numbers fall as the rows rise: row 0 holds 10 and row 9 holds 1, so an ascending
        // sort turns the rows round.
        for (int I = 0; I < 10; ++I)
            Rows.push_back({Variant("g"), Variant(10 - I), Variant(), Variant(I)});
        Build(Rows, Columns);
    }
};

TEST_F(ModelChangeCases, RemovedRowsClearTheirReferencesAndRenumberLaterOnes)
{
    TKestGridPersistentRow On4(Controller->GetGridRow(4)), On8(Controller->GetGridRow(8));
    // Takes away rows 3, 4 and 5. The reference to row 4 becomes invalid, and the one to row 8
    // moves to 8 - 3 = 5.
    Model->RemoveRows(3, 3, TModelIndex::Null());
    EXPECT_EQ(Records(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(On4.IsValid());
    EXPECT_EQ(On8.GetModelRowIndex(), 5);
    EXPECT_EQ(On8.GetRowIndex(), 5);
}

TEST_F(ModelChangeCases, AnInsertedRowTakesItsSortedPlace)
{
    Sort(1, SortAscending); // model rows 9 .. 0
    // Equal values keep model row order: the new row 0 precedes the old row 5 (now 6).
    Controller->SetCellFocus(Controller->GetGridRow(2), 0); // model row 7
    // The new row moves the old ones down by one, so the focused record, model row 7, must be
    // found at 8 afterwards.
    Model->InsertRowValues(0, {Variant("g"), Variant(5), Variant(), Variant(99)});
    EXPECT_EQ(Records(), (std::vector<int>{10, 9, 8, 7, 0, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(Controller->GetFocusedRow()->GetModelRowIndex(), 8);
}

TEST_F(ModelChangeCases, ChangedValuesMoveOnlyWhenOrderOrFilterDependsOnThem)
{
    Sort(1, SortAscending);
    Model->SetCell(0, 2, Variant("x")); // unsorted, unfiltered column
    EXPECT_EQ(Records(), (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    Model->SetCell(0, 1, Variant(-1));
    EXPECT_EQ(Records(), (std::vector<int>{0, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    TSetup::AddFilter(Controller->GetFilter(), 1, Variant(2), FilterGreater);
    Controller->Refresh();
    // Rows 0, 8 and 9 hold -1, 2 and 1 and are already filtered out. Row 5 falls from 5 to 1 and
    // leaves too, without another refresh.
    Model->SetCell(5, 1, Variant(1));
    EXPECT_EQ(Records(), (std::vector<int>{7, 6, 4, 3, 2, 1}));
}

TEST_F(ModelChangeCases, EventsForAnotherParentAreIgnored)
{
    Tester.reset(); // it rightly refuses foreign parents
    View->Calls.clear();
    TMemoryTestModel Other(1);
    // A valid index of another model, while the controller's rows lie under the null parent.
    const TModelIndex Foreign(&Other, 0, 0);
    Model->InsertRowEvent(Foreign, 0);
    Model->RemoveRowsEvent(Foreign, 0, 0);
    EXPECT_TRUE(View->Calls.empty());
    EXPECT_EQ(Controller->GetRecordCount(), 10);
}

TEST_F(ModelChangeCases, InsertModelRowWritesOnlyEditRoleDefaults)
{
    Controller->SetDefaultValue(2, Variant("new"), EditRole);
    Controller->SetDefaultValue(0, Variant("shown"), DisplayRole);
    // Row 10 is the end of the ten rows. Its text comes from the EditRole default, while column 0
    // stays empty because its default is for DisplayRole.
    ASSERT_TRUE(Controller->InsertModelRow(10));
    EXPECT_EQ(Model->RowValues(10)[2], Variant("new"));
    EXPECT_TRUE(Model->RowValues(10)[0].IsEmpty());
    Model->SubmitSucceeds = false;
    EXPECT_FALSE(Controller->InsertModelRow(0));
    // Drops the defaults of column 2 only; the one for column 0 is still found below.
    Controller->RemoveDefaultValues(2);
    Variant Value;
    EXPECT_FALSE(Controller->GetDefaultValue(2, EditRole, Value));
    EXPECT_TRUE(Controller->GetDefaultValue(0, DisplayRole, Value));
}

TEST_F(ModelChangeCases, TheRowBeingAddedPassesFiltersAndEndsItsModeWhenRemoved)
{
    TSetup::AddFilter(Controller->GetFilter(), 1, Variant(100), FilterGreater);
    Controller->Refresh();
    EXPECT_EQ(Controller->GetRecordCount(), 0);
    // Names the row before it exists. When row 10 is then inserted it is shown, although its empty
    // number does not pass the filter.
    Controller->BeginAddRow(10);
    ASSERT_TRUE(Controller->InsertModelRow(10));
    EXPECT_EQ(Records(), std::vector<int>{10});
    // This row holds 1 and stays filtered out, but it pushes the row being added from 10 to 11.
    Model->InsertRowValues(0, {Variant("g"), Variant(1), Variant(), Variant(50)});
    EXPECT_EQ(Controller->GetAddingModelRowIndex(), 11);
    Model->RemoveRow(11, TModelIndex::Null());
    EXPECT_FALSE(Controller->IsNewRowMode());
    EXPECT_EQ(Controller->GetRecordCount(), 0);
}
