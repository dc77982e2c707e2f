// Banded columns in bands and header rows, and widths both ways between bands and
// columns, with the fixed kinds that live in the root bands.

#include "BandedTestGrid.h"

#include "KestGridModelController.h"
#include "KestGridTableCells.h"
#include "KestGridTableRowsLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>

namespace {

struct TRowCase
{
    const char *Name;
    std::function<void(TBandedTestGrid &)> Change;
    const char *After;
};

void PrintTo(const TRowCase &Case, std::ostream *Os)
{
    *Os << Case.Name;
}

class ColumnRows : public ::testing::TestWithParam<TRowCase>
{
};

// C2 and C3 of four columns in row 1.
void TwoRows(TBandedTestGrid &Grid)
{
    Grid.Column(2).SetRowIndex(1);
    Grid.Column(3).SetRowIndex(1);
}

} // namespace

TEST_P(ColumnRows, GiveTheRows)
{
    TBandedTestGrid Grid(4);
    GetParam().Change(Grid);
    EXPECT_EQ(Grid.Tree(), QString::fromLatin1(GetParam().After));
    EXPECT_EQ(Grid.TreeFault(), QString());
    EXPECT_EQ(Grid.RowGap(), QString());
    for (int Index = 0; Index < Grid.View().GetColumnCount(); ++Index)
        if (!Grid.Column(Index).GetParentBand())
            EXPECT_EQ(Grid.Column(Index).GetRowIndex(), 0) << Index;
    Grid.Layout();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnRows,
    ::testing::Values(
        TRowCase{"TwoRows", TwoRows, "Band 1(C0 C1 C2/1 C3/1)"},
        TRowCase{"BeyondTheRowsOpensOneAfterTheLastShown",
                 [](TBandedTestGrid &G) {
                     TwoRows(G);
                     G.Column(0).SetRowIndex(5);
                 },
                 "Band 1(C1 C2/1 C3/1 C0/2)"},
        TRowCase{"IntoAnEarlierRowAfterItsLastShownColumn",
                 [](TBandedTestGrid &G) {
                     TwoRows(G);
                     G.Column(3).SetRowIndex(0);
                 },
                 "Band 1(C0 C1 C3 C2/1)"},
        TRowCase{"TheOnlyColumnStaysInRowZero",
                 [](TBandedTestGrid &G) {
                     TKestGridTableBand *B = G.View().AddBand(QStringLiteral("B"));
                     G.Column(3).SetBandIndex(G.View().IndexOfBand(B));
                     G.Column(3).SetRowIndex(1);
                 },
                 "Band 1(C0 C1 C2) B(C3)"},
        TRowCase{"EmptyingRowZeroClosesIt",
                 [](TBandedTestGrid &G) {
                     TwoRows(G);
                     G.Column(0).SetRowIndex(1);
                     G.Column(1).SetRowIndex(1);
                 },
                 "Band 1(C2 C3 C0 C1)"},
        TRowCase{"ANegativeRowIsRowZero",
                 [](TBandedTestGrid &G) {
                     TwoRows(G);
                     G.Column(2).SetRowIndex(-3);
                 },
                 "Band 1(C0 C1 C2 C3/1)"},
        TRowCase{"ANewTopRow",
                 [](TBandedTestGrid &G) {
                     TwoRows(G);
                     G.View().CreateColumnRow(0, &G.Column(3));
                 },
                 "Band 1(C3 C0/1 C1/1 C2/2)"},
        TRowCase{"AColumnEntersAnEmptyBandInRowZero",
                 [](TBandedTestGrid &G) {
                     G.Column(3).SetRowIndex(1);
                     TKestGridTableBand *B = G.View().AddBand(QStringLiteral("B"));
                     G.Column(3).SetBandIndex(G.View().IndexOfBand(B));
                 },
                 "Band 1(C0 C1 C2) B(C3)"},
        TRowCase{"AColumnKeepsItsRowInABandThatHasIt",
                 [](TBandedTestGrid &G) {
                     TwoRows(G);
                     TKestGridTableBand *B = G.View().AddBand(QStringLiteral("B"));
                     G.Column(1).SetBandIndex(G.View().IndexOfBand(B));
                     G.Column(3).SetBandIndex(G.View().IndexOfBand(B));
                     G.Column(2).SetBandIndex(G.View().IndexOfBand(B));
                 },
                 "Band 1(C0) B(C1 C3/1 C2/1)"},
        TRowCase{"ARowBeyondTheBandsRowsIsANewLastRow",
                 [](TBandedTestGrid &G) {
                     TwoRows(G);
                     G.Column(1).SetRowIndex(2);
                     TKestGridTableBand *B = G.View().AddBand(QStringLiteral("B"));
                     G.Column(3).SetBandIndex(G.View().IndexOfBand(B));
                     G.Column(1).SetBandIndex(G.View().IndexOfBand(B));
                 },
                 "Band 1(C0 C2/1) B(C3 C1/1)"},
        TRowCase{"ALeavingColumnClosesItsRow",
                 [](TBandedTestGrid &G) {
                     G.Column(1).SetRowIndex(1);
                     G.Column(2).SetRowIndex(2);
                     G.Column(1).SetBandIndex(-1);
                 },
                 "Band 1(C0 C3 C2/1)"},
        TRowCase{"OutsideEveryBandAColumnHasNoRow",
                 [](TBandedTestGrid &G) {
                     G.Column(1).SetRowIndex(1);
                     G.Column(1).SetBandIndex(-1);
                     G.Column(1).SetBandIndex(0);
                 },
                 "Band 1(C0 C2 C3 [C1])"},
        TRowCase{"NestingABandKeepsTheRowsOfItsColumns",
                 [](TBandedTestGrid &G) {
                     TwoRows(G);
                     G.Column(0).SetRowIndex(1);
                     TKestGridTableBand *N = G.View().AddBand(QStringLiteral("N"));
                     N->SetBandIndex(0);
                 },
                 "Band 1(N(C1 C2/1 C3/1 C0/1))"},
        TRowCase{"MinusOneHidesAndBackDoesNotShow",
                 [](TBandedTestGrid &G) {
                     G.Column(1).SetBandIndex(-1);
                     G.Column(1).SetBandIndex(0);
                 },
                 "Band 1(C0 C2 C3 [C1])"},
        TRowCase{"ANonBottomBandTakesItsFirstBottomBand",
                 [](TBandedTestGrid &G) {
                     TKestGridTableBand *P = G.View().AddBand(QStringLiteral("P"));
                     TKestGridTableBand *Q = G.View().AddBand(QStringLiteral("Q"));
                     TKestGridTableBand *R = G.View().AddBand(QStringLiteral("R"));
                     Q->SetBandIndex(G.View().IndexOfBand(P));
                     R->SetBandIndex(G.View().IndexOfBand(P));
                     G.Column(0).SetBandIndex(G.View().IndexOfBand(P));
                 },
                 "Band 1(C1 C2 C3) P(Q(C0) R())"}),
    [](const ::testing::TestParamInfo<TRowCase> &Info) { return std::string(Info.param.Name); });

