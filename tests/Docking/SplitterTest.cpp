/*
 * Checks splitter movement on two levels: the plain functions that work out a bar's range, its
 * clamped position and the resulting pane lengths, and real bars dragged in a docking layout. The
 * drag tests go through press, move and release, either as mouse events or as BeginDrag, DragTo
 * and EndDrag, and then read pane geometry and dock sizes. The same sums run through both levels:
 * two panes and a 5 wide bar fill the span, and neither pane may go below its minimum.
 */
#include "DockingFixture.h"

#include <QTest>

#include "KestDockingSplitterLimits.h"

namespace {

// The default maximum of 100000 is far beyond the panes used here, so it leaves them in effect
// unlimited.
TKestDockMinMaxSize Limits(float MinW, float MinH, float MaxW = 100000, float MaxH = 100000)
{
    return {TSizeF(MinW, MinH), TSizeF(MaxW, MaxH)};
}

} // namespace

TEST(SplitterLimits, BarRangeKeepsBothPanesInsideTheirLimits)
{
    struct Case
    {
        const char *Name;
        bool HorizontalBar;
        TRectF First, Second;
        TKestDockMinMaxSize L1, L2;
        float Near, Far;
        bool Room;
    };
    // Near and Far bound the leading edge of the bar. For minima 50/80 over 0 to 505, Near is 0 +
    // 50 and Far is 505 - 80 - 5 = 420. A maximum on the second pane raises Near instead: 505 -
    // 300 - 5 = 200. With no room, 50 + 5 + 81 = 136 exceeds the span of 135, so Far comes to 49,
    // below Near.
    const Case Cases[] = {
        {"minima 50/80", false, {0, 0, 200, 300}, {205, 0, 505, 300}, Limits(50, 0), Limits(80, 0), 50, 420, true},
        {"stacked", true, {0, 0, 300, 200}, {0, 205, 300, 505}, Limits(0, 50), Limits(0, 80), 50, 420, true},
        {"first maximum", false, {0, 0, 200, 300}, {205, 0, 505, 300}, Limits(0, 0, 250), Limits(0, 0), 0, 250, true},
        {"second maximum", false, {0, 0, 200, 300}, {205, 0, 505, 300}, Limits(0, 0), Limits(0, 0, 300), 200, 500, true},
        {"offset split", false, {100, 0, 300, 300}, {305, 0, 605, 300}, Limits(50, 0), Limits(80, 0), 150, 520, true},
        {"no room", false, {0, 0, 50, 300}, {55, 0, 135, 300}, Limits(50, 0), Limits(81, 0), 50, 49, false},
    };
    for (const Case &C : Cases) {
        const TKestDockSplitterLimits L = CalcPaneSplitterLimits(C.HorizontalBar, C.First, C.Second, C.L1, C.L2);
        // A horizontal bar moves up and down, so its range is in Top and Bottom; a vertical bar's
        // is in Left and Right.
        const float Near = C.HorizontalBar ? L.Allowed.Top : L.Allowed.Left;
        const float Far = C.HorizontalBar ? L.Allowed.Bottom : L.Allowed.Right;
        EXPECT_EQ(Near, C.Near) << C.Name;
        EXPECT_EQ(Far, C.Far) << C.Name;
        EXPECT_EQ(L.Room, C.Room) << C.Name;
    }
}

