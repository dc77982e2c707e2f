/*
 * Exercises how the grid controller splits its sorted records into groups and shows them as header
 * and data rows. Each test builds a small table, groups it by column numbers and compares short
 * texts: Groups() spells out the group list, while Rows() spells out the visible rows. In the
 * latter, brackets hold a header, + means expanded, a dot means one level down, * is the focus and
 * a bare number is a model row. Later steps expand, collapse, refresh or edit cells, so each
 * expected text depends on the state left by the steps before it.
 */
#include "ControllerFixture.h"

#include "KestAssert.h"

namespace {

// Column 0 from the first text, column 1 from the second (when given), column 2 the row.
std::vector<TMemoryTestModel::TRow> TwoLetterTable(const std::string &First, const std::string &Second = "")
{
    std::vector<TMemoryTestModel::TRow> Rows;
    // When Second is given it must be at least as long as First, because it is indexed by the same
    // I. TwoLetterTable("ab", "xy") gives the rows {a, x, 0} and {b, y, 1}; without Second the
    // middle cell is an empty Variant.
    for (size_t I = 0; I < First.size(); ++I)
        Rows.push_back({Variant(QString(QChar(First[I]))),
                        Second.empty() ? Variant() : Variant(QString(QChar(Second[I]))), Variant(int(I))});
    return Rows;
}

// Shows a label that several numbers share; the number itself is the edit value.
class TLabelledModel : public TMemoryTestModel
{
public:
    using TMemoryTestModel::TMemoryTestModel;
    bool GetData(const TModelIndex &Index, Variant &Value, TModelItemDataRole Role) override
    {
        // The base is asked for EditRole whatever Role is, so the threshold below works on the
        // stored number: 1 and 2 read as "small", 3 as "big", and in other roles the number comes
        // back untouched.
        if (!TMemoryTestModel::GetData(Index, Value, EditRole))
            return false;
        if (Role == DisplayRole)
            Value = Variant(Value.ToInteger() < 3 ? "small" : "big");
        return true;
    }
};

} // namespace

class GroupingTest : public ControllerFixture
{
protected:
    std::string Groups()
    {
        // One group reads as value, depth, colon, first and last record, then L for the Last flag:
        // "y1:1-1L" is y at depth 1 holding record 1. The range counts positions in the sorted
        // records, not model rows.
        std::string Text;
        for (const TKestGridModelGroup &G : Controller->GetGroups()) {
            if (!Text.empty())
                Text += ' ';
            Text += G.GroupValue.ToString().toStdString() + std::to_string(G.Depth) + ":" + std::to_string(G.FirstRecord)
                    + "-" + std::to_string(G.LastRecord) + (G.Last ? "L" : "");
        }
        return Text;
    }
};

TEST_F(GroupingTest, GroupsAreBuiltInPreOrderWithTheirRecordRangesAndLastFlags)
{
    struct Case
    {
        std::string First, Second;
        std::vector<int> Columns;
        std::string Groups;
    };
    // In the second case the sorted model rows are 0 (a/x), 2 (a/y), 1 (b/y), 3 (b/y), so a takes
    // records 0-1 and b takes 2-3 with a single y. A parent comes directly before its sub-groups.
    // The depth 0 groups all carry L here, and among sub-groups the last one under its parent
    // does.
    const std::vector<Case> Cases = {
        {"aab", "", {0}, "a0:0-1L b0:2-2L"},
        {"abab", "xyyy", {0, 1}, "a0:0-1L x1:0-0 y1:1-1L b0:2-3L y1:2-3L"},
        {"c", "", {0}, "c0:0-0L"},
    };
    for (const Case &C : Cases) {
        Build(TwoLetterTable(C.First, C.Second));
        Group(C.Columns);
        EXPECT_EQ(Groups(), C.Groups) << C.First;
    }
}

// The groups are cut where the sorted values change, so they agree with the sort order
// even where the shown text does not tell the values apart; the header shows the text.
TEST_F(GroupingTest, GroupsAreCutInTheSortRole)
{
    BuildWith(std::make_unique<TLabelledModel>(1, std::vector<TMemoryTestModel::TRow>{{3}, {2}, {1}, {2}}));
    // Sorting by the stored numbers puts row 2 (1) first, then rows 1 and 3 (both 2), then row 0
    // (3). The cut between 1 and 2 therefore yields two neighbouring groups that both show
    // "small".
    B(0)->SetSortRole(EditRole);
    Group({0});
    EXPECT_EQ(Records(), (std::vector<int>{2, 1, 3, 0}));
    EXPECT_EQ(Groups(), "small0:0-0L small0:1-2L big0:3-3L");
    Model->SetCell(2, 0, Variant(2)); // patched, then grouped again without a sort
    EXPECT_EQ(Groups(), "small0:0-2L big0:3-3L");
}

