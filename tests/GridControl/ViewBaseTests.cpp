/*
 * Checks a grid view through its public calls: who owns its model, how columns are created, named,
 * found and removed, and how sorting, grouping, visibility, errors and batched updates behave.
 * Most tests use a grid over an in-memory model of four rows and three columns; the data source
 * tests put an SQLite table behind the view instead. Results are read from the view, its model
 * controller, counters in the test view and its layout, and a hook that catches messages. The
 * ownership tests also depend on the order in which fixture members are destroyed, since the grid
 * has to go before the models and data sources it refers to.
 */
#include "GridTestView.h"

#include "../GridModel/MemoryTestModel.h"
#include "Platform/SqliteTestFile.h"
#include "TestSupport.h"

#include "KestGridDataSourceModel.h"
#include "KestGridEventArgs.h"
#include "KestMessageHook.h"
#include "KestSqlite.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// A model whose header answers a given title and name per column (empty: no data).
class THeaderModel : public TMemoryTestModel
{
public:
    struct THeader
    {
        // Answered for TitleRole, while Name is answered for DisplayRole; either may be empty.
        QString Title;
        QString Name;
    };
    // The base class is initialised before FHeaders, so both size() calls read the vector before
    // it is moved from.
    explicit THeaderModel(std::vector<THeader> Headers)
        : TMemoryTestModel(int(Headers.size()), NumberRows(2, int(Headers.size()))), FHeaders(std::move(Headers))
    {
    }
    Variant GetHeaderData(int Section, int, TModelItemDataRole Role) override
    {
        // The section is used as an index without a check, so it has to lie within the headers
        // given to the constructor.
        const THeader &Header = FHeaders[size_t(Section)];
        const QString &Text = Role == TitleRole ? Header.Title : Role == DisplayRole ? Header.Name : QString();
        // Returns an empty Variant instead of an empty string, so that the view sees missing data
        // and goes on to its next source for a caption.
        return Text.isEmpty() ? Variant() : Variant(Text);
    }

private:
    std::vector<THeader> FHeaders;
};

// Records every message the view shows instead of opening a dialog.
struct TMessageRecorder
{
    // Declared before the hook, whose callback appends to it; the hook is therefore removed before
    // the list is destroyed.
    std::vector<QString> Texts;
    // Active for as long as the recorder lives. The callback captures this, so a recorder must
    // stay where it was created.
    TKestScopedMessageHook Hook{[this](TKestMessageKind Kind, const QString &Text) {
        EXPECT_EQ(Kind, TKestMessageKind::mkError);
        Texts.push_back(Text);
    }};
};

class ViewBaseTest : public ::testing::Test
{
protected:
    // The grid holds the model's address, so the model is declared first and outlives it.
    TMemoryTestModel Model{3, NumberRows(4, 3)};
    TGridTestGrid Grid{&Model};
    TGridTestView &View = Grid.View();
};

// Lists the model column behind each view column in list order, which makes both order and gaps
// visible in one comparison: {0, 2} would mean that column 1 is missing.
std::vector<int> ModelColumns(const TKestGridViewBase &View)
{
    std::vector<int> Result;
    for (int Index = 0; Index < View.GetColumnCount(); ++Index)
        Result.push_back(View.GetDataBinding(View.GetColumn(Index))->GetColumn());
    return Result;
}

} // namespace

// --- model ownership -----------------------------------------------------------------