TEST(BandedColumns, FiveFieldsGoIntoBandOne)
{
    TBandedTestGrid Grid(5);
    ASSERT_EQ(Grid.View().GetBandCount(), 1);
    EXPECT_EQ(Grid.Band(0).GetCaption(), QStringLiteral("Band 1"));
    EXPECT_FLOAT_EQ(Grid.Band(0).GetWidth(), 325);
    EXPECT_EQ(Grid.Tree(), QStringLiteral("Band 1(C0 C1 C2 C3 C4)"));
    EXPECT_EQ(Grid.View().GetColumnRowCount(&Grid.Band(0)), 1);
}

TEST(BandedColumns, ANewRowUngroupsTheColumn)
{
    TBandedTestGrid Grid(3);
    Grid.Column(2).SetGroupIndex(0);
    ASSERT_EQ(Grid.View().GetGroupColumnCount(), 1);
    Grid.View().CreateColumnRow(0, &Grid.Column(2));
    EXPECT_EQ(Grid.View().GetGroupColumnCount(), 0);
    EXPECT_EQ(Grid.Tree(), QStringLiteral("Band 1(C2 C0/1 C1/1)"));
}

TEST(BandedColumns, WidthsGoToTheBandAndItsAncestorsExceptWhileALayoutLoads)
{
    TBandedTestGrid Grid(3);
    TKestGridBandedTableView &View = Grid.View();
    TKestGridTableBand *P = View.AddBand(QStringLiteral("P"));
    TKestGridTableBand *B = View.AddBand(QStringLiteral("B"));
    B->SetBandIndex(View.IndexOfBand(P));
    Grid.Column(0).SetBandIndex(View.IndexOfBand(B)); // B's only column: B takes its width
    EXPECT_FLOAT_EQ(B->GetWidth(), 65);
    EXPECT_FLOAT_EQ(P->GetWidth(), 65);
    Grid.Column(1).SetWidth(80);
    Grid.Column(1).SetBandIndex(View.IndexOfBand(B));
    EXPECT_FLOAT_EQ(B->GetWidth(), 145);
    EXPECT_FLOAT_EQ(P->GetWidth(), 145);
    EXPECT_FLOAT_EQ(Grid.Band(0).GetWidth(), 65); // "Band 1" gave up C0 and C1
    Grid.Column(0).SetBandIndex(-1);
    EXPECT_FLOAT_EQ(B->GetWidth(), 80);
    EXPECT_FLOAT_EQ(P->GetWidth(), 80);

    View.SetLayoutLoading(true);
    Grid.Column(2).SetBandIndex(View.IndexOfBand(B));
    View.SetLayoutLoading(false);
    EXPECT_FLOAT_EQ(B->GetWidth(), 80);
    EXPECT_FLOAT_EQ(P->GetWidth(), 80);
    EXPECT_FLOAT_EQ(Grid.Band(0).GetWidth(), 65);
    Grid.Layout();
}

