// The band tree: re-nesting with cycle resolution, removing bands, band identities, and
// the invariants after every case (each band in one list, no cycle, a band with nested
// bands holds no columns).

#include "BandedTestGrid.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Bands by caption: "Band 1" (with every column) is renamed A; the others are added under
// the parents given, so A's columns end in A's first bottom band.
struct TTreeSetup
{
    // One band to add. Build looks the parent up as it goes, so the parent must be A or come
    // earlier in the list.
    struct TBand
    {
        const char *Caption;
        const char *Parent; // nullptr: a root band
    };
    std::vector<TBand> Bands;
};

// Goes by list position and returns the first match, so the captions in one case must differ; null
// when no band has the caption.
TKestGridTableBand *Find(TBandedTestGrid &Grid, const QString &Caption)
{
    for (int Index = 0; Index < Grid.View().GetBandCount(); ++Index)
        if (Grid.Band(Index).GetCaption() == Caption)
            return &Grid.Band(Index);
    return nullptr;
}

// Each band is added as a root and then moved under its parent. With B under A and C under B, A's
// columns sink step by step, giving A(B(C(C0 C1))).
void Build(TBandedTestGrid &Grid, const TTreeSetup &Setup)
{
    Grid.Band(0).SetCaption(QStringLiteral("A"));
    for (const TTreeSetup::TBand &Band : Setup.Bands) {
        TKestGridTableBand *Added = Grid.View().AddBand(QString::fromLatin1(Band.Caption));
        if (Band.Parent)
            Added->SetBandIndex(Grid.View().IndexOfBand(Find(Grid, QString::fromLatin1(Band.Parent))));
    }
}

// Before and After are written as Tree() gives them: a band's caption, then its nested bands or
// columns in parentheses. In A(B(C0 C1)) X(), A and X are roots and X is empty.
struct TNestingCase
{
    const char *Name;
    TTreeSetup Setup;
    const char *Before;
    std::function<void(TBandedTestGrid &)> Change;
    const char *After;
};

void SetParent(TBandedTestGrid &Grid, const char *Band, const char *Parent)
{
    // The parent's index is looked up at the moment of the call, as indexes shift when bands are
    // removed. No parent means -1, which makes the band a root.
    Find(Grid, QString::fromLatin1(Band))->SetBandIndex(Parent ? Grid.View().IndexOfBand(Find(Grid, QString::fromLatin1(Parent))) : -1);
}

// Found by GoogleTest when it prints a parameter; without it a failure would show the bytes of the
// struct.
void PrintTo(const TNestingCase &Case, std::ostream *Os)
{
    *Os << Case.Name;
}

class BandNesting : public ::testing::TestWithParam<TNestingCase>
{
};

} // namespace

TEST_P(BandNesting, GivesTheTreeAndKeepsTheInvariants)
{
    TBandedTestGrid Grid(2);
    Build(Grid, GetParam().Setup);
    // The start is checked as well, so a fault in building the tree is not taken for a fault in
    // the change.
    ASSERT_EQ(Grid.Tree(), QString::fromLatin1(GetParam().Before));
    ASSERT_EQ(Grid.TreeFault(), QString());
    GetParam().Change(Grid);
    EXPECT_EQ(Grid.Tree(), QString::fromLatin1(GetParam().After));
    EXPECT_EQ(Grid.TreeFault(), QString());
    Grid.Layout();
}