TEST(ViewBaseModelTest, AModelSetByTheCallerStaysTheCallers)
{
    // Created outside the inner block so that it outlives the grid and can be examined afterwards.
    auto Model = std::make_unique<TMemoryTestModel>(2, NumberRows(3, 2));
    {
        TGridTestGrid Grid(Model.get());
        TGridTestView &View = Grid.View();
        EXPECT_EQ(View.GetModel(), Model.get());
        EXPECT_EQ(View.GetColumnCount(), 2);
        // A model set directly has no data source behind it, so the view reports none.
        EXPECT_EQ(View.GetDataSource(), nullptr);
        View.SetDataSource(nullptr); // detaches, frees nothing of the caller's
        EXPECT_EQ(View.GetModel(), nullptr);
        EXPECT_EQ(View.GetColumnCount(), 0);
        // Attached again so that the grid is destroyed while it still holds the caller's model,
        // which is the case this test is about.
        View.SetModel(Model.get());
    }
    // The grid is gone; the model is whole and usable.
    EXPECT_EQ(Model->GetRowCount(TModelIndex::Null()), 3);
    Model->SetCell(0, 0, Variant(99));
    EXPECT_EQ(Model->RowValues(0)[0], Variant(99));
}

class ViewBaseDataSourceTest : public ::testing::Test
{
protected:
    // The connection is opened before the table that reads through it, and the table is already
    // attached to the data source when it opens.
    ViewBaseDataSourceTest()
    {
        Connection.SetDatabase(File.Path());
        Connection.Open();
        Table.SetConnection(&Connection);
        Table.SetTableName(QStringLiteral("items"));
        Source.SetDataSet(&Table);
        Table.Open();
    }

    // The members build on each other from top to bottom: file, connection, table, data source,
    // grid. Destruction runs the other way, so the view lets go of its model while the data source
    // and the table still exist.
    TSqliteTestFile File{"CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT);"
                         "INSERT INTO items VALUES (1, 'apple'), (2, 'pear');"};
    TSqliteConnection Connection;
    TSqliteTable Table;
    TDataSource Source;
    TMemoryTestModel CallerModel{2, NumberRows(1, 2)};
    TGridTestGrid Grid;
    TGridTestView &View = Grid.View();
};

TEST_F(ViewBaseDataSourceTest, TheViewOwnsTheModelItMakesAndFreesItOnReplace)
{
    View.SetDataSource(&Source);
    // The view was given only a data source, so this model must be one it made itself.
    ASSERT_NE(dynamic_cast<TKestGridDataSourceModel *>(View.GetModel()), nullptr);
    EXPECT_EQ(View.GetDataSource(), &Source);
    // The two columns are id and name, and the two rows are those inserted by the fixture's
    // script.
    EXPECT_EQ(View.GetColumnCount(), 2);
    EXPECT_EQ(View.GetRowCount(), 2);

    // Replacing the data source model by another frees the first (LSan sees a leak else).
    View.SetDataSource(&Source);
    EXPECT_EQ(View.GetDataSource(), &Source);

    View.SetDataSource(nullptr);
    EXPECT_EQ(View.GetModel(), nullptr);
    EXPECT_EQ(View.GetDataSource(), nullptr);
    EXPECT_EQ(View.GetColumnCount(), 0);

    // A caller's model after a data source model: the latter is freed, the former kept.
    View.SetDataSource(&Source);
    View.SetModel(&CallerModel);
    EXPECT_EQ(View.GetDataSource(), nullptr);
    EXPECT_EQ(View.GetModel(), &CallerModel);
}

// A failed switch keeps the view on its old model, which stays alive; the new model is
// freed (ASan and LSan check both).
TEST_F(ViewBaseDataSourceTest, AFailedSwitchKeepsTheOldModel)
{
    View.SetDataSource(&Source);
    TKestModelAbstract *Old = View.GetModel();
    // Both failure points are tried in turn on the same view, so the second pass also shows that
    // the first left it working.
    for (auto Failure : {TGridTestView::TSetModelFailure::BeforeSwitch, TGridTestView::TSetModelFailure::AfterSwitch}) {
        View.SetModelFailure = Failure;
        EXPECT_THROW(View.SetDataSource(&Source), std::runtime_error);
        // Switched off at once, because a setting left on would make the next model change throw
        // as well, including the final detach.
        View.SetModelFailure = TGridTestView::TSetModelFailure::None;
        ASSERT_EQ(View.GetModel(), Old);
        EXPECT_EQ(View.GetDataSource(), &Source);
        EXPECT_EQ(Old->GetRowCount(TModelIndex::Null()), 2);
        // The view and its controller each hold a model pointer; after a failure both must still
        // name the old model.
        EXPECT_EQ(View.GetModelController()->GetModel(), Old);
    }
    View.SetDataSource(nullptr);
    EXPECT_EQ(View.GetModel(), nullptr);
}

