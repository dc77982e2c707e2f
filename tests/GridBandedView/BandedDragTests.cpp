// Band and banded column drag and drop: (dragged, target, zone, options) -> the tree and
// rows after the drop, or a refusal that changes nothing; and drags with the mouse.

#include "BandedTestGrid.h"

#include "KestGridBandedDragObject.h"
#include "KestGridFieldChooser.h"
#include "KestGridGroupPanel.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// Roots A(C0 C1), X(C2), Y(P(C3) Q()).
void ThreeBands(TBandedTestGrid &Grid)
{
    // Bands are numbered in the order they are added: A 0, X 1, Y 2, P 3, Q 4. Tests below rely on
    // this, such as RemoveBand(1), which means X.
    TKestGridBandedTableView &View = Grid.View();
    Grid.Band(0).SetCaption(QStringLiteral("A"));
    View.AddBand(QStringLiteral("X"));
    TKestGridTableBand *Y = View.AddBand(QStringLiteral("Y"));
    // P and Q are added as roots and then nested by giving them Y's index as their parent.
    View.AddBand(QStringLiteral("P"))->SetBandIndex(View.IndexOfBand(Y));
    View.AddBand(QStringLiteral("Q"))->SetBandIndex(View.IndexOfBand(Y));
    // Column 2 goes to X and column 3 to P. C0 and C1 are left in band 0, where the grid put them.
    Grid.Column(2).SetBandIndex(1);
    Grid.Column(3).SetBandIndex(3);
}

// One drop and its expected result. Dragged and Target are captions that Item looks up. In the
// tree text, parentheses hold what a band contains, and "/n" after a column is its row within the
// band; row 0 is not written.
struct TBandDropCase
{
    // Also becomes the gtest parameter name, so it must be unique in the suite and use only
    // letters, digits and underscores.
    const char *Name;
    // Runs on a fresh grid of four columns, before the options are set and the header is laid out.
    std::function<void(TBandedTestGrid &)> Setup;
    const char *Dragged;
    const char *Target;
    TKestGridLayoutZone Zone;
    // When false, a drop in the upper or lower zone can still be taken as a sideways move: Y
    // dropped on the lower part of X gives A Y X, with no nesting.
    bool VerticalZones; // ChangeNestedBandOnMoving and ChangeColumnRowOnMoving
    const char *After;  // nullptr: refused
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of
// TBandDropCase. Failures then print the case name instead of raw bytes.
void PrintTo(const TBandDropCase &Case, std::ostream *Os)
{
    *Os << Case.Name;
}

class BandedDrop : public ::testing::TestWithParam<TBandDropCase>
{
};

} // namespace

// Works the drag object directly, without mouse events: CheckDropColumnTarget decides, and
// SetTarget with AcceptEvent carries the drop out.
TEST_P(BandedDrop, GivesTheTreeOrIsRefused)
{
    const TBandDropCase &Case = GetParam();
    TBandedTestGrid Grid(4);
    Case.Setup(Grid);
    Grid.Options().SetChangeNestedBandOnMoving(Case.VerticalZones);
    Grid.Options().SetChangeColumnRowOnMoving(Case.VerticalZones);
    // The header must be laid out before cells are fetched, as ZonePoint works out the drop point
    // from the target's cell.
    Grid.Layout();
    // The tree a refused drop has to leave behind.
    const QString Before = Grid.Tree();
    TKestGridTableColumnBase *Dragged = Item(Grid, QString::fromLatin1(Case.Dragged));
    TKestGridTableColumnBase *Target = Item(Grid, QString::fromLatin1(Case.Target));
    // Both pointers are dereferenced just below, so a misspelt caption has to end the test here.
    ASSERT_TRUE(Dragged && Target);
    TKestGridTableColumnGraphic &Cell = Grid.Cell(*Target);
    TKestGridBandedTableDragColumnObject Drag(&Grid.View(), TPoint(5, 5), Dragged, &Grid.Cell(*Dragged));
    const bool Accepted = Drag.CheckDropColumnTarget(ZonePoint(Cell, Case.Zone), Target, &Cell);
    // Fatal on purpose of order: a drop that was wrongly accepted stops here and is not carried
    // out.
    ASSERT_EQ(Accepted, Case.After != nullptr) << Grid.Tree().toStdString();
    if (Accepted) {
        Drag.SetTarget(&Cell);
        Drag.AcceptEvent();
    }
    // For a refusal this also proves that the check alone moved nothing.
    EXPECT_EQ(Grid.Tree(), Case.After ? QString::fromLatin1(Case.After) : Before);
    EXPECT_EQ(Grid.TreeFault(), QString());
    // Nothing is compared after this; the new tree just has to go through a layout as well.
    Grid.Layout();
}

