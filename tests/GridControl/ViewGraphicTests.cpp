// The view graphic: size hint, alternating rows, Ctrl+wheel zoom, the reserved filter
// panel height and the auto-hide slide of the filter panel on an injected clock.

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "../GridModel/MemoryTestModel.h"
#include "GridTestView.h"
#include "KestGridFilterPanel.h"
#include "KestGridGroupPanel.h"
#include "TestSupport.h"

namespace {

// The first column holds the row number's parity and the second the number itself, so three rows
// are (0, 0), (1, 1), (0, 2). Grouping by the first column therefore gives two groups as soon as
// there are two rows.
std::vector<TMemoryTestModel::TRow> ParityRows(int Count)
{
    std::vector<TMemoryTestModel::TRow> Rows;
    for (int I = 0; I < Count; ++I)
        Rows.push_back({Variant(I % 2), Variant(I)});
    return Rows;
}

// Model comes before Grid because the grid is built on its address and has to be destroyed first.
class ViewGraphicTest : public ::testing::Test
{
protected:
    explicit ViewGraphicTest(int RowCount = 4) : Model(2, ParityRows(RowCount)), Grid(&Model) {}

    TGridTestView &View() { return Grid.View(); }
    TKestGridViewGraphic &Graphic() { return *View().GetLayout(); }
    TKestGridViewOptions &Options() { return *View().GetOptions(); }
    TKestGridFilterPanelPrimitive &Panel() { return *Graphic().FilterPanel(); }