TEST(BandWidths, RowsFitTheBand)
{
    TBandedTestGrid Grid(5);
    for (int Index : {2, 3, 4})
        Grid.Column(Index).SetRowIndex(1);
    for (int Index = 0; Index < 5; ++Index)
        Grid.Column(Index).ApplyWidth(100);
    Grid.Band(0).ApplyWidth(300);
    Grid.Layout(); // the header cells take their visibility
    for (int Index = 0; Index < 5; ++Index)
        Grid.Column(Index).ApplyWidth(100);
    Grid.Band(0).ApplyWidth(300);
    Grid.Band(0).LayoutColumnRows(nullptr);
    const std::vector<float> Expected = {150, 150, 100, 100, 100};
    for (int Index = 0; Index < 5; ++Index)
        EXPECT_FLOAT_EQ(Grid.Column(Index).GetWidth(), Expected[size_t(Index)]) << "C" << Index;
}

TEST(BandWidths, SizingAColumnWidensItsBandAndTheBandsAbove)
{
    TBandedTestGrid Grid(4);
    TKestGridBandedTableView &View = Grid.View();
    TKestGridTableBand *P = View.AddBand(QStringLiteral("P"));
    Grid.Band(0).SetBandIndex(View.IndexOfBand(P));
    TwoRows(Grid);
    for (int Index = 0; Index < 4; ++Index)
        Grid.Column(Index).ApplyWidth(100);
    Grid.Band(0).ApplyWidth(200);
    P->ApplyWidth(200);
    Grid.Layout();
    Grid.Column(0).SetWidth(150);
    EXPECT_FLOAT_EQ(Grid.Band(0).GetWidth(), 250);
    EXPECT_FLOAT_EQ(P->GetWidth(), 250);
    EXPECT_FLOAT_EQ(Grid.Column(1).GetWidth(), 100);
    EXPECT_FLOAT_EQ(Grid.Column(2).GetWidth() + Grid.Column(3).GetWidth(), 250);
    Grid.Layout();
    EXPECT_EQ(Grid.Cell(*P).GetWidth(), 250);
}

TEST(BandWidths, UnderColumnAutoWidthTheRowGivesWay)
{
    TBandedTestGrid Grid(2);
    Grid.Options().SetColumnAutoWidth(true);
    Grid.Layout();
    // A data area of 200.
    Grid.Grid().resize(Grid.Grid().width() - Grid.View().GetDataAreaWidth() + 200, Grid.Grid().height());
    Grid.Layout();
    ASSERT_EQ(Grid.View().GetDataAreaWidth(), 200);
    ASSERT_FLOAT_EQ(Grid.Band(0).GetWidth(), 200);
    ASSERT_FLOAT_EQ(Grid.Column(0).GetWidth(), 100);
    Grid.Column(0).SetWidth(150);
    EXPECT_FLOAT_EQ(Grid.Column(0).GetWidth(), 150);
    EXPECT_FLOAT_EQ(Grid.Column(1).GetWidth(), 50);
    EXPECT_FLOAT_EQ(Grid.Band(0).GetWidth(), 200);
    // The last shown column cannot be sized on its own, but through its band it may.
    EXPECT_TRUE(Grid.View().CanUserSizeColumn(&Grid.Column(1)));
    Grid.Band(0).SetHorSizingEnabled(false);
    EXPECT_FALSE(Grid.View().CanUserSizeColumn(&Grid.Column(1)));
    EXPECT_TRUE(Grid.View().CanUserSizeColumn(&Grid.Column(0)));
}

TEST(BandWidths, MinimumWidths)
{
    TBandedTestGrid Grid(4);
    TKestGridBandedTableView &View = Grid.View();
    // Nested bands of 30 and 40 under a band of its own minimum 20.
    TKestGridTableBand *P = View.AddBand(QStringLiteral("P"));
    TKestGridTableBand *X = View.AddBand(QStringLiteral("X"));
    TKestGridTableBand *Y = View.AddBand(QStringLiteral("Y"));
    X->SetBandIndex(View.IndexOfBand(P));
    Y->SetBandIndex(View.IndexOfBand(P));
    X->SetMinWidth(30);
    Y->SetMinWidth(40);
    EXPECT_FLOAT_EQ(View.GetColumnMinWidth(P), 70);
    P->SetMinWidth(90);
    EXPECT_FLOAT_EQ(View.GetColumnMinWidth(P), 90);
    // A bottom band whose rows need 60 and 90.
    TwoRows(Grid);
    for (int Index : {0, 1})
        Grid.Column(Index).SetMinWidth(30);
    for (int Index : {2, 3})
        Grid.Column(Index).SetMinWidth(45);
    EXPECT_FLOAT_EQ(View.GetColumnMinWidth(&Grid.Band(0)), 90);
    Grid.Options().SetZoomFactor(2);
    EXPECT_FLOAT_EQ(View.GetColumnMinWidth(&Grid.Band(0)), 180);
}

