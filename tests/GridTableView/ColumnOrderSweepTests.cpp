// The table view's answers about column places (list index, visual index, shown walk and
// neighbours, fixed blocks) checked against plain walks of its lists after every step of
// seeded random edits: moves, hides and shows, fixed kinds, columns added and removed.

#include "TableTestGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

// What the view must answer, found by walking its lists.
void ExpectPlacesAnswered(const TKestGridTableView &View, const std::string &Where)
{
    // The visual list holds hidden columns as well as shown ones, so it gives the reference order
    // for every check below.
    const std::vector<TKestGridColumnBase *> &Visual = View.GetColumnVisualIndexies();
    std::vector<TKestGridColumnBase *> Shown;
    for (TKestGridColumnBase *Column : Visual)
        if (View.IsColumnVisible(Column))
            Shown.push_back(Column);
    // A failed ASSERT leaves only this helper, not the test that called it, so a caller that must
    // stop has to ask HasFatalFailure itself.
    ASSERT_EQ(View.ShownColumns(), Shown) << Where;
    ASSERT_EQ(View.GetVisibleColumnCount(), int(Shown.size())) << Where;
    ASSERT_EQ(Visual.size(), size_t(View.GetColumnCount())) << Where;
    // Hidden columns count too, because the fixed block ranges checked below are in visual
    // indexes, where a hidden column keeps its place.
    int Left = 0, Right = 0;
    for (TKestGridColumnBase *Column : Visual) {
        const auto Kind = View.GetColumnFixedKind(static_cast<TKestGridTableColumnBase *>(Column));
        Left += Kind == FixedLeft;
        Right += Kind == FixedRight;
    }
    for (int Index = 0; Index < View.GetColumnCount(); ++Index) {
        TKestGridColumnBase *Column = View.GetColumn(Index);
        ASSERT_EQ(View.GetColumnListIndex(Column), Index) << Where;
        ASSERT_EQ(Column->GetIndex(), Index) << Where;
        // A column missing from the visual list would get Place equal to the list's size, which is
        // no valid index, so the next check would fail.
        const int Place = int(std::find(Visual.begin(), Visual.end(), Column) - Visual.begin());
        ASSERT_EQ(View.GetColumnVisualIndex(Column), Place) << Where;
        const auto InShown = std::find(Shown.begin(), Shown.end(), Column);
        // A hidden column has no place among the shown ones and must answer -1, while its visual
        // index stays valid.
        ASSERT_EQ(View.LayoutSiblingIndex(Column), InShown == Shown.end() ? -1 : int(InShown - Shown.begin())) << Where;
        // Neighbours: the next and previous shown columns in visual order.
        TKestGridColumnBase *Next = nullptr, *Prev = nullptr;
        // The search starts from the column's visual place and not from its shown place, so a
        // hidden column has neighbours to check as well. It ends at the first shown column, and
        // null means that none follows.
        for (int After = Place + 1; After < int(Visual.size()) && !Next; ++After)
            if (View.IsColumnVisible(Visual[size_t(After)]))
                Next = Visual[size_t(After)];
        for (int Before = Place - 1; Before >= 0 && !Prev; --Before)
            if (View.IsColumnVisible(Visual[size_t(Before)]))
                Prev = Visual[size_t(Before)];
        ASSERT_EQ(View.GetNextColumn(Column), Next) << Where << ", column " << Index;
        ASSERT_EQ(View.GetPrevColumn(Column), Prev) << Where << ", column " << Index;
        int First = 0, Last = 0;
        View.GetFixedBlockRange(Column, First, Last);
        const auto Kind = View.GetColumnFixedKind(static_cast<TKestGridTableColumnBase *>(Column));
        const int Count = int(Visual.size());
        // The blocks lie in the order left, unfixed, right. With 8 columns, 2 fixed left and 1
        // fixed right, the ranges are 0 to 1, 2 to 6 and 7 to 7.
        ASSERT_EQ(First, Kind == FixedLeft ? 0 : Kind == FixedNone ? Left : Count - Right) << Where;
        ASSERT_EQ(Last, Kind == FixedLeft ? Left - 1 : Kind == FixedNone ? Count - Right - 1 : Count - 1) << Where;
    }
    // The fixed block boundaries: the last left-fixed and the first right-fixed shown column.
    TKestGridTableColumnBase *LastLeft = nullptr, *FirstRight = nullptr;
    // Only shown columns can be boundaries, so either answer may be null although its block holds
    // hidden columns. The left one is overwritten until the last match, the right one is kept from
    // the first.
    for (TKestGridColumnBase *Column : Shown) {
        auto *TableColumn = static_cast<TKestGridTableColumnBase *>(Column);
        const auto Kind = View.GetColumnFixedKind(TableColumn);
        if (Kind == FixedLeft)
            LastLeft = TableColumn;
        else if (Kind == FixedRight && !FirstRight)
            FirstRight = TableColumn;
    }
    TKestGridTableColumnBase *AnsweredLeft = nullptr, *AnsweredRight = nullptr;
    View.GetFixedBoundaryColumns(AnsweredLeft, AnsweredRight);
    ASSERT_EQ(AnsweredLeft, LastLeft) << Where;
    ASSERT_EQ(AnsweredRight, FirstRight) << Where;
    ASSERT_EQ(View.GetFirstColumn(), Shown.empty() ? nullptr : Shown.front()) << Where;
    ASSERT_EQ(View.GetLastColumn(), Shown.empty() ? nullptr : Shown.back()) << Where;
}