// In BandBelowABand, X becomes the only child of Y and takes over P and Q. X now holds bands, so
// its column C2 moves down to P, its first bottom band, after C3. In BandBesideItsOwnNestedBand, Y
// cannot stay the parent of its own neighbour: P and Q come up to Y's level, and Y, now empty,
// stands left of Q, giving P(C3) Y() Q().
INSTANTIATE_TEST_SUITE_P(
    Cases, BandedDrop,
    ::testing::Values(
        TBandDropCase{"BandBelowABand", ThreeBands, "X", "Y", ZoneDown, true, "A(C0 C1) Y(X(P(C3 C2) Q()))"},
        TBandDropCase{"BandBelowItsOwnParentTakesItsSiblings", ThreeBands, "Q", "Y", ZoneDown, true,
                      "A(C0 C1) X(C2) Y(Q(P(C3)))"},
        TBandDropCase{"BandAboveABand", ThreeBands, "X", "P", ZoneUp, true, "A(C0 C1) Y(X(P(C3 C2)) Q())"},
        TBandDropCase{"BandAboveAColumn", ThreeBands, "X", "C3", ZoneUp, true, "A(C0 C1) Y(X(P(C3 C2)) Q())"},
        TBandDropCase{"BandBelowAColumnIsRefused", ThreeBands, "X", "C3", ZoneDown, true, nullptr},
        TBandDropCase{"BandAboveItsOwnColumnIsRefused", ThreeBands, "P", "C3", ZoneUp, true, nullptr},
        TBandDropCase{"BandOntoItselfIsRefused", ThreeBands, "X", "X", ZoneDown, true, nullptr},
        TBandDropCase{"BandLeftOfItsRightNeighbourIsRefused", ThreeBands, "X", "Y", ZoneLeft, true, nullptr},
        TBandDropCase{"BandLeftOfTheFirst", ThreeBands, "Y", "A", ZoneLeft, true, "Y(P(C3) Q()) A(C0 C1) X(C2)"},
        TBandDropCase{"BandRightOfTheLast", ThreeBands, "A", "Y", ZoneRight, true, "X(C2) Y(P(C3) Q()) A(C0 C1)"},
        TBandDropCase{"BandBesideANestedBandOfAnotherParent", ThreeBands, "X", "Q", ZoneLeft, true,
                      "A(C0 C1) Y(P(C3) X(C2) Q())"},
        TBandDropCase{"BandBesideItsOwnNestedBand", ThreeBands, "Y", "Q", ZoneLeft, true,
                      "A(C0 C1) X(C2) P(C3) Y() Q()"},
        TBandDropCase{"BandRightOfItsOwnNestedBand", ThreeBands, "Y", "P", ZoneRight, true,
                      "A(C0 C1) X(C2) P(C3) Y() Q()"},
        TBandDropCase{"BandBesideItsOwnNestedBandWithoutVerticalZones", ThreeBands, "Y", "Q", ZoneRight, false,
                      "A(C0 C1) X(C2) P(C3) Q() Y()"},
        TBandDropCase{"BandAboveItsOwnNestedBandIsRefused", ThreeBands, "Y", "Q", ZoneUp, true, nullptr},
        TBandDropCase{"BandBelowItsOwnNestedBandIsRefused", ThreeBands, "Y", "P", ZoneDown, true, nullptr},
        TBandDropCase{"BandBesideAFixedBandIsRefused",
                      [](TBandedTestGrid &G) {
                          ThreeBands(G);
                          G.Band(0).SetFixedKind(FixedLeft);
                      },
                      "X", "A", ZoneRight, true, nullptr},
        TBandDropCase{"ColumnBelowAColumnOpensARowBelow",
                      [](TBandedTestGrid &G) {
                          ThreeBands(G);
                          // A starts as C0, C1/1. Dropping C0 below C1 opens row 2 for it and
                          // empties row 0; the empty row closes, so C1 ends in row 0 and C0 in row
                          // 1.
                          G.Column(1).SetRowIndex(1);
                      },
                      "C0", "C1", ZoneDown, true, "A(C1 C0/1) X(C2) Y(P(C3) Q())"},
        TBandDropCase{"ColumnAboveAColumnPushesItsRowDown",
                      [](TBandedTestGrid &G) {
                          ThreeBands(G);
                          // C1 starts in row 1. C2 takes that row and C1 moves to row 2. X loses
                          // its last column but stays in the tree as an empty band.
                          G.Column(1).SetRowIndex(1);
                      },
                      "C2", "C1", ZoneUp, true, "A(C0 C2/1 C1/2) X() Y(P(C3) Q())"},
        TBandDropCase{"ColumnBelowAnotherBottomBand", ThreeBands, "C0", "X", ZoneDown, true,
                      "A(C1) X(C0 C2/1) Y(P(C3) Q())"},
        TBandDropCase{"ColumnAboveABandIsRefused", ThreeBands, "C0", "X", ZoneUp, true, nullptr},
        TBandDropCase{"ColumnBelowABandWithBandsIsRefused", ThreeBands, "C0", "Y", ZoneDown, true, nullptr},
        TBandDropCase{"ColumnBesideAColumnOfAnotherBand", ThreeBands, "C0", "C2", ZoneRight, true,
                      "A(C1) X(C2 C0) Y(P(C3) Q())"},
        TBandDropCase{"ColumnBesideAColumnOfAnotherRow",
                      [](TBandedTestGrid &G) {
                          ThreeBands(G);
                          G.Column(1).SetRowIndex(1);
                          G.Column(2).SetBandIndex(0);
                          // A now has C0 in row 0 and C1, C2 in row 1. Dropping C0 left of C2 puts
                          // it between them and empties row 0, so the joined row closes up to row
                          // 0 and no "/1" is left.
                          G.Column(2).SetRowIndex(1);
                      },
                      "C0", "C2", ZoneLeft, true, "A(C1 C0 C2)"
                                                  " X() Y(P(C3) Q())"},
        TBandDropCase{"ColumnLeftOfItsRightNeighbourIsRefused", ThreeBands, "C0", "C1", ZoneLeft, true, nullptr},
        TBandDropCase{"WithoutVerticalZonesABandMovesSideways", ThreeBands, "Y", "X", ZoneDown, false,
                      "A(C0 C1) Y(P(C3) Q()) X(C2)"},
        TBandDropCase{"WithoutVerticalZonesAColumnMovesSideways", ThreeBands, "C1", "C0", ZoneDown, false,
                      "A(C1 C0) X(C2) Y(P(C3) Q())"},
        TBandDropCase{"WithoutVerticalZonesNothingOntoABandsColumn", ThreeBands, "X", "C3", ZoneUp, false, nullptr}),
    [](const ::testing::TestParamInfo<TBandDropCase> &Info) { return std::string(Info.param.Name); });