TEST(SplitterLimits, TargetClampsAndDropKeepsTheTotal)
{
    // Top and Bottom are both 0, so the 7 across the range in the first call is clamped away.
    const TRectF Allowed(50, 0, 420, 0);
    EXPECT_EQ(ClampSplitterTarget({200, 0}, {500, 7}, Allowed), TPointF(420, 0));
    EXPECT_EQ(ClampSplitterTarget({200, 0}, {-500, 0}, Allowed), TPointF(50, 0));
    // Crossed bounds: the lower one wins.
    EXPECT_EQ(ClampSplitterTarget({200, 0}, {0, 0}, TRectF(300, 0, 100, 0)), TPointF(300, 0));
    // The bar at 250 in a span of 0 to 505 gives the first pane 250; the second gets the rest of
    // 200 + 300.
    const TKestDockSplitLengths L = SplitDockLengths(250, 0, 505, 200, 300);
    EXPECT_FLOAT_EQ(L.First, 250);
    EXPECT_FLOAT_EQ(L.Second, 250);
    // Dropped at the far end with fractional panes: the second pane ends at 0, not
    // at a rounding error below it.
    const float W1 = 167.376602f, W2 = 84.9178009f, S = KestDockConst::SplitterSize;
    const float Far = W1 + S + W2;
    const TKestDockSplitLengths End = SplitDockLengths(Far - S, 0, Far, W1, W2);
    EXPECT_GE(End.Second, 0);
    EXPECT_FLOAT_EQ(End.First, W1 + W2);
    const TKestDockSplitLengths Start = SplitDockLengths(0, 0, Far, W1, W2);
    EXPECT_EQ(Start.First, 0);
    EXPECT_FLOAT_EQ(Start.Second, W1 + W2);
}

// Two panes side by side with one bar between them: 200 + 5 + 300 fills the 505 wide form once the
// central panel is hidden. The minima of 70 and 80 then let the bar's left edge move from 70 to
// 420.
class SplitterDragTest : public DockingTest
{
protected:
    void SetUp() override
    {
        DockingTest::SetUp();
        Form->resize(505, 300);
        Manager->SetCentralPanelVisible(false);
        A = Manager->AddDockPanel("A", TSizeF(200, 100), Area::RightDockPanelArea, nullptr);
        B = Manager->AddDockPanel("B", TSizeF(300, 100), Area::RightDockPanelArea, nullptr);
        A->setMinimumWidth(70); // above a title bar's own minimum
        B->setMinimumWidth(80);
        Manager->RecalcDockLayout();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with Bar
        // still null.
        ASSERT_EQ(Root()->SplitterCount(), 1);
        Bar = Root()->Splitter(0);
    }

    // Presses the bar and moves the pointer by DX along the split; the bar follows
    // during the drag, so the release is where it now is.
    void Drag(int DX)
    {
        // QTest positions are relative to the widget, and x = 2 lies inside the 5 wide bar.
        const QPoint Start(2, Bar->height() / 2);
        QTest::mousePress(Bar, Qt::LeftButton, {}, Start);
        QTest::mouseMove(Bar, Start + QPoint(DX, 0));
        QTest::mouseRelease(Bar, Qt::LeftButton, {}, Start);
    }

    TKestDockControlPanel *A = nullptr;
    TKestDockControlPanel *B = nullptr;
    TKestDockPanelSplitter *Bar = nullptr;
};

TEST_F(SplitterDragTest, DropMovesTheBarAndThePanesEndWhereItLanded)
{
    ASSERT_EQ(GroupOf(A)->GetGeometry(), TRectF(0, 0, 200, 300));
    Drag(50);
    EXPECT_FALSE(Bar->IsPressed());
    EXPECT_FLOAT_EQ(GroupOf(A)->GetDockSize().cx, 250);
    EXPECT_FLOAT_EQ(GroupOf(B)->GetDockSize().cx, 250);
    EXPECT_EQ(GroupOf(A)->GetGeometry(), TRectF(0, 0, 250, 300));
    // B starts at 255, after the bar at 250 to 255, and still ends at 505: what A gains, B loses.
    EXPECT_EQ(GroupOf(B)->GetGeometry(), TRectF(255, 0, 505, 300));
    EXPECT_EQ(Root()->Splitter(0)->geometry(), QRect(250, 0, 5, 300));
    ExpectSane();
}