    TMemoryTestModel Model;
    TGridTestGrid Grid;
};

TEST_F(ViewGraphicTest, SizeHintIsDefaultCellHeightTimesRowsUpToSeven)
{
    // The height grows with the rows up to seven and then stays: 7 and 20 rows both give seven
    // cell heights, and an empty model gives zero.
    struct Case { int Rows; int CellHeights; };
    for (const Case C : {Case{0, 0}, Case{3, 3}, Case{7, 7}, Case{20, 7}}) {
        TMemoryTestModel Rows(2, ParityRows(C.Rows));
        // This model lives only for one round, so the view is put back on the fixture's model
        // before the round ends and never keeps a pointer to a destroyed one.
        View().SetModel(&Rows);
        ASSERT_EQ(View().GetRowCount(), C.Rows);
        const TSize Hint = Graphic().SizeHint();
        EXPECT_EQ(Hint.cx, 200) << C.Rows << " rows";
        EXPECT_EQ(Hint.cy, Options().GetDefaultCellHeight() * C.CellHeights) << C.Rows << " rows";
        View().SetModel(&Model);
    }
    // The view is back on four rows, below the limit of seven, so an explicit cell height of 30
    // gives 120.
    Options().SetCellHeight(30);
    EXPECT_EQ(Graphic().SizeHint().cy, 4 * 30);
}

// Odd refers to the row index counted from 0, so rows 1 and 3 are coloured. A null row is allowed
// and simply gives false.
TEST_F(ViewGraphicTest, AlternatingRowColorsOnlyForOddDataRows)
{
    Options().SetAlternatingRowColors(true);
    EXPECT_FALSE(Graphic().AlternatingRowColors(View().GetRow(0)));
    EXPECT_TRUE(Graphic().AlternatingRowColors(View().GetRow(1)));
    EXPECT_FALSE(Graphic().AlternatingRowColors(View().GetRow(2)));
    EXPECT_TRUE(Graphic().AlternatingRowColors(View().GetRow(3)));
    EXPECT_FALSE(Graphic().AlternatingRowColors(nullptr));

    Options().SetAlternatingRowColors(false);
    EXPECT_FALSE(Graphic().AlternatingRowColors(View().GetRow(1)));

    // Grouped by the first column: rows 0 and 1 are group rows, whatever their index.
    Options().SetAlternatingRowColors(true);
    View().SetColumnGroupOrder(View().GetColumn(0), 0, false, false);
    // Guards the loop against proving nothing: group rows at even indexes would give false anyway,
    // so at least one must sit at an odd index.
    bool SawOddGroupRow = false;
    for (int I = 0; I < View().GetRowCount(); ++I) {
        const PKestGridRow Row = View().GetRow(I);
        if (Row->GetType() != GroupRow)
            continue;
        SawOddGroupRow = SawOddGroupRow || Row->GetRowIndex() % 2 != 0;
        EXPECT_FALSE(Graphic().AlternatingRowColors(Row)) << "group row " << I;
    }
    EXPECT_TRUE(SawOddGroupRow);
}

TEST_F(ViewGraphicTest, CtrlWheelZoomsAndIsHandledEvenForZeroDelta)
{
    // Each wheel step of 120 changes the zoom by 0.25. A zero delta with Ctrl leaves 1.0 but still
    // claims the event, and an additional Shift makes no difference.
    struct Case { TShiftState Shift; int Delta; float Zoom; bool Handled; };
    const TShiftState Ctrl{TShiftStateItem::ssCtrl};
    const Case Cases[] = {
        {Ctrl, 120, 1.25f, true},
        {Ctrl, -120, 0.75f, true},
        {Ctrl, 0, 1.0f, true},
        {TShiftState{TShiftStateItem::ssCtrl, TShiftStateItem::ssShift}, 120, 1.25f, true},
        {TShiftState{}, 120, 1.0f, false},
    };
    for (const Case &C : Cases) {
        // Zoom steps build on the current factor, so without this reset the second case would
        // start from 1.25.
        Options().SetZoomFactor(1.0f);
        bool Handled = false;
        Graphic().MouseWheelEvent(TPoint(10, 10), C.Shift, C.Delta, Handled);
        EXPECT_FLOAT_EQ(Options().GetZoomFactor(), C.Zoom) << "delta " << C.Delta;
        if (C.Handled) {
            EXPECT_TRUE(Handled) << "delta " << C.Delta;
        }
    }
}

TEST_F(ViewGraphicTest, ReservedFilterHeightIsZeroPeekOrFull)
{
    // A panel that is not visible reserves nothing and has no height itself.
    Graphic().UpdateFilterPanelLayout();
    EXPECT_EQ(Graphic().GetFilterPanelHeight(), 0);
    EXPECT_EQ(Panel().GetHeight(), 0);

    Panel().SetVisibility(true);
    Graphic().UpdateFilterPanelLayout();
    const int Full = Panel().SizeHint().cy;
    // The later peek height is 5, so the full height must be larger for the two cases to be told
    // apart.
    ASSERT_GT(Full, 5);
    EXPECT_EQ(Graphic().GetFilterPanelHeight(), Full);
    EXPECT_EQ(Panel().GetHeight(), Full);
    EXPECT_EQ(Panel().GetTop(), Graphic().BoundedRect().Height() - Full);

    // With auto-hide only 5 pixels at the bottom are reserved while the panel keeps its full
    // height, so when shown it stands over the area above FilterTop instead of shrinking it.
    Options().SetFilterPanelAutoHide(true);
    Graphic().UpdateFilterPanelLayout();
    EXPECT_EQ(Graphic().GetFilterPanelHeight(), 5);
    EXPECT_EQ(Panel().GetHeight(), Full);
    EXPECT_EQ(Graphic().FilterTop(), Graphic().BoundedRect().Height() - 5);
}

TEST_F(ViewGraphicTest, PaintsTheGridBackgroundUnlessTransparent)
{
    Options().SetBackgroundBrush(TBrush(TBrushKind::Solid, 0xFF102030));
    const QImage Filled = Grid.Grid().RenderToImage(1.0f);
    // The pixel has to lie where nothing else paints, since only there does the bare background
    // show the brush colour.
    EXPECT_EQ(Filled.pixel(200, 150), 0xFF102030u);
    KEST_SAVE_IMAGE_ON_FAILURE(Filled, QStringLiteral("ViewGraphicBackground"));

    // The brush stays set, so the missing colour can only come from the transparency option.
    Options().SetTransparentBackground(true);
    const QImage Transparent = Grid.Grid().RenderToImage(1.0f);
    EXPECT_NE(Transparent.pixel(200, 150), 0xFF102030u);
}

TEST_F(ViewGraphicTest, ANewRectangleLaysOutAndUpdatesTheRows)
{
    View().ResetCounters();
    Graphic().SetRect(TRect(0, 0, 321, 123));
    EXPECT_EQ(View().TestLayout().UpdateLayoutCalls, 1);
    EXPECT_GE(View().UpdateRowsCalls, 1);
    // A new rectangle runs the ordinary rows pass and not the forced one.
    EXPECT_EQ(View().ForcedUpdateRowsCalls, 0);
    // The same rectangle again is no change.
    View().ResetCounters();
    Graphic().SetRect(TRect(0, 0, 321, 123));
    EXPECT_EQ(View().TestLayout().UpdateLayoutCalls, 0);
}

TEST_F(ViewGraphicTest, AGroupedColumnTakesItsTabAlongWhenRemoved)
{
    View().SetColumnGroupIndex(View().GetColumn(1), 0);
    ASSERT_EQ(Graphic().GroupPanel()->GetColumnTabCount(), 1);
    ASSERT_TRUE(View().RemoveColumn(1));
    EXPECT_EQ(Graphic().GroupPanel()->GetColumnTabCount(), 0);
    // An ungrouped column leaves the other tabs alone.
    View().SetColumnGroupIndex(View().GetColumn(0), 0);
    // Only the grouped column 0 is left at this point, so the added column takes index 1 without a
    // group. Removing it must leave the one tab of column 0.
    View().AddColumn(1, QStringLiteral("again"));
    ASSERT_TRUE(View().RemoveColumn(1));
    EXPECT_EQ(Graphic().GroupPanel()->GetColumnTabCount(), 1);
}

// The slide, driven step by step: the test's clock stands still between steps, and the
// timer's ticks are the test's explicit FilterSlideStep calls.
class FilterSlideTest : public ViewGraphicTest
{
protected:
    void SetUp() override
    {
        // The clock reads Now through this, so a test moves time just by changing the field. It is
        // installed before auto-hide is switched on, so everything after it runs on test time.
        Graphic().SetClock([this] { return Now; });
        Options().SetFilterPanelAutoHide(true);
        Panel().SetVisibility(true);
        Graphic().UpdateFilterPanelLayout();
        // The slide's full distance: the panel's height less the 5 pixels that remain visible at
        // rest. A panel 30 high would travel 25.
        Range = Panel().GetHeight() - 5;
        ASSERT_GT(Range, 0);
        // Switched on after the view graphic was built, the panel counts as shown.
        ASSERT_TRUE(Graphic().IsFilterPanelShowing());
        ASSERT_EQ(Shown(), Range);
    }

