// The left-to-right walk through the bottom bands, visual order, layout siblings and the
// sizing neighbour; and the keyboard walking the cells the same way.

#include "BandedTestGrid.h"

#include "KestTypes.h"

#include <gtest/gtest.h>

namespace {

QString Walk(const TKestGridBandedTableView &View, bool Forward)
{
    QStringList Captions;
    const TKestGridColumnBase *Column = nullptr;
    for (int Guard = 0; Guard < 50; ++Guard) {
        Column = Forward ? View.GetNextColumn(Column) : View.GetPrevColumn(Column);
        if (!Column)
            break;
        Captions << Column->GetCaption();
    }
    return Captions.join(QLatin1Char(' '));
}

// Bands A (a1 = C0, a2 = C1) and B (b1 = C2, b2 = C3).
struct TTwoBands
{
    TTwoBands() : Grid(4)
    {
        B = Grid.View().AddBand(QStringLiteral("B"));
        Grid.Column(2).SetBandIndex(1);
        Grid.Column(3).SetBandIndex(1);
        Grid.Layout();
    }
    TBandedTestGrid Grid;
    TKestGridTableBand *B = nullptr;
};

} // namespace

TEST(BandedNavigation, TheWalkGoesThroughTheBottomBands)
{
    TTwoBands Two;
    TKestGridBandedTableView &View = Two.Grid.View();
    Two.Grid.Column(2).SetVisible(false);
    EXPECT_EQ(View.GetNextColumn(nullptr), &Two.Grid.Column(0));
    EXPECT_EQ(View.GetNextColumn(&Two.Grid.Column(1)), &Two.Grid.Column(3));
    EXPECT_EQ(View.GetNextColumn(&Two.Grid.Column(3)), nullptr);
    EXPECT_EQ(View.GetPrevColumn(&Two.Grid.Column(3)), &Two.Grid.Column(1));
    EXPECT_EQ(Walk(View, true), QStringLiteral("C0 C1 C3"));
    EXPECT_EQ(Walk(View, false), QStringLiteral("C3 C1 C0"));
    EXPECT_EQ(View.GetFirstColumn(), &Two.Grid.Column(0));
    EXPECT_EQ(View.GetLastColumn(), &Two.Grid.Column(3));

    // A band hidden further up hides its columns from the walk.
    TKestGridTableBand *P = View.AddBand(QStringLiteral("P"));
    Two.B->SetBandIndex(View.IndexOfBand(P));
    P->SetVisible(false);
    EXPECT_EQ(Walk(View, true), QStringLiteral("C0 C1"));
    EXPECT_EQ(View.GetNextColumn(&Two.Grid.Column(1)), nullptr);
    // So is a hidden bottom band.
    P->SetVisible(true);
    Two.Grid.Band(0).SetVisible(false);
    EXPECT_EQ(Walk(View, true), QStringLiteral("C3"));
    EXPECT_EQ(Captions(View.ShownColumns()), QStringList{QStringLiteral("C3")});
}

TEST(BandedNavigation, TwoRowsFollowTheBandsList)
{
    TBandedTestGrid Grid(4);
    Grid.Column(1).SetRowIndex(1);
    Grid.Column(3).SetRowIndex(1); // list: C0 C2 C1/1 C3/1
    EXPECT_EQ(Walk(Grid.View(), true), QStringLiteral("C0 C2 C1 C3"));
    EXPECT_EQ(Captions(Grid.View().ShownColumns()), (QStringList{"C0", "C2", "C1", "C3"}));
    // Moving to another row moves in the list as well.
    Grid.Column(1).SetRowIndex(0);
    EXPECT_EQ(Walk(Grid.View(), true), QStringLiteral("C0 C2 C1 C3"));
    Grid.Column(0).SetRowIndex(1);
    EXPECT_EQ(Walk(Grid.View(), true), QStringLiteral("C2 C1 C3 C0"));
}