// A drop above or below the only shown column of a band, onto its own cell, opens no row
// for the band's hidden columns to slide into: they keep their rows however often it is
// repeated, and the band's rows stay those the layout file reads back.
TEST(BandedDrag, ADropAboveOrBelowABandsOnlyShownColumnLeavesTheOtherRows)
{
    // Starts at two columns, because at least one must be hidden beside the shown C0.
    for (int Columns = 2; Columns <= 5; ++Columns) {
        for (const TKestGridLayoutZone Zone : {ZoneUp, ZoneDown}) {
            for (const bool OwnRows : {false, true}) {
                TBandedTestGrid Grid(Columns);
                for (int Index = 1; Index < Columns; ++Index) {
                    // With four columns the hidden ones are in rows 1, 2, 3 or all in row 1. With
                    // two columns both settings give the same band.
                    Grid.Column(Index).SetRowIndex(OwnRows ? Index : 1);
                    Grid.Column(Index).SetVisible(false);
                }
                Grid.Layout();
                const QString Before = Grid.Tree();
                const std::string Case = QStringLiteral("%1 columns, %2%3").arg(Columns).arg(
                    Zone == ZoneUp ? "above" : "below").arg(OwnRows ? ", a row each" : "").toStdString();
                // Repeated because a shift of one row per drop adds up, and twelve drops are more
                // than the band has rows.
                for (int Drop = 0; Drop < 12; ++Drop) {
                    // Fetched again for each drop, since the header is laid out anew at the end of
                    // every round.
                    TKestGridTableColumnGraphic &Cell = Grid.Cell(Grid.Column(0));
                    TKestGridBandedTableDragColumnObject Drag(&Grid.View(), TPoint(5, 5), &Grid.Column(0), &Cell);
                    // The drop may be accepted or refused; only the tree after all rounds counts.
                    if (Drag.CheckDropColumnTarget(ZonePoint(Cell, Zone), &Grid.Column(0), &Cell)) {
                        Drag.SetTarget(&Cell);
                        Drag.AcceptEvent();
                    }
                    Grid.Layout();
                }
                EXPECT_EQ(Grid.Tree().toStdString(), Before.toStdString()) << Case;
                // Reading the saved bytes back into the same grid makes the loader check the rows
                // too.
                const QByteArray Bytes = SaveLayoutBytes(Grid.Grid());
                EXPECT_TRUE(LoadLayoutBytes(Grid.Grid(), Bytes)) << Case << ": " << Grid.Grid().GetLayoutError().toStdString();
            }
        }
    }
}