    QTimer &Timer() { return *Graphic().FilterTimer(); }
    // How far the panel stands above its resting top.
    int Shown() { return Graphic().FilterTop() - Panel().GetTop(); }
    // Time advances before the step, so the step sees the new moment. The real timer cannot
    // interfere, because Qt timers fire only from an event loop and these steps do not run one.
    void Tick(qint64 Milliseconds)
    {
        Now += Milliseconds;
        Graphic().FilterSlideStep();
    }

    // Advance counts from the previous step, not from the start of the slide, so the values add up
    // along a list.
    struct Step { qint64 Advance; int Shown; bool TimerOn; };
    void RunSteps(std::initializer_list<Step> Steps)
    {
        for (const Step &S : Steps) {
            Tick(S.Advance);
            EXPECT_EQ(Shown(), S.Shown) << "at " << Now;
            EXPECT_EQ(Timer().isActive(), S.TimerOn) << "at " << Now;
            // The interval matters only while the timer runs; 10 ms is the pace of a slide, unlike
            // the 500 ms of the wait before hiding.
            if (S.TimerOn) {
                EXPECT_EQ(Timer().interval(), 10) << "at " << Now;
            }
        }
    }
    // Expected positions are rounded half to even, so they match to the pixel. With a Range of 25,
    // Part(0.5) is 12.5 and gives 12, and Part(0.25) is 6.25 and gives 6.
    int Part(double Fraction) { return RoundHalfEven(Fraction * Range); }

