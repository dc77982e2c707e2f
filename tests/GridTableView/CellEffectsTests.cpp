// Cells of rows that scroll in fade in over 900 ms (on an injected clock); cell buttons
// open at once or 2 pixels per 1 ms step, one after the other, and report their clicks.

#include "TableTestGrid.h"
#include "TextRepository.h"

#include "KestEffects.h"
#include "KestGraphicControl.h"
#include "KestGridEventArgs.h"
#include "KestGridModelController.h"
#include "KestGridTableCellButtons.h"
#include "KestGridTableCells.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTooltip.h"
#include "KestScrollable.h"
#include "KestTextRoutines.h"
#include "KestGridViewOptions.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

// These tests check how table cells change over time and under the mouse: the fade of rows that
// scroll in, the opening and clicking of cell buttons, and the place of a cell's hint. The fixture
// puts a hand-moved clock behind the effects, so a fade is tested by adding to Now and rendering
// again, and pixel sums measure how far it has come. Button tests add buttons to a column, lay out
// the grid and read widths, rectangles and margins from the cell graphics. Cells are looked up
// after layout, because scrolling or a focus change can give a row another graphic.
class CellEffects : public ::testing::Test
{
protected:
    void SetUp() override { SetEffectClock([this] { return Now; }); }
    // The clock set in SetUp captures this fixture, so it must be replaced before the fixture is
    // destroyed; otherwise a later effect would call into a dead object.
    void TearDown() override { SetEffectClock({}); }

    TTextRepositoryInstall Install;
    // Milliseconds, moved only by the tests. The start value is of no importance, as the checks
    // depend on the differences.
    int64_t Now = 1000;
};

// Returns null when the layout has no table cell for the row. There is no fallback to the focused
// row item, so a test that moves the focus has to look there itself.
TKestGridTableCellGraphic *ShownCell(const TTableTestGrid &Grid, int Row, int Column)
{
    return dynamic_cast<TKestGridTableCellGraphic *>(
        Grid.View().GetRowsLayout()->GetCellGraphic(Grid.View().GetModelController()->GetGridRow(Row), Column));
}

// The scroll bar counts in units rather than rows, hence the factor. The deferred rows update is
// called directly, so a caller can render at once without running an event loop.
void ScrollTo(TTableTestGrid &Grid, int Row)
{
    Grid.View().TableLayout()->ScrollVer()->SetValue(Row * TKestGridVirtualRowsLayout::ScrollUnitsPerRow);
    Grid.View().TableLayout()->DeferredRowsUpdate();
}

// Sum of (255 - gray) over the cell's pixels: how much text it shows on a light background.
long Ink(const QImage &Image, const TKestGraphicPrimitive *Cell)
{
    const TPoint TopLeft = Cell->MapToSite(TPoint(0, 0));
    long Sum = 0;
    // The outermost pixel on each side is left out, so lines along the cell's edges do not count
    // as text. A white pixel adds 0 and a black one 255.
    for (int Y = TopLeft.Y + 1; Y < TopLeft.Y + Cell->GetHeight() - 1; ++Y)
        for (int X = TopLeft.X + 1; X < TopLeft.X + Cell->GetWidth() - 1; ++X)
            Sum += 255 - qGray(Image.pixel(X, Y));
    return Sum;
}

TKestEffects &EffectsOf(const TTableTestGrid &Grid)
{
    return Grid.Grid().Effects();
}

} // namespace