// Pending edits the controller cannot hand back when the model goes are reported.
TEST_F(ViewBaseTest, EditsRefusedWhenTheModelGoesAreReported)
{
    TMessageRecorder Messages;
    // Leaves an edit pending in the controller, which gives the detach below something to hand
    // back.
    ASSERT_TRUE(View.GetModelController()->SetModelValue(0, 0, EditRole, Variant(5)));
    // From here on the model refuses to submit, so the pending edit cannot be saved when the model
    // goes.
    Model.SubmitSucceeds = false;
    View.SetModel(nullptr);
    ASSERT_EQ(Messages.Texts.size(), 1u);
    EXPECT_EQ(Messages.Texts[0], "Error: Data Error. Can't submit data to the data model. Error: disk full");
}

// --- columns ---------------------------------------------------------------------------

TEST(ViewBaseColumnsTest, CaptionComesFromTheArgumentTitleNameOrNumber)
{
    // Column 0 has a title and a name, column 1 only a name and column 2 neither, so each step of
    // the caption fallback is reached once.
    THeaderModel Model({{"Title0", "Name0"}, {"", "Name1"}, {"", ""}});
    TGridTestGrid Grid;
    TGridTestView &View = Grid.View();
    // Has to come before SetModel, which would otherwise create a column for each model column and
    // upset the counts below.
    View.GetOptions()->SetAutoCreateColumns(false);
    View.SetModel(&Model);
    ASSERT_EQ(View.GetColumnCount(), 0);

    // The caption is the first of these that is not empty: the argument, the title, the name, and
    // last "Column" with the model column's zero-based index.
    struct Case
    {
        int ModelColumn;
        QString Caption;
        QString Expected;
    } Cases[] = {
        {0, "Given", "Given"}, {0, "", "Title0"}, {1, "", "Name1"}, {2, "", "Column 2"},
    };
    for (const Case &C : Cases) {
        TKestGridColumnBase *Column = View.AddColumn(C.ModelColumn, C.Caption);
        ASSERT_NE(Column, nullptr);
        EXPECT_EQ(Column->GetCaption(), C.Expected) << C.ModelColumn;
    }
    // Four columns over three model columns: model column 0 was added twice, and that is allowed.
    EXPECT_EQ(View.GetColumnCount(), 4);

    // By name: the first model column whose name matches; none: nothing added.
    TKestGridColumnBase *ByName = View.AddColumn(QStringLiteral("Name1"), QString());
    ASSERT_NE(ByName, nullptr);
    EXPECT_EQ(View.GetDataBinding(ByName)->GetColumn(), 1);
    // Names are compared with case, so "name1" finds nothing and no column is added.
    EXPECT_EQ(View.AddColumn(QStringLiteral("name1"), QString()), nullptr);
    // Two view columns now show Name1, at positions 2 and 4. The lookup returns the earlier one,
    // not the one just added.
    EXPECT_EQ(View.GetColumnByModelColumnName(QStringLiteral("Name1")), View.GetColumn(2));
    EXPECT_EQ(View.GetColumnByModelColumnName(QStringLiteral("name1")), nullptr);
}

