/*
 * Drives a scrollable primitive of known size through its overflow modes and checks which bars
 * appear, where they lie, how far they scroll and who frees them. TScrollFixture places the
 * scrollable at (10, 10) under the host's root; Configure then sets the view size and both modes,
 * after which the tests read the bars and BoundedRect, the area left for content. Expected numbers
 * are built from W, H and Thickness(), so they follow the bar size the style gives. Where widget
 * geometry or pending repaints matter, a test renders the host first and, for widgets, lets the
 * event loop run.
 */
#include <QApplication>
#include <QPointer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "KestScrollable.h"
#include "RecordingPrimitive.h"
#include "TestSupport.h"

namespace {

using TMode = TKestScrollableGraphicPrimitive::TScrollOverflow;
constexpr TMode gsoNone = TKestScrollableGraphicPrimitive::gsoNone;
constexpr TMode gsoVisible = TKestScrollableGraphicPrimitive::gsoVisible;
constexpr TMode gsoAuto = TKestScrollableGraphicPrimitive::gsoAuto;

constexpr int W = 200; // client of the scrollable under test
constexpr int H = 100;

// Bar thickness at scale 1: the style's extent plus the embedded primitive's 2 pixels.
int Thickness()
{
    // A bar without a parent is asked for its hint, so the result follows the running style. Like
    // any widget it needs the QApplication to exist.
    TKestGraphicScrollBar Bar;
    return Bar.sizeHint().height() + 2;
}

struct TScrollFixture
{
    TRecordingHost Host{400, 300};
    // Not freed by the fixture: it hangs in the tree below Host.Root, and a test may delete it
    // earlier.
    TKestScrollableGraphicPrimitive *S;

    TScrollFixture()
    {
        S = new TKestScrollableGraphicPrimitive(Host.Control.get(), Host.Root);
        S->SetRect(TRect(10, 10, 10 + W, 10 + H));
    }

    // The view size goes in first, so the decision made on setting a mode already sees the
    // content. The Y mode comes last and can still change the answer for X: a 198 wide view fits
    // the 200 wide client until a vertical bar appears.
    void Configure(TMode X, TMode Y, TSize View)
    {
        S->SetViewSize(View);
        S->SetOverflowX(X);
        S->SetOverflowY(Y);
    }

    // A bar can exist and still be hidden, as with gsoAuto and content that fits, so both the
    // pointer and the visibility count.
    bool HorShown() const { return S->ScrollHorGP() && S->ScrollHorGP()->GetVisibility(); }
    bool VerShown() const { return S->ScrollVerGP() && S->ScrollVerGP()->GetVisibility(); }
};

} // namespace

TEST(ScrollableTest, BarDecisionMatrix)
{
    const int T = Thickness();
    // The rows with W - 2 and H - 2 make sense only if a bar takes more than the 2 spare pixels.
    ASSERT_GT(T, 4);
    struct TCase
    {
        const char *Name;
        TMode X, Y;
        TSize View;
        bool Hor, Ver;
    };
    // Showing one bar shrinks the other direction, which can force the second bar. With a view of
    // 201 x 98 the width overflows 200, the horizontal bar leaves a height of 100 - T, and 98 no
    // longer fits, so the vertical bar follows.
    const TCase Cases[] = {
        {"auto, content fits", gsoAuto, gsoAuto, {150, 50}, false, false},
        {"auto, fits only without the other bar", gsoAuto, gsoAuto, {W - 2, 50}, false, false},
        {"same width, vertical always shown", gsoAuto, gsoVisible, {W - 2, 50}, true, true},
        {"wider than the client", gsoAuto, gsoAuto, {W + 1, 50}, true, false},
        {"wider; height fits only without the bar", gsoAuto, gsoAuto, {W + 1, H - 2}, true, true},
        {"both larger", gsoAuto, gsoAuto, {W + 1, H + 1}, true, true},
        {"no vertical bar counts 0", gsoAuto, gsoNone, {W - 2, 500}, false, false},
        {"no vertical bar, wider", gsoAuto, gsoNone, {W + 1, 500}, true, false},
        {"always visible", gsoVisible, gsoVisible, {10, 10}, true, true},
        {"none", gsoNone, gsoNone, {1000, 1000}, false, false},
    };
    const auto Check = [T](const TCase &C, const TScrollFixture &F) {
        EXPECT_EQ(F.HorShown(), C.Hor);
        EXPECT_EQ(F.VerShown(), C.Ver);
        EXPECT_EQ(F.S->ScrollHor() != nullptr, C.X != gsoNone);
        EXPECT_EQ(F.S->ScrollVer() != nullptr, C.Y != gsoNone);
        const TRect R = F.S->BoundedRect();
        // A shown bar takes T from the opposite dimension: the vertical one narrows the area, the
        // horizontal one lowers it.
        EXPECT_EQ(R.Width(), W - (C.Ver ? T : 0));
        EXPECT_EQ(R.Height(), H - (C.Hor ? T : 0));
        if (TKestGraphicScrollBar *Bar = F.S->ScrollHor()) {
            EXPECT_EQ(Bar->Min(), 0);
            // The range is the part that does not fit: a 201 wide view in a 200 wide area gives 1.
            // A view smaller than the area, as 10 x 10 with bars always visible, gives 0 and not a
            // negative maximum.
            EXPECT_EQ(Bar->Max(), std::max(0, C.View.cx - R.Width()));
            EXPECT_EQ(Bar->SmallChange(), R.Width());
            EXPECT_EQ(Bar->ViewportSize(), 0);
        }
        if (TKestGraphicScrollBar *Bar = F.S->ScrollVer()) {
            EXPECT_EQ(Bar->Max(), std::max(0, C.View.cy - R.Height()));
            EXPECT_EQ(Bar->SmallChange(), R.Height());
        }
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        TScrollFixture F;
        // The first decision, made while the new bars are still 0 x 0, must already be right.
        F.Configure(C.X, C.Y, C.View);
        Check(C, F);
        // Updating again with nothing changed must not flip a decision, although the bars have
        // their real size by now.
        F.S->UpdateScrollBars();
        Check(C, F);
    }
}