TEST_F(CellEffects, RowsThatScrollInFadeInOver900Milliseconds)
{
    TTableTestGrid Grid(3, 300);
    // Row 12 is given the focus because it is among the rows shown after scrolling to row 10,
    // which lets the test compare a focused row with a fading one.
    Grid.View().SetFocusedRowIndex(12, {}, {eaOtherMouseEvents});
    Grid.Render();
    Grid.Render();
    ScrollTo(Grid, 10);
    // The clock has not moved since the scroll, so this image shows the fade at its very start.
    const QImage Start = Grid.Render();
    TKestGridTableCellGraphic *Entering = ShownCell(Grid, 17, 1);
    ASSERT_NE(Entering, nullptr);
    const TKestSmoothEffect *Effect = EffectsOf(Grid).FindEffect(Entering);
    ASSERT_NE(Effect, nullptr);
    EXPECT_EQ(Effect->Duration(), TKestGridTableCellGraphic::FadeDuration);
    // The focused row item never fades.
    const TKestGridTableVirtualRow *Focused = Grid.View().GetRowsLayout()->GetFocusedRow();
    ASSERT_EQ(Focused->GetGridRow(), Grid.View().GetModelController()->GetGridRow(12));
    EXPECT_EQ(EffectsOf(Grid).FindEffect(Focused->GetCellGraphic(1)), nullptr);
    const long Blank = Ink(Start, Entering); // the fade starts from the background alone

    Now += 450;
    const long Half = Ink(Grid.Render(), Entering);
    // 450 and 500 make 950 ms, which is past the 900 ms duration, so the next update can end the
    // effect.
    Now += 500;
    EffectsOf(Grid).Update(); // the effects timer: the fade has ended
    Grid.Render();
    EffectsOf(Grid).Update();
    EXPECT_EQ(EffectsOf(Grid).FindEffect(Entering), nullptr);
    const long Full = Ink(Grid.Render(), Entering);
    ASSERT_GT(Full, Blank);
    // The half-way ink only has to lie in a wide band, as rounding and drawing need not be exactly
    // linear. If the text adds 1000 between blank and full, the half-way image must add more than
    // 250 and less than 750.
    EXPECT_GT(Half - Blank, (Full - Blank) / 4);
    EXPECT_LT(Half - Blank, (Full - Blank) * 3 / 4);

    // Without the option the value shows at once.
    TTableTestGrid Plain(3, 300);
    Plain.Options().SetFastScrollEffect(false);
    Plain.Render();
    ScrollTo(Plain, 10);
    const QImage Shown = Plain.Render();
    EXPECT_EQ(EffectsOf(Plain).Count(), 0);
    // The same cell after the same scroll in a grid of the same size must show exactly the ink of
    // the finished fade, with no time passed.
    EXPECT_EQ(Ink(Shown, ShownCell(Plain, 17, 1)), Full);
}

TEST_F(CellEffects, AFixedButtonShowsAtOnceAtTheCellsRightEnd)
{
    TTableTestGrid Grid(3, 20);
    Grid.Column(1).AddButton(ChoiceButton, RightPosition, FixedPolicy, {}, {}, 16);
    Grid.Layout();
    TKestGridTableCellGraphic *Cell = ShownCell(Grid, 2, 1);
    ASSERT_EQ(Cell->Buttons().size(), 1u);
    Cell->UpdateButtonLayout();
    const TKestGridTableCellButtonGraphic *Button = Cell->Buttons().front();
    EXPECT_EQ(Button->GetButtonWidth(), 16);
    EXPECT_TRUE(Button->GetVisibility());
    const TRect Bounds = Cell->BoundedRect();
    // The rectangle is in the cell's own coordinates. In a cell 80 wide the button runs from 64 to
    // 80 over the full height, and the right margin of 16 keeps the value clear of it.
    EXPECT_EQ(Button->GetRect(), TRect(Bounds.Width() - 16, 0, Bounds.Width(), Bounds.Height()));
    EXPECT_EQ(Cell->GetMargins().Right, 16);
    EXPECT_FALSE(Cell->ActivateButtonsTimer()->isActive());
    EXPECT_TRUE(ShownCell(Grid, 2, 0)->Buttons().empty());

    // Removing the button from the column must also take it from cells that already exist, without
    // another call to Layout.
    EXPECT_TRUE(Grid.Column(1).RemoveButton(0));
    EXPECT_TRUE(ShownCell(Grid, 2, 1)->Buttons().empty());
}