TEST_F(ViewBaseTest, OutOfRangeColumnIndexesAnswerNothingAndChangeNothing)
{
    ASSERT_EQ(View.GetColumnCount(), 3);
    // Covers the index before the first column, the one just past the last, and one far outside.
    for (int ModelColumn : {-1, 3, 100})
        EXPECT_EQ(View.AddColumn(ModelColumn, QString()), nullptr) << ModelColumn;
    for (int Index : {-1, 3})
        EXPECT_FALSE(View.RemoveColumn(Index)) << Index;
    for (int Index : {-1, 3})
        EXPECT_EQ(View.GetColumn(Index), nullptr) << Index;
    EXPECT_EQ(View.GetColumnCount(), 3);
    // Nothing is grouped, so even index 0 is out of range here.
    EXPECT_EQ(View.GetGroupColumnByIndex(0), nullptr);

    // Without a model, column 0 is out of range too, and a lookup by name has nothing to search;
    // each call answers null.
    View.SetModel(nullptr);
    EXPECT_EQ(View.AddColumn(0, QStringLiteral("x")), nullptr);
    EXPECT_EQ(View.AddColumn(QStringLiteral("c0"), QString()), nullptr);
    EXPECT_EQ(View.GetColumnByModelColumnName(QStringLiteral("c0")), nullptr);
}

// Two columns of one model column are two columns, each at its own position.
TEST_F(ViewBaseTest, ColumnsOfTheSameModelColumnKeepTheirOwnIndexes)
{
    TKestGridColumnBase *Second = View.AddColumn(1, QStringLiteral("again"));
    ASSERT_NE(Second, nullptr);
    ASSERT_EQ(View.GetColumnCount(), 4);
    // Looking up positions by model column would give both columns of model column 1 the same
    // index; this loop would then fail at position 3.
    for (int Index = 0; Index < View.GetColumnCount(); ++Index)
        EXPECT_EQ(View.GetColumn(Index)->GetIndex(), Index);
    EXPECT_EQ(View.GetColumn(Second->GetIndex()), Second);
    EXPECT_EQ(View.GetColumnByModelColumn(1), View.GetColumn(1)); // the first in list order

    // Removing by the duplicate's index removes the duplicate, not its twin.
    TKestGridColumnBase *Twin = View.GetColumn(1);
    ASSERT_TRUE(View.RemoveColumn(Second->GetIndex()));
    EXPECT_EQ(View.GetColumnCount(), 3);
    EXPECT_EQ(View.GetColumn(1), Twin);
    EXPECT_EQ(View.GetColumnListIndex(nullptr), -1);
}

TEST_F(ViewBaseTest, AutoCreatedColumnsFollowModelOrderAndOnlyFillGaps)
{
    EXPECT_EQ(ModelColumns(View), (std::vector<int>{0, 1, 2}));
    // Removes index 1 before index 0, since taking out 0 first would shift the others. Only model
    // column 2 remains, and AddColumns() has to put 0 and 1 in front of it, not behind.
    ASSERT_TRUE(View.RemoveColumn(1));
    ASSERT_TRUE(View.RemoveColumn(0));
    View.AddColumns();
    EXPECT_EQ(ModelColumns(View), (std::vector<int>{0, 1, 2}));
    // Nothing is missing now, so a second call must not add duplicates.
    View.AddColumns();
    EXPECT_EQ(View.GetColumnCount(), 3);
}

// A removed column's binding leaves the controller's sort and group rules with it, so
// the next refresh does not read a freed binding.
TEST_F(ViewBaseTest, RemovingASortedOrGroupedColumnDropsItsRules)
{
    View.TestColumn(1)->SetSortOrder(SortDescending);
    View.TestColumn(2)->SetGroupIndex(0);
    // A reference to the controller's own rules, so the counts after the removals show their
    // current state.
    const TKestGridSortColumnRules &Rules = View.GetModelController()->GetSortRules();
    ASSERT_EQ(Rules.GetSortRulesCount(), 1);
    ASSERT_EQ(Rules.GetGroupRulesCount(), 1);
    ASSERT_EQ(View.GetGroupColumnCount(), 1);

    // The higher index goes first; removing column 1 before it would move the grouped column to
    // index 1.
    ASSERT_TRUE(View.RemoveColumn(2));
    ASSERT_TRUE(View.RemoveColumn(1));
    EXPECT_EQ(Rules.GetSortRulesCount(), 0);
    EXPECT_EQ(Rules.GetGroupRulesCount(), 0);
    EXPECT_EQ(View.GetGroupColumnCount(), 0);
    View.GetModelController()->Refresh();
    EXPECT_EQ(View.GetRowCount(), 4);
}