// In the first case A goes under C, which lies below it. B, the branch that leads to C, takes A's
// place as root, and A keeps D. C now holds a band, so its columns move down to the first bottom
// band: B(C(A(D(C0 C1)))). A band put under itself gives its nested bands its own place and
// follows them: B(C0 C1) C() A() X(). Indexes of no band change nothing. The names become test
// names, so they must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, BandNesting,
    ::testing::Values(
        TNestingCase{"AUnderItsGrandchild",
                     {{{"B", "A"}, {"C", "B"}, {"D", "A"}}},
                     "A(B(C(C0 C1)) D())",
                     [](TBandedTestGrid &G) { SetParent(G, "A", "C"); },
                     "B(C(A(D(C0 C1))))"},
        TNestingCase{"AUnderItsChild",
                     {{{"B", "A"}, {"X", nullptr}}},
                     "A(B(C0 C1)) X()",
                     [](TBandedTestGrid &G) { SetParent(G, "A", "B"); },
                     "B(A(C0 C1)) X()"},
        TNestingCase{"ABandUnderItself",
                     {{{"B", "A"}, {"C", "A"}, {"X", nullptr}}},
                     "A(B(C0 C1) C()) X()",
                     [](TBandedTestGrid &G) { SetParent(G, "A", "A"); },
                     "B(C0 C1) C() A() X()"},
        TNestingCase{"ANestedBandUnderItself",
                     {{{"P", nullptr}, {"B", "P"}, {"C", "B"}, {"D", "B"}, {"Q", "P"}}},
                     "A(C0 C1) P(B(C() D()) Q())",
                     [](TBandedTestGrid &G) { SetParent(G, "B", "B"); },
                     "A(C0 C1) P(C() D() B() Q())"},
        TNestingCase{"UnderItsOwnParent",
                     {{{"B", "A"}, {"C", "A"}}},
                     "A(B(C0 C1) C())",
                     [](TBandedTestGrid &G) { SetParent(G, "B", "A"); },
                     "A(B(C0 C1) C())"},
        TNestingCase{"MinusOneOnARootBand",
                     {{{"X", nullptr}, {"Y", nullptr}}},
                     "A(C0 C1) X() Y()",
                     [](TBandedTestGrid &G) { SetParent(G, "X", nullptr); },
                     "A(C0 C1) X() Y()"},
        TNestingCase{"ANestedBandBecomesTheLastRoot",
                     {{{"B", "A"}, {"C", "A"}, {"X", nullptr}}},
                     "A(B(C0 C1) C()) X()",
                     [](TBandedTestGrid &G) { SetParent(G, "B", nullptr); },
                     "A(C()) X() B(C0 C1)"},
        TNestingCase{"IntoABottomBandWithColumns",
                     {{{"X", nullptr}}},
                     "A(C0 C1) X()",
                     [](TBandedTestGrid &G) { SetParent(G, "X", "A"); },
                     "A(X(C0 C1))"},
        TNestingCase{"AnIndexOfNoBand",
                     {{{"X", nullptr}}},
                     "A(C0 C1) X()",
                     [](TBandedTestGrid &G) { G.Band(1).SetBandIndex(7); },
                     "A(C0 C1) X()"},
        TNestingCase{"RemoveABandWithNestedBands",
                     {{{"B", "A"}, {"C", "A"}, {"X", nullptr}}},
                     "A(B(C0 C1) C()) X()",
                     [](TBandedTestGrid &G) { G.View().RemoveBand(0); },
                     "X() B(C0 C1) C()"},
        TNestingCase{"RemoveABandWithColumns",
                     {{{"X", nullptr}}},
                     "A(C0 C1) X()",
                     [](TBandedTestGrid &G) { G.View().RemoveBand(0); },
                     "X()"},
        TNestingCase{"RemoveAnIndexOfNoBand",
                     {{{"X", nullptr}}},
                     "A(C0 C1) X()",
                     [](TBandedTestGrid &G) { G.View().RemoveBand(2); },
                     "A(C0 C1) X()"}),
    [](const ::testing::TestParamInfo<TNestingCase> &Info) { return std::string(Info.param.Name); });

TEST(BandTree, RemovingABandRenumbersTheOthersWhileTheirLinksStay)
{
    TBandedTestGrid Grid(3);
    TKestGridTableBand *X = Grid.View().AddBand(QStringLiteral("X"));
    TKestGridTableBand *Y = Grid.View().AddBand(QStringLiteral("Y"));
    Y->SetBandIndex(2 - 1); // under X
    Grid.Column(2).SetBandIndex(2);
    ASSERT_EQ(Grid.Column(2).GetParentBand(), Y);
    // The indexes drop by one: X goes from 1 to 0, Y from 2 to 1, Y's parent index from 1 to 0 and
    // column 2's from 2 to 1. The pointers to the parents stay as they were.
    Grid.View().RemoveBand(0);
    EXPECT_EQ(Grid.View().IndexOfBand(X), 0);
    EXPECT_EQ(Grid.View().IndexOfBand(Y), 1);
    EXPECT_EQ(Y->GetParentBand(), X);
    EXPECT_EQ(Y->GetBandIndex(), 0);
    EXPECT_EQ(Grid.Column(2).GetParentBand(), Y);
    EXPECT_EQ(Grid.Column(2).GetBandIndex(), 1);
    // The columns of the removed band are hidden and without band.
    for (int Index : {0, 1}) {
        EXPECT_EQ(Grid.Column(Index).GetBandIndex(), -1);
        EXPECT_FALSE(Grid.Column(Index).IsVisible());
    }
    EXPECT_EQ(Grid.TreeFault(), QString());
    Grid.Layout();
}