// A resized column's cells keep their right buttons at their right ends, beside the
// hidden room of a mouse-over button.
TEST_F(CellEffects, RightButtonsFollowTheCellsRightEndWhenTheColumnIsResized)
{
    TTableTestGrid Grid(3, 20);
    Grid.Column(1).AddButton(TextButton, RightPosition, FixedPolicy, {}, {}, 16);
    Grid.Column(1).AddButton(ChoiceButton, RightPosition, MouseOverPolicy, {}, {}, 16);
    Grid.Layout();
    TKestGridTableCellGraphic *Cell = ShownCell(Grid, 2, 1);
    Cell->UpdateButtonLayout();
    Grid.Column(1).SetWidth(Grid.Column(1).GetWidth() + 40);
    Grid.Layout();
    // The cell graphic must be the same one as before the resize. A newly made cell would place
    // its buttons afresh and prove nothing about moving existing ones.
    ASSERT_EQ(ShownCell(Grid, 2, 1), Cell);
    const TRect Bounds = Cell->BoundedRect();
    EXPECT_EQ(Cell->Buttons()[0]->GetRect(), TRect(Bounds.Width() - 16, 0, Bounds.Width(), Bounds.Height()));
    // The margin is 16 and not 32, because the mouse-over button takes no width while the pointer
    // is elsewhere.
    EXPECT_EQ(Cell->GetMargins().Right, 16);
}

TEST_F(CellEffects, FluentButtonsOpenOneAfterTheOtherTwoPixelsAStep)
{
    TTableTestGrid Grid(2, 10);
    Grid.Column(0).AddButton(TextButton, RightPosition, FluentFixedPolicy, {}, {}, 6);
    Grid.Column(0).AddButton(ClearButton, LeftPosition, FluentFixedPolicy, {}, {}, 4);
    Grid.Layout();
    TKestGridTableCellGraphic *Cell = ShownCell(Grid, 1, 0);
    const auto Widths = [Cell] {
        // The pair follows the order in which the buttons were added, not their positions: first
        // the right button of 6, then the left one of 4.
        return std::make_pair(Cell->Buttons()[0]->GetButtonWidth(), Cell->Buttons()[1]->GetButtonWidth());
    };
    // Making the buttons took the first step.
    EXPECT_EQ(Widths(), std::make_pair(2, 0));
    EXPECT_TRUE(Cell->ActivateButtonsTimer()->isActive());
    EXPECT_EQ(Cell->ActivateButtonsTimer()->interval(), 1);
    // The step that completes the first button moves the second one too.
    const std::pair<int, int> Steps[] = {{4, 0}, {6, 2}, {6, 4}};
    for (const auto &Expected : Steps) {
        // The tick is called by hand, so the steps do not depend on real time. The widths go from
        // (2, 0) to (4, 0), then (6, 2), then (6, 4), and the margins grow with them.
        Cell->ActivateButtonsTimerTick();
        EXPECT_EQ(Widths(), Expected);
        EXPECT_EQ(Cell->GetMargins().Right, Expected.first);
        EXPECT_EQ(Cell->GetMargins().Left, Expected.second);
    }
    // The timer has to stop once the last button is fully open, or it would keep firing every
    // millisecond.
    EXPECT_FALSE(Cell->ActivateButtonsTimer()->isActive());
    EXPECT_EQ(Cell->Buttons()[1]->GetRect().Left, 0); // the left button sits at the left end
}