TEST(BandedNavigation, VisualIndexIsThePlaceAmongSiblings)
{
    TTwoBands Two;
    TKestGridBandedTableView &View = Two.Grid.View();
    TKestGridTableBand *N = View.AddBand(QStringLiteral("N"));
    TKestGridTableBand *M = View.AddBand(QStringLiteral("M"));
    N->SetBandIndex(View.IndexOfBand(Two.B));
    M->SetBandIndex(View.IndexOfBand(Two.B)); // B(N(C2 C3) M)
    EXPECT_EQ(View.GetColumnVisualIndex(Two.B), 1);
    EXPECT_EQ(View.GetColumnVisualIndex(N), 0);
    EXPECT_EQ(View.GetColumnVisualIndex(M), 1);
    EXPECT_EQ(View.GetColumnVisualIndex(&Two.Grid.Column(3)), 1);
    EXPECT_EQ(View.GetMaxVisualIndex(Two.B), 1);
    EXPECT_EQ(View.GetMaxVisualIndex(M), 1);
    EXPECT_EQ(View.GetMaxVisualIndex(&Two.Grid.Column(0)), 1);
    M->SetVisualIndex(0);
    EXPECT_EQ(Two.Grid.Tree(), QStringLiteral("Band 1(C0 C1) B(M() N(C2 C3))"));
    Two.Grid.Column(1).SetVisualIndex(0);
    EXPECT_EQ(Two.Grid.Tree(), QStringLiteral("Band 1(C1 C0) B(M() N(C2 C3))"));
    EXPECT_THROW(Two.Grid.Column(1).SetVisualIndex(2), std::out_of_range);
    // A column without band has no place.
    Two.Grid.Column(0).SetBandIndex(-1);
    EXPECT_EQ(View.GetColumnVisualIndex(&Two.Grid.Column(0)), -1);
    Two.Grid.Column(0).SetVisualIndex(0);
    EXPECT_EQ(Two.Grid.Tree(), QStringLiteral("Band 1(C1) B(M() N(C2 C3))"));
}

TEST(BandedNavigation, SizingNeighboursAndSiblings)
{
    TTwoBands Two;
    TKestGridBandedTableView &View = Two.Grid.View();
    Two.Grid.Column(1).SetRowIndex(1); // Band 1(C0 C1/1) B(C2 C3)
    std::vector<TKestGridColumnBase *> Siblings;
    View.GetLayoutSiblings(&Two.Grid.Column(3), Siblings);
    EXPECT_EQ(Captions(Siblings), (QStringList{"C2", "C3"}));
    View.GetLayoutSiblings(Two.B, Siblings);
    EXPECT_EQ(Captions(Siblings), (QStringList{"Band 1", "B"}));
    EXPECT_EQ(View.GetSizingNeighbour(&Two.Grid.Column(3)), &Two.Grid.Column(2));
    // The first column of a row sizes the band before its band.
    EXPECT_EQ(View.GetSizingNeighbour(&Two.Grid.Column(2)), &Two.Grid.Band(0));
    EXPECT_EQ(View.GetSizingNeighbour(&Two.Grid.Column(1)), nullptr);
    // Never from the left edge of the right-fixed block to outside it.
    Two.B->SetFixedKind(FixedRight);
    EXPECT_EQ(View.GetSizingNeighbour(&Two.Grid.Column(2)), nullptr);
    EXPECT_EQ(View.GetSizingNeighbour(&Two.Grid.Column(3)), &Two.Grid.Column(2));
    EXPECT_TRUE(Two.Grid.Column(3).IsShowingLast());
    EXPECT_TRUE(Two.Grid.Column(1).IsShowingFirst());
    EXPECT_TRUE(Two.Grid.Column(1).IsShowingLast());
}

TEST(BandedNavigation, TabWalksTheCellsInBandOrder)
{
    TTwoBands Two;
    TKestGridBandedTableView &View = Two.Grid.View();
    Two.Grid.Column(1).SetRowIndex(1); // the walk: C0 C1 C2 C3
    View.SetColumnVisualIndex(Two.B, 0);  // B first: C2 C3 C0 C1
    Two.Grid.Layout();
    View.SetFocusedRowIndex(0, {}, {});
    View.SetFocusedColumnIndex(2, {}, {});
    std::vector<int> Focus;
    for (int Step = 0; Step < 4; ++Step) {
        uint16_t Key = KestKeys::vkTab;
        char16_t Char = 0;
        View.ViewKeyDown(Key, Char, {});
        Focus.push_back(View.GetFocusedColumnIndex());
    }
    EXPECT_EQ(Focus, (std::vector<int>{3, 0, 1, 2}));
    EXPECT_EQ(View.GetFocusedRowIndex(), 1); // Tab wraps into the next row
}