TEST_F(ViewBaseTest, RemoveColumnsEmptiesTheListInOneBatch)
{
    // Building the grid may already have caused layouts, so the counters start again from zero
    // here.
    View.ResetCounters();
    View.RemoveColumns();
    EXPECT_EQ(View.GetColumnCount(), 0);
    // Three columns are removed, yet the layout is updated once, not once per column.
    EXPECT_EQ(View.TestLayout().UpdateLayoutCalls, 1);
}

TEST_F(ViewBaseTest, ClearGroupingUngroupsEveryColumn)
{
    View.TestColumn(2)->SetGroupIndex(0);
    // The group index is independent of the column's position: column 2 is the first group level
    // and column 0 the second.
    View.TestColumn(0)->SetGroupIndex(1);
    ASSERT_EQ(View.GetGroupColumnCount(), 2);
    EXPECT_EQ(View.GetGroupColumnByIndex(1), View.GetColumn(0));
    ASSERT_TRUE(View.GetModelController()->IsGrouping());
    View.ClearGrouping();
    EXPECT_EQ(View.GetGroupColumnCount(), 0);
    EXPECT_FALSE(View.GetModelController()->IsGrouping());
}

// --- sorting ----------------------------------------------------------------------------

TEST_F(ViewBaseTest, SortingGoesThroughOnSortingUnlessTheOrderIsUnchanged)
{
    // Handled means that the event handler takes over: the event is still raised, but the view
    // leaves the order as it was. For SortNone to SortAscending that gives one event and SortNone.
    struct Case
    {
        TKestGridSortOrder Current;
        TKestGridSortOrder Requested;
        bool Handled;
        int ExpectedEvents;
        TKestGridSortOrder Expected;
    } Cases[] = {
        {SortNone, SortAscending, false, 1, SortAscending},
        {SortNone, SortAscending, true, 1, SortNone},
        {SortAscending, SortAscending, false, 0, SortAscending},
        {SortAscending, SortDescending, true, 1, SortAscending},
        {SortDescending, SortNone, false, 1, SortNone},
    };
    TKestGridColumnBase *Column = View.GetColumn(1);
    for (const Case &C : Cases) {
        // Cleared before the starting order is set; the handler of the previous case would
        // otherwise check that change against its own expectations and could block it.
        View.OnSorting = nullptr;
        View.SetColumnSortOrder(Column, C.Current, false, false);
        ASSERT_EQ(View.GetColumnSortOrder(Column), C.Current);
        int Events = 0;
        View.OnSorting = [&](TKestGridViewBase *Sender, TKestGridColumnSortingArgs &Args) {
            ++Events;
            EXPECT_EQ(Sender, &View);
            EXPECT_EQ(Args.GetColumn(), Column);
            EXPECT_EQ(Args.GetOrder(), C.Requested);
            EXPECT_TRUE(Args.GetCaseSensitivity());
            Args.SetHandled(C.Handled);
        };
        // Case sensitivity goes from false to true here, but in the case with equal orders that
        // alone raises no event.
        View.SetColumnSortOrder(Column, C.Requested, true, false);
        EXPECT_EQ(Events, C.ExpectedEvents) << int(C.Current) << "->" << int(C.Requested);
        EXPECT_EQ(View.GetColumnSortOrder(Column), C.Expected) << int(C.Current) << "->" << int(C.Requested);
    }
}

TEST_F(ViewBaseTest, SortingReordersTheRows)
{
    View.SetColumnSortOrder(View.GetColumn(0), SortDescending, false, false);
    // The rows are numbered in ascending order, so descending turns them round: view row 0 shows
    // model row 3.
    EXPECT_EQ(View.GetRow(0)->GetModelRowIndex(), 3);
    EXPECT_EQ(View.GetRow(3)->GetModelRowIndex(), 0);
}