// Random drops of bands and columns onto the header cells, in every zone, with items
// hidden and shown between them: the rows of every band stay without gaps, and whatever
// the view then saves it loads, saving the same bytes again.
TEST(BandedDrag, RandomDropsKeepTheRowsAndTheViewLoadsWhatItSaves)
{
    const TKestGridLayoutZone Zones[] = {ZoneUp, ZoneDown, ZoneLeft, ZoneRight};
    for (const bool AutoWidth : {false, true}) {
        // 120 grids without auto width and 60 with it, each put through 30 steps.
        for (unsigned Seed = 1; Seed <= (AutoWidth ? 60u : 120u); ++Seed) {
            // The standard fixes the number sequence of mt19937, so the seed printed on failure is
            // enough to replay a run.
            std::mt19937 Random(Seed);
            // Gives 0 to Count - 1. A count of zero or less is raised to 1, which avoids a modulo
            // by zero and gives 0. Unlike std::uniform_int_distribution, the modulo does not vary
            // between standard libraries.
            const auto Pick = [&](int Count) { return int(Random() % unsigned(std::max(1, Count))); };
            // Two to seven columns.
            TBandedTestGrid Grid(2 + Pick(6), 5, 900);
            TKestGridBandedTableView &View = Grid.View();
            Grid.Options().SetColumnAutoWidth(AutoWidth);
            // Adds none to three root bands. Pick runs once, in the loop's initializer, so the
            // count is fixed before the first band is added.
            for (int Band = Pick(4); Band > 0; --Band)
                View.AddBand(QStringLiteral("B%1").arg(View.GetBandCount()));
            Grid.Layout();
            const std::string Case = QStringLiteral("seed %1%2").arg(Seed).arg(AutoWidth ? " auto width" : "").toStdString();
            for (int Step = 0; Step < 30; ++Step) {
                // Collected afresh in each step, bands first and then columns, so one pick can
                // choose either kind.
                std::vector<TKestGridTableColumnBase *> Items;
                for (int Index = 0; Index < View.GetBandCount(); ++Index)
                    Items.push_back(&Grid.Band(Index));
                for (int Index = 0; Index < View.GetColumnCount(); ++Index)
                    Items.push_back(&Grid.Column(Index));
                TKestGridTableColumnBase *Dragged = Items[size_t(Pick(int(Items.size())))];
                // About one step in six hides or shows the item instead of dragging it, and lays
                // out at once so that the next step sees matching header cells.
                if (Pick(6) == 0) {
                    Dragged->SetVisible(!Dragged->IsVisible());
                    Grid.Layout();
                    continue;
                }
                std::vector<TKestGridTableColumnBase *> Targets;
                // A drop needs a visible cell under the pointer. An item may have no header cell,
                // so that is tested before its visibility. The dragged item itself is not left
                // out, which makes drops onto itself part of the mix.
                for (TKestGridTableColumnBase *Item : Items)
                    if (Item->HeaderCell() && Item->HeaderCell()->GetVisibility())
                        Targets.push_back(Item);
                // Enough hiding can leave no visible header cell; such a step does nothing.
                if (Targets.empty())
                    continue;
                TKestGridTableColumnBase *Target = Targets[size_t(Pick(int(Targets.size())))];
                // The two options are drawn separately, each on in about four of five drops, so
                // mixed settings come up that the table of cases above does not have.
                Grid.Options().SetChangeNestedBandOnMoving(Pick(5) != 0);
                Grid.Options().SetChangeColumnRowOnMoving(Pick(5) != 0);
                TKestGridTableColumnGraphic &Cell = Grid.Cell(*Target);
                TKestGridBandedTableDragColumnObject Drag(&View, TPoint(5, 5), Dragged, &Grid.Cell(*Dragged));
                if (Drag.CheckDropColumnTarget(ZonePoint(Cell, Zones[Pick(4)]), Target, &Cell)) {
                    Drag.SetTarget(&Cell);
                    Drag.AcceptEvent();
                }
                // Tested after each drop, before the optional layout, so a failure names the very
                // step that left a gap.
                ASSERT_EQ(Grid.RowGap(), QString()) << Case << ", step " << Step << ": " << Grid.Tree().toStdString();
                // Two drops in three are followed by no layout call here, so the next one works on
                // the tree as the drop left it.
                if (Pick(3) == 0)
                    Grid.Layout();
            }
            Grid.Layout();
            EXPECT_EQ(Grid.TreeFault(), QString()) << Case;
            const QByteArray Bytes = SaveLayoutBytes(Grid.Grid());
            // Has to succeed before the second save means anything: the bytes compared below must
            // come from the loaded layout.
            ASSERT_TRUE(LoadLayoutBytes(Grid.Grid(), Bytes)) << Case << ": " << Grid.Grid().GetLayoutError().toStdString();
            Grid.Layout();
            // Save, load, lay out, save again: any value lost or changed in loading shows up as a
            // difference in the bytes.
            ASSERT_EQ(SaveLayoutBytes(Grid.Grid()).toStdString(), Bytes.toStdString()) << Case;
        }
    }
}

