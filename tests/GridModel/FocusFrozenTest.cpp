/*
 * Checks how a grid controller keeps its focused cell, frozen rows and cached grid rows in step
 * with the model beneath it. Each test builds a small letter table, sorts, groups, filters or
 * edits it through the fixture, and then compares the grid's row order with the model rows it
 * stands for. Two numberings run side by side: a grid row index is a place on display, a model row
 * index is a place in the table, and they part as soon as the order changes. Model edits take
 * model indices, while focus and position checks take grid indices.
 */
#include "ControllerFixture.h"

namespace {

// Column 0 a letter per row, column 1 the row's number, column 2 the letters' group.
std::vector<TMemoryTestModel::TRow> LetterTable(const std::string &Letters, const std::string &Groups = "")
{
    // Column 1 holds the row's original number, so it goes stale once rows are inserted or
    // removed. A non-empty Groups must be at least as long as Letters, because it is indexed by
    // the same I; an empty one puts each row in group "g".
    std::vector<TMemoryTestModel::TRow> Rows;
    for (size_t I = 0; I < Letters.size(); ++I)
        Rows.push_back({Variant(QString(QChar(Letters[I]))), Variant(int(I)),
                        Variant(QString(QChar(Groups.empty() ? 'g' : Groups[I])))});
    return Rows;
}

} // namespace

// Adds helpers that name the focused data by its letter, so a test can tell whether the focus
// followed its record or merely kept its index.
class FocusFrozenTest : public ControllerFixture
{
protected:
    // The letter shown by the focused row ("" without a focused data row).
    std::string FocusedLetter()
    {
        // The focus may be absent or on a group header, and neither has a letter to show, so both
        // give an empty string before the model is read.
        const PKestGridRow Row = Controller->GetFocusedRow();
        if (!Row || Row->GetType() != DataRow)
            return "";
        // Goes through the model row index because the grid index changes with sorting, grouping
        // and filtering.
        return Model->RowValues(Row->GetModelRowIndex())[0].ToString().toStdString();
    }
    void Focus(int GridRow, int Column = 1) { Controller->SetCellFocus(Controller->GetGridRow(GridRow), Column); }
    void FilterOut(const char *Letter)
    {
        // The condition is built against the controller's filter and then moved into it, so Root
        // must not be used after SetCondition.
        auto Root = std::make_unique<TKestGridFilterGroupCondition>(Controller->GetFilter());
        Root->AddValue(0, DisplayRole, Variant(Letter), FilterNotEqual, FilterAnd);
        Controller->GetFilter()->SetCondition(std::move(Root), false);
        Controller->GetFilter()->SetActive(true);
        Controller->Refresh();
    }
};

TEST_F(FocusFrozenTest, FocusFollowsItsDataAcrossResortRegroupAndRemoval)
{
    Build(LetterTable("dbeac", "xyxyx"));
    Focus(3); // model row 3, "a"
    ASSERT_EQ(FocusedLetter(), "a");
    struct Step
    {
        // Name appears in failure messages; GridRow is the place where "a" must be found after
        // Run.
        const char *Name;
        std::function<void(FocusFrozenTest &)> Run;
        int GridRow;
    };
    // The steps build on each other: grouping still has the descending order, which puts "b"
    // before "a" under [y]. The last two steps change group x, whose rows are not displayed, so
    // "a" stays at grid row 3 although its model row goes from 3 to 2 and back to 3.
    const std::vector<Step> Steps = {
        {"sorted ascending", [](FocusFrozenTest &T) { T.Sort(0, SortAscending); }, 0},
        {"sorted descending", [](FocusFrozenTest &T) { T.Sort(0, SortDescending); }, 4},
        {"grouped", [](FocusFrozenTest &T) { T.Group({2}); }, 3}, // [x] [y+] b a
        {"row before it removed", [](FocusFrozenTest &T) { T.Model->RemoveRow(0, TModelIndex::Null()); }, 3},
        {"row inserted before it", [](FocusFrozenTest &T) {
             T.Model->InsertRowValues(0, {Variant("z"), Variant(9), Variant("x")});
         }, 3},
    };
    for (const Step &S : Steps) {
        S.Run(*this);
        EXPECT_EQ(FocusedLetter(), "a") << S.Name;
        EXPECT_EQ(Controller->GetFocusedRowIndex(), S.GridRow) << S.Name << ": " << Rows();
        EXPECT_EQ(Controller->GetFocusedColumnIndex(), 1) << S.Name;
    }
}