// --- visibility and focus ---------------------------------------------------------------

TEST_F(ViewBaseTest, HidingTheFocusedColumnMovesTheFocusToTheFirstVisibleColumn)
{
    ASSERT_TRUE(View.SetFocusedColumnIndex(0, {}, {}));
    View.GetColumn(2)->SetVisible(false); // not focused: the focus stays
    EXPECT_EQ(View.GetFocusedColumnIndex(), 0);
    // Column 2 is already hidden, so the focus can go only to column 1.
    View.GetColumn(0)->SetVisible(false);
    EXPECT_EQ(View.GetFocusedColumnIndex(), 1);
    EXPECT_EQ(View.GetFirstColumn(), View.GetColumn(1));
    View.GetColumn(1)->SetVisible(false); // no visible column left
    // -1 stands for no focused column once every column is hidden.
    EXPECT_EQ(View.GetFocusedColumnIndex(), -1);
    EXPECT_EQ(View.GetFirstColumn(), nullptr);

    // Showing a column while none is focused focuses it.
    View.GetColumn(2)->SetVisible(true);
    EXPECT_EQ(View.GetFocusedColumnIndex(), 2);
    // The focus already has a column, so showing one in front of it changes the first column but
    // does not take the focus.
    View.GetColumn(0)->SetVisible(true);
    EXPECT_EQ(View.GetFocusedColumnIndex(), 2);
    EXPECT_EQ(View.GetFirstColumn(), View.GetColumn(0));
    EXPECT_EQ(View.GetLastColumn(), View.GetColumn(2));
}

TEST_F(ViewBaseTest, IsColumnVisibleNeedsAColumnItsFlagAndTheViewsConsent)
{
    EXPECT_FALSE(View.IsColumnVisible(nullptr));
    EXPECT_TRUE(View.IsColumnVisible(View.GetColumn(0)));
    View.GetColumn(0)->SetVisible(false);
    EXPECT_FALSE(View.IsColumnVisible(View.GetColumn(0)));
    EXPECT_EQ(View.GetDataBinding(nullptr), nullptr);
}

// --- errors -----------------------------------------------------------------------------

TEST_F(ViewBaseTest, ShowErrorAsksOnErrorBeforeTheDialog)
{
    // Expected lists the messages that reach the user. Without a handler, or with one that does
    // not mark the error as handled, there is one; a handled error shows none.
    struct Case
    {
        bool Assigned;
        bool Handled;
        QString NewDescription; // empty: unchanged
        std::vector<QString> Expected;
    } Cases[] = {
        {false, false, "", {"Error: Title. What went wrong"}},
        {true, false, "", {"Error: Title. What went wrong"}},
        {true, false, "Changed %s", {"Error: Title. Changed %s"}},
        {true, true, "", {}},
    };
    for (const Case &C : Cases) {
        // A new recorder for each case starts with an empty list, and its hook ends before the
        // next one is installed.
        TMessageRecorder Messages;
        int Events = 0;
        View.OnError = nullptr;
        if (C.Assigned)
            View.OnError = [&](TKestGridViewBase *Sender, TKestGridErrorEventArgs &Args) {
                ++Events;
                EXPECT_EQ(Sender, &View);
                EXPECT_EQ(Args.GetError(), "Title.");
                // The replacement text contains "%s" and must appear in the message exactly so,
                // not be read as a format.
                if (!C.NewDescription.isEmpty())
                    Args.SetDescription(C.NewDescription);
                Args.SetHandled(C.Handled);
            };
        View.ShowError(QStringLiteral("Title."), QStringLiteral("What went wrong"));
        EXPECT_EQ(Events, C.Assigned ? 1 : 0);
        EXPECT_EQ(Messages.Texts, C.Expected);
    }
}

// --- batching and life cycle ------------------------------------------------------------