TEST(BandedDrag, WithTheMouse)
{
    TBandedTestGrid Grid(4);
    ThreeBands(Grid);
    Grid.Layout();
    TKestGridTableColumnBase &X = *Item(Grid, QStringLiteral("X"));
    TKestGridTableColumnBase &Y = *Item(Grid, QStringLiteral("Y"));
    // A band below a band.
    DragAndDrop(Grid.Grid(), Grid.CellPoint(X, 20, 8), Grid.CellPoint(Y, Grid.Cell(Y).GetWidth() / 2, Grid.Cell(Y).GetHeight() - 1));
    // The release was on the last pixel row of Y's cell, half way across, which is its lower zone.
    // The tree is the one BandBelowABand expects, reached here through the control's own mouse
    // handling.
    EXPECT_EQ(Grid.Tree(), QStringLiteral("A(C0 C1) Y(X(P(C3 C2) Q()))"));
    Grid.Layout();
    // A column into another band's row.
    TKestGridTableColumnBase &C0 = Grid.Column(0);
    TKestGridTableColumnBase &C3 = Grid.Column(3);
    // Two pixels right of the centre puts the point in the right half of C3, so C0 lands after it
    // and before C2.
    DragAndDrop(Grid.Grid(), Grid.CellPoint(C0, 20, 8), Grid.CellPoint(C3, Grid.Cell(C3).GetWidth() / 2 + 2, Grid.Cell(C3).GetHeight() / 2));
    EXPECT_EQ(Grid.Tree(), QStringLiteral("A(C1) Y(X(P(C3 C0 C2) Q()))"));
    Grid.Layout();
    // A column to the group panel groups by it.
    DragAndDrop(Grid.Grid(), Grid.CellPoint(C3, 20, 8), Grid.GroupPanelPoint(40));
    EXPECT_EQ(Grid.View().GetGroupColumnCount(), 1);
    EXPECT_EQ(Grid.View().GetGroupColumnByIndex(0), &C3);
    // Grouping by C3 must leave the band tree consistent too.
    EXPECT_EQ(Grid.TreeFault(), QString());
}

// A band or column dragged out of the view and cancelled there (Escape) hides nothing.
TEST(BandedDrag, CancelledOutOfTheViewItHidesNothing)
{
    // A root band, a column and a nested band.
    for (const char *Caption : {"X", "C2", "P"}) {
        TBandedTestGrid Grid(4);
        ThreeBands(Grid);
        Grid.Layout();
        TKestCustomDataGrid &Control = Grid.Grid();
        TKestGridTableColumnBase &Dragged = *Item(Grid, QString::fromLatin1(Caption));
        const QString Before = Grid.Tree();
        const TPoint From = Grid.CellPoint(Dragged, 10, Grid.Cell(Dragged).GetHeight() / 2);
        // The events are sent one by one because the cancel has to come between the last move and
        // the release.
        Control.MouseMove(TShiftState(), float(From.X), float(From.Y));
        Control.MouseDown(TMouseButton::mbLeft, TShiftState(), float(From.X), float(From.Y));
        // Thirty pixels sideways with the button down starts the drag; the next move takes the
        // pointer 80 pixels below the control.
        Control.MouseMove(TShiftState(), float(From.X + 30), float(From.Y + 1));
        Control.MouseMove(TShiftState(), float(From.X + 30), float(Control.height() + 80));
        // Without an active drag the unchanged tree below would prove nothing.
        ASSERT_EQ(Control.DragDropState(), TKestDragDropState::dragActive) << Caption;
        Control.CancelDragDrop();
        // The release still arrives after the cancel, outside the view, and must not be taken as a
        // drop.
        Control.MouseUp(TMouseButton::mbLeft, TShiftState(), float(From.X + 30), float(Control.height() + 80));
        EXPECT_EQ(Grid.Tree().toStdString(), Before.toStdString()) << Caption;
        Grid.Layout();
    }
}

