/*
 * Checks the grid's selection classes, from single ranges up to the controller. TRowsHost plays
 * the grid: its Order vector maps grid rows to data rows, and its anchors look their row up again
 * on each call, so a test can reorder or drop rows under a live selection. Requests go through
 * MakeRanges into the controller's SelectRanges, and the outcome is read back as a list of cells
 * by Iterate. The last test replays random requests on plain bitmaps and compares the two cell by
 * cell.
 */
#include "KestGridRows.h"
#include "KestGridSelection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>

namespace {

// Grid rows showing data rows; anchors hold a data row and look up where it is shown now.
class TRowsHost : public TKestGridSelectionHost
{
public:
    explicit TRowsHost(int Count) : Order(size_t(Count)) { std::iota(Order.begin(), Order.end(), 0); }

    class TAnchor : public TKestGridSelectionRowAnchor
    {
    public:
        TAnchor(const TRowsHost &Host, int DataRow) : FHost(Host), FDataRow(DataRow) {}
        // Searches Order on each call instead of remembering a position. With Order reversed to 9,
        // 8, ..., 0 the anchor of data row 2 gives 7; once 2 is erased from Order it gives -1,
        // meaning the row is no longer shown.
        int GetRowIndex() const override
        {
            auto It = std::find(FHost.Order.begin(), FHost.Order.end(), FDataRow);
            return It == FHost.Order.end() ? -1 : int(It - FHost.Order.begin());
        }
        std::unique_ptr<TKestGridSelectionRowAnchor> Clone() const override
        {
            return std::make_unique<TAnchor>(FHost, FDataRow);
        }

    private:
        // A reference, not a copy: the anchor sees later changes to Order, and the host must
        // outlive it.
        const TRowsHost &FHost;
        int FDataRow;
    };

    std::unique_ptr<TKestGridSelectionRowAnchor> CreateRowAnchor(int RowIndex) override
    {
        // Keeps the data row shown at RowIndex now, not RowIndex itself. The at call throws
        // std::out_of_range for a row outside the grid, and for -1 too, which turns into a huge
        // size_t.
        return std::make_unique<TAnchor>(*this, Order.at(size_t(RowIndex)));
    }
    int GetGridRowCount() const override { return int(Order.size()); }