// A band next to a sibling whose columns are at their minimums, with the parent at or just
// above the minimum of both: every fit takes each band's content into account, so the
// bands fill their parent, a second layout changes no width and save -> load -> save
// gives the same bytes. The sibling is empty, holds only hidden columns or a shown one;
// under ColumnAutoWidth the root bands share a data area just above their minimums.
TEST(BandWidths, AFitAtTheMinimumsIsAFixedPoint)
{
    for (const bool AutoWidth : {false, true}) {
        for (int Columns = 1; Columns <= 4; ++Columns) {
            for (int Sibling = 0; Sibling < 3; ++Sibling) {
                for (int Extra = 0; Extra <= 5; ++Extra) {
                    TBandedTestGrid Grid(Columns + 1, 5, 900);
                    TKestGridBandedTableView &View = Grid.View();
                    Grid.Options().SetColumnAutoWidth(AutoWidth);
                    TKestGridTableBand &A = Grid.Band(0);
                    TKestGridTableBand *B = View.AddBand(QStringLiteral("B"));
                    TKestGridTableBand *P = View.AddBand(QStringLiteral("P"));
                    TKestGridTableBand *Q = View.AddBand(QStringLiteral("Q"));
                    A.SetBandIndex(View.IndexOfBand(P));
                    B->SetBandIndex(View.IndexOfBand(P));
                    TKestGridBandedTableColumn &Last = Grid.Column(Columns);
                    if (Sibling == 0)
                        Last.SetBandIndex(View.IndexOfBand(Q));
                    else
                        Last.SetBandIndex(View.IndexOfBand(B));
                    Last.SetVisible(Sibling == 2);
                    for (int Index = 0; Index < Columns; ++Index)
                        Grid.Column(Index).SetWidth(20);
                    B->SetWidth(float(20 + 3 * Extra));
                    Grid.Layout();
                    if (AutoWidth) {
                        const int Area = int(View.GetColumnMinWidth(P) + View.GetColumnMinWidth(Q)) + Extra;
                        Grid.Grid().resize(Grid.Grid().width() - View.GetDataAreaWidth() + Area, Grid.Grid().height());
                    } else {
                        P->SetWidth(View.GetColumnMinWidth(P) + float(Extra));
                    }
                    Grid.Layout();
                    const std::string Case = QStringLiteral("%1 columns, sibling %2, %3 above the minimum%4")
                                                 .arg(Columns).arg(Sibling).arg(Extra).arg(AutoWidth ? ", auto width" : "")
                                                 .toStdString();
                    EXPECT_EQ(Grid.FillFault(), QString()) << Case;
                    const QByteArray Bytes = SaveLayoutBytes(Grid.Grid());
                    Grid.Layout();
                    EXPECT_EQ(SaveLayoutBytes(Grid.Grid()).toStdString(), Bytes.toStdString()) << Case;
                    ASSERT_TRUE(LoadLayoutBytes(Grid.Grid(), Bytes)) << Case;
                    Grid.Layout();
                    EXPECT_EQ(SaveLayoutBytes(Grid.Grid()).toStdString(), Bytes.toStdString()) << Case;
                    if (HasFailure())
                        return;
                }
            }
        }
    }
}

namespace {

// P(A(C0 C1 C2 / C3 C4) B(C5 C6)) C(C7), every width its own, laid out: A is band 0.
void WidthsTree(TBandedTestGrid &Grid)
{
    TKestGridBandedTableView &View = Grid.View();
    TKestGridTableBand *B = View.AddBand(QStringLiteral("B"));
    TKestGridTableBand *C = View.AddBand(QStringLiteral("C"));
    TKestGridTableBand *P = View.AddBand(QStringLiteral("P"));
    Grid.Band(0).SetBandIndex(View.IndexOfBand(P));
    B->SetBandIndex(View.IndexOfBand(P));
    P->SetVisualIndex(0);
    for (int Index : {5, 6})
        Grid.Column(Index).SetBandIndex(View.IndexOfBand(B));
    Grid.Column(7).SetBandIndex(View.IndexOfBand(C));
    for (int Index : {3, 4})
        Grid.Column(Index).SetRowIndex(1);
    const float Widths[] = {60, 109, 77, 90, 146, 75, 120, 88};
    for (int Index = 0; Index < 8; ++Index)
        Grid.Column(Index).SetWidth(Widths[Index]);
    Grid.Layout();
    Grid.Layout();
}

// Every band's and column's width, in list order.
std::vector<float> AllWidths(const TBandedTestGrid &Grid)
{
    std::vector<float> Widths;
    for (int Index = 0; Index < Grid.View().GetBandCount(); ++Index)
        Widths.push_back(Grid.Band(Index).GetWidth());
    for (int Index = 0; Index < Grid.View().GetColumnCount(); ++Index)
        Widths.push_back(Grid.Column(Index).GetWidth());
    return Widths;
}

} // namespace