TEST_F(FocusFrozenTest, AFocusWhoseRowDisappearsMovesToTheFirstRow)
{
    Build(LetterTable("dbeac"));
    // Grid row 2 is "e", the letter filtered out next; column 2 differs from the helper's default,
    // which shows that the column survives the move to row 0.
    Focus(2, 2);
    FilterOut("e");
    EXPECT_EQ(Controller->GetFocusedRowIndex(), 0);
    EXPECT_EQ(Controller->GetFocusedColumnIndex(), 2);
    EXPECT_EQ(Controller->GetOldFocusedRowIndex(), -1); // the old row is gone
    // A removed focused record is another matter: the focus keeps its place (see below).
    Focus(3);
    // With "e" filtered out the grid shows d, b, a, c, so grid row 3 is model row 4. The index
    // must therefore be asked from the row, not taken from its place.
    Model->RemoveRow(Controller->GetFocusedRow()->GetModelRowIndex(), TModelIndex::Null());
    EXPECT_EQ(Controller->GetFocusedRowIndex(), 2); // the last of the three rows left

    // Without any row there is no focus and no focus change.
    Build({});
    // Drops the calls recorded while building, so the comparison below covers the refresh alone.
    View->Calls.clear();
    Controller->Refresh();
    EXPECT_EQ(Controller->GetFocusedRowIndex(), -1);
    EXPECT_EQ(View->Calls, std::vector<uint64_t>{ResortFlags});
    EXPECT_EQ(Controller->GetGridRow(-1), nullptr);
    EXPECT_EQ(Controller->GetGridRow(0), nullptr);
}

// The focused record removed: the focus stays at its place and in its column, on the
// record that comes to that place, or on the new last row when it was the last. Over every
// place, plain, sorted and grouped, one record or a range around it.
TEST_F(FocusFrozenTest, AFocusedRecordRemovedLeavesTheFocusAtItsPlace)
{
    const std::string Letters = "hdbgeacf";
    const struct
    {
        const char *Name;
        int Sort;      // -1 none, else column 0 ascending
        bool Grouped;  // by column 2
        // The range is counted in model order, so in a sorted grid the removed neighbours can lie
        // anywhere on display.
        int Before, After; // rows removed before and after the focused one (model order)
    } Cases[] = {
        {"plain", -1, false, 0, 0}, {"sorted", 0, false, 0, 0}, {"grouped", -1, true, 0, 0},
        {"plain, a range", -1, false, 1, 1}, {"sorted, a range after", 0, false, 0, 2},
    };
    for (const auto &C : Cases)
        for (size_t Place = 0; Place < Letters.size(); ++Place) {
            SCOPED_TRACE(testing::Message() << C.Name << ", grid row " << Place);
            // Each place starts from a fresh table, since the removal below would otherwise carry
            // over into the next round.
            Build(LetterTable(Letters, "xyxyxyxy"));
            if (C.Sort >= 0)
                Sort(C.Sort, SortAscending);
            if (C.Grouped) {
                Group({2});
                Controller->ExpandAllGroup();
            }
            if (Place >= size_t(Controller->GetGridRowCount()))
                continue;
            Focus(int(Place), 2);
            const PKestGridRow Row = Controller->GetFocusedRow();
            // Headers take up grid rows but have no record to remove. Grouped, the two headers
            // stand at places 0 and 5, each followed by four data rows.
            if (Row->GetType() != DataRow)
                continue;
            // Read before the removal, while the focused row still stands for this record.
            const int ModelRow = Row->GetModelRowIndex();
            // Both ends are clamped to the table: in the plain range case, place 0 removes model
            // rows 0 and 1, and place 7 removes 6 and 7.
            const int First = std::max(0, ModelRow - C.Before);
            const int Last = std::min(int(Letters.size()) - 1, ModelRow + C.After);
            Model->RemoveRows(First, Last - First + 1, TModelIndex::Null());
            ASSERT_GT(Controller->GetGridRowCount(), 0);
            // The grid index is kept and not shifted for rows removed above it. For the plain
            // range, place 3 stays 3 with five rows left, while place 7 becomes 5 with six left.
            EXPECT_EQ(Controller->GetFocusedRowIndex(), std::min(int(Place), Controller->GetGridRowCount() - 1))
                << Rows();
            EXPECT_EQ(Controller->GetFocusedColumnIndex(), 2);
        }
}