// Removing bands lets each column go at once; the columns end as if they had left their
// bands one by one (SetBandIndex(-1) in each band's order, the bands from the last): hidden,
// without band, on the header rows that closing the rows left empty gives them, at their
// widths.
struct TReleaseCase
{
    const char *Name;
    std::vector<int> Rows;        // header row of each column, set in list order
    std::vector<int> BandOf;      // each column's band (list index), after the rows
    // With "-0", band 1 stays a root and band 2 goes under band 0. One digit limits the parents to
    // indexes 0 to 9.
    const char *Parents;          // per band after the first: '-' a root band, else the parent's digit
    bool All;                     // RemoveBands, else RemoveBand(0)
};

struct TColumnEnd
{
    int Row;
    bool Visible;
    int Band;
    float Width;
    bool operator==(const TColumnEnd &) const = default;
};

std::vector<TColumnEnd> ColumnEnds(TBandedTestGrid &Grid)
{
    std::vector<TColumnEnd> Ends;
    for (int Index = 0; Index < Grid.View().GetColumnCount(); ++Index) {
        const TKestGridBandedTableColumn &Column = Grid.Column(Index);
        Ends.push_back({Column.GetRowIndex(), Column.IsVisible(), Column.GetBandIndex(), Column.GetWidth()});
    }
    return Ends;
}

void BuildRelease(TBandedTestGrid &Grid, const TReleaseCase &Case)
{
    for (const char *Parent = Case.Parents; *Parent; ++Parent) {
        TKestGridTableBand *Band = Grid.View().AddBand(QStringLiteral("B"));
        if (*Parent != '-')
            Band->SetBandIndex(*Parent - '0');
    }
    for (int Index = 0; Index < int(Case.Rows.size()); ++Index)
        Grid.Column(Index).SetRowIndex(Case.Rows[size_t(Index)]);
    for (int Index = 0; Index < int(Case.BandOf.size()); ++Index)
        Grid.Column(Index).SetBandIndex(Case.BandOf[size_t(Index)]);
    Grid.Layout();
}

class BandRelease : public ::testing::TestWithParam<TReleaseCase>
{
};

TEST_P(BandRelease, LeavesTheColumnsAsLeavingOneByOne)
{
    const TReleaseCase &Case = GetParam();
    const int Columns = int(Case.Rows.size());
    TBandedTestGrid Fast(Columns), OneByOne(Columns);
    BuildRelease(Fast, Case);
    BuildRelease(OneByOne, Case);
    const auto LeaveOneByOne = [](TKestGridTableBand &Band) {
        // A copy, because each SetBandIndex(-1) takes the column out of the band's own list while
        // the loop runs.
        const std::vector<TKestGridBandedTableColumn *> Nested = Band.GetNestedColumns();
        for (TKestGridBandedTableColumn *Column : Nested)
            Column->SetBandIndex(-1);
    };
    // One update, as the removal makes.
    OneByOne.View().BeginUpdate();
    if (Case.All) {
        // From the last to the first, so a removal does not shift the indexes still to come.
        for (int Index = OneByOne.View().GetBandCount() - 1; Index >= 0; --Index) {
            LeaveOneByOne(OneByOne.Band(Index));
            OneByOne.View().RemoveBand(Index);
        }
        Fast.View().RemoveBands();
    } else {
        LeaveOneByOne(OneByOne.Band(0));
        OneByOne.View().RemoveBand(0);
        Fast.View().RemoveBand(0);
    }
    // Ends before the comparison, so OneByOne has done its held-back work when its columns are
    // read.
    OneByOne.View().EndUpdate();
    EXPECT_EQ(ColumnEnds(Fast), ColumnEnds(OneByOne));
    EXPECT_EQ(Fast.Tree(), OneByOne.Tree());
    EXPECT_EQ(Fast.TreeFault(), QString());
    Fast.Layout();
}

// In RowsClosingInTurn each of the rows 0, 1 and 2 is given to two columns, so a row empties only
// when its second column leaves. The parents "--10" make bands 1 and 2 roots, put band 3 under
// band 1 and band 4 under band 0, so the list ends with nested bands.
INSTANTIATE_TEST_SUITE_P(
    BandTree, BandRelease,
    ::testing::Values(TReleaseCase{"OneRow", {0, 0, 0, 0}, {}, "-", false},
                      TReleaseCase{"RowsClosingInTurn", {2, 0, 1, 0, 2, 1}, {}, "-", false},
                      TReleaseCase{"ARowLeftLast", {0, 1, 1, 0, 2}, {}, "-", false},
                      TReleaseCase{"EveryBandRootsAndNested", {1, 0, 0, 1, 0, 2}, {0, 1, 1, 2, 2, 2}, "-0", true},
                      TReleaseCase{"EveryBandNestedBelowTheLast", {0, 1, 0, 1, 0, 0}, {0, 0, 1, 1, 2, 2}, "--10", true}),
    [](const ::testing::TestParamInfo<TReleaseCase> &Info) { return std::string(Info.param.Name); });