TEST_F(CellEffects, MouseOverAndFocusButtonsFollowThePointerAndTheFocus)
{
    TTableTestGrid Grid(2, 10);
    Grid.Column(1).AddButton(ChoiceButton, RightPosition, MouseOverPolicy, {}, {}, 12);
    Grid.Column(1).AddButton(SelectButton, RightPosition, FocusPolicy, {}, {}, 10);
    Grid.Layout();
    TKestGridTableCellGraphic *Cell = ShownCell(Grid, 3, 1);
    Cell->UpdateButtonLayout();
    EXPECT_EQ(Cell->Buttons()[0]->GetButtonWidth(), 0);
    EXPECT_FALSE(Cell->Buttons()[0]->GetVisibility());
    EXPECT_EQ(Cell->Buttons()[1]->GetButtonWidth(), 0);

    // MouseMove takes grid coordinates, so the point inside the cell is mapped first. The
    // mouse-over button opens to its whole width of 12 in one go.
    Grid.Grid().MouseMove({}, float(Cell->MapToSite(TPoint(3, 3)).X), float(Cell->MapToSite(TPoint(3, 3)).Y));
    EXPECT_EQ(Cell->Buttons()[0]->GetButtonWidth(), 12);
    Grid.View().SetCellFocus(3, 1, {}, {eaOtherMouseEvents});
    Grid.Layout();
    // The focus may move the row into the focused row item, so the old cell pointer must not be
    // used again. The lookup is repeated, with the focused row item as the second choice.
    Cell = ShownCell(Grid, 3, 1);
    if (!Cell)
        Cell = Grid.View().GetRowsLayout()->GetFocusedRow()->GetCellGraphic(1);
    Cell->UpdateButtonLayout();
    EXPECT_EQ(Cell->Buttons()[1]->GetButtonWidth(), 10);
}

TEST_F(CellEffects, AClickReportsTheButtonUnlessTheViewDisablesIt)
{
    TTableTestGrid Grid(2, 10);
    Grid.Column(1).AddButton(TextButton, RightPosition, FixedPolicy, {}, {}, 14);
    Grid.Column(1).AddButton(ChoiceButton, RightPosition, FixedPolicy, {}, {}, 14);
    std::vector<std::pair<int, int>> Clicks; // (button, row)
    Grid.View().OnCellButtonClick = [&Clicks](TKestGridViewBase *, TKestGridCellButtonClickEventArgs &Args) {
        Clicks.emplace_back(Args.GetButtonIndex(), Args.GetRow()->GetRowIndex());
    };
    Grid.View().OnCellButtonStateChange = [](TKestGridViewBase *, TKestGridCellButtonEventArgs &Args) {
        // Only button 0 in row 4 is turned off. Button 1 in that row stays enabled, which shows
        // that the state is asked for each button and not for the whole row.
        Args.SetEnadled(Args.GetButtonIndex() != 0 || Args.GetRow()->GetRowIndex() != 4);
    };
    Grid.Render();
    // Sends a move, a press and a release at the button's centre, through the grid as real input
    // would go, so the grid itself finds the button under the pointer.
    const auto Click = [&Grid](int Row, int Button) {
        TKestGridTableCellGraphic *Cell = ShownCell(Grid, Row, 1);
        TKestGridTableCellButtonGraphic *B = Cell->Buttons()[size_t(Button)];
        const TPoint P = B->MapToSite(TPoint(B->GetWidth() / 2, B->GetHeight() / 2));
        Grid.Grid().MouseMove({}, float(P.X), float(P.Y));
        Grid.Grid().MouseDown(TMouseButton::mbLeft, {}, float(P.X), float(P.Y));
        Grid.Grid().MouseUp(TMouseButton::mbLeft, {}, float(P.X), float(P.Y));
    };
    Click(2, 1);
    Click(4, 0); // disabled by the view
    Click(4, 1);
    // The three clicks leave two entries, button 1 in row 2 and button 1 in row 4; the click on
    // the disabled button adds none.
    EXPECT_EQ(Clicks, (std::vector<std::pair<int, int>>{{1, 2}, {1, 4}}));
}