TEST(ColumnOrderSweep, PlacesFollowRandomEdits)
{
    for (const unsigned Seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        // Seeds 1 to 6 give 8, 13, 18, 23, 28 and 33 columns at the start.
        const int Columns = 3 + int(Seed) * 5;
        TTableTestGrid Grid(Columns, 3);
        TKestGridTableView &View = Grid.View();
        // The engine's sequence is fixed by the standard, and plain remainders are used in place
        // of a library distribution, so the seed and step in a failure message replay the same
        // edits.
        std::mt19937 Random(Seed);
        ExpectPlacesAnswered(View, "seed " + std::to_string(Seed) + ", start");
        for (int Step = 0; Step < 120; ++Step) {
            const int Count = View.GetColumnCount();
            // The reference may name the very column that the removal below deletes, so it must
            // not be used after the switch.
            TKestGridTableColumn &Column = Grid.Column(int(Random() % unsigned(Count)));
            switch (Random() % 6) {
            case 0:
            case 1:
                // The place is drawn from the whole list and may fall outside the column's fixed
                // block. Where the column ends up is not checked here, only that the view's
                // answers agree with its lists afterwards.
                Column.SetVisualIndex(int(Random() % unsigned(Count)));
                break;
            case 2:
                Column.SetVisible(!Column.IsVisible());
                break;
            case 3:
                Column.SetFixedKind(TKestGridColumnFixedKind(Random() % 3));
                break;
            case 4:
                // At least two columns remain after a removal, which keeps Count above zero for
                // the remainders in later steps.
                if (Count > 2)
                    View.RemoveColumn(int(Random() % unsigned(Count)));
                break;
            default:
                View.AddColumn(int(Random() % unsigned(Grid.Model().GetColumnCount({}))), QStringLiteral("Added"));
                break;
            }
            // Layout is called only after steps 9, 19 and so on, so the other checks also cover
            // answers given before an explicit layout follows the edit.
            if (Step % 10 == 9)
                Grid.Layout();
            ExpectPlacesAnswered(View, "seed " + std::to_string(Seed) + ", step " + std::to_string(Step));
            // Without this the sweep would go on after a failed check and report the same broken
            // state at each later step.
            if (HasFatalFailure())
                return;
        }
    }
}

} // namespace

// Placing many columns at once (as a layout load does) ends in the order, numbering and
// walks that placing them one by one gives, fixed blocks, repeated columns and places
// outside a column's block included.
TEST(ColumnOrderSweep, PlacingColumnsInTurnEndsAsPlacingThemOneByOne)
{
    constexpr int Columns = 40;
    for (unsigned Seed = 1; Seed <= 12; ++Seed) {
        // Both grids start equal and receive the same fixed kinds, so a difference at the end can
        // come only from the way the columns were placed.
        TTableTestGrid AtOnce(Columns, 3), OneByOne(Columns, 3);
        std::mt19937 Random(Seed);
        for (int Index = 0; Index < Columns; ++Index) {
            const unsigned Pick = Random() % 10;
            const TKestGridColumnFixedKind Kind = Pick == 0 ? FixedLeft : Pick == 1 ? FixedRight : FixedNone;
            AtOnce.Column(Index).SetFixedKind(Kind);
            OneByOne.Column(Index).SetFixedKind(Kind);
        }
        // The entries point at columns of AtOnce, the view that will place them. Their order
        // matters, since each move starts from the order that the moves before it left.
        TKestGridTableView::TColumnPlaces Places;
        for (int Move = 0; Move < 30; ++Move) {
            const int Index = int(Random() % Columns);
            const int Place = int(Random() % Columns);
            Places.emplace_back(&AtOnce.Column(Index), Place);
            int First = 0, Last = 0;
            OneByOne.View().GetLayoutVisualIndexRange(&OneByOne.Column(Index), First, Last);
            // The reference path limits the place itself: if the column's range is 4 to 36, a
            // drawn place of 38 becomes 36.
            const int Target = std::clamp(Place, First, Last);
            if (Target != OneByOne.View().GetColumnVisualIndex(&OneByOne.Column(Index)))
                OneByOne.View().SetColumnVisualIndex(&OneByOne.Column(Index), Target);
        }
        // The places go in as drawn, not limited, so this call has to bring them into each
        // column's range itself to match the other grid.
        AtOnce.View().PlaceColumnsInTurn(Places);
        const std::string Where = "seed " + std::to_string(Seed);
        // The orders are compared as numbers because the two grids own different column objects,
        // whose pointers could not match.
        EXPECT_EQ(AtOnce.VisualOrder(), OneByOne.VisualOrder()) << Where;
        ExpectPlacesAnswered(AtOnce.View(), Where);
    }
}