TEST(BandedDrag, SizingByTheMouse)
{
    TBandedTestGrid Grid(3);
    // C2 gets a second row, leaving C0 and C1 side by side in row 0.
    Grid.Column(2).SetRowIndex(1);
    Grid.Layout();
    // Height of one header line, the unit for the vertical drags below.
    const int Line = Grid.Cell(Grid.Column(0)).GetHeight();
    const float Band = Grid.Band(0).GetWidth();
    // The right edge of a column widens it and its band.
    const float Width = Grid.Column(0).GetWidth();
    // Pressed two pixels inside the right edge and released 28 beyond it: a travel of 30, which is
    // what the widths must grow by.
    DragAndDrop(Grid.Grid(), Grid.CellPoint(Grid.Column(0), int(Width) - 2, Line / 2),
                Grid.CellPoint(Grid.Column(0), int(Width) + 28, Line / 2));
    EXPECT_FLOAT_EQ(Grid.Column(0).GetWidth(), Width + 30);
    EXPECT_FLOAT_EQ(Grid.Band(0).GetWidth(), Band + 30);
    Grid.Layout();
    // The bottom edge of a column's cell spans it over one more line; up again, back to one.
    DragAndDrop(Grid.Grid(), Grid.CellPoint(Grid.Column(1), 10, Line - 1), Grid.CellPoint(Grid.Column(1), 10, 2 * Line + 2));
    // The pointer went from Line - 1 to 2 * Line + 2, so Line + 3 pixels down: just over one line,
    // hence a span of 2.
    EXPECT_EQ(Grid.Column(1).GetRowSpan(), 2);
    Grid.Layout();
    EXPECT_EQ(Grid.Cell(Grid.Column(1)).GetHeight(), 2 * Line);
    // Goes far above the top of the cell, to show that the span stops at 1 and does not reach zero
    // or below.
    DragAndDrop(Grid.Grid(), Grid.CellPoint(Grid.Column(1), 10, 2 * Line - 1), Grid.CellPoint(Grid.Column(1), 10, -3 * Line));
    EXPECT_EQ(Grid.Column(1).GetRowSpan(), 1);
    // A band's bottom edge sizes nothing vertically.
    Grid.Layout();
    const int BandHeight = Grid.Cell(Grid.Band(0)).GetHeight();
    DragAndDrop(Grid.Grid(), Grid.CellPoint(Grid.Band(0), 10, BandHeight - 1), Grid.CellPoint(Grid.Band(0), 10, BandHeight + 40));
    EXPECT_EQ(Grid.Column(0).GetRowSpan(), 1);
    EXPECT_EQ(Grid.Column(1).GetRowSpan(), 1);
    // None of the sizing moved a column: bands, order and rows are as they were at the start.
    EXPECT_EQ(Grid.Tree(), QStringLiteral("Band 1(C0 C1 C2/1)"));
}