TEST_F(SplitterDragTest, DragStopsAtTheMinimaAndIgnoresMovesAlongTheBar)
{
    // The press is 2 inside the bar, whose left edge is at 200.
    Bar->BeginDrag({202, 150});
    Bar->DragTo({202, 10}); // along the bar only
    EXPECT_EQ(GroupOf(A)->GetGeometry().Width(), 200);
    // Far past the end, so the bar stops at 505 - 80 - 5 = 420. The panes are read before EndDrag
    // because they follow during the drag.
    Bar->DragTo({900, 150});
    EXPECT_EQ(GroupOf(A)->GetGeometry(), TRectF(0, 0, 420, 300));
    EXPECT_EQ(GroupOf(B)->GetGeometry().Width(), 80);
    Bar->DragTo({-900, 150});
    EXPECT_EQ(GroupOf(A)->GetGeometry().Width(), 70);
    Bar->EndDrag();
    // Without a press nothing moves.
    Bar->DragTo({300, 150});
    EXPECT_EQ(GroupOf(A)->GetGeometry().Width(), 70);
    ExpectSane();
}

TEST_F(SplitterDragTest, StackedPanesShowTheVerticalSplitCursor)
{
    TKestDockControlPanel *C = Manager->AddDockPanel("C", Area::BottomDockPanelArea, A);
    ASSERT_NE(C, nullptr);
    Manager->RecalcDockLayout();
    auto *Inner = qobject_cast<TKestDockSplitLayoutPanel *>(GroupOf(C)->GetParentPanel());
    ASSERT_NE(Inner, nullptr);
    ASSERT_EQ(Inner->SplitterCount(), 1);
    // IsHorizontal describes the bar, not the row of panes: stacked panes have a horizontal bar.
    EXPECT_TRUE(Inner->Splitter(0)->IsHorizontal());
    EXPECT_EQ(Inner->Splitter(0)->cursor().shape(), Qt::SplitVCursor);
}

namespace {

// The dock sizes of every node of the tree, in list order.
QString DockSizes(const TKestDockLayoutEngine *Engine)
{
    QStringList Sizes;
    std::vector<TKestDockPanelBase *> Nodes = Engine->LayoutPanelList();
    for (TKestDockControlPanel *P : Engine->ControlPanelList())
        Nodes.push_back(P);
    Nodes.push_back(Engine->GetCentralPanel());
    for (const TKestDockPanelBase *P : Nodes)
        Sizes << QStringLiteral("%1x%2").arg(P->GetDockSize().cx).arg(P->GetDockSize().cy);
    return Sizes.join(' ');
}

} // namespace

// A stacked split around the central panel fills the site beside L: the layout pass
// keeps its dock height at 0. A press that does not move its bar must leave that, and
// the pass a move runs must be final.
TEST_F(DockingTest, SplitterPassesAreFinalAndAStillPressChangesNothing)
{
    TKestDockControlPanel *L = Manager->AddDockPanel("L", Area::LeftDockPanelArea, nullptr);
    Manager->AddDockPanel("T", Area::TopDockPanelArea, Central());
    Manager->RecalcDockLayout();
    auto *Stack = qobject_cast<TKestDockSplitLayoutPanel *>(Central()->GetParentPanel());
    ASSERT_NE(Stack, nullptr);
    ASSERT_EQ(Stack->GetParentPanel(), Root());
    ASSERT_EQ(Stack->SplitterCount(), 1);
    // L has to sit outside the stack, or the stack would not be the split beside it that this test
    // needs.
    ASSERT_NE(GroupOf(L)->GetParentPanel(), Stack);
    TKestDockSplitterBase *Bar = Stack->Splitter(0);
    const TRectF R = Bar->GetSplitterGeometry();
    const TPointF Start(R.Left + 1, R.Top + 1);

    const QString Before = DockSizes(Engine());
    Bar->BeginDrag(Start);
    Bar->DragTo(Start);
    Bar->EndDrag();
    EXPECT_EQ(DockSizes(Engine()), Before);

    Bar->BeginDrag(Start);
    // The bar is horizontal, so only the change of 60 in Y moves it.
    Bar->DragTo(TPointF(Start.X, Start.Y + 60));
    Bar->EndDrag();
    const QString Dragged = DockSizes(Engine());
    // Without a real change the comparison after the next pass would prove nothing.
    EXPECT_NE(Dragged, Before);
    Manager->RecalcDockLayout();
    // Another pass over an unchanged layout must give the same sizes, which shows that the drag
    // left nothing unsettled.
    EXPECT_EQ(DockSizes(Engine()), Dragged);
    ExpectSane();
}