    std::vector<int> Order; // grid row -> data row
};

// Both corners are inclusive, so {2, 1, 4, 3} is nine cells. The random test also fills it with
// the corners in the wrong order.
struct TRect
{
    int Top, Left, Bottom, Right;
};

using TCells = std::vector<TKestGridSelectionCell>;

TKestGridSelectionRanges MakeRanges(TKestGridSelectionHost &Host, const std::vector<TRect> &Rects)
{
    TKestGridSelectionRanges Ranges;
    for (const TRect &R : Rects)
        Ranges.Add(Host, {R.Top, R.Left}, {R.Bottom, R.Right});
    return Ranges;
}

// Asks IsEnd before the first GetCell, so an empty selection yields no cells, and reads each cell
// before stepping on.
TCells Iterate(TKestGridSelection &Selection)
{
    TCells Cells;
    for (bool More = !Selection.IsEnd(); More; More = Selection.Next())
        Cells.push_back(Selection.GetCell());
    return Cells;
}

// A multiset holds a cell once for each range that covers it, so overlapping pieces show up as
// extra entries, which a set would hide.
std::multiset<std::pair<int, int>> CoveredCells(const TKestGridSelectionRanges &Ranges)
{
    std::multiset<std::pair<int, int>> Cells;
    for (int I = 0; I < Ranges.Count(); ++I)
        for (int Row = Ranges[I].GetTop(); Row <= Ranges[I].GetBottom(); ++Row)
            for (int Col = Ranges[I].GetLeft(); Col <= Ranges[I].GetRight(); ++Col)
                Cells.insert({Row, Col});
    return Cells;
}

TEST(SelectionRangeTest, CornersAreNormalisedAndRangeTestsHold)
{
    TRowsHost Host(10);
    TKestGridCellSelectionRange Range(Host, {5, 4}, {2, 1});
    EXPECT_EQ(Range.TopLeft(), (TKestGridSelectionCell{2, 1}));
    EXPECT_EQ(Range.BottomRight(), (TKestGridSelectionCell{5, 4}));
    // Both ends count: 4 - 1 + 1 columns and 5 - 2 + 1 rows.
    EXPECT_EQ(Range.GetWidth(), 4);
    EXPECT_EQ(Range.GetHeight(), 4);
    EXPECT_TRUE(Range.IsContains(TKestGridSelectionCell{5, 1}));
    EXPECT_FALSE(Range.IsContains(TKestGridSelectionCell{6, 1}));
    EXPECT_TRUE(Range.IsIntersects(TKestGridCellSelectionRange(Host, {5, 4}, {8, 8})));
    EXPECT_FALSE(Range.IsIntersects(TKestGridCellSelectionRange(Host, {6, 1}, {8, 4})));
    EXPECT_TRUE(Range.IsContains(TKestGridCellSelectionRange(Host, {3, 2}, {5, 4})));
    // The larger top and left meet the smaller bottom and right: rows max(2, 4)..min(5, 9) and
    // columns max(1, 0)..min(4, 2), which is 4,1 to 5,2.
    auto Inter = Range.Intersected(TKestGridCellSelectionRange(Host, {4, 0}, {9, 2}));
    EXPECT_EQ(Inter->TopLeft(), (TKestGridSelectionCell{4, 1}));
    EXPECT_EQ(Inter->BottomRight(), (TKestGridSelectionCell{5, 2}));
}

TEST(SelectionRangeTest, SubtractionPiecesCoverExactlyTheDifferenceWithoutOverlap)
{
    const TRect Range{2, 2, 6, 6};
    const std::vector<TRect> Cuts = {
        {4, 4, 4, 4}, // hole in the middle: four pieces whose sides would share corners
        {0, 0, 3, 3}, // top-left corner
        {5, 3, 9, 4}, // through the bottom edge
        {3, 0, 4, 9}, // horizontal band across
        {0, 0, 9, 9}, // covers all
        {0, 8, 9, 9}, // disjoint
    };
    for (const TRect &Cut : Cuts) {
        SCOPED_TRACE(testing::Message() << "cut " << Cut.Top << "," << Cut.Left << "-" << Cut.Bottom << "," << Cut.Right);
        TRowsHost Host(10);
        TKestGridCellSelectionRange R(Host, {Range.Top, Range.Left}, {Range.Bottom, Range.Right});
        TKestGridCellSelectionRange C(Host, {Cut.Top, Cut.Left}, {Cut.Bottom, Cut.Right});
        TKestGridSelectionRanges Pieces;
        SubtractRange(R, C, Pieces);
        // Holds each cell of the range outside the cut once, so a gap, an overlap or a leftover
        // cell of the cut makes the comparison fail. The hole, for example, leaves 25 - 1 = 24
        // cells.
        std::multiset<std::pair<int, int>> Expected;
        for (int Row = Range.Top; Row <= Range.Bottom; ++Row)
            for (int Col = Range.Left; Col <= Range.Right; ++Col)
                if (!C.IsContains(TKestGridSelectionCell{Row, Col}))
                    Expected.insert({Row, Col});
        EXPECT_EQ(CoveredCells(Pieces), Expected);
        EXPECT_LE(Pieces.Count(), 4);
    }
}

// The handler checks the arguments of each change event, counts the events and keeps the old
// selection as cells, so tests need no reference to it afterwards. Host is declared before
// Controller because members are constructed in declaration order and the controller is built on
// the host.
class SelectionTest : public testing::Test
{
protected:
    SelectionTest() : Host(10), Controller(Host)
    {
        Controller.OnSelectionChanged = [this](TKestGridSelectionController &Sender, TKestGridSelection &New,
                                               TKestGridSelection &Old) {
            EXPECT_EQ(&Sender, &Controller);
            EXPECT_EQ(&New, &Controller.GetSelection());
            ++Changes;
            OldCells = Iterate(Old);
        };
    }