// Hiding an item stretches its row (or its sibling bands) to fill the band; showing it
// again gives every width back, for every band and column of the tree, one at a time and
// two of a row in either order, with and without ColumnAutoWidth.
TEST(BandWidths, HidingAndShowingAgainGivesTheWidthsBack)
{
    for (const bool AutoWidth : {false, true}) {
        TBandedTestGrid Grid(8, 5, 900);
        Grid.Options().SetColumnAutoWidth(AutoWidth);
        WidthsTree(Grid);
        const std::vector<float> Before = AllWidths(Grid);
        ASSERT_EQ(Grid.FillFault(), QString());
        std::vector<TKestGridTableColumnBase *> Items;
        for (int Index = 0; Index < Grid.View().GetBandCount(); ++Index)
            Items.push_back(&Grid.Band(Index));
        for (int Index = 0; Index < Grid.View().GetColumnCount(); ++Index)
            Items.push_back(&Grid.Column(Index));
        const auto Toggle = [&](TKestGridTableColumnBase *Item, bool Visible) {
            Item->SetVisible(Visible);
            Grid.Layout();
            EXPECT_EQ(Grid.FillFault(), QString()) << Item->GetCaption().toStdString();
        };
        for (TKestGridTableColumnBase *Item : Items) {
            Toggle(Item, false);
            Toggle(Item, true);
            EXPECT_EQ(AllWidths(Grid), Before) << Item->GetCaption().toStdString() << (AutoWidth ? ", auto width" : "");
        }
        for (const bool Reverse : {false, true}) {
            Toggle(&Grid.Column(0), false);
            Toggle(&Grid.Column(2), false);
            Toggle(&Grid.Column(Reverse ? 0 : 2), true);
            Toggle(&Grid.Column(Reverse ? 2 : 0), true);
            EXPECT_EQ(AllWidths(Grid), Before) << "C0 and C2" << (Reverse ? " reversed" : "") << (AutoWidth ? ", auto width" : "");
        }
    }
}

// Grouping by columns hides them (and indents the first shown item); ungrouping again,
// one by one in either order or all at once, gives every width back, at depths 1 to 3.
TEST(BandWidths, GroupingAndUngroupingAgainGivesTheWidthsBack)
{
    const std::vector<std::vector<int>> Groupings = {{0}, {1}, {5}, {7}, {0, 5}, {1, 3, 6}, {2, 4, 7}, {0, 1, 2}};
    enum TUngroup { InOrder, Reversed, AllAtOnce };
    for (const bool AutoWidth : {false, true}) {
        for (const std::vector<int> &Grouped : Groupings) {
            for (const TUngroup Ungroup : {InOrder, Reversed, AllAtOnce}) {
                TBandedTestGrid Grid(8, 5, 900);
                TKestGridBandedTableView &View = Grid.View();
                Grid.Options().SetColumnAutoWidth(AutoWidth);
                WidthsTree(Grid);
                const std::vector<float> Before = AllWidths(Grid);
                // As a drop on the group panel and the tab's close button do.
                for (int Column : Grouped) {
                    InViewUpdate(View, [&] {
                        Grid.Column(Column).SetVisible(false);
                        Grid.Column(Column).SetGroupIndex(View.GetGroupColumnCount());
                    });
                    Grid.Layout();
                }
                EXPECT_EQ(Grid.FillFault(), QString());
                std::vector<int> Order = Grouped;
                if (Ungroup == Reversed)
                    std::reverse(Order.begin(), Order.end());
                InViewUpdate(View, [&] {
                    for (int Column : Order) {
                        InViewUpdate(View, [&] {
                            Grid.Column(Column).SetGroupIndex(-1);
                            Grid.Column(Column).SetVisible(true);
                        });
                        if (Ungroup != AllAtOnce)
                            Grid.Layout();
                    }
                });
                Grid.Layout();
                QStringList Case;
                for (int Column : Grouped)
                    Case << QStringLiteral("C%1").arg(Column);
                EXPECT_EQ(AllWidths(Grid), Before) << Case.join(QLatin1Char(' ')).toStdString() << ", ungrouped "
                                                   << int(Ungroup) << (AutoWidth ? ", auto width" : "");
            }
        }
    }
}

TEST(FixedBands, TheKindLivesInTheRootBand)
{
    TBandedTestGrid Grid(3);
    TKestGridBandedTableView &View = Grid.View();
    TKestGridTableBand *A = &Grid.Band(0);
    TKestGridTableBand *B = View.AddBand(QStringLiteral("B"));
    TKestGridTableBand *C = View.AddBand(QStringLiteral("C"));
    TKestGridTableBand *N = View.AddBand(QStringLiteral("N"));
    N->SetBandIndex(View.IndexOfBand(C));
    Grid.Column(1).SetBandIndex(View.IndexOfBand(B));
    Grid.Column(2).SetBandIndex(View.IndexOfBand(N));
    Grid.Layout();
    ASSERT_EQ(View.GetRootBands(), (std::vector<TKestGridTableBand *>{A, B, C}));

    Grid.Column(2).SetFixedKind(FixedLeft);
    EXPECT_EQ(View.GetRootBands(), (std::vector<TKestGridTableBand *>{C, A, B}));
    for (const TKestGridTableColumnBase *Item : {static_cast<TKestGridTableColumnBase *>(C), static_cast<TKestGridTableColumnBase *>(N),
                                                 static_cast<TKestGridTableColumnBase *>(&Grid.Column(2))})
        EXPECT_EQ(Item->GetFixedKind(), FixedLeft) << Item->GetCaption().toStdString();
    EXPECT_EQ(Grid.Column(0).GetFixedKind(), FixedNone);
    Grid.Column(1).SetFixedKind(FixedLeft);
    EXPECT_EQ(View.GetRootBands(), (std::vector<TKestGridTableBand *>{C, B, A}));
    A->SetFixedKind(FixedRight);
    TKestGridTableColumnBase *LastLeft = nullptr;
    TKestGridTableColumnBase *FirstRight = nullptr;
    View.GetFixedBoundaryColumns(LastLeft, FirstRight);
    EXPECT_EQ(LastLeft, B);
    EXPECT_EQ(FirstRight, A);
    // Moving a column into a fixed band fixes it.
    Grid.Column(0).SetBandIndex(View.IndexOfBand(C));
    EXPECT_EQ(Grid.Column(0).GetFixedKind(), FixedLeft);
    Grid.Layout();
    EXPECT_TRUE(TKestGraphicPrimitive::IsGPFixedX(&Grid.Cell(Grid.Column(0))));
    EXPECT_TRUE(TKestGraphicPrimitive::IsGPFixedX(&Grid.Cell(*N)));
}

