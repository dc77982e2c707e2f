/*
 * Drives TKestGraphicControl and its tree of primitives through hit testing, painting, input
 * routing, focus and lifetime. A TRecordingHost holds the control, the root and a log to which the
 * primitives add an entry for each event they receive; tests trigger something, then compare the
 * log as text. Input arrives either through Qt, as synthetic events, or by calling the control's
 * own handlers directly, which leaves Qt's button state unchanged. Most checks depend on order:
 * show and wait for exposure or focus first, clear the log next, then act.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "KestAssert.h"
#include "KestGraphicControl.h"
#include "RecordingPrimitive.h"
#include "TestSupport.h"

namespace {

std::string NameOf(const TKestGraphicPrimitive *P)
{
    // The cast is valid only because the primitives in these tests are TRecordingPrimitive or
    // derive from it. Null becomes "nil", so a missing primitive can be compared as text too.
    return P ? static_cast<const TRecordingPrimitive *>(P)->Name.toStdString() : "nil";
}

class TLockableControl : public TKestGraphicControl
{
public:
    // Changing this does not notify the control; a test that clears it must also call
    // PaintLockReleased.
    bool Locked = false;
    bool IsPaintLocked() const override { return Locked; }
};

// A primitive whose mouse-down handler throws.
class TThrowingPrimitive : public TRecordingPrimitive
{
public:
    using TRecordingPrimitive::TRecordingPrimitive;
    void MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override
    {
        KEST_ASSERT(false);
    }
};

// A window with the host control and a line edit to move Qt focus to.
struct TFocusWindow
{
    // Declared before Host so that it is destroyed after it.
    QWidget Window;
    TRecordingHost Host{200, 100, std::make_unique<TKestGraphicControl>()};
    // Owned by Window as its Qt child, so nothing here deletes it.
    QLineEdit *Edit = new QLineEdit(&Window);

    TFocusWindow()
    {
        auto *Layout = new QHBoxLayout(&Window);
        Host.Control->setParent(&Window);
        // Keeps the layout from squeezing the control below the size that the tests' coordinates
        // assume.
        Host.Control->setMinimumSize(200, 100);
        Layout->addWidget(Host.Control.get());
        Layout->addWidget(Edit);
        Window.show();
        Window.activateWindow();
        // EXPECT rather than ASSERT, since ASSERT returns from the function and cannot be used in
        // a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
    }
    // Host holds the control, yet setParent made it a child of Window as well. Detaching it first
    // leaves Host as the only owner when the members are destroyed.
    ~TFocusWindow() { Host.Control->setParent(nullptr); }
};

// Shows the control as an active window holding Qt focus.
void ShowFocused(TKestGraphicControl &Control)
{
    Control.show();
    Control.activateWindow();
    // A failed ASSERT leaves only this helper; the calling test carries on with the failure
    // recorded.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Control));
    // Qt gives keyboard focus only within the active window, hence the wait above before asking
    // for it.
    Control.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(Control.hasFocus());
}

} // namespace

TEST(GraphicControlTest, HitTestFollowsZOrderAndSkipsHiddenPrimitives)
{
    struct Case
    {
        const char *Name;
        std::function<void(TRecordingHost &)> Build;
        TPoint Point;
        const char *Expected;
    };
    const Case Cases[] = {
        {"later sibling wins at equal z", [](TRecordingHost &H) {
             // Both rectangles contain (20, 20) and neither has an explicit z, so the order of
             // adding decides.
             H.Add(H.Root, "A", {0, 0, 50, 50});
             H.Add(H.Root, "B", {10, 10, 60, 60});
         }, {20, 20}, "B"},
        {"explicit z beats a later sibling", [](TRecordingHost &H) {
             // A is added first and would lose the tie, but its z of 5 lifts it over B, which has
             // only the z it gets from its depth.
             H.Add(H.Root, "A", {0, 0, 50, 50})->SetZIndex(5);
             H.Add(H.Root, "B", {10, 10, 60, 60});
         }, {20, 20}, "A"},
        {"a lower-z child is not returned over its parent", [](TRecordingHost &H) {
             auto *P = H.Add(H.Root, "P", {0, 0, 50, 50});
             // P is at 10 and C at 2, so C lies below its own parent. G has no z of its own and
             // takes one more than C, 2 + 1 = 3, which is still below 10.
             P->SetZIndex(10);
             auto *C = H.Add(P, "C", {0, 0, 50, 50});
             C->SetZIndex(2);
             H.Add(C, "G", {0, 0, 50, 50}); // effective 3
         }, {5, 5}, "P"},
        {"but its higher-z descendant is", [](TRecordingHost &H) {
             auto *P = H.Add(H.Root, "P", {0, 0, 50, 50});
             P->SetZIndex(10);
             auto *C = H.Add(P, "C", {0, 0, 50, 50});
             C->SetZIndex(2);
             // The same tree with G at 20: the search must go on through C, although C itself
             // loses to P, or G would be missed.
             H.Add(C, "G", {0, 0, 50, 50})->SetZIndex(20);
         }, {5, 5}, "G"},
        {"transparent subtree is never hit", [](TRecordingHost &H) {
             H.Add(H.Root, "A", {0, 0, 50, 50});
             auto *T = H.Add(H.Root, "T", {0, 0, 50, 50});
             // T lies over A, and T1 over both. Transparency removes the whole subtree, so the hit
             // falls through to the sibling below.
             T->SetTransparent(true);
             H.Add(T, "T1", {0, 0, 50, 50});
         }, {5, 5}, "A"},
        {"invisible is never hit", [](TRecordingHost &H) {
             H.Add(H.Root, "A", {0, 0, 50, 50});
             H.Add(H.Root, "I", {0, 0, 50, 50})->SetVisibility(false);
         }, {5, 5}, "A"},
        {"clipped part of a child is not hit", [](TRecordingHost &H) {
             auto *A = H.Add(H.Root, "A", {0, 0, 50, 50});
             // Wide reaches x = 100 in its own rectangle, but A ends at 50 and clips it. At x = 60
             // only the root is left.
             H.Add(A, "Wide", {40, 0, 100, 10});
         }, {60, 5}, "root"},
        {"right edge is exclusive", [](TRecordingHost &H) {
             // Rectangles are half-open: A covers x from 0 to 49, so x = 50 already belongs to the
             // root.
             H.Add(H.Root, "A", {0, 0, 50, 50});
         }, {50, 5}, "root"},
        {"outside the mask of a masked child", [](TRecordingHost &H) {
             auto *A = H.Add(H.Root, "A", {0, 0, 50, 50});
             auto *M = H.Add(A, "M", {0, 0, 50, 50});
             // The mask limits only the primitives added to it. M covers (20, 20) but its mask
             // ends at 10, so the hit goes to A, whose own area is not cut.
             A->GetMaskObject()->setRect({0, 0, 10, 10});
             A->GetMaskObject()->AddGP(M);
         }, {20, 20}, "A"},
        {"children not drawable are still hit", [](TRecordingHost &H) {
             auto *A = H.Add(H.Root, "A", {0, 0, 50, 50});
             // This switch concerns drawing; the hit test ignores it, so A1 is found although it
             // would not be painted.
             A->SetChildrenDrawable(false);
             H.Add(A, "A1", {0, 0, 50, 50});
         }, {5, 5}, "A1"},
    };
    for (const Case &C : Cases) {
        // A new host for each case, so that z values and masks do not carry over.
        TRecordingHost Host;
        C.Build(Host);
        EXPECT_EQ(NameOf(Host.Control->PrimitiveAtPoint(C.Point)), std::string(C.Expected)) << C.Name;
    }
}

TEST(GraphicControlTest, PaintsInZOrderOnTheWidget)
{
    TRecordingHost Host;
    auto *A = Host.Add(Host.Root, "A", {0, 0, 50, 50});
    // A1 inherits a z above A's 5, so both follow B, even though B was added last.
    A->SetZIndex(5);
    Host.Add(A, "A1", {0, 0, 10, 10});
    Host.Add(Host.Root, "B", {0, 0, 50, 50});
    QSignalSpy Finished(Host.Control.get(), &TKestGraphicControl::PaintPassFinished);
    Host.Control->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Host.Control.get()));
    // Exposing the window has already painted; clearing here leaves just the one pass made by
    // repaint, which runs synchronously.
    Host.Log.Clear();
    Host.Control->repaint();
    EXPECT_EQ(Host.Log.Only("Paint"), std::string("root:Paint B:Paint A:Paint A1:Paint"));
    // The spy was attached before the window was shown, so passes from the exposure may count too;
    // only a lower bound is certain.
    EXPECT_GE(Finished.count(), 1);
}

TEST(GraphicControlTest, PixelSnappedGeometryAtEveryScale)
{
    for (const float Scale : {1.0f, 1.5f, 2.0f}) {
        TRecordingHost Host(40, 20);
        Host.Root->FillColor = 0xFFFFFFFF;
        // P covers 10 by 5 pixels at each scale. Only the root follows the image size, which at
        // 1.5 is 60 by 30.
        auto *P = Host.Add(Host.Root, "P", {3, 3, 13, 8}); // device pixels
        P->FillColor = 0xFFFF0000;
        const QImage Image = Host.Control->RenderToImage(Scale);
        ASSERT_EQ(Image.width(), RoundHalfEven(40 * Scale));
        EXPECT_EQ(Host.Root->GetRect(), TRect(0, 0, Image.width(), Image.height()));
        // Mismatches are counted, so a shifted edge gives one failure instead of one for each
        // pixel.
        int Wrong = 0;
        for (int Y = 0; Y < Image.height(); ++Y)
            for (int X = 0; X < Image.width(); ++X) {
                const bool Inside = X >= 3 && X < 13 && Y >= 3 && Y < 8;
                Wrong += Image.pixel(X, Y) != (Inside ? 0xFFFF0000 : 0xFFFFFFFF);
            }
        EXPECT_EQ(Wrong, 0) << "scale " << Scale;
        KEST_SAVE_IMAGE_ON_FAILURE(Image, QStringLiteral("GraphicControl_snapped_%1").arg(Scale));
    }
}

TEST(GraphicControlTest, HostOpacityIsAppliedOnce)
{
    TRecordingHost Host(10, 10);
    Host.Root->FillColor = 0xFFFF0000;
    Host.Control->SetOpacity(0.5);
    const QImage Image = Host.Control->RenderToImage(1.0f);
    // Half of 255 is about 128. Applying the opacity twice would give about 64, well outside the
    // tolerance of 2.
    EXPECT_NEAR(qAlpha(Image.pixel(5, 5)), 128, 2);
}

TEST(GraphicControlTest, ScaleChangeRefitsAndLaysOutTheTree)
{
    TRecordingHost Host(30, 10);
    // The same host is rendered at 2 and then at 1, so the root has to grow to 60 by 20 and shrink
    // back; a fit done only once would fail the second check.
    Host.Control->RenderToImage(2.0f);
    EXPECT_EQ(Host.Root->GetRect(), TRect(0, 0, 60, 20));
    Host.Control->RenderToImage(1.0f);
    EXPECT_EQ(Host.Root->GetRect(), TRect(0, 0, 30, 10));
}

TEST(GraphicControlTest, KeysBubbleUntilConsumed)
{
    TRecordingHost Host;
    auto *C = Host.Add(Host.Root, "C", {0, 0, 50, 50});
    auto *G = Host.Add(C, "G", {0, 0, 10, 10});
    ShowFocused(*Host.Control);
    // Works as real focus only because ShowFocused gave the control Qt focus first.
    G->SetFocus();
    ASSERT_EQ(Host.Control->GetFocusedGP(), G);

    QKeyEvent Unconsumed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    Host.Log.Clear();
    QApplication::sendEvent(Host.Control.get(), &Unconsumed);
    EXPECT_EQ(Host.Log.Only("Key"), std::string("G:Key(65) C:Key(65) root:Key(65)"));
    EXPECT_FALSE(Unconsumed.isAccepted()); // left for the widget's parents

    // C now ends the bubbling: the root gets no entry and the Qt event stays accepted. The setting
    // remains in force for the Tab check below.
    C->ConsumeKeys = true;
    // A new event object, since the first one already carries the result of its own delivery.
    QKeyEvent Consumed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    Host.Log.Clear();
    QApplication::sendEvent(Host.Control.get(), &Consumed);
    EXPECT_EQ(Host.Log.Only("Key"), std::string("G:Key(65) C:Key(65)"));
    EXPECT_TRUE(Consumed.isAccepted());

    // Tab goes to the primitives as key 9 instead of moving Qt focus.
    Host.Log.Clear();
    QTest::keyClick(Host.Control.get(), Qt::Key_Tab);
    // keyClick also sends a release; the opening parenthesis in the filter keeps to entries of the
    // form Key(code).
    EXPECT_EQ(Host.Log.Only("Key("), std::string("G:Key(9) C:Key(9)"));
    EXPECT_TRUE(Host.Control->hasFocus());
}

TEST(GraphicControlTest, WheelStartsUnderTheMouseOrAtTheFocusAndBubbles)
{
    TRecordingHost Host;
    auto *Panel = Host.Add(Host.Root, "Panel", {0, 0, 100, 100});
    Panel->HandleWheel = true;
    auto *Cell = Host.Add(Panel, "Cell", {10, 10, 30, 30});

    // Sends one wheel notch of -120 at a point in the control's coordinates and returns whether
    // the event ended up accepted.
    auto Turn = [&](QPointF At) {
        QWheelEvent E(At, Host.Control->mapToGlobal(At), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(Host.Control.get(), &E);
        return E.isAccepted();
    };
    EXPECT_TRUE(Turn({15, 12}));
    // Each primitive sees the point in its own coordinates: Cell starts at (10, 10), so (15, 12)
    // becomes (5, 2), while Panel starts at the origin. Panel handles the wheel, so the root is
    // not asked.
    EXPECT_EQ(Host.Log.Only("Wheel"), std::string("Cell:Wheel-120@(5,2) Panel:Wheel-120@(15,12)"));

    // Over no primitive (a transparent root shows nothing under the mouse): the focused one.
    Host.Root->SetTransparent(true);
    ShowFocused(*Host.Control);
    Cell->SetFocus();
    Host.Log.Clear();
    EXPECT_TRUE(Turn({150, 80}));
    // The point lies outside Cell, but the focused primitive still gets it relative to its own
    // corner: 150 - 10 = 140 and 80 - 10 = 70.
    EXPECT_EQ(Host.Log.Only("Wheel"), std::string("Cell:Wheel-120@(140,70) Panel:Wheel-120@(150,80)"));

    Panel->HandleWheel = false; // nobody handles it: Qt may pass it on
    Host.Log.Clear();
    EXPECT_FALSE(Turn({150, 80}));
    // With no handler the event climbs to the root, transparent or not, and is left unaccepted.
    EXPECT_EQ(Host.Log.Only("Wheel"),
              "Cell:Wheel-120@(140,70) Panel:Wheel-120@(150,80) root:Wheel-120@(150,80)");
}

TEST(GraphicControlTest, PressedPrimitiveCapturesMovesAndEnterLeaveWaitForTheRelease)
{
    TRecordingHost Host;
    Host.Add(Host.Root, "A", {0, 0, 50, 50});
    Host.Add(Host.Root, "B", {100, 0, 150, 50});
    Host.Control->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Host.Control.get()));
    QWidget *W = Host.Control.get();

    QTest::mouseMove(W, QPoint(10, 10));
    ASSERT_EQ(NameOf(Host.Control->GetOverGP()), std::string("A"));
    Host.Log.Clear();
    QTest::mousePress(W, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(W, QPoint(120, 10));
    QTest::mouseMove(W, QPoint(130, 60));
    QTest::mouseRelease(W, Qt::LeftButton, {}, QPoint(130, 60));
    // A receives moves that lie over B and then below it, in A's coordinates. Join compares the
    // whole log, so this also shows that no Enter or Leave was sent during the press.
    EXPECT_EQ(Host.Log.Join(), std::string("A:Down(10,10) A:Move(120,10) A:Move(130,60) A:Up(130,60)"));
    // B is 50 high, so (130, 60) is over the root. GetOverGP reports that at once, although A has
    // not been told to leave yet.
    EXPECT_EQ(NameOf(Host.Control->GetOverGP()), std::string("root"));

    Host.Log.Clear();
    QTest::mouseMove(W, QPoint(120, 20));
    // The next move delivers the postponed Leave and enters B directly; the root, under the mouse
    // only in between, gets neither event. B starts at x = 100, so 120 becomes 20.
    EXPECT_EQ(Host.Log.Join(), std::string("A:Leave B:Enter(20,20) B:Move(20,20)"));
}

TEST(GraphicControlTest, GeometryChangedForcesEnterAndLeaveWhilePressed)
{
    TRecordingHost Host;
    auto *A = Host.Add(Host.Root, "A", {0, 0, 50, 50});
    Host.Control->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Host.Control.get()));
    // GeometryChanged takes no position, so the real cursor has to rest where the simulated mouse
    // is.
    QCursor::setPos(Host.Control->mapToGlobal(QPoint(10, 10)));
    Host.Control->MouseMove({}, 10, 10);
    Host.Control->MouseDown(TMouseButton::mbLeft, {}, 10, 10);
    Host.Log.Clear();
    A->SetLeft(100); // the layout moved A away from the resting mouse
    Host.Control->GeometryChanged();
    // Unlike a mouse move, a geometry change does not wait for the release: A has gone from (10,
    // 10), so it is left and the root entered while the button is down.
    EXPECT_EQ(Host.Log.Join(), std::string("A:Leave root:Enter(10,10)"));
    Host.Control->MouseUp(TMouseButton::mbLeft, {}, 10, 10);
}

// A layout pass that moves the primitives several times finds the one under the mouse
// once, when its outermost hold ends, and only if something moved.
TEST(GraphicControlTest, HeldGeometryChangesAnnounceOnceWhenTheOutermostHoldEnds)
{
    TRecordingHost Host;
    auto *A = Host.Add(Host.Root, "A", {0, 0, 50, 50});
    Host.Add(Host.Root, "B", {100, 0, 150, 50});
    Host.Control->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Host.Control.get()));
    QCursor::setPos(Host.Control->mapToGlobal(QPoint(10, 10)));
    Host.Control->MouseMove({}, 10, 10);
    ASSERT_EQ(NameOf(Host.Control->GetOverGP()), std::string("A"));
    Host.Log.Clear();
    {
        // The holds nest: ending Inner must not search, since Outer is still open. Only the end of
        // Outer finds that A has moved away and logs one Leave and one Enter for both changes.
        TKestGraphicControl::TGeometryChanges Outer(Host.Control.get());
        {
            TKestGraphicControl::TGeometryChanges Inner(Host.Control.get());
            A->SetLeft(100);
            Host.Control->GeometryChanged();
            A->SetLeft(200);
            Host.Control->GeometryChanged();
        }
        // Checked after Inner ended: nothing is announced, and GetOverGP still names A although A
        // is no longer under the mouse.
        EXPECT_EQ(Host.Log.Join(), std::string());
        EXPECT_EQ(NameOf(Host.Control->GetOverGP()), std::string("A"));
    }
    EXPECT_EQ(Host.Log.Join(), std::string("A:Leave root:Enter(10,10)"));
    // A hold during which GeometryChanged is not called stays silent when it ends.
    Host.Log.Clear();
    { TKestGraphicControl::TGeometryChanges Quiet(Host.Control.get()); }
    EXPECT_EQ(Host.Log.Join(), std::string());
    // A hold outliving its control does nothing when it ends.
    auto Hold = std::make_unique<TKestGraphicControl::TGeometryChanges>(Host.Control.get());
    // Leaves a change pending, so that the hold has a search to drop when it ends after its
    // control. Without this call it would end quietly anyway.
    Host.Control->GeometryChanged();
    Host.Control.reset();
    Hold.reset();
}

// A deferred hold leaves the search to the event loop: holds one after another search
// once, when the loop turns, or at the next paint where that comes first, and a control
// freed meanwhile is not searched.
TEST(GraphicControlTest, DeferredGeometryChangesAnnounceOnceAtTheEventLoopOrThePaint)
{
    TRecordingHost Host;
    auto *A = Host.Add(Host.Root, "A", {0, 0, 50, 50});
    Host.Control->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Host.Control.get()));
    QCursor::setPos(Host.Control->mapToGlobal(QPoint(10, 10)));
    Host.Control->MouseMove({}, 10, 10);
    // Lets events left over from showing and moving run now, so that the log checked below comes
    // from the moves alone.
    QApplication::processEvents();
    Host.Log.Clear();
    const auto MoveA = [&](int Left) {
        // The second argument makes the hold deferred. It ends when the lambda returns, so each
        // call to MoveA is a complete hold of its own.
        TKestGraphicControl::TGeometryChanges Deferred(Host.Control.get(), true);
        A->SetLeft(Left);
        Host.Control->GeometryChanged();
    };
    MoveA(100);
    MoveA(200);
    EXPECT_EQ(Host.Log.Join(), std::string());
    EXPECT_EQ(NameOf(Host.Control->GetOverGP()), std::string("A"));
    // Turns the event loop until the search has logged something, for at most ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Host.Log.Join().empty(); }, 10000));
    // One more turn gives a second search, if one were queued, the chance to show up in the log.
    QApplication::processEvents();
    // Leave and Enter are filtered out because the running event loop may also paint and add Paint
    // entries.
    EXPECT_EQ(Host.Log.Only("Leave") + " " + Host.Log.Only("Enter"), std::string("A:Leave root:Enter(10,10)"));

    Host.Log.Clear();
    MoveA(0);
    Host.Control->repaint();
    // repaint does not return to the event loop, so the paint itself must run the pending search,
    // and before painting: Leave and Enter come ahead of the Paint entries.
    EXPECT_EQ(Host.Log.Join(), std::string("root:Leave A:Enter(10,10) root:Paint A:Paint"));
    QApplication::processEvents();
    // The search done by the paint must not be repeated when the loop turns, so the log still
    // holds one Leave and one Enter.
    EXPECT_EQ(Host.Log.Only("Leave") + " " + Host.Log.Only("Enter"), std::string("root:Leave A:Enter(10,10)"));

    // Queues a search and destroys the control before the loop can run it; the last processEvents
    // would reach the freed control if the search were still bound to it.
    MoveA(100);
    Host.Control.reset();
    QApplication::processEvents();
}

TEST(GraphicControlTest, DoubleClickSendsNoSecondDown)
{
    TRecordingHost Host;
    auto *A = Host.Add(Host.Root, "A", {0, 0, 50, 50});
    // As a drag source, A could be left in a drag by the extra press; the state checked below has
    // to be dragNone.
    A->DragSource = true;
    Host.Control->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Host.Control.get()));
    // Through the window, as the platform delivers it: press, release, double click, release.
    QTest::mouseDClick(Host.Control->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    // Two releases but one Down: the second press arrives as DblClick alone. Only lists by kind,
    // so the order between the kinds is checked separately below.
    EXPECT_EQ(Host.Log.Only("Down") + " " + Host.Log.Only("Up") + " " + Host.Log.Only("DblClick"),
              "A:Down(5,5) A:Up(5,5) A:Up(5,5) A:DblClick(5,5)");
    const QStringList &E = Host.Log.Entries;
    EXPECT_LT(E.indexOf("A:DblClick(5,5)"), E.lastIndexOf("A:Up(5,5)"));
    EXPECT_EQ(Host.Control->DragDropState(), TKestDragDropState::dragNone);
    EXPECT_FALSE(A->IsLeftButtonPressed());
    EXPECT_FALSE(A->IsLeftButtonDblClicked());
}

TEST(GraphicControlTest, FocusLossAndRegainRefocusTheActivePrimitive)
{
    TFocusWindow F;
    auto *A = F.Host.Add(F.Host.Root, "A", {0, 0, 50, 50});
    F.Host.Control->setFocus();
    QApplication::processEvents();
    A->SetFocus();
    ASSERT_EQ(F.Host.Control->GetFocusedGP(), A);
    F.Host.Log.Clear();

    F.Edit->setFocus();
    QApplication::processEvents();
    // The focused primitive exists only while the control has Qt focus; the active one survives
    // the loss and is what gets FocusIn on return.
    EXPECT_EQ(F.Host.Control->GetFocusedGP(), nullptr);
    EXPECT_EQ(F.Host.Control->GetActiveGP(), A);
    F.Host.Control->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(F.Host.Log.Only("Focus"), std::string("A:FocusOut A:FocusIn"));
    EXPECT_EQ(F.Host.Control->GetFocusedGP(), A);

    // Focus asked for while the control has no Qt focus is remembered, not delivered.
    auto *B = F.Host.Add(F.Host.Root, "B", {0, 0, 50, 50});
    F.Edit->setFocus();
    QApplication::processEvents();
    F.Host.Log.Clear();
    B->SetFocus();
    // B becomes active without an event, and A gets no second FocusOut, having had it when Qt
    // focus left.
    EXPECT_EQ(F.Host.Log.Only("Focus"), std::string());
    EXPECT_EQ(F.Host.Control->GetActiveGP(), B);
}

TEST(GraphicControlTest, WithoutARootNothingIsRoutedButFocusAndTimerWork)
{
    TFocusWindow F;
    // The control gives up the old root here, so Host.Root must not be used from this point on.
    F.Host.Control->SetRootPrimitive(nullptr);
    EXPECT_EQ(F.Host.Control->PrimitiveAtPoint({5, 5}), nullptr);
    F.Host.Control->MouseDown(TMouseButton::mbLeft, {}, 5, 5);
    // The press asks for Qt focus even without a primitive to receive it; pending events run
    // before the check.
    QApplication::processEvents();
    EXPECT_TRUE(F.Host.Control->hasFocus());
    F.Host.Control->MouseMove({}, 6, 6);
    F.Host.Control->MouseUp(TMouseButton::mbLeft, {}, 6, 6);
    const QImage Image = F.Host.Control->RenderToImage(1.0f);
    EXPECT_EQ(Image.pixel(5, 5), 0u); // nothing painted
}

TEST(GraphicControlTest, PressedTimerMakesUpAReleaseThatNeverArrived)
{
    TRecordingHost Host;
    Host.Add(Host.Root, "A", {0, 0, 50, 50});
    Host.Control->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Host.Control.get()));
    QCursor::setPos(Host.Control->mapToGlobal(QPoint(10, 10)));
    // Delivered through the window so that Qt itself records no button as down. The direct
    // MouseDown below does not change that record, which leaves the control pressed while Qt
    // reports no button.
    QTest::mouseRelease(Host.Control->windowHandle(), Qt::LeftButton, {}, QPoint(10, 10)); // no button is down
    ASSERT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
    Host.Log.Clear();
    Host.Control->MouseDown(TMouseButton::mbLeft, {}, 10, 10); // a press whose release never comes
    // Nothing is sent while waiting, so the Up can come only from the control's own timer. It
    // carries the position of the resting cursor, (10, 10).
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Host.Log.Only("Up").empty(); }));
    EXPECT_EQ(Host.Log.Only("Up"), std::string("A:Up(10,10)"));
    EXPECT_EQ(Host.Control->PressedGP(), nullptr);
}

TEST(GraphicControlTest, PrimitiveFreedByItsOwnHandlerIsNotTouchedAgain)
{
    TRecordingHost Host;
    auto *Parent = Host.Add(Host.Root, "Parent", {0, 0, 50, 50});
    auto *Self = Host.Add(Parent, "Self", {0, 0, 20, 20});
    // The handler deletes its own primitive, so on return the control must have dropped it as
    // pressed and as over, and the parent must have lost its child.
    Self->OnMouseUp = [](TRecordingPrimitive *P) { delete P; };
    // Real Qt focus is needed, or Editor->SetFocus further down would only be remembered and the
    // key would not reach it.
    ShowFocused(*Host.Control);
    Host.Control->MouseMove({}, 5, 5);
    Host.Control->MouseDown(TMouseButton::mbLeft, {}, 5, 5);
    Host.Control->MouseUp(TMouseButton::mbLeft, {}, 5, 5);
    EXPECT_EQ(Parent->ChildrenCount(), 0);
    EXPECT_EQ(Host.Control->PressedGP(), nullptr);
    EXPECT_EQ(NameOf(Host.Control->GetOverGP()), std::string("nil"));

    auto *Editor = Host.Add(Parent, "Editor", {0, 0, 20, 20});
    Editor->OnKeyDown = [](TRecordingPrimitive *P) { delete P; };
    Editor->SetFocus();
    Host.Log.Clear();
    uint16_t Key = 27;
    char16_t Char = 0;
    Host.Control->KeyDown(Key, Char, {});
    // Parent would be next in the chain, but it gets no entry: once the primitive that was
    // handling the key is gone, the walk ends.
    EXPECT_EQ(Host.Log.Only("Key"), std::string("Editor:Key(27)")); // bubbling stopped
    EXPECT_EQ(Host.Control->GetFocusedGP(), nullptr);

    auto *Wheel = Host.Add(Parent, "Wheel", {0, 0, 20, 20});
    Wheel->OnWheel = [](TRecordingPrimitive *P) { delete P; };
    Host.Log.Clear();
    bool Handled = false;
    Host.Control->MouseWheelAt({5, 5}, {}, 120, Handled);
    // The wheel takes the same route: Wheel was under the point, deletes itself, and neither
    // Parent nor the root is called after it.
    EXPECT_EQ(Host.Log.Only("Wheel"), std::string("Wheel:Wheel120@(5,5)"));
}

TEST(GraphicControlTest, ExceptionsFromPrimitivesDoNotEscapeQtHandlers)
{
    TRecordingHost Host;
    // Created directly because Host.Add makes plain recording primitives. The tree takes ownership
    // through the parent, so there is no delete.
    new TThrowingPrimitive(Host.Control.get(), Host.Root, "T", &Host.Log, {0, 0, 50, 50});
    Host.Control->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Host.Control.get()));
    // Qt does not support exceptions that leave an event handler, so the control has to stop this
    // one inside its own handler.
    QTest::mousePress(Host.Control.get(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(Host.Control.get(), Qt::LeftButton, {}, QPoint(5, 5));
    // T still receives the release, so it was recorded as pressed despite the throw, and the
    // release then clears it.
    EXPECT_EQ(Host.Log.Only("Up"), std::string("T:Up(5,5)"));
    EXPECT_EQ(Host.Control->PressedGP(), nullptr);
}

TEST(GraphicControlTest, RootReplacement)
{
    TRecordingHost Host;
    auto *A = Host.Add(Host.Root, "A", {0, 0, 50, 50});
    auto *A1 = Host.Add(A, "A1", {0, 0, 10, 10});
    Host.Add(Host.Root, "B", {0, 0, 50, 50});
    // The point is outside A and B, which makes the root the primitive under the mouse; the
    // control must forget it when the root is replaced.
    Host.Control->MouseMove({}, 60, 60);
    ASSERT_EQ(Host.Control->GetOverGP(), Host.Root);

    // The current root again: nothing happens.
    Host.Control->SetRootPrimitive(std::unique_ptr<TKestGraphicPrimitive>(Host.Root));
    EXPECT_EQ(Host.Control->RootGP(), Host.Root);
    EXPECT_EQ(Host.Root->ChildrenCount(), 2);

    // A primitive of the current tree leaves it before the old root goes.
    Host.Control->SetRootPrimitive(std::unique_ptr<TKestGraphicPrimitive>(A));
    EXPECT_EQ(Host.Control->RootGP(), A);
    EXPECT_EQ(A->ParentGP(), nullptr);
    EXPECT_EQ(A->GetRect(), TRect(0, 0, 200, 100)); // fitted
    EXPECT_EQ(Host.Control->GetOverGP(), nullptr);  // the old root is gone
    EXPECT_EQ(Host.Control->PrimitiveAtPoint({5, 5}), A1);
}

TEST(GraphicControlTest, PaintSkippedWhileLockedIsMadeUpOnRelease)
{
    auto Control = std::make_unique<TLockableControl>();
    // The typed pointer is taken before the move, because Host then owns the control and exposes
    // it only as the base class.
    TLockableControl *Lockable = Control.get();
    TRecordingHost Host(50, 50, std::move(Control));
    auto *A = Host.Add(Host.Root, "A", {0, 0, 20, 20});
    Lockable->Locked = true;
    A->Update();
    Host.Control->RenderToImage(1.0f);
    EXPECT_EQ(Host.Log.Only("Paint"), std::string());
    // The update flag is normally cleared by painting. The locked pass painted nothing, so it
    // stays set, and while it is set a further Update would not invalidate.
    EXPECT_TRUE(A->IsUpdating());

    Lockable->Locked = false;
    // The lock is only a flag the control reads, so it has to be told of the release; it then
    // clears the update flags that the skipped pass left behind.
    Lockable->PaintLockReleased();
    EXPECT_FALSE(A->IsUpdating()); // later updates invalidate again
    Host.Control->RenderToImage(1.0f);
    EXPECT_EQ(Host.Log.Only("Paint"), std::string("root:Paint A:Paint"));
}

TEST(GraphicControlTest, ContextMenuGoesToThePrimitiveUnderThePoint)
{
    TRecordingHost Host;
    Host.Add(Host.Root, "A", {10, 10, 50, 50});
    const QPointF Screen = Host.Control->mapToGlobal(QPointF(20, 30));
    EXPECT_TRUE(Host.Control->ShowContextMenu(Screen));
    // The screen point maps back to (20, 30) in the control, and A starts at (10, 10), so A sees
    // (10, 20).
    EXPECT_EQ(Host.Log.Join(), std::string("A:Context(10,20)"));
    Host.Root->SetTransparent(true);
    // With a transparent root nothing is under the point, and the false result tells the caller
    // that no menu was requested.
    EXPECT_FALSE(Host.Control->ShowContextMenu(Screen));
}

namespace {

class TRegionRecordingControl : public TKestGraphicControl
{
public:
    QRegion Painted;

protected:
    void paintEvent(QPaintEvent *Event) override
    {
        // Recorded before the base class paints, and added up over several paint events until a
        // test resets it.
        Painted += Event->region();
        TKestGraphicControl::paintEvent(Event);
    }
};

} // namespace

TEST(GraphicControlTest, UpdateInvalidatesTheSiteRectangleOnePixelLarger)
{
    auto Control = std::make_unique<TRegionRecordingControl>();
    TRegionRecordingControl *Recording = Control.get();
    TRecordingHost Host(100, 50, std::move(Control));
    auto *A = Host.Add(Host.Root, "A", {10, 5, 60, 45});
    auto *P = Host.Add(A, "P", {3, 3, 13, 8});
    Host.Control->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Host.Control.get()));
    // Runs paints still pending from the exposure; otherwise they would be recorded after the
    // reset and enlarge the region.
    QApplication::processEvents();
    Recording->Painted = QRegion();
    P->Update();
    QApplication::processEvents();
    // P's corner in the control is 10 + 3 = 13 and 5 + 3 = 8. Its size is 10 by 5, and the extra
    // pixel on the right and bottom makes 11 by 6. The numbers assume a device pixel ratio of 1.
    EXPECT_EQ(Recording->Painted.boundingRect(), QRect(13, 8, 11, 6));
}

TEST(GraphicControlTest, CursorFollowsThePressedOrOverPrimitive)
{
    TRecordingHost Host;
    Host.Add(Host.Root, "A", {0, 0, 50, 50})->SetCursor(crHandPoint);
    Host.Add(Host.Root, "B", {100, 0, 150, 50})->SetCursor(crIBeam);
    Host.Control->MouseMove({}, 120, 10);
    EXPECT_EQ(Host.Control->cursor().shape(), Qt::IBeamCursor);
    Host.Control->MouseMove({}, 10, 10);
    EXPECT_EQ(Host.Control->cursor().shape(), Qt::PointingHandCursor);
    Host.Control->MouseDown(TMouseButton::mbLeft, {}, 10, 10);
    Host.Control->MouseMove({}, 120, 10); // captured: the pressed primitive's cursor stays
    // The point is over B, whose cursor is the I-beam, yet A was pressed and keeps the hand.
    EXPECT_EQ(Host.Control->cursor().shape(), Qt::PointingHandCursor);
    Host.Control->MouseUp(TMouseButton::mbLeft, {}, 120, 10);
}

// For random trees, the primitive hit at a point is the last one painted over it: the
// paint collection and the hit test walk the same geometry and the same z order.
TEST(GraphicControlTest, HitTestAgreesWithPaintOrderOnRandomTrees)
{
    // A fixed seed makes a failing tree come back on the next run. Unsigned arithmetic wraps
    // without undefined behaviour, and the upper bits are used because the low bits of such a
    // generator repeat quickly. Range must be above zero.
    uint32_t Seed = 12345;
    auto Next = [&Seed](int Range) {
        Seed = Seed * 1103515245u + 12345u;
        return int((Seed >> 16) % uint32_t(Range));
    };
    int NonRootHits = 0;
    for (int Tree = 0; Tree < 20; ++Tree) {
        TRecordingHost Host(120, 80);
        // Starting with the root means there is a parent to pick from the first round on; later
        // rounds may nest under earlier primitives, hidden ones included.
        std::vector<TRecordingPrimitive *> All{Host.Root};
        for (int I = 0; I < 25; ++I) {
            TRecordingPrimitive *Parent = All[size_t(Next(int(All.size())))];
            // Left runs from -10 to 89 and top from -10 to 59, so some primitives stick out of
            // their parent and clipping gets tested as well.
            const int L = Next(100) - 10, T = Next(70) - 10;
            auto *P = Host.Add(Parent, QString::number(I), {L, T, L + 5 + Next(60), T + 5 + Next(40)});
            P->SetBorder(Next(3), Next(3), Next(3), Next(3));
            if (Next(4) == 0)
                P->SetZIndex(Next(6));
            if (Next(8) == 0)
                P->SetVisibility(false);
            if (Next(6) == 0) {
                // Left and top stay below 20 while right and bottom start at 20, so the mask is
                // never empty. A later child may replace the rectangle for those already masked by
                // the same parent.
                Parent->GetMaskObject()->setRect({Next(20), Next(20), 20 + Next(40), 20 + Next(40)});
                Parent->GetMaskObject()->AddGP(P);
            }
            All.push_back(P);
        }
        TKestPaintOrder Order;
        // Collects what would be painted, with its clip and z, into Order without drawing
        // anything.
        Host.Root->ExecutePaint(0, 0, 0, 0, 1.0, Host.Root->GetRect(), Order);
        const std::vector<TKestGraphicPaintData> Painted = Order.InPaintingOrder();
        // A step of 3 gives 27 rows of 40 points, 1080 for each tree and 21600 in total, enough to
        // land on narrow borders and clips at a fair cost.
        for (int Y = 0; Y < 80; Y += 3)
            for (int X = 0; X < 120; X += 3) {
                const TKestGraphicPrimitive *Expected = nullptr;
                // Walks from the bottom to the top, so the last match overwrites the earlier ones
                // and the topmost primitive remains.
                for (const TKestGraphicPaintData &D : Painted)
                    if (D.Clip.Contains({X, Y}))
                        Expected = D.GP;
                ASSERT_EQ(NameOf(Host.Control->PrimitiveAtPoint({X, Y})), NameOf(Expected))
                    << "tree " << Tree << " at " << X << "," << Y;
                NonRootHits += Expected != Host.Root;
            }
    }
    // If the trees were mostly hidden or clipped away, the comparison would hold trivially with
    // the root on both sides; this demands other primitives at more than 2000 of the points.
    EXPECT_GT(NonRootHits, 2000); // the trees really cover the control
}