    void Request(const std::vector<TRect> &Rects, TKestGridSelectionOperation Operation)
    {
        Controller.SelectRanges(MakeRanges(Host, Rects), Operation);
    }
    TCells Cells() { return Iterate(Controller.GetSelection()); }

    TRowsHost Host;
    TKestGridSelectionController Controller;
    int Changes = 0;
    TCells OldCells;
};

TEST_F(SelectionTest, UnselectingOneCellLeavesAHoleAndEveryOtherCellOnce)
{
    Request({{2, 1, 4, 3}}, {sopSelect});
    Request({{3, 2, 3, 2}}, {sopUnselect});
    const TCells Expected = {{2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 3}, {4, 1}, {4, 2}, {4, 3}};
    EXPECT_EQ(Cells(), Expected);
    EXPECT_LE(Controller.GetSelection().GetRanges().Count(), 4);
    EXPECT_FALSE(Controller.IsCellSelected({3, 2}));
    EXPECT_TRUE(Controller.IsRowSelected(2));
    EXPECT_FALSE(Controller.IsRowSelected(5));
}

TEST_F(SelectionTest, OverlappingRangesOfOneRequestYieldEachCellOnceInRowOrder)
{
    Request({{0, 0, 2, 2}, {1, 1, 3, 3}}, {sopSelect});
    const TCells All = Cells();
    // Nine cells in each range, less the four at rows 1..2 and columns 1..2 that both cover: 9 + 9
    // - 4 = 14.
    ASSERT_EQ(All.size(), 14u);
    for (size_t I = 1; I < All.size(); ++I)
        EXPECT_TRUE(std::pair(All[I - 1].RowIndex, All[I - 1].ColumnIndex) < std::pair(All[I].RowIndex, All[I].ColumnIndex));

    TKestGridSelection &Selection = Controller.GetSelection();
    std::vector<int> Rows = {Selection.GetRow()};
    while (Selection.NextRow())
        Rows.push_back(Selection.GetRow());
    EXPECT_EQ(Rows, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(SelectionTest, AdjacentRangesOfTheSameColumnsMerge)
{
    Request({{2, 1, 4, 3}}, {sopSelect});
    Request({{5, 1, 7, 3}}, {sopSelect});
    const TKestGridSelectionRanges &Ranges = Controller.GetSelection().GetRanges();
    ASSERT_EQ(Ranges.Count(), 1);
    EXPECT_EQ(Ranges[0].TopLeft(), (TKestGridSelectionCell{2, 1}));
    EXPECT_EQ(Ranges[0].BottomRight(), (TKestGridSelectionCell{7, 3}));
}

TEST_F(SelectionTest, InvertingAHalfOverlapSwapsTheOverlap)
{
    Request({{0, 0, 1, 1}}, {sopSelect});
    // Column 1 lies in both ranges and drops out, column 2 is new and comes in, and column 0 is
    // untouched.
    Request({{0, 1, 1, 2}}, {sopInvert});
    EXPECT_EQ(Cells(), (TCells{{0, 0}, {0, 2}, {1, 0}, {1, 2}}));
}

TEST_F(SelectionTest, DragCommitsOnlyTheLastPendingRange)
{
    Request({{0, 0, 0, 0}}, {sopSelect});
    Request({}, {sopSelect}); // commits the click before the drag
    // With sopStartCurrent a request replaces the pending one instead of committing it, so nothing
    // remains of the wider step to row 5. Without the empty request above, this first step would
    // have dropped the click on 0,0 as well.
    Request({{2, 0, 3, 0}}, {sopSelect, sopStartCurrent});
    Request({{2, 0, 5, 0}}, {sopSelect, sopStartCurrent});
    Request({{2, 0, 4, 0}}, {sopSelect, sopStartCurrent});
    EXPECT_TRUE(Controller.IsRowSelected(4));
    EXPECT_FALSE(Controller.IsRowSelected(5));
    Request({}, {sopSelect});
    EXPECT_EQ(Cells(), (TCells{{0, 0}, {2, 0}, {3, 0}, {4, 0}}));
}

TEST_F(SelectionTest, ClearSelectReportsAnEmptySelectionAndTheOldOne)
{
    Request({{1, 1, 1, 2}}, {sopSelect});
    Changes = 0;
    Controller.ClearSelect();
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(OldCells, (TCells{{1, 1}, {1, 2}}));
    EXPECT_TRUE(Cells().empty());
    // An empty request on a selection that is already empty changes nothing and raises no event.
    Controller.SelectRanges(TKestGridSelectionRanges(), {});
    EXPECT_EQ(Changes, 1);
}

TEST_F(SelectionTest, AllSelectedWhenEveryRowIsCovered)
{
    // One column is enough, since the question is asked by rows; rows 0..8 still leave out the
    // last of the ten.
    Request({{0, 3, 8, 3}}, {sopSelect});
    EXPECT_FALSE(Controller.IsAllSelected());
    Request({{9, 3, 9, 3}}, {sopSelect});
    EXPECT_TRUE(Controller.IsAllSelected());
    Request({{4, 3, 4, 3}}, {sopUnselect});
    EXPECT_FALSE(Controller.IsAllSelected());
}

TEST_F(SelectionTest, RangesFollowTheirRowsAndVanishWithThem)
{
    Request({{2, 0, 4, 0}}, {sopSelect});
    std::reverse(Host.Order.begin(), Host.Order.end()); // data rows 2..4 now at grid rows 5..7
    EXPECT_TRUE(Controller.IsRowSelected(5));
    EXPECT_FALSE(Controller.IsRowSelected(2));
    EXPECT_EQ(Cells(), (TCells{{5, 0}, {6, 0}, {7, 0}}));

    Host.Order.erase(std::find(Host.Order.begin(), Host.Order.end(), 2)); // an anchor row filtered out
    // Data row 4 is still shown at grid row 5, but the range has lost the anchor on data row 2 and
    // selects nothing any more. The next request drops it, which leaves one range.
    EXPECT_FALSE(Controller.IsRowSelected(5));
    Request({{0, 1, 0, 1}}, {sopSelect});
    EXPECT_EQ(Controller.GetSelection().GetRanges().Count(), 1);
    EXPECT_EQ(Cells(), (TCells{{0, 1}}));
}

TEST(SelectionIteratorTest, NextOnAChangedSelectionStandsOnTheFirstCell)
{
    TRowsHost Host(5);
    TKestGridSelection Selection;
    Selection.AssignRanges(MakeRanges(Host, {{1, 1, 2, 1}}));
    // After AssignRanges the first Next stands on the first cell rather than passing it. The range
    // has two cells, so the third Next returns false.
    EXPECT_TRUE(Selection.Next());
    EXPECT_EQ(Selection.GetCell(), (TKestGridSelectionCell{1, 1}));
    EXPECT_TRUE(Selection.Next());
    EXPECT_FALSE(Selection.Next());
    EXPECT_TRUE(Selection.IsEnd());
    Selection.Empty();
    EXPECT_FALSE(Selection.Next());
}

TEST(GridCellComparerTest, RowDifferenceThenColumnDifference)
{
    struct TCase
    {
        int LeftRow, LeftColumn, RightRow, RightColumn, Expected;
    };
    // Expected is the difference itself, not just its sign: 2 - 7 = -5 by rows, or 4 - 1 = 3 by
    // columns within one row.
    const TCase Cases[] = {
        {2, 5, 7, 1, -5}, // the row decides, whatever the columns
        {7, 1, 2, 5, 5},
        {3, 4, 3, 1, 3}, // same row: the column difference
        {3, 1, 3, 4, -3},
        {3, 4, 3, 4, 0},
        {-1, 0, 0, 0, -1}, // a cell on no row comes first
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.LeftRow << "," << C.LeftColumn << " vs " << C.RightRow << ","
                                        << C.RightColumn);
        EXPECT_EQ(TGridCellComparer::Compare(TKestGridCell(nullptr, C.LeftRow, C.LeftColumn),
                                             TKestGridCell(nullptr, C.RightRow, C.RightColumn)),
                  C.Expected);
        EXPECT_EQ(TGridCellComparer::Compare(TKestGridSelectionCell{C.LeftRow, C.LeftColumn},
                                             TKestGridSelectionCell{C.RightRow, C.RightColumn}),
                  C.Expected);
    }
}

// Random request sequences against a per-cell model of the same requests.
TEST(SelectionPropertyTest, MatchesACellBitmapModel)
{
    constexpr int Rows = 8, Cols = 6;
    std::mt19937 Random(20261215);
    // Plain modulo on mt19937, whose output the standard fixes, gives the same sequence with each
    // standard library; the library's distributions do not promise that. N must be above zero.
    auto Pick = [&](int N) { return int(Random() % unsigned(N)); };
    using TBitmap = std::vector<bool>;
    auto Index = [](int R, int C) { return size_t(R * Cols + C); };
    for (int Run = 0; Run < 60; ++Run) {
        TRowsHost Host(Rows);
        TKestGridSelectionController Controller(Host);
        TBitmap Committed(Rows * Cols), Pending(Rows * Cols);
        TKestGridSelectionOperator PendingOp = sopSelect;
        // A is the committed state of a cell and B the pending one. PendingOp is captured by
        // reference, so the result depends on the operator in force at the call: with A and B both
        // set, select gives true, unselect and invert give false.
        auto Combine = [&](bool A, bool B) {
            return PendingOp == sopUnselect ? A && !B : PendingOp == sopInvert ? A != B : A || B;
        };
        for (int Step = 0; Step < 8; ++Step) {
            // Yields the values 1 to 3, so the numbering of the enum matters here. Combine treats
            // a value that is neither unselect nor invert as a select.
            const auto Op = TKestGridSelectionOperator(1 + Pick(3));
            TKestGridSelectionOperation Operation{Op};
            if (Pick(5) == 0)
                Operation.Include(sopClear);
            if (Pick(3) == 0)
                Operation.Include(sopStartCurrent);
            std::vector<TRect> Rects;
            for (int N = Pick(3) + 1; N > 0; --N)
                Rects.push_back({Pick(Rows), Pick(Cols), Pick(Rows), Pick(Cols)});
            Controller.SelectRanges(MakeRanges(Host, Rects), Operation);

            if (Operation.Contains(sopClear))
                Committed = Pending = TBitmap(Rows * Cols);
            // Commits the previous request under its own operator, so PendingOp may change only
            // after this block. With sopStartCurrent the previous request never reaches Committed
            // and is overwritten below.
            if (!Operation.Contains(sopStartCurrent)) {
                for (size_t I = 0; I < Committed.size(); ++I)
                    Committed[I] = Combine(Committed[I], Pending[I]);
                Pending = TBitmap(Rows * Cols);
            }
            PendingOp = Op;
            Pending = TBitmap(Rows * Cols);
            // Cells are set, not toggled, so overlapping ranges of one request count once even
            // under sopInvert. The corners come in random order, hence min and max: rows 5 and 2
            // cover 2..5.
            for (const TRect &R : Rects)
                for (int Row = std::min(R.Top, R.Bottom); Row <= std::max(R.Top, R.Bottom); ++Row)
                    for (int Col = std::min(R.Left, R.Right); Col <= std::max(R.Left, R.Right); ++Col)
                        Pending[Index(Row, Col)] = true;

            // Gathered row by row and left to right, the order in which the selection has to
            // iterate, so the two lists compare directly.
            TCells Expected;
            for (int Row = 0; Row < Rows; ++Row)
                for (int Col = 0; Col < Cols; ++Col)
                    if (Combine(Committed[Index(Row, Col)], Pending[Index(Row, Col)])) {
                        Expected.push_back({Row, Col});
                        ASSERT_TRUE(Controller.IsCellSelected({Row, Col})) << Run << "/" << Step;
                    } else {
                        ASSERT_FALSE(Controller.IsCellSelected({Row, Col})) << Run << "/" << Step;
                    }
            ASSERT_EQ(Iterate(Controller.GetSelection()), Expected) << Run << "/" << Step;
        }
    }
}

} // namespace