// A button the view disables is drawn faded; a title is written beside the icon.
TEST_F(CellEffects, ADisabledButtonIsDrawnFadedAndATitleBesideItsIcon)
{
    TTableTestGrid Grid(2, 10);
    Grid.Column(1).AddButton(ClearButton, LeftPosition, FixedPolicy, {}, QStringLiteral("Text here"), -1);
    Grid.View().OnCellButtonStateChange = [](TKestGridViewBase *, TKestGridCellButtonEventArgs &Args) {
        Args.SetEnadled(Args.GetRow()->GetRowIndex() != 3);
    };
    const QImage Image = Grid.Render();
    // Dark pixels of the button from its Left-th column on.
    const auto DarkPixels = [&Image](const TKestGridTableCellButtonGraphic &Button, int Left) {
        const TPoint TopLeft = Button.MapToSite(TPoint(0, 0));
        int Count = 0;
        // Only pixels with a gray below 128 count, so faded drawing adds nothing while normal icon
        // and text strokes do.
        for (int Y = TopLeft.Y; Y < TopLeft.Y + Button.GetHeight(); ++Y)
            for (int X = TopLeft.X + Left; X < TopLeft.X + Button.GetWidth(); ++X)
                Count += qGray(Image.pixel(X, Y)) < 128 ? 1 : 0;
        return Count;
    };
    const TKestGridTableCellButtonGraphic &Enabled = *ShownCell(Grid, 2, 1)->Buttons().front();
    const TKestGridTableCellButtonGraphic &Disabled = *ShownCell(Grid, 3, 1)->Buttons().front();
    ASSERT_FALSE(Disabled.IsEnabled());
    EXPECT_GT(DarkPixels(Enabled, 0), 40);
    EXPECT_EQ(DarkPixels(Disabled, 0), 0);
    // Right of the icon's square, the title.
    const int TitleWidth = TextWidth(QStringLiteral("Text here"), Grid.View().GetOptions()->GetCellFont());
    // Counts only the last columns, the title's width plus 3. With a button 80 wide and a title of
    // 55, counting starts at column 22, so the icon cannot make up the number.
    EXPECT_GT(DarkPixels(Enabled, Enabled.GetWidth() - TitleWidth - 3), 20);
}

// A cell's hint (a refused value's message) opens on the screen just below the cell, in
// a grid window anywhere on the screen and at any zoom.
TEST(CellHint, OpensBelowTheCellOnTheScreen)
{
    for (const double Zoom : {1.0, 1.5}) {
        for (const QPoint WindowAt : {QPoint(0, 0), QPoint(310, 170)}) {
            TTableTestGrid Grid(4, 10);
            Grid.View().GetOptions()->SetZoomFactor(Zoom);
            Grid.Grid().move(WindowAt);
            Grid.Grid().show();
            Grid.Layout();
            TKestGridTableCellGraphic *Cell = ShownCell(Grid, 2, 1);
            ASSERT_NE(Cell, nullptr);
            // The editor site is a temporary that is gone after this statement. The hint is read
            // afterwards from the grid's tooltip, which outlives it.
            TKestGridEditorSite(Cell).ShowHint(QStringLiteral("Enter a whole number from 0 to 100."));
            const QRect Tip = Grid.Grid().GetTooltip()->geometry();
            // The expected place is 2 below the cell's bottom edge, mapped through the cell so
            // that window position and zoom are both taken into account. One pixel of rounding is
            // allowed on each axis.
            const TPoint Below = Cell->MapToGlobal(TPoint(0, Cell->GetHeight() + 2));
            EXPECT_LE(std::abs(Tip.left() - Below.X), 1) << Zoom << " at " << WindowAt.x();
            EXPECT_LE(std::abs(Tip.top() - Below.Y), 1) << Zoom << " at " << WindowAt.x();
            // This is the top left corner of the grid on the screen, not of the cell, so the check
            // below is a looser bound than the one on the cell's edge.
            const QPoint CellOnScreen = Grid.Grid().mapToGlobal(QPoint(0, 0));
            EXPECT_GE(Tip.top(), CellOnScreen.y()) << "the hint opens within or below the grid, not above it";
            Grid.Grid().GetTooltip()->hide();
        }
    }
}