TEST(ScrollableTest, BarsArePlacedInsideTheClientLeavingTheCorner)
{
    const int T = Thickness();
    TScrollFixture F;
    F.S->SetBorder(2);
    F.Configure(gsoVisible, gsoVisible, {1000, 1000});
    // The borders leave a client of 196 x 96. Bar rectangles count from inside the border and so
    // start at 0, while BoundedRect counts from the scrollable's own corner and starts at 2.
    const int CW = W - 4, CH = H - 4; // inside the borders
    EXPECT_EQ(F.S->ScrollHorGP()->GetRect(), TRect(0, CH - T, CW - T, CH));
    EXPECT_EQ(F.S->ScrollVerGP()->GetRect(), TRect(CW - T, 0, CW, CH - T));
    EXPECT_EQ(F.S->BoundedRect(), TRect(2, 2, 2 + CW - T, 2 + CH - T));
    EXPECT_EQ(F.S->MinBoundedSize(), TSize(CW - T, CH - T));

    // Only the horizontal bar: it takes the whole client width.
    F.S->SetOverflowY(gsoNone);
    EXPECT_EQ(F.S->ScrollHorGP()->GetRect(), TRect(0, CH - T, CW, CH));
}

TEST(ScrollableTest, BoundedRectIsNeverNegative)
{
    TScrollFixture F;
    // Smaller than the bars: at a thickness of 14, for example, 6 - 14 would be -8, and the area
    // has to stop at 0 instead.
    F.S->SetRect(TRect(0, 0, 6, 5));
    F.Configure(gsoVisible, gsoVisible, {100, 100});
    const TRect R = F.S->BoundedRect();
    EXPECT_EQ(R.Width(), 0);
    EXPECT_EQ(R.Height(), 0);
}

TEST(ScrollableTest, BarValueMovesTheOffsetAndSwitchingToNoneFreesTheBarButKeepsTheOffset)
{
    TScrollFixture F;
    F.Configure(gsoAuto, gsoAuto, {1000, 1000});
    F.Host.Control->RenderToImage(1.0f); // clears the primitives' pending updates
    F.S->ScrollVer()->SetValue(1);
    EXPECT_FALSE(F.S->IsUpdating());
    F.S->SetUpdateOnScrolling(true); // now an offset change repaints the whole primitive
    F.S->ScrollVer()->SetValue(2);
    EXPECT_TRUE(F.S->IsUpdating());
    F.S->ScrollHor()->SetValue(30.5); // rounds half to even
    // The view is 1000 high and 100 - T of it is visible, so the maximum, and with it the offset,
    // is 900 + T.
    F.S->ScrollVer()->SetValue(5000); // clamped to the range
    EXPECT_EQ(F.S->ScrollX(), 30);
    EXPECT_EQ(F.S->ScrollY(), F.S->ScrollVer()->Max());

    // QPointer turns null when the widget is destroyed, so the check below shows that the widget
    // goes at once and does not wait for the event loop.
    QPointer<QWidget> Bar = F.S->ScrollHor();
    const int Children = F.S->ChildrenCount();
    F.S->SetOverflowX(gsoNone);
    EXPECT_EQ(F.S->ScrollHorGP(), nullptr);
    EXPECT_EQ(F.S->ScrollHor(), nullptr);
    EXPECT_TRUE(Bar.isNull());
    EXPECT_EQ(F.S->ChildrenCount(), Children - 1);
    EXPECT_EQ(F.S->ScrollX(), 30);

    // The plain setters store the offset only.
    F.S->SetScrollY(7);
    EXPECT_EQ(F.S->ScrollY(), 7);
    EXPECT_NE(F.S->ScrollVer()->Value(), 7);
}