TEST_F(ViewBaseTest, NestedUpdatesApplyThePendingStatesOnceAtTheOutermostEnd)
{
    View.ResetCounters();
    View.BeginUpdate();
    // Updates nest, so the first EndUpdate() below closes only the inner level and the view must
    // go on collecting changes.
    View.BeginUpdate();
    View.AddColumn(0, QString());
    View.EndUpdate();
    View.AddColumn(1, QString());
    EXPECT_EQ(View.TestLayout().UpdateLayoutCalls, 0);
    // The change is remembered as a state until the outermost end, which applies it.
    EXPECT_TRUE(View.GetViewStates().Contains(gstColumnsChanged));
    EXPECT_TRUE(View.IsDataUpdating());
    View.EndUpdate();
    EXPECT_FALSE(View.IsDataUpdating());
    // Two columns were added, one in each level, and they share a single layout update.
    EXPECT_EQ(View.TestLayout().UpdateLayoutCalls, 1);
    // States left behind would be applied again by the next update.
    EXPECT_TRUE(View.GetViewStates().IsEmpty());
    EXPECT_TRUE(View.GetViewContextStates().IsEmpty());
}

TEST_F(ViewBaseTest, RequestUpdateLayoutRelaysOutAndMovesTheHostFocus)
{
    View.ResetCounters();
    View.RequestUpdateLayout(0);
    EXPECT_EQ(View.TestLayout().UpdateLayoutCalls, 1);
    EXPECT_EQ(View.ResetAutoHeightInfoCalls, 1);
    EXPECT_EQ(View.UpdateFocusGraphicCalls, 1);
}

TEST(ViewBaseLifeTest, DestroyViewEndsTheViewAndLeavesTheModelAlone)
{
    TMemoryTestModel Model(2, NumberRows(2, 2));
    TGridTestGrid Grid(&Model);
    // A second view on the same grid and the same model as the grid's own view, so the checks can
    // show that ending one does not disturb the other.
    std::unique_ptr<TKestGridViewBase> View = MakeGridTestView(Grid.Grid(), TKestCustomDataGrid::TableView);
    View->CreateViewGraphics();
    View->SetModel(&Model);
    ASSERT_EQ(View->GetColumnCount(), 2);
    // Takes the owning pointer by reference and leaves it null, so the caller cannot go on using
    // the ended view.
    TKestGridViewBase::DestroyView(View);
    EXPECT_EQ(View, nullptr);
    EXPECT_EQ(Model.GetRowCount(TModelIndex::Null()), 2);
    EXPECT_EQ(Grid.View().GetModel(), &Model); // the grid's own view is untouched
}

TEST_F(ViewBaseTest, TheViewIsCompleteAfterItsGraphicsAreCreated)
{
    EXPECT_EQ(View.GetGrid(), &Grid.Grid());
    EXPECT_EQ(Grid.Grid().RootGP(), View.GetLayout());
    ASSERT_NE(View.GetSelectionHandler(), nullptr);
    EXPECT_EQ(View.GetModelController()->GetModel(), &Model);
    // A new view starts with a row policy; the lines below switch to a cell policy and back to a
    // row policy.
    EXPECT_TRUE(View.IsRowSelectionPolicy());
    View.GetOptions()->SetSelectionPolicy(CellSelection);
    EXPECT_FALSE(View.IsRowSelectionPolicy());
    View.GetOptions()->SetSelectionPolicy(MultiRowSelection);
    EXPECT_TRUE(View.IsRowSelectionPolicy());

    int Summaries = 0;
    View.OnSummaryCalculate = [&](TKestGridViewBase *Sender) {
        EXPECT_EQ(Sender, &View);
        ++Summaries;
    };
    // Calls the controller's summary callback by hand to show that the view has connected it and
    // passes it on to OnSummaryCalculate with itself as the sender.
    View.GetModelController()->GetSummary()->OnCalculate(View.GetModelController()->GetSummary());
    EXPECT_EQ(Summaries, 1);
}