    qint64 Now = 100000;
    int Range = 0;
};

TEST_F(FilterSlideTest, HideWaitsHalfASecondThenSlidesDownToTheRestingTop)
{
    Graphic().HideFilterPanel();
    EXPECT_FALSE(Graphic().IsFilterPanelShowing());
    EXPECT_TRUE(Timer().isActive());
    EXPECT_EQ(Timer().interval(), 500);
    EXPECT_EQ(Shown(), Range);

    // The step at 500 ends the wait and starts the slide without moving the panel. The slide lasts
    // 200 ms: 50 gives a quarter, 150 three quarters and 200 the resting top. At exactly 200 the
    // timer is still on; the next step switches it off.
    RunSteps({{500, Range, true},
              {50, Range - Part(0.25), true},
              {100, Range - Part(0.75), true},
              {50, 0, true},
              {10, 0, false}});
    // Over: a further step leaves it resting and the timer off.
    RunSteps({{1000, 0, false}});
}

TEST_F(FilterSlideTest, ShowSlidesUpOverAHundredMilliseconds)
{
    Graphic().HideFilterPanel();
    // Brings the panel to rest first. A single step 300 ms into the slide is past its 200 ms, so
    // it lands on the resting top and stops the timer at once.
    RunSteps({{500, Range, true}, {300, 0, false}});

    Graphic().ActivateFilterPanel();
    EXPECT_TRUE(Graphic().IsFilterPanelShowing());
    EXPECT_EQ(Timer().interval(), 10);
    // The first step only marks the start and shows nothing yet, whatever time has passed since
    // entering. From there 30 ms give 0.3 and 100 ms the full height; the timer stops one step
    // later.
    RunSteps({{10, 0, true}, {30, Part(0.3), true}, {70, Range, true}, {1, Range, false}});
    // Entering again while shown changes nothing.
    Graphic().ActivateFilterPanel();
    EXPECT_FALSE(Timer().isActive());
}

TEST_F(FilterSlideTest, LeavingDuringTheShowSlideReversesAtOnceKeepingTheStart)
{
    Graphic().HideFilterPanel();
    RunSteps({{500, Range, true}, {300, 0, false}});
    Graphic().ActivateFilterPanel();
    RunSteps({{10, 0, true}, {40, Part(0.4), true}});

    // Time moves on without a step, so the reversal happens between two ticks, 45 ms after the
    // show slide's start. The next step comes at 50 ms, a quarter of the 200 ms hide slide, and
    // 150 ms later the panel rests.
    Now += 5;
    Graphic().HideFilterPanel();
    EXPECT_TRUE(Timer().isActive());
    EXPECT_EQ(Timer().interval(), 10); // no new half-second wait
    // The hide slide counts from the show slide's start, 45 ms ago.
    RunSteps({{5, Range - Part(50.0 / 200), true}, {150, 0, true}, {1, 0, false}});
}

TEST_F(FilterSlideTest, EnteringDuringTheWaitCancelsTheHide)
{
    Graphic().HideFilterPanel();
    // 300 ms is still inside the 500 ms wait, so no slide has begun and entering only has to stop
    // the timer.
    Now += 300;
    Graphic().ActivateFilterPanel();
    EXPECT_TRUE(Graphic().IsFilterPanelShowing());
    EXPECT_FALSE(Timer().isActive());
    EXPECT_EQ(Shown(), Range);

    // A layout pass soon after keeps the panel fully shown: it never moved.
    Now += 20;
    Graphic().UpdateFilterPanelLayout();
    EXPECT_EQ(Shown(), Range);
    EXPECT_FALSE(Timer().isActive());
}

TEST_F(FilterSlideTest, AutoHideTurnedOffWhilePendingStopsWithoutMoving)
{
    Graphic().HideFilterPanel();
    RunSteps({{500, Range, true}, {100, Range - Part(0.5), true}});
    // The top itself is kept for comparison because Shown also depends on FilterTop, which follows
    // the reserved height and with it the auto-hide option.
    const int Top = Panel().GetTop();

    Options().SetFilterPanelAutoHide(false);
    // The step after the option was turned off has to end the slide where it stands, neither
    // finishing nor undoing it.
    Tick(10);
    EXPECT_FALSE(Timer().isActive());
    EXPECT_EQ(Panel().GetTop(), Top);
    // Without auto-hide neither entering nor leaving starts a slide.
    Graphic().HideFilterPanel();
    Graphic().ActivateFilterPanel();
    EXPECT_FALSE(Timer().isActive());
}

TEST_F(FilterSlideTest, LayoutDuringTheWaitKeepsThePanelShownAndTheWaitGoing)
{
    Graphic().HideFilterPanel();
    // 200 ms of the wait are gone; the layout pass must neither hide the panel nor begin the wait
    // anew. The 300 ms step below completes the 500, and 100 ms after that the slide is halfway.
    Now += 200;
    Graphic().UpdateFilterPanelLayout();
    EXPECT_EQ(Shown(), Range);
    EXPECT_TRUE(Timer().isActive());
    EXPECT_EQ(Timer().interval(), 500);
    // The wait's end starts the slide from the top as usual.
    RunSteps({{300, Range, true}, {100, Range - Part(0.5), true}});
}

TEST_F(FilterSlideTest, LayoutBeforeTheFirstShowStepLeavesThePanelResting)
{
    Graphic().HideFilterPanel();
    RunSteps({{500, Range, true}, {300, 0, false}});
    Graphic().ActivateFilterPanel();
    // The layout pass comes before any tick and already fixes the slide's start, so the following
    // step at 50 ms shows half the height. Without it, that first step would only mark the start
    // and show 0.
    Graphic().UpdateFilterPanelLayout();
    EXPECT_EQ(Shown(), 0);
    RunSteps({{50, Part(0.5), true}});
}

TEST_F(FilterSlideTest, LayoutDuringTheSlideKeepsTheSlidPosition)
{
    Graphic().HideFilterPanel();
    RunSteps({{500, Range, true}, {100, Range - Part(0.5), true}});
    // A layout pass places the panel anew, so it has to work out the slid position for the current
    // moment instead of jumping to the shown or the resting top, and must leave the timer running.
    Graphic().UpdateFilterPanelLayout();
    EXPECT_EQ(Shown(), Range - Part(0.5));
    EXPECT_TRUE(Timer().isActive());
}

// Uses the plain fixture, so the real clock and the real timer drive the slide. The distance and
// the shown height are computed locally because the helpers belong to the slide fixture.
TEST_F(ViewGraphicTest, TheSlideTimerRunsASlideToItsEndOnItsOwn)
{
    Options().SetFilterPanelAutoHide(true);
    Panel().SetVisibility(true);
    Graphic().UpdateFilterPanelLayout();
    const int Range = Panel().GetHeight() - 5;
    const auto Shown = [this] { return Graphic().FilterTop() - Panel().GetTop(); };
    ASSERT_EQ(Shown(), Range);

    Graphic().HideFilterPanel();
    // qWaitFor runs the event loop, which lets the timer fire, until the timer has stopped or 3000
    // ms are over. Hiding takes about 700 ms, the wait of 500 and the slide of 200, so the limit
    // leaves ample room on a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Graphic().FilterTimer()->isActive(); }, 3000));
    EXPECT_EQ(Shown(), 0);
    Graphic().ActivateFilterPanel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Graphic().FilterTimer()->isActive(); }, 3000));
    EXPECT_EQ(Shown(), Range);
}

} // namespace