// A removed column leaves the view's visual order by its place there, not by its place
// among its band's columns: removing the first column of a band of its own kept it in the
// order (and freed it) while the first column of the view went.
TEST(BandedColumns, ARemovedColumnLeavesTheVisualOrderByItsOwnPlace)
{
    TBandedTestGrid Grid(5);
    TKestGridBandedTableView &View = Grid.View();
    Grid.Column(3).SetBandIndex(View.IndexOfBand(View.AddBand(QStringLiteral("P"))));
    ASSERT_EQ(Grid.Tree(), QStringLiteral("Band 1(C0 C1 C2 C4) P(C3)"));
    ASSERT_TRUE(View.RemoveColumn(3));
    EXPECT_EQ(Grid.Tree(), QStringLiteral("Band 1(C0 C1 C2 C4) P()"));
    std::set<int> Places;
    for (int Index = 0; Index < View.GetColumnCount(); ++Index)
        Places.insert(View.TKestGridTableView::GetColumnVisualIndex(&Grid.Column(Index)));
    EXPECT_EQ(Places, (std::set<int>{0, 1, 2, 3}));
}

// A band of 20 or 40 columns beside another at odd zooms: the header cells and the data
// cells of its row end where the band ends and the next band begins, the roundings of the
// cells not adding up.
TEST(BandWidths, ARowEndsWithItsBandAtAnyZoom)
{
    for (const int Count : {20, 40})
        for (const float Zoom : {0.9f, 1.1f, 1.3f, 1.5f}) {
            SCOPED_TRACE(testing::Message() << Count << " columns at zoom " << Zoom);
            TBandedTestGrid Grid(Count + 2, 3, 4200, 300);
            TKestGridTableBand *B = Grid.View().AddBand(QStringLiteral("B"));
            Grid.Column(Count).SetBandIndex(1);
            Grid.Column(Count + 1).SetBandIndex(1);
            Grid.Options().SetZoomFactor(Zoom);
            Grid.Layout();
            const auto RightOf = [](const TKestGraphicPrimitive *Cell) { return Cell->MapToSite(TPoint(Cell->GetWidth(), 0)).X; };
            const int BandRight = RightOf(Grid.Band(0).HeaderCell());
            EXPECT_EQ(B->HeaderCell()->MapToSite(TPoint(0, 0)).X, BandRight);
            EXPECT_EQ(RightOf(Grid.Column(Count - 1).HeaderCell()), BandRight);
            EXPECT_EQ(Grid.FillFault(), QString());
            const TKestGridTableVirtualRow *Row =
                Grid.View().GetRowsLayout()->FindVirtualRow(Grid.View().GetModelController()->GetGridRow(0), Data);
            ASSERT_NE(Row, nullptr);
            ASSERT_NE(Row->GetCellGraphic(Count - 1), nullptr);
            EXPECT_EQ(RightOf(Row->GetCellGraphic(Count - 1)), BandRight);
        }
}

// The neighbours of a column or a band in its row read from the shown walk are those of
// the full list of its row, through rows, hidden columns, a hidden band, moves and
// columns leaving and entering bands.
TEST(BandedColumns, RowNeighboursAreThoseOfTheFullRowList)
{
    TBandedTestGrid Grid(14);
    TKestGridBandedTableView &View = Grid.View();
    View.AddBand(QStringLiteral("B"));
    View.AddBand(QStringLiteral("C"));
    for (int Index = 5; Index < 14; ++Index)
        Grid.Column(Index).SetBandIndex(Index < 10 ? 1 : 2);
    const auto Check = [&](const std::string &Where) {
        Grid.Layout();
        std::vector<const TKestGridColumnBase *> Items;
        for (int Index = 0; Index < View.GetColumnCount(); ++Index)
            Items.push_back(View.GetColumn(Index));
        for (int Index = 0; Index < View.GetBandCount(); ++Index)
            Items.push_back(View.GetBand(Index));
        for (const TKestGridColumnBase *Item : Items) {
            EXPECT_EQ(View.GetPrevVisibleColumn(Item), View.TKestGridTableView::GetPrevVisibleColumn(Item))
                << Where << ": " << Item->GetCaption().toStdString();
            EXPECT_EQ(View.GetNextVisibleColumn(Item), View.TKestGridTableView::GetNextVisibleColumn(Item))
                << Where << ": " << Item->GetCaption().toStdString();
        }
    };
    Check("three bands");
    Grid.Column(6).SetRowIndex(1);
    Grid.Column(8).SetRowIndex(1);
    Grid.Column(9).SetRowIndex(2);
    Check("rows");
    Grid.Column(1).SetVisible(false);
    Grid.Column(7).SetVisible(false);
    Check("hidden columns");
    Grid.Band(2).SetVisible(false);
    Check("hidden band");
    Grid.Column(5).SetVisualIndex(3);
    Grid.Column(0).SetVisualIndex(2);
    Check("moved");
    Grid.Column(12).SetBandIndex(1);
    Grid.Column(2).SetBandIndex(1);
    Grid.Band(2).SetVisible(true);
    Check("moved across bands");
}