TEST(BandedDrag, TheFieldChoosersItemsGiveAPlaceOnlyAmongSiblings)
{
    TBandedTestGrid Grid(4, 5, 600, 500);
    ThreeBands(Grid);
    TKestGridFieldChooserPanel *Panel = Grid.OpenFieldChooser().GetPanel1();
    // Fatal because tabs 0 and 4 are read by index below.
    ASSERT_EQ(Panel->VisibleTabs().size(), 5u); // A X Y P Q
    TKestGridTableColumnBase &P = *Item(Grid, QStringLiteral("P"));
    TKestGridBandedTableDragColumnObject Drag(&Grid.View(), TPoint(5, 5), &P, &Grid.Cell(P));
    // A point just inside the top left corner of a tab. The rectangle is read on each call, so it
    // follows a panel that has been rearranged.
    const auto Upper = [&](int Tab) {
        const TRect R = Panel->VisibleTabs()[size_t(Tab)]->GetRect();
        return TPoint(R.Left + 2, R.Top + 1);
    };
    // Onto A, which is no sibling of P: accepted (to hide P) without a place.
    ASSERT_TRUE(Drag.CheckDropFieldChooserTarget(Upper(0), Panel, &P));
    // -1 stands for a drop that gives no place, so accepting it leaves the order of the bands
    // alone.
    EXPECT_EQ(Drag.GetSourceVisualIndex(), -1);
    Drag.SetTarget(Panel);
    Drag.AcceptEvent();
    EXPECT_EQ(Grid.Tree(), QStringLiteral("A(C0 C1) X(C2) Y(P(C3) Q())"));
    // Onto Q, its sibling: Q's place.
    ASSERT_TRUE(Drag.CheckDropFieldChooserTarget(TPoint(Upper(4).X, Panel->VisibleTabs()[4]->GetRect().Bottom - 1), Panel, &P));
    // The point is on the last pixel row of Q's tab. Index 1 counts among the bands of Y: P goes
    // from 0 to 1 and Q moves up to 0.
    EXPECT_EQ(Drag.GetSourceVisualIndex(), 1);
    // The panel is still the target set for the first drop, so SetTarget is not repeated.
    Drag.AcceptEvent();
    EXPECT_EQ(Grid.Tree(), QStringLiteral("A(C0 C1) X(C2) Y(Q() P(C3))"));
}

TEST(BandedDrag, ARowDropMarksAHorizontalLineAcrossTheTarget)
{
    TBandedTestGrid Grid(4);
    ThreeBands(Grid);
    Grid.Layout();
    TKestGridTableColumnBase &X = *Item(Grid, QStringLiteral("X"));
    TKestGridTableColumnBase &Y = *Item(Grid, QStringLiteral("Y"));
    TKestGridBandedTableDragColumnObject Drag(&Grid.View(), TPoint(5, 5), &X, &Grid.Cell(X));
    // Paired with EndEvent at the end. The check must run between the two here, because it is the
    // arrows of a running drag that are looked at.
    Drag.BeginEvent();
    TKestGridTableColumnGraphic &Cell = Grid.Cell(Y);
    ASSERT_TRUE(Drag.CheckDropColumnTarget(ZonePoint(Cell, ZoneDown), &Y, &Cell));
    // The two ends of the cell's bottom edge in global coordinates, to compare with the geometry
    // of the arrows.
    const TPoint Left = Cell.MapToGlobal(TPoint(0, Cell.GetHeight()));
    const TPoint Right = Cell.MapToGlobal(TPoint(Cell.GetWidth(), Cell.GetHeight()));
    // An arrow counts as shown when its painting is not disabled.
    const auto Shown = [&](TKestGridLayoutZone Zone) { return !Drag.Arrow(Zone)->IsPaintDisabled(); };
    EXPECT_TRUE(Shown(ZoneLeft));
    EXPECT_TRUE(Shown(ZoneRight));
    EXPECT_FALSE(Shown(ZoneUp));
    EXPECT_FALSE(Shown(ZoneDown));
    // The arrows point at the two ends of the line along the cell's bottom edge.
    EXPECT_NEAR(Drag.Arrow(ZoneLeft)->geometry().right(), Left.X, 1);
    // Exact here, while the left arrow gets a pixel of tolerance: QRect::right() is left + width -
    // 1, one less than the true edge.
    EXPECT_EQ(Drag.Arrow(ZoneRight)->geometry().left(), Right.X);
    EXPECT_NEAR(Drag.Arrow(ZoneLeft)->geometry().center().y(), Left.Y, 2);
    // A side drop marks the cell's edge with the up and down arrows instead.
    ASSERT_TRUE(Drag.CheckDropColumnTarget(ZonePoint(Cell, ZoneRight), &Y, &Cell));
    EXPECT_TRUE(Shown(ZoneUp));
    EXPECT_TRUE(Shown(ZoneDown));
    // The same drag object showed this arrow for the row drop, so changing zones must switch it
    // off again.
    EXPECT_FALSE(Shown(ZoneLeft));
    // Ends the drag without AcceptEvent, so neither of the two checked drops is carried out.
    Drag.EndEvent();
}