TEST_F(GroupingTest, FirstGroupingExpandsOnlyTheFocusedRecordsGroupAndStateSurvivesRegrouping)
{
    Build(TwoLetterTable("bacab"));
    // The rows of a are 1 and 3, of b 0 and 4, of c 2. The focus is on model row 0, which is why b
    // is the group that opens.
    Group({0});
    EXPECT_EQ(Rows(), "[a] [b+] 0* 4 [c]");
    Controller->GetGridRow(0)->SetExpanded(true);
    EXPECT_EQ(Rows(), "[a+] 1 3 [b+] 0* 4 [c]");
    // A data row collapses its own group; the hidden focus moves to the first row.
    Controller->GetGridRow(4)->SetExpanded(false);
    EXPECT_EQ(Rows(), "[a+]* 1 3 [b] [c]");
    Controller->Refresh();
    EXPECT_EQ(Rows(), "[a+]* 1 3 [b] [c]");
    // Collapses the group whose header holds the focus, so the focus can stay where it is.
    Controller->GetGridRow(0)->SetExpanded(false);
    Controller->Refresh();
    EXPECT_EQ(Rows(), "[a]* [b] [c]");
}

TEST_F(GroupingTest, ExpansionIsRememberedByValueAndColumnUnderEveryParent)
{
    Build(TwoLetterTable("aabb", "xyxy"));
    Group({0, 1});
    Controller->ExpandAllGroup();
    // Group numbers run in pre-order: 0 a, 1 x, 2 y, 3 b, 4 x, 5 y. Index 1 is thus the x under a,
    // and the x under b stays open.
    Controller->CollapseGroup(Controller->ModelGroup(1)); // x under a
    EXPECT_EQ(Rows(), "[a+]* .[x] .[y+] 1 [b+] .[x+] 2 .[y+] 3");
    Controller->Refresh();
    // The expanded x under b is remembered as (x, column 1): both x come back expanded.
    EXPECT_EQ(Rows(), "[a+]* .[x+] 0 .[y+] 1 [b+] .[x+] 2 .[y+] 3");
}

TEST_F(GroupingTest, ACollapsedOuterGroupHidesItsSubGroupsOnItsOwnRow)
{
    Build(TwoLetterTable("aabb", "xyxy"));
    Group({0, 1});
    Controller->CollapseAllGroup();
    EXPECT_EQ(Rows(), "[a]* [b]");
    // Groups 1 and 2 are hidden inside a, so they report the row of a's header, row 0. Group 3 is
    // b, on row 1.
    for (int I = 0; I < 3; ++I)
        EXPECT_EQ(Controller->ModelGroup(I)->RowIndex, 0);
    EXPECT_EQ(Controller->GetGridRow(0)->GetModelGroup(), Controller->ModelGroup(0));
    EXPECT_EQ(Controller->GetGridRow(1)->GetModelGroup(), Controller->ModelGroup(3));
}

TEST_F(GroupingTest, ExpandingReportsOnceAndNeitherResortsNorRegroupsNorRecalculates)
{
    Build(TwoLetterTable("bacab"));
    int Calculations = 0;
    Controller->GetSummary()->SetFooterSetting(B(2), DisplayRole, SummarySum);
    Controller->GetSummary()->OnCalculate = [&](TKestGridSummary *) { ++Calculations; };
    Group({0});
    EXPECT_EQ(Calculations, 1);
    // Column 2 holds the row numbers, so the footer sums 0+1+2+3+4 = 10.
    EXPECT_EQ(Controller->GetSummary()->GetFooterSummaryValue(B(2))->Value, Variant(10.0));
    View->Calls.clear();
    // Taken after grouping, so that a later difference can only come from cells read while
    // expanding.
    const int Reads = Model->Reads;
    std::vector<PKestGridModelGroup> Expanded;
    View->OnGroupExpanded = [&](PKestGridModelGroup G) { Expanded.push_back(G); };
    EXPECT_TRUE(Controller->ExpandGroup(Controller->ModelGroup(0)));
    EXPECT_EQ(Model->Reads, Reads);
    EXPECT_EQ(Calculations, 1);
    // Both flags arrive in one combined call; two separate calls would make the vector longer and
    // fail.
    EXPECT_EQ(View->Calls, std::vector<uint64_t>{Flag(ccfGroupingChanged) | Flag(ccfRowsChanged)});
    EXPECT_EQ(Expanded, std::vector<PKestGridModelGroup>{Controller->ModelGroup(0)});
    EXPECT_EQ(Rows(), "[a+] 1 3 [b+] 0* 4 [c]");
    // Expanding an open group still returns true but adds no call to the view.
    EXPECT_TRUE(Controller->ExpandGroup(Controller->ModelGroup(0))); // already expanded
    EXPECT_EQ(View->Calls.size(), 1u);

    View->Calls.clear();
    Controller->ExpandAllGroup();
    EXPECT_EQ(View->Calls.size(), 1u);
}