namespace {

struct TDrainCase
{
    const char *Name;
    std::function<void(TBandedTestGrid &)> Shape;
};

// Every band's width once every column left: by RemoveColumns, or one column at a time
// from the last inside one update.
std::vector<float> BandWidthsAfterRemoval(const TDrainCase &Case, bool AllAtOnce)
{
    TBandedTestGrid Grid(8);
    Case.Shape(Grid);
    Grid.Layout();
    TKestGridBandedTableView &View = Grid.View();
    if (AllAtOnce) {
        View.RemoveColumns();
    } else {
        View.BeginUpdate();
        while (View.GetColumnCount() > 0)
            View.RemoveColumn(View.GetColumnCount() - 1);
        View.EndUpdate();
    }
    EXPECT_EQ(View.GetColumnCount(), 0);
    std::vector<float> Widths;
    for (int Index = 0; Index < View.GetBandCount(); ++Index)
        Widths.push_back(Grid.Band(Index).GetWidth());
    Grid.Layout();
    return Widths;
}

} // namespace

// Each leaving column narrows its band within what the columns left need (their minimums
// by row, hidden ones not counted, nested bands beside them): removing them all at once
// leaves every band as wide as removing them one by one does, where those minimums stop
// the narrowing too.
TEST(BandWidths, RemovingEveryColumnNarrowsTheBandsAsOneByOne)
{
    const auto Mins = [](TBandedTestGrid &Grid, float Min) {
        for (int Index = 0; Index < Grid.View().GetColumnCount(); ++Index)
            Grid.Column(Index).SetMinWidth(int(Min));
    };
    const TDrainCase Cases[] = {
        {"OneBand", [](TBandedTestGrid &) {}},
        {"RowsAtTheirMinimums",
         [&](TBandedTestGrid &Grid) {
             for (int Index = 4; Index < 8; ++Index)
                 Grid.Column(Index).SetRowIndex(1);
             Grid.Column(7).SetRowIndex(2);
             Grid.Layout();
             Mins(Grid, 90);
             Grid.Column(2).SetVisible(false);
         }},
        {"BandsOfThreeNested",
         [&](TBandedTestGrid &Grid) {
             TKestGridBandedTableView &View = Grid.View();
             TKestGridTableBand *Root = View.AddBand(QStringLiteral("Root"));
             Grid.Band(0).SetBandIndex(View.IndexOfBand(Root));
             for (int Index = 0; Index < 8; ++Index) {
                 if (Index % 3 == 0 && Index > 0) {
                     TKestGridTableBand *Band = View.AddBand(QStringLiteral("B%1").arg(Index));
                     Band->SetBandIndex(View.IndexOfBand(Root));
                 }
                 if (Index >= 3)
                     Grid.Column(Index).SetBandIndex(View.GetBandCount() - 1);
                 Grid.Column(Index).SetRowIndex(Index % 2);
             }
             Grid.Layout();
             Mins(Grid, 80);
             Grid.Band(View.GetBandCount() - 1).SetMinWidth(300);
         }},
    };
    for (const TDrainCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(BandWidthsAfterRemoval(Case, true), BandWidthsAfterRemoval(Case, false));
    }
}

namespace {

// Columns placed into bands one by one inside one update: Shape sets the grid up, Moves
// runs the placing (Random picks the steps).
struct TPlacingCase
{
    const char *Name;
    std::function<void(TBandedTestGrid &)> Shape;
    std::function<void(TBandedTestGrid &, std::mt19937 &, const std::function<void()> &)> Moves;
};

// Every band's and column's width once the case placed its columns inside one update;
// Measured: each step finds what the bands need by a full measure again (a change of the
// tree between steps forgets what the bands kept of it).
std::vector<float> WidthsAfterPlacing(const TPlacingCase &Case, unsigned Seed, bool Measured)
{
    TBandedTestGrid Grid(40);
    Case.Shape(Grid);
    Grid.Layout();
    TKestGridBandedTableView &View = Grid.View();
    std::mt19937 Random(Seed);
    View.BeginUpdate();
    Case.Moves(Grid, Random, [&] {
        if (Measured)
            View.TreeChanged();
    });
    View.EndUpdate();
    std::vector<float> Widths;
    for (int Index = 0; Index < View.GetBandCount(); ++Index)
        Widths.push_back(Grid.Band(Index).GetWidth());
    for (int Index = 0; Index < View.GetColumnCount(); ++Index)
        Widths.push_back(Grid.Column(Index).GetWidth());
    Grid.Layout();
    EXPECT_EQ(Grid.TreeFault(), QString());
    return Widths;
}

// Bands B1.. B<Count> beside "Band 1".
void AddBands(TBandedTestGrid &Grid, int Count)
{
    for (int Index = 1; Index <= Count; ++Index)
        Grid.View().AddBand(QStringLiteral("B%1").arg(Index));
}

// Steps columns from the first band into the others, each the next band in turn.
void SpreadColumns(TBandedTestGrid &Grid, std::mt19937 &, const std::function<void()> &Step)
{
    TKestGridBandedTableView &View = Grid.View();
    for (int Index = 0; Index < View.GetColumnCount(); ++Index) {
        Grid.Column(Index).SetBandIndex(1 + Index % (View.GetBandCount() - 1));
        Step();
    }
}

} // namespace