TEST(BandTree, WalksAndLevels)
{
    TBandedTestGrid Grid(2);
    TKestGridBandedTableView &View = Grid.View();
    // One band exists, with index 0; -1 and 1 lie just outside and give null instead of failing.
    EXPECT_EQ(View.GetBand(-1), nullptr);
    EXPECT_EQ(View.GetBand(1), nullptr);
    TKestGridTableBand *A = &Grid.Band(0);
    TKestGridTableBand *B = View.AddBand(QStringLiteral("B"));
    TKestGridTableBand *C = View.AddBand(QStringLiteral("C"));
    TKestGridTableBand *D = View.AddBand(QStringLiteral("D"));
    // Builds A(B C(D)): the indexes are list positions, with C at 2.
    B->SetBandIndex(0);
    C->SetBandIndex(0);
    D->SetBandIndex(2);
    std::vector<TKestGridTableBand *> Bottom;
    // Null starts from the roots. C is left out because it holds D, so B and D are the bottom
    // bands.
    View.GetBottomLevelBands(nullptr, Bottom);
    EXPECT_EQ(Bottom, (std::vector<TKestGridTableBand *>{B, D}));
    Bottom.clear();
    View.GetBottomLevelBands(B, Bottom);
    EXPECT_TRUE(Bottom.empty()); // a bottom band yields nothing
    EXPECT_EQ(A->GetLevelCount(), 2);
    D->SetVisible(false);
    // Hiding D takes a level away, so only visible bands count; A itself is not counted, as A over
    // C and D had given 2.
    EXPECT_EQ(A->GetLevelCount(), 1);
    EXPECT_EQ(View.GetTopLevelBand(D), A);
    EXPECT_EQ(View.GetTopLevelBand(&Grid.Column(0)), A);
    EXPECT_EQ(View.ParentBandOf(&Grid.Column(0)), B);
    EXPECT_TRUE(D->IsDescendant(A));
    EXPECT_FALSE(A->IsDescendant(D));
    std::vector<TKestGridColumnBase *> Collected;
    // With true the walk goes all the way down, each band followed by what lies in it, and takes
    // hidden D too; with false, further down, it stops at A's direct children.
    View.CollectNestedColumns(A, Collected, true);
    EXPECT_EQ(Captions(Collected), (QStringList{"B", "C0", "C1", "C", "D"}));
    Collected.clear();
    View.CollectNestedColumns(A, Collected, false);
    EXPECT_EQ(Captions(Collected), (QStringList{"B", "C"}));
}

TEST(BandTree, AViewWithoutBands)
{
    TBandedTestGrid Grid(2);
    // Taking the model away removes the bands with it; the walk over no bands must then give an
    // empty list.
    Grid.View().SetModel(nullptr);
    EXPECT_EQ(Grid.View().GetBandCount(), 0);
    std::vector<TKestGridTableBand *> Bottom;
    Grid.View().GetBottomLevelBands(nullptr, Bottom);
    EXPECT_TRUE(Bottom.empty());
    // A model again makes "Band 1".
    Grid.View().SetModel(&Grid.Model());
    ASSERT_EQ(Grid.View().GetBandCount(), 1);
    EXPECT_EQ(Grid.Band(0).GetCaption(), QStringLiteral("Band 1"));
    EXPECT_EQ(Grid.View().GetTopLevelBand(&Grid.Column(1)), &Grid.Band(0));
}

TEST(BandTree, HidingABandHidesWhatLiesBelowWithoutTheirFlags)
{
    TBandedTestGrid Grid(2);
    TKestGridTableBand *B = Grid.View().AddBand(QStringLiteral("B"));
    B->SetBandIndex(0);
    // Only the first band's own flag changes. IsVisible reads an item's own flag, while
    // IsColumnVisible also asks the bands above, so B and the columns stay flagged visible though
    // nothing shows them.
    Grid.Band(0).SetVisible(false);
    EXPECT_FALSE(Grid.View().IsColumnVisible(B));
    EXPECT_FALSE(Grid.View().IsColumnVisible(&Grid.Column(0)));
    EXPECT_TRUE(B->IsVisible());
    EXPECT_TRUE(Grid.Column(0).IsVisible());
    Grid.Band(0).SetVisible(true);
    EXPECT_TRUE(Grid.View().IsColumnVisible(&Grid.Column(1)));
    Grid.Layout();
}