TEST_F(GroupingTest, AVetoLeavesTheGroupAsItIs)
{
    Build(TwoLetterTable("bacab"));
    Group({0});
    View->Calls.clear();
    bool ExpandedCalled = false;
    View->OnGroupExpanding = [](PKestGridModelGroup, bool &Allow) { Allow = false; };
    View->OnGroupCollapsing = [](PKestGridModelGroup, bool &Allow) { Allow = false; };
    View->OnGroupExpanded = [&](PKestGridModelGroup) { ExpandedCalled = true; };
    EXPECT_FALSE(Controller->ExpandGroup(Controller->ModelGroup(0)));
    EXPECT_FALSE(Controller->CollapseGroup(Controller->ModelGroup(1)));
    // Model row 1 lies in the collapsed group a. The veto keeps that group shut, so no grid row
    // can be given and the answer is -1.
    EXPECT_EQ(Controller->EnsureVisible(1), -1);
    EXPECT_FALSE(ExpandedCalled);
    EXPECT_TRUE(View->Calls.empty());
    EXPECT_EQ(Rows(), "[a] [b+] 0* 4 [c]");
}

TEST_F(GroupingTest, EnsureVisibleExpandsThePathToTheRecordOnly)
{
    Build(TwoLetterTable("aabbcc", "xyxyxy"));
    Group({0, 1});
    Controller->CollapseAllGroup();
    // Model row 3 is b/y: the second sub-group of b.
    EXPECT_EQ(Controller->EnsureVisible(3), 4);
    // The answer 4 counts the visible rows from 0: a, b, x, y, then the record. Only b and its y
    // were opened; a, c and the x under b stay shut.
    EXPECT_EQ(Rows(), "[a]* [b+] .[x] .[y+] 3 [c]");
    EXPECT_THROW(Controller->EnsureVisible(99), EAssertionFailure);
}

TEST_F(GroupingTest, FrozenRecordsAreNeverGrouped)
{
    Build(TwoLetterTable("aabb"));
    Controller->AddModelRowToFrozenFilter(3, FrozenBottom);
    Controller->AddModelRowToFrozenFilter(0, FrozenTop);
    Group({0});
    Controller->ExpandAllGroup();
    // The frozen rows still take records 0 and 3 at the two ends, so the groups start at record 1
    // and each keeps one row.
    EXPECT_EQ(Groups(), "a0:1-1L b0:2-2L");
    EXPECT_EQ(Rows(), "0* [a+] 1 [b+] 2 3");
    EXPECT_EQ(Controller->GetFrozenTopGridRowCount(), 1);
    EXPECT_EQ(Controller->GetFrozenBottomGridRowCount(), 1);
    // Grid row 5 is the frozen bottom row, after 0, [a], 1, [b] and 2; it belongs to no group.
    EXPECT_EQ(Controller->GetGridRow(5)->GetModelGroup(), nullptr);
}

TEST_F(GroupingTest, GroupSummariesFollowTheGroups)
{
    Build(TwoLetterTable("bacab"));
    Controller->GetSummary()->SetDefaultGroupSetting(B(2), DisplayRole, SummarySum);
    Group({0});
    const auto Sum = [&](int G) { return Controller->GetSummary()->GetGroupSummaryValue(G, B(2))->Value; };
    EXPECT_EQ(Sum(0), Variant(4.0)); // a: rows 1 and 3
    EXPECT_EQ(Sum(1), Variant(4.0)); // b: rows 0 and 4
    EXPECT_EQ(Sum(2), Variant(2.0));
    // Moves row 1 from a to c: a keeps only row 3, and c now holds rows 1 and 2, so both sums
    // become 3.
    Model->SetCell(1, 0, Variant("c"));
    EXPECT_EQ(Sum(0), Variant(3.0));
    EXPECT_EQ(Sum(2), Variant(3.0));
    // Only a change to a column the summaries read recalculates them.
    int Calculations = 0;
    Controller->GetSummary()->OnCalculate = [&](TKestGridSummary *) { ++Calculations; };
    Model->SetCell(0, 1, Variant("x"));
    EXPECT_EQ(Calculations, 0);
    Model->SetCell(0, 2, Variant(10));
    EXPECT_EQ(Calculations, 1);
    // Group b now adds 10 from row 0 and 4 from row 4.
    EXPECT_EQ(Sum(1), Variant(14.0));
}