// A column leaving a band inside an update narrows it within what the columns left need,
// and the band's need is not measured again for each: every width comes out as a full
// measure at each step gives it, where the minimums or the maximum stop the narrowing
// too, with nested bands, hidden columns and rows, and with random steps between.
TEST(BandWidths, PlacingColumnsOneByOneClampsAsAFullMeasureDoes)
{
    const auto Mins = [](TBandedTestGrid &Grid, int Min) {
        for (int Index = 0; Index < Grid.View().GetColumnCount(); ++Index)
            Grid.Column(Index).SetMinWidth(Min);
    };
    const TPlacingCase Cases[] = {
        {"RowsAtTheirMinimums",
         [&](TBandedTestGrid &Grid) {
             Mins(Grid, 60);
             for (int Index = 20; Index < 40; ++Index)
                 Grid.Column(Index).SetRowIndex(1 + Index % 3);
             Grid.Column(5).SetVisible(false);
             AddBands(Grid, 3);
         },
         SpreadColumns},
        {"BandAtItsMaximum",
         [&](TBandedTestGrid &Grid) {
             Mins(Grid, 50);
             Grid.Band(0).SetMaxWidth(700);
             AddBands(Grid, 4);
         },
         SpreadColumns},
        {"NestedBands",
         [&](TBandedTestGrid &Grid) {
             TKestGridBandedTableView &View = Grid.View();
             AddBands(Grid, 6);
             TKestGridTableBand *Root = View.AddBand(QStringLiteral("Root"));
             for (int Index = 0; Index < 3; ++Index)
                 Grid.Band(Index).SetBandIndex(View.IndexOfBand(Root));
             Mins(Grid, 45);
             Grid.Band(1).SetMinWidth(400);
             Grid.Column(3).SetRowIndex(1);
         },
         [](TBandedTestGrid &Grid, std::mt19937 &Random, const std::function<void()> &Step) {
             for (int Index = 0; Index < Grid.View().GetColumnCount(); ++Index) {
                 Grid.Column(Index).SetBandIndex(int(Random() % 7));
                 Step();
             }
         }},
        {"BackAndForthInRows",
         [&](TBandedTestGrid &Grid) {
             Mins(Grid, 60);
             AddBands(Grid, 2);
             for (int Index = 0; Index < 40; ++Index) {
                 Grid.Column(Index).SetBandIndex(Index % 3);
                 Grid.Column(Index).SetRowIndex(Index % 4);
                 Grid.Column(Index).SetWidth(float(60 + Index % 7 * 20));
             }
         },
         [](TBandedTestGrid &Grid, std::mt19937 &Random, const std::function<void()> &Step) {
             for (int Count = 0; Count < 200; ++Count) {
                 Grid.Column(int(Random() % 40)).SetBandIndex(int(Random() % 3));
                 Step();
             }
         }},
        {"RandomSteps",
         [&](TBandedTestGrid &Grid) {
             Mins(Grid, 40);
             AddBands(Grid, 5);
             Grid.Band(2).SetBandIndex(1);
         },
         [](TBandedTestGrid &Grid, std::mt19937 &Random, const std::function<void()> &Step) {
             TKestGridBandedTableView &View = Grid.View();
             for (int Count = 0; Count < 120; ++Count) {
                 TKestGridBandedTableColumn &Column = Grid.Column(int(Random() % unsigned(View.GetColumnCount())));
                 switch (Random() % 6) {
                 case 0: Column.SetVisible(!Column.IsVisible()); break;
                 case 1: Column.SetRowIndex(int(Random() % 3)); break;
                 case 2: Column.SetWidth(float(40 + Random() % 120)); break;
                 case 3: Column.SetBandIndex(-1); break;
                 default: Column.SetBandIndex(int(Random() % unsigned(View.GetBandCount()))); break;
                 }
                 Step();
             }
         }},
    };
    for (const TPlacingCase &Case : Cases)
        for (const unsigned Seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(std::string(Case.Name) + " seed " + std::to_string(Seed));
            EXPECT_EQ(WidthsAfterPlacing(Case, Seed, false), WidthsAfterPlacing(Case, Seed, true));
        }
}