TEST(ScrollableTest, ABarFreedOrMovedElsewhereIsNoLongerTheScrollablesBar)
{
    TScrollFixture F;
    F.Configure(gsoVisible, gsoVisible, {1000, 1000});
    // The qualified call runs the base version, which does not subtract the bars.
    const TRect Client = F.S->TKestGraphicPrimitive::BoundedRect();

    delete F.S->ScrollVerGP();
    EXPECT_EQ(F.S->ScrollVerGP(), nullptr);
    EXPECT_EQ(F.S->ScrollVer(), nullptr);
    F.S->UpdateLayout();
    EXPECT_EQ(F.S->BoundedRect().Width(), Client.Width());
    // The mode is gsoVisible already; setting it again must still create the missing bar.
    F.S->SetOverflowY(gsoVisible); // a new bar takes the freed one's place
    ASSERT_NE(F.S->ScrollVerGP(), nullptr);
    EXPECT_EQ(F.S->BoundedRect().Width(), Client.Width() - Thickness());

    TKestScrollBarPrimitive *Moved = F.S->ScrollHorGP();
    const QPointer<QWidget> MovedBar = Moved->ScrollBar();
    // A new parent is enough to end the bar's role: the getters return null, its band goes back to
    // the content, and its value no longer moves the offset.
    Moved->SetParentGP(F.Host.Root);
    EXPECT_EQ(F.S->ScrollHorGP(), nullptr);
    EXPECT_EQ(F.S->ScrollHor(), nullptr);
    F.S->UpdateLayout();
    EXPECT_EQ(F.S->BoundedRect().Height(), Client.Height());
    Moved->ScrollBar()->SetMax(100);
    Moved->ScrollBar()->SetValue(50); // no longer scrolls the scrollable
    EXPECT_EQ(F.S->ScrollX(), 0);

    delete F.S; // frees its own bars only
    EXPECT_FALSE(MovedBar.isNull());
    // The moved bar outlives the scrollable, so a change of its value must not reach the deleted
    // object.
    Moved->ScrollBar()->SetValue(60);
    EXPECT_EQ(F.Host.Root->ChildrenCount(), 1);
}

TEST(ScrollableTest, AScrollableMovedUnderItsOwnBarIsFreedWithTheBar)
{
    TScrollFixture F;
    F.Configure(gsoVisible, gsoVisible, {1000, 1000});
    TKestScrollBarPrimitive *Bar = F.S->ScrollVerGP();
    Bar->SetParentGP(F.Host.Root);
    // Turns ownership around: the bar is now the parent of the scrollable it used to belong to.
    F.S->SetParentGP(Bar);
    delete Bar; // frees the scrollable with it, which asks for the bar being freed
    EXPECT_EQ(F.Host.Root->ChildrenCount(), 0);
}

TEST(ScrollableTest, WheelMovesOnePageAndIsUnhandledWithoutTheBar)
{
    TScrollFixture F;
    F.Configure(gsoNone, gsoAuto, {W, 1000});
    // There is no horizontal bar, so a page is the full client height of 100.
    const int Page = F.S->BoundedRect().Height();
    bool Handled = false;
    F.S->MouseWheelEvent({5, 5}, {}, -120, Handled);
    EXPECT_TRUE(Handled);
    EXPECT_EQ(F.S->ScrollY(), Page);
    Handled = false;
    F.S->MouseWheelEvent({5, 5}, {}, 120, Handled);
    EXPECT_EQ(F.S->ScrollY(), 0);
    F.S->MouseWheelEvent({5, 5}, {}, 240, Handled); // clamped at 0
    EXPECT_EQ(F.S->ScrollY(), 0);

    // Horizontal wheel: there is no horizontal bar, so the event bubbles on.
    Handled = false;
    F.S->MouseWheelEvent({5, 5}, TShiftState{TShiftStateItem::ssHorizontal}, -120, Handled);
    EXPECT_FALSE(Handled);
    EXPECT_EQ(F.S->ScrollX(), 0);

    // Through the host: a wheel over a child of the scrollable reaches it.
    auto *Child = new TRecordingPrimitive(F.Host.Control.get(), F.S, QStringLiteral("c"), &F.Host.Log,
                                          TRect(0, 0, 50, 50));
    // Handled is passed by reference and is reset first; a true left from an earlier call would
    // hide a missing answer.
    Handled = false;
    // Host point (20, 20) minus the scrollable's origin (10, 10) is (10, 10) in the child. The
    // child logs the wheel, and the scrollable still gets it.
    F.Host.Control->MouseWheelAt(QPointF(20, 20), {}, -120, Handled);
    EXPECT_TRUE(Handled);
    EXPECT_EQ(F.Host.Log.Of(Child->Name), "c:Wheel-120@(10,10)");
    EXPECT_EQ(F.S->ScrollY(), Page);
}