TEST_F(FocusFrozenTest, AGroupHeaderReferenceIsClearedWhenItsColumnIsUngrouped)
{
    Build(LetterTable("abc", "xxy"));
    Group({2});
    // Grid row 0 is the header of group x. The reference has to survive a refresh, which keeps the
    // grouping, but not the ungrouping, which leaves no header to point to.
    TKestGridPersistentRow Header(Controller->GetGridRow(0));
    EXPECT_EQ(Header.GetGroupModelColumn(), 2);
    Controller->Refresh();
    EXPECT_EQ(Header.GetRowIndex(), 0);
    Group({});
    EXPECT_FALSE(Header.IsValid());
    EXPECT_EQ(Header.GetRowIndex(), -1);
}

TEST_F(FocusFrozenTest, FrozenRowsComeFirstAndLastWhateverTheOrder)
{
    Build(LetterTable("jihgfedcba"));
    Controller->AddModelRowToFrozenFilter(5, FrozenTop);
    Controller->AddModelRowToFrozenFilter(2, FrozenTop);
    // FrozenNone is not taken as a place for freezing; the current place stays FrozenTop.
    Controller->SetFrozenPlace(FrozenNone);
    EXPECT_EQ(Controller->GetFrozenPlace(), FrozenTop);
    Controller->SetFrozenPlace(FrozenBottom);
    // SetFrozen uses the controller's current frozen place, so FrozenBottom must be set first. The
    // two rows frozen on top come from the front, so grid row 9 is still model row 9.
    Controller->GetGridRow(9)->SetFrozen(true); // model row 9, "a"
    Sort(0, SortAscending);
    // Only the middle part runs from "b" (model row 8) to "j" (model row 0). "a" would sort first
    // but stays last because it is frozen at the bottom.
    EXPECT_EQ(Rows(), "5 2 8 7 6 4 3 1 0* 9");
    EXPECT_EQ(Controller->GetFrozenTopGridRowCount(), 2);
    EXPECT_EQ(Controller->GetFrozenBottomGridRowCount(), 1);
    EXPECT_EQ(Controller->GetGridRow(9)->GetRecordIndex(), 9);
    EXPECT_EQ(Controller->GetGridRow(9)->GetFrozenPlace(), FrozenBottom);
    EXPECT_EQ(Controller->GetGridRow(0)->GetFrozenPlace(), FrozenTop);
    EXPECT_FALSE(Controller->GetGridRow(4)->IsFrozen());

    for (int Row : {2, 5, 9})
        Controller->RemoveModelRowFromFrozenFilter(Row);
    // Removing the last frozen row switches the filter off, and the plain ascending order returns.
    EXPECT_FALSE(Controller->GetFrozenRowsFilter()->IsActive());
    EXPECT_EQ(Rows(), "9 8 7 6 5 4 3 2 1 0*");
}

TEST_F(FocusFrozenTest, AGroupRowCannotBeFrozen)
{
    Build(LetterTable("ab"));
    Group({2});
    // The request has no effect on a header: no filter becomes active and no frozen row is
    // counted.
    Controller->GetGridRow(0)->SetFrozen(true);
    EXPECT_FALSE(Controller->GetFrozenRowsFilter()->IsActive());
    EXPECT_EQ(Controller->GetFrozenTopGridRowCount(), 0);
}

TEST_F(FocusFrozenTest, FrozenRowsStayWithTheirDataWhenRowsAreInsertedAndRemoved)
{
    Build(LetterTable("abcdef"));
    Controller->AddModelRowToFrozenFilter(4, FrozenTop); // "e"
    Controller->AddModelRowToFrozenFilter(1, FrozenBottom); // "b"
    // Reads the letters of the first and last grid rows, which are the frozen ones while one row
    // is frozen at each end.
    const auto Frozen = [&] {
        std::string Text;
        for (int I : {0, Controller->GetGridRowCount() - 1})
            Text += Model->RowValues(Controller->GetGridRow(I)->GetModelRowIndex())[0].ToString().toStdString();
        return Text;
    };
    ASSERT_EQ(Frozen(), "eb");
    // Moves "b" to model row 2 and "e" to 5, so frozen rows remembered by their old indices would
    // now show other letters.
    Model->InsertRowValues(0, {Variant("z"), Variant(9), Variant("g")});
    EXPECT_EQ(Frozen(), "eb");
    Model->RemoveRows(2, 2, TModelIndex::Null()); // "b" and "c"
    EXPECT_EQ(Controller->GetFrozenBottomGridRowCount(), 0);
    EXPECT_EQ(Controller->GetFrozenTopGridRowCount(), 1);
    Controller->Refresh(); // a rebuild freezes the same data
    // Only the first letter is compared, since the last grid row is an ordinary one once "b" is
    // gone.
    EXPECT_EQ(Frozen().substr(0, 1), "e");
    EXPECT_EQ(Controller->GetFrozenTopGridRowCount(), 1);
    EXPECT_EQ(Controller->GetFrozenBottomGridRowCount(), 0);
    Model->RemoveRow(Controller->GetGridRow(0)->GetModelRowIndex(), TModelIndex::Null());
    EXPECT_FALSE(Controller->GetFrozenRowsFilter()->IsActive());
}