// What a drag moves goes while the drag runs: the drag ends there, and the moves and the
// release that follow do nothing with it.
struct TVanishCase
{
    const char *Name;
    const char *Dragged; // a band or a column of ThreeBands
    // Called in the middle of the drag, after the pointer has left the view if OutOfTheView is
    // set.
    std::function<void(TBandedTestGrid &)> Vanish;
    bool OutOfTheView = false; // the pointer left the view: the release would hide the item
};

void PrintTo(const TVanishCase &Case, std::ostream *Os)
{
    *Os << Case.Name;
}

class BandedDragVanish : public ::testing::TestWithParam<TVanishCase>
{
};

// Starts a real mouse drag, takes the dragged item away under it, then goes on moving and releases
// over the place of A, where a drag still alive would drop.
TEST_P(BandedDragVanish, EndsTheDrag)
{
    const TVanishCase &Case = GetParam();
    TBandedTestGrid Grid(4);
    ThreeBands(Grid);
    Grid.Layout();
    TKestCustomDataGrid &Control = Grid.Grid();
    TKestGridTableColumnBase &Dragged = *Item(Grid, QString::fromLatin1(Case.Dragged));
    TKestGridTableColumnBase &Target = *Item(Grid, QStringLiteral("A"));
    const TPoint From = Grid.CellPoint(Dragged, 10, Grid.Cell(Dragged).GetHeight() / 2);
    // Worked out before Vanish, which may remove the bands and their cells. After it only this
    // point is used, not Dragged or Target.
    const TPoint To = Grid.CellPoint(Target, 4, Grid.Cell(Target).GetHeight() / 2);
    Control.MouseMove(TShiftState(), float(From.X), float(From.Y));
    Control.MouseDown(TMouseButton::mbLeft, TShiftState(), float(From.X), float(From.Y));
    Control.MouseMove(TShiftState(), float(From.X + 40), float(From.Y + 1));
    // Makes sure there is a drag for Vanish to end.
    ASSERT_EQ(Control.DragDropState(), TKestDragDropState::dragActive);
    if (Case.OutOfTheView)
        Control.MouseMove(TShiftState(), float(Control.width() + 60), float(From.Y));
    Case.Vanish(Grid);
    // The drag object must be gone as soon as Vanish returns, before another mouse event reaches
    // the control.
    EXPECT_EQ(Control.GetDragDropObject(), nullptr);
    Control.MouseMove(TShiftState(), float(To.X), float(To.Y));
    Control.MouseMove(TShiftState(), float(To.X + 1), float(To.Y));
    Control.MouseUp(TMouseButton::mbLeft, TShiftState(), float(To.X + 1), float(To.Y));
    // The moves and the release must not start a new drag either.
    EXPECT_EQ(Control.DragDropState(), TKestDragDropState::dragNone);
    EXPECT_EQ(Grid.TreeFault(), QString());
    Grid.Layout();
}

// In ThreeBands band 1 is X, which holds C2, so RemoveBand(1) takes away the dragged item whether
// that is the band or its column.
INSTANTIATE_TEST_SUITE_P(
    Cases, BandedDragVanish,
    ::testing::Values(
        TVanishCase{"RemoveBandOfTheDraggedBand", "X", [](TBandedTestGrid &G) { G.View().RemoveBand(1); }},
        TVanishCase{"RemoveBandsUnderADraggedBand", "X", [](TBandedTestGrid &G) { G.View().RemoveBands(); }},
        TVanishCase{"ModelClearedUnderADraggedBand", "X", [](TBandedTestGrid &G) { G.View().SetModel(nullptr); }},
        TVanishCase{"RemoveBandOfADraggedColumn", "C2", [](TBandedTestGrid &G) { G.View().RemoveBand(1); }},
        TVanishCase{"ModelClearedUnderADraggedColumn", "C2", [](TBandedTestGrid &G) { G.View().SetModel(nullptr); }},
        TVanishCase{"ModelClearedUnderAColumnDraggedOut", "C2", [](TBandedTestGrid &G) { G.View().SetModel(nullptr); }, true},
        TVanishCase{"RemoveBandOfABandDraggedOut", "X",
                    [](TBandedTestGrid &G) {
                        G.View().RemoveBand(1);
                        // Looked at right after the removal, before the remaining mouse events: C2
                        // has gone together with X, and the other bands are untouched.
                        EXPECT_EQ(G.Tree(), QStringLiteral("A(C0 C1) Y(P(C3) Q())"));
                    },
                    true}),
    [](const ::testing::TestParamInfo<TVanishCase> &Info) { return std::string(Info.param.Name); });