TEST(ScrollableTest, ChildrenFollowTheOffsetsUnlessFixedAndTheBarBandIsTheBars)
{
    const int T = Thickness();
    TScrollFixture F;
    F.Configure(gsoAuto, gsoAuto, {1000, 1000});
    TKestGraphicControl &C = *F.Host.Control;
    // Both children are added after the bars, yet the bars must win the hit test in their bands,
    // so insertion order alone does not decide.
    auto *Content = new TRecordingPrimitive(&C, F.S, QStringLiteral("content"), &F.Host.Log, TRect(0, 0, 1000, 1000));
    auto *Fixed = new TRecordingPrimitive(&C, F.S, QStringLiteral("fixed"), &F.Host.Log, TRect(50, 20, 80, 40));
    TKestGraphicPrimitive::SetFixedGPX(Fixed, true);
    F.S->ScrollHor()->SetValue(30);
    F.S->ScrollVer()->SetValue(10);

    EXPECT_EQ(C.PrimitiveSiteRect(Content), TRect(10 - 30, 10 - 10, 10 - 30 + 1000, 10 - 10 + 1000));
    // Fixed in X only: it stays at 60 to 90 across but follows the vertical offset, its top moving
    // from 30 to 20.
    EXPECT_EQ(C.PrimitiveSiteRect(Fixed), TRect(10 + 50, 10 + 20 - 10, 10 + 80, 10 + 40 - 10));
    // The bars do not scroll and lie over the content in their bands.
    EXPECT_EQ(C.PrimitiveSiteRect(F.S->ScrollVerGP()).Left, 10 + W - T);
    EXPECT_EQ(C.PrimitiveAtPoint({10 + W - T + 1, 40}), F.S->ScrollVerGP());
    EXPECT_EQ(C.PrimitiveAtPoint({40, 10 + H - 1}), F.S->ScrollHorGP());
    EXPECT_EQ(C.PrimitiveAtPoint({40, 40}), Content);
    // The free corner belongs to the scrollable itself (content is clipped out of it).
    EXPECT_EQ(C.PrimitiveAtPoint({10 + W - 2, 10 + H - 2}), F.S);
}

TEST(ScrollableTest, ViewRectGrowsToTheViewSize)
{
    TScrollFixture F;
    F.S->SetViewSize({500, 50});
    // Each dimension takes the larger of view and own size: 500 exceeds 200, so the right edge is
    // 510, while 50 is less than 100 and the bottom stays at 110.
    EXPECT_EQ(F.S->ViewRect(), TRect(10, 10, 510, 10 + H));
}

TEST(ScrollableTest, BarWidgetsSitInTheirBandsAndPassTheWheelToThePrimitives)
{
    const int T = Thickness();
    TScrollFixture F;
    F.Configure(gsoAuto, gsoAuto, {1000, 1000});
    F.Host.Control->RenderToImage(1.0f);
    QCoreApplication::processEvents(); // the widgets follow the pass
    TKestGraphicScrollBar *Ver = F.S->ScrollVer();
    EXPECT_FALSE(Ver->isHidden());
    EXPECT_EQ(Ver->parentWidget(), F.Host.Control.get());
    // QRect takes width and height here, unlike TRect with its right and bottom edges.
    EXPECT_EQ(Ver->geometry(), QRect(10 + W - T, 10, T, H - T));
    EXPECT_EQ(F.S->ScrollHor()->geometry(), QRect(10, 10 + H - T, W - T, T));

    const QPointF At(T / 2.0, 20);
    QWheelEvent Wheel(At, Ver->mapToGlobal(At), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(Ver, &Wheel);
    EXPECT_FALSE(Wheel.isAccepted()); // Qt hands it on to the host
    EXPECT_EQ(F.S->ScrollY(), 0);
    bool Handled = false;
    // The same spot in host coordinates, as the bar widget starts at (10 + W - T, 10). One page is
    // H - T now because the horizontal bar is shown too.
    F.Host.Control->MouseWheelAt(QPointF(10 + W - T + At.x(), 10 + At.y()), {}, -120, Handled);
    EXPECT_TRUE(Handled);
    EXPECT_EQ(F.S->ScrollY(), H - T);

    // Content that fits hides the bars again at the next pass.
    F.S->SetViewSize({10, 10});
    F.S->UpdateLayout();
    F.Host.Control->RenderToImage(1.0f);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Ver->isHidden());
}