TEST_F(FocusFrozenTest, ThePositionLookupFindsTheLastRowStartingAtOrBeforeIt)
{
    Build(LetterTable("abcde"));
    // Rows start at 0, 20, 40, 60 and 80. Position 45 falls in row 2, 60 is exactly the start of
    // row 3, -5 lies before the first row and gives -1, and 1000 gives the last row.
    for (int I = 0; I < 5; ++I)
        Controller->GetGridRow(I)->SetYpos(20 * I);
    struct Case
    {
        float Pos;
        int Row;
    };
    for (const Case &C : {Case{-5, -1}, Case{0, 0}, Case{45, 2}, Case{60, 3}, Case{1000, 4}})
        EXPECT_EQ(Controller->GetGridRowIndexAtPos(C.Pos), C.Row) << C.Pos;
}

// Freed grid rows come back alike on their next access, their positions kept: group
// rows, data rows of groups and frozen rows, before and after the freed ones.
TEST_F(FocusFrozenTest, FreedGridRowsComeBackAlikeWithTheirPositions)
{
    std::string Letters, Groups;
    for (int I = 0; I < 800; ++I) {
        Letters += char('a' + I % 26);
        Groups += char('p' + I % 3);
    }
    Build(LetterTable(Letters, Groups));
    Controller->SetFrozenPlace(FrozenTop);
    Controller->GetGridRow(4)->SetFrozen(true);
    Group({2});
    Controller->ExpandAllGroup();
    // Copies of what a row reports, compared member by member, so the check does not depend on the
    // row objects that get freed.
    struct TRowFacts
    {
        TKestGridRowType Type;
        int Depth, Record, ModelRow;
        PKestGridModelGroup Group;
        bool operator==(const TRowFacts &) const = default;
    };
    const auto Facts = [&](int Index) {
        const PKestGridRow Row = Controller->GetGridRow(Index);
        return TRowFacts{Row->GetType(), Row->GetDepth(), Row->GetRecordIndex(), Row->GetModelRowIndex(),
                         Row->GetModelGroup()};
    };
    const int Count = Controller->GetGridRowCount();
    // More than three blocks of rows are needed so that whole blocks can be freed on both sides of
    // the kept one.
    ASSERT_GT(Count, 3 * TKestGridRowArray::BlockSize);
    std::vector<TRowFacts> Before;
    // Visiting each row brings all four blocks into being, and the rising positions make the later
    // lookup unambiguous.
    for (int Index = 0; Index < Count; ++Index) {
        Before.push_back(Facts(Index));
        Controller->GetGridRow(Index)->SetYpos(3 * Index);
    }
    EXPECT_EQ(Controller->GetAllocatedGridRowCount(), 4 * TKestGridRowArray::BlockSize);
    // -1 and Count lie outside the grid and must be tolerated without keeping a block.
    const std::vector<int> Kept = {300, -1, Count};
    Controller->ReleaseGridRows(Kept);
    EXPECT_EQ(Controller->GetAllocatedGridRowCount(), TKestGridRowArray::BlockSize) << "the block of row 300 stays";
    // Row 600 is outside the kept block, so its position must outlive the row: 1801 lies between
    // 1800 and the next start, 1803.
    EXPECT_EQ(Controller->GetGridRowIndexAtPos(3.0f * 600 + 1), 600);
    for (int Index = 0; Index < Count; ++Index) {
        SCOPED_TRACE(Index);
        EXPECT_EQ(Facts(Index), Before[size_t(Index)]);
        EXPECT_EQ(Controller->GetGridRow(Index)->GetYpos(), 3 * Index);
    }
    EXPECT_EQ(Controller->GetGridRow(0)->GetFrozenPlace(), FrozenTop);
    Controller->Refresh();
    EXPECT_EQ(Controller->GetGridRowYpos(10), -1) << "a new layout starts without positions";
}
