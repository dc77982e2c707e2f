/*
 * Drives drag and drop on a graphic control with synthetic mouse, key and Qt drag events, then
 * compares the drag state and one shared event log with exact strings. A drag begun by a left
 * press goes from dragNone through dragPreparing to dragActive and back, while a platform drag is
 * active from its enter event on. TDragFixture calls the control's mouse handlers directly, so
 * most tests need no visible window; those on cancelling and on a throwing drop show the host and
 * go through QTest. Primitives and drag objects write to the same log, so its order is the order
 * of calls. Tests often clear it just before the step they check.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>

#include "KestAssert.h"
#include "KestDragDrop.h"
#include "KestGraphicControl.h"
#include "RecordingPrimitive.h"

namespace {

// A native drag object that logs, and a primitive that accepts text drags only; both
// check that the mime data is there exactly during the Qt event.
class TRecordingNativeDrag : public TKestNativeDragObject
{
public:
    TRecordingNativeDrag(TKestGraphicControl *Control, TKestGraphicPrimitive *Source, TEventLog *Log)
        : TKestNativeDragObject(Control, Source), FLog(Log)
    {
    }
    void BeginEvent() override { FLog->Add(QStringLiteral("Native:Begin")); }
    void MoveEvent(const TPoint &Pos) override { FLog->Add(QStringLiteral("Native:Move") + PointText(Pos)); }
    void AcceptEvent() override { FLog->Add(QStringLiteral("Native:Accept:") + GetMimeData()->text()); }
    void EndEvent() override { FLog->Add(QStringLiteral("Native:End")); }

private:
    // Not owned. The log must outlive the drag object, which writes to it up to EndEvent.
    TEventLog *FLog;
};

class TNativeDragControl : public TKestGraphicControl
{
public:
    // The control is built before the host that holds the log, so the test sets this afterwards.
    // It must be set before the first platform drag enters, because the drag object writes through
    // it without a null check.
    TEventLog *Log = nullptr;
    std::unique_ptr<TKestDragDropObject> CreateNativeDragObject(const TPoint &Point) override
    {
        // The primitive under the entry point becomes the source: entering at (10,10) gives S,
        // entering at (70,70) gives X.
        return std::make_unique<TRecordingNativeDrag>(this, PrimitiveAtPoint(Point), Log);
    }
};

class TTextTarget : public TRecordingPrimitive
{
public:
    using TRecordingPrimitive::TRecordingPrimitive;
    // A drag begun inside the control fails the cast and is refused. So is a platform drag asked
    // about outside a Qt event, when its mime data is null.
    bool AcceptsDrop(const TPoint &Pos, TKestDragDropObject *DragObject) override
    {
        auto *Native = dynamic_cast<TKestNativeDragObject *>(DragObject);
        return Native && Native->GetMimeData() && Native->GetMimeData()->hasText();
    }
};

struct TDragFixture
{
    TRecordingHost Host;
    TRecordingPrimitive *Source;
    TRecordingPrimitive *Target;

    explicit TDragFixture(std::unique_ptr<TKestGraphicControl> Control = nullptr)
        : Host(200, 100, std::move(Control))
    {
        // The resting mouse, read when a drag ends, is parked outside the control.
        QCursor::setPos(Host.Control->mapToGlobal(QPoint(700, 500)));
        // S and T leave a gap from x = 50 to x = 100 that belongs to the root. Events are logged
        // in the primitive's own coordinates, so a drop at (120,30) on the host reads
        // T:Drop(20,30).
        Source = Host.Add(Host.Root, "S", {0, 0, 50, 50});
        Source->DragSource = true;
        Target = Host.Add(Host.Root, "T", {100, 0, 150, 50});
        Target->AcceptDrop = true;
    }
    TKestGraphicControl &C() { return *Host.Control; }
    void Press(float X = 10, float Y = 10) { C().MouseDown(TMouseButton::mbLeft, {TShiftStateItem::ssLeft}, X, Y); }
    void MoveTo(float X, float Y) { C().MouseMove({TShiftStateItem::ssLeft}, X, Y); }
    // The shift set is empty because the left button is already up when a release is reported.
    void Release(float X, float Y) { C().MouseUp(TMouseButton::mbLeft, {}, X, Y); }
};

Qt::CursorShape OverrideShape()
{
    // Without an override cursor the answer is also the arrow, so an arrow alone does not prove
    // that a drag is accepted. Tests that need the difference look at overrideCursor() itself.
    const QCursor *C = QGuiApplication::overrideCursor();
    return C ? C->shape() : Qt::ArrowCursor;
}

} // namespace

TEST(DragDropTest, ThresholdIsFourLogicalPixelsMeasuredInDevicePixels)
{
    struct Case
    {
        float Scale;
        float DX, DY; // logical
        bool Active;
    };
    // The distance is the sum of both offsets, not the straight line: (3,1) adds up to 4 and
    // starts the drag although the line is about 3.16 long. (-2,-2) shows that the signs don't
    // matter. At scale 2 the limit is 8 device pixels, so 3.5 logical pixels, which make 7, are
    // too few.
    const Case Cases[] = {
        {1.0f, 3, 1, true}, {1.0f, 3, 0, false}, {1.0f, -2, -2, true},
        {2.0f, 3.5f, 0, false}, // 7 device pixels
        {2.0f, 4, 0, true},     // 8 device pixels
    };
    for (const Case &K : Cases) {
        // A new fixture for each case, so that no state or scale carries over from the case
        // before.
        TDragFixture F;
        F.C().RenderToImage(K.Scale); // lays the tree out at this scale
        F.Press(10, 10);
        ASSERT_EQ(F.C().DragDropState(), TKestDragDropState::dragPreparing);
        F.MoveTo(10 + K.DX, 10 + K.DY);
        EXPECT_EQ(F.C().DragDropState(), K.Active ? TKestDragDropState::dragActive : TKestDragDropState::dragPreparing)
            << "scale " << K.Scale << " move " << K.DX << "," << K.DY;
        // The release ends the drag in either state, whether it was still being prepared or
        // already active.
        F.Release(10, 10);
        EXPECT_EQ(F.C().DragDropState(), TKestDragDropState::dragNone);
    }
}

TEST(DragDropTest, ImmediateStartActivatesBeforeTheMouseDownEvent)
{
    TDragFixture F;
    F.Source->ImmediateDrag = true;
    F.Press(10, 10);
    EXPECT_EQ(F.C().DragDropState(), TKestDragDropState::dragActive);
    // DragStarted and Drag:Begin come before S:Down, so a mouse-down handler of the source already
    // finds the drag running.
    EXPECT_EQ(F.Host.Log.Join(), std::string("S:Enter(10,10) S:DragStarted Drag:Begin S:Down(10,10)"));
    EXPECT_TRUE(F.Source->IsDragging());
    F.Release(10, 10);
}

TEST(DragDropTest, PressAndReleaseWithoutMoveFreesThePreparedDragSilently)
{
    TDragFixture F;
    F.Press(10, 10);
    F.Release(10, 10);
    // Drag:Freed shows that the press had already created a drag object. As it never became
    // active, there is no DragStarted, Drag:Begin, DragFinished or Drag:End. S:Leave follows
    // because the resting mouse is parked outside the control.
    EXPECT_EQ(F.Host.Log.Join(), std::string("S:Enter(10,10) S:Down(10,10) S:Up(10,10) Drag:Freed S:Leave"));
    EXPECT_EQ(F.C().GetDragDropObject(), nullptr);
}

TEST(DragDropTest, RightPressPreparesNoDrag)
{
    TDragFixture F;
    F.C().MouseDown(TMouseButton::mbRight, {}, 10, 10);
    EXPECT_EQ(F.C().DragDropState(), TKestDragDropState::dragNone);
    // The press itself still reaches S; just the preparation of a drag is left out.
    EXPECT_EQ(F.Host.Log.Join(), std::string("S:Enter(10,10) S:Down(10,10)"));
    F.C().MouseUp(TMouseButton::mbRight, {}, 10, 10);
}

TEST(DragDropTest, TargetIsOnlyTheTopmostPrimitiveAndOnlyIfItAccepts)
{
    TDragFixture F;
    // On the host R covers (100,0)-(120,20), so (110,30) hits T below it and (105,5) hits R.
    auto *Refusing = F.Host.Add(F.Target, "R", {0, 0, 20, 20}); // inside the accepting target
    F.Press(10, 10);
    F.MoveTo(110, 30);
    ASSERT_EQ(F.C().DragDropState(), TKestDragDropState::dragActive);
    EXPECT_EQ(F.C().GetDragDropObject()->GetTarget(), F.Target);
    EXPECT_EQ(OverrideShape(), Qt::ArrowCursor); // the accepted cursor
    // The press entered the source; no over tracking during a drag.
    EXPECT_TRUE(F.Source->IsMouseOver());
    EXPECT_FALSE(F.Target->IsMouseOver());

    F.MoveTo(105, 5); // over the refusing child
    // The search does not go on to the parent: T would accept, but R lies on top and refuses, so
    // there is no target at all.
    EXPECT_EQ(F.C().GetDragDropObject()->GetTarget(), nullptr);
    EXPECT_EQ(OverrideShape(), Qt::ForbiddenCursor);
    EXPECT_FALSE(F.Host.Log.Of("S").find("Move") != std::string::npos); // primitives get no moves
    EXPECT_FALSE(F.Host.Log.Of("T").find("Move") != std::string::npos);
    F.Release(105, 5);
    EXPECT_EQ(F.Host.Log.Only("Drop"), std::string());
    // The drag must take its override cursor back when it ends. The cursor belongs to the whole
    // application and would otherwise stay on after the test.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    (void)Refusing;
}

TEST(DragDropTest, DropOnAnAcceptingTargetRunsTheEventsInOrder)
{
    TDragFixture F;
    F.MoveTo(10, 10); // S is under the mouse
    F.Press(10, 10);
    F.MoveTo(120, 30);
    // Moves the real cursor to the release point, since over tracking reads it when the drag ends.
    // With the cursor still parked outside, S would be left but T not entered.
    QCursor::setPos(F.C().mapToGlobal(QPoint(120, 30)));
    F.Host.Log.Clear();
    F.Release(120, 30);
    // After the drag, over tracking catches up without a move.
    EXPECT_EQ(F.Host.Log.Join(), std::string("S:Up(120,30) T:Drop(20,30) Drag:Accept S:DragFinished Drag:End "
                                                "Drag:Freed S:Leave T:Enter(20,30) T:Move(20,30)"));
    EXPECT_EQ(F.C().DragDropState(), TKestDragDropState::dragNone);
    EXPECT_EQ(F.C().GetOverGP(), F.Target);
}

TEST(DragDropTest, FreedSourceOrTargetIsLeftOut)
{
    {
        TDragFixture F;
        F.Press(10, 10);
        F.MoveTo(120, 30);
        // The drag still refers to S here and has to forget it when S is destroyed. Clearing the
        // log afterwards keeps whatever the destruction logs out of the comparison.
        delete F.Source;
        F.Host.Log.Clear();
        F.Release(120, 30);
        // The drop goes through without its source: S:Up and S:DragFinished are missing, the rest
        // keeps its order. T is not entered because the cursor is still parked outside.
        EXPECT_EQ(F.Host.Log.Join(), std::string("T:Drop(20,30) Drag:Accept Drag:End Drag:Freed"));
    }
    {
        TDragFixture F;
        F.Press(10, 10);
        F.MoveTo(120, 30);
        delete F.Target;
        F.Host.Log.Clear();
        F.Release(120, 30);
        // Without a target there is neither a Drop nor a Drag:Accept, but the source still learns
        // that its drag is over.
        EXPECT_EQ(F.Host.Log.Join(), std::string("S:Up(120,30) S:DragFinished Drag:End Drag:Freed S:Leave"));
    }
}

TEST(DragDropTest, EscapeALostGrabOrDeactivationCancelsAnActiveDrag)
{
    enum TCause { Escape, LostGrab, Deactivation };
    for (const TCause Cause : {Escape, LostGrab, Deactivation}) {
        TDragFixture F;
        F.Host.Control->show();
        F.Host.Control->activateWindow();
        // Key and activation events need a real active window, so this test cannot use the direct
        // calls of the fixture.
        ASSERT_TRUE(QTest::qWaitForWindowActive(F.Host.Control.get()));
        QTest::mousePress(F.Host.Control.get(), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(F.Host.Control.get(), QPoint(120, 30));
        ASSERT_EQ(F.C().DragDropState(), TKestDragDropState::dragActive);
        F.Host.Log.Clear();
        // Declared outside the branch so that it stays open until the checks are done. It is shown
        // just for the deactivation case.
        QWidget Other;
        if (Cause == Escape) {
            QTest::keyClick(F.Host.Control.get(), Qt::Key_Escape);
        } else if (Cause == LostGrab) {
            // Sends by hand the event with which Qt reports that a widget has lost the mouse grab.
            QEvent Ungrab(QEvent::UngrabMouse);
            QApplication::sendEvent(F.Host.Control.get(), &Ungrab);
        } else {
            Other.show();
            QApplication::setActiveWindow(&Other);
            ASSERT_FALSE(F.Host.Control->isActiveWindow());
        }
        EXPECT_EQ(F.C().DragDropState(), TKestDragDropState::dragNone);
        // The filter would also let Drag:Accept through, so its absence shows that a cancelled
        // drag accepts nothing.
        EXPECT_EQ(F.Host.Log.Only("Drag"), std::string("S:DragFinished Drag:End Drag:Freed"));
        EXPECT_EQ(F.Host.Log.Only("Key("), std::string()); // Escape went to the drag, not the primitives
        // The button is still down after the cancel. Its release must reach S as a plain Up and
        // must not drop on T, although it comes at a point inside T.
        QTest::mouseRelease(F.Host.Control.get(), Qt::LeftButton, {}, QPoint(120, 30));
        EXPECT_EQ(F.Host.Log.Only("Drop"), std::string());
        EXPECT_EQ(F.Host.Log.Only("Up"), std::string("S:Up(120,30)"));
    }
}

// The release of a press whose drag ended before it is no click of the pressed primitive,
// wherever it comes; the enter and leave held back while the button was down catch up at
// the release. A press that never dragged still clicks.
TEST(DragDropTest, AReleaseAfterAnEndedDragIsNoClickAndTheHoverCatchesUp)
{
    struct TCase
    {
        bool Drag;
        TPoint Release;
        bool Click;
        // An empty string demands that nothing is logged, which differs from a null pointer.
        const char *Hover; // the enter and leave logged at the release; none: not checked
    };
    // The second case drags out, cancels and returns to S, so the hover has nothing to catch up
    // on. The third is released at (120,30), which leaves S and enters T at (20,30).
    const TCase Cases[] = {
        {false, {10, 10}, true, nullptr},
        {true, {10, 10}, false, ""},
        {true, {120, 30}, false, "S:LeaveT:Enter(20,30)"},
    };
    for (const TCase &Case : Cases) {
        TDragFixture F;
        bool Click = false;
        // The question is put inside the mouse-up handler because the mark of a dragged press is
        // already gone when Release returns.
        F.Source->OnMouseUp = [&](TRecordingPrimitive *P) { Click = IsClickTarget(P, TPoint(), TMouseButton::mbLeft, {}); };
        F.MoveTo(10, 10);
        F.Press(10, 10);
        if (Case.Drag) {
            F.MoveTo(120, 30);
            ASSERT_EQ(F.C().DragDropState(), TKestDragDropState::dragActive);
            // Ends the drag with the button still down. The press stays marked as dragged beyond
            // the end of the drag, and that mark is what denies the click later.
            F.C().CancelDragDrop();
            EXPECT_TRUE(F.C().IsPressDragged());
        }
        // Moves before the log is cleared, so that the hover check sees just what the release
        // itself adds.
        F.MoveTo(float(Case.Release.X), float(Case.Release.Y));
        F.Host.Log.Clear();
        F.Release(float(Case.Release.X), float(Case.Release.Y));
        EXPECT_EQ(Click, Case.Click) << Case.Drag << " " << Case.Release.X;
        EXPECT_FALSE(F.C().IsPressDragged());
        if (Case.Hover) {
            // Two filtered lists are joined without a space between them, hence "S:LeaveT:Enter"
            // in the expected text.
            EXPECT_EQ(F.Host.Log.Only("Leave") + F.Host.Log.Only("Enter"), std::string(Case.Hover)) << Case.Release.X;
        }
    }
}

TEST(DragDropTest, PlatformDragEntersMovesLeavesAndDrops)
{
    auto Control = std::make_unique<TNativeDragControl>();
    TNativeDragControl *Native = Control.get();
    TDragFixture F(std::move(Control));
    Native->Log = &F.Host.Log;
    auto *Text = new TTextTarget(F.Host.Control.get(), F.Host.Root, "X", &F.Host.Log, {60, 60, 90, 90});
    (void)Text;
    QMimeData Data;
    Data.setText(QStringLiteral("payload"));
    QWidget *W = F.Host.Control.get();

    QDragEnterEvent Enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &Data, Qt::LeftButton, {});
    QApplication::sendEvent(W, &Enter);
    // The enter event is accepted although S was not set up to take drops. Acceptance by a
    // primitive is decided by the move events that follow.
    EXPECT_TRUE(Enter.isAccepted());
    EXPECT_EQ(F.C().DragDropState(), TKestDragDropState::dragActive);
    EXPECT_EQ(F.C().GetDragDropObject()->GetSource(), F.Source);
    // Between Qt events the drag object must not hold the mime data, which belongs to the sender
    // of the event.
    EXPECT_EQ(static_cast<TKestNativeDragObject *>(F.C().GetDragDropObject())->GetMimeData(), nullptr);

    QDragMoveEvent Over(QPoint(70, 70), Qt::CopyAction | Qt::MoveAction, &Data, Qt::LeftButton, {});
    QApplication::sendEvent(W, &Over);
    EXPECT_TRUE(Over.isAccepted());
    // The event offers copy and move, and the control picks move.
    EXPECT_EQ(Over.dropAction(), Qt::MoveAction);
    QDragMoveEvent Elsewhere(QPoint(180, 90), Qt::CopyAction | Qt::MoveAction, &Data, Qt::LeftButton, {});
    QApplication::sendEvent(W, &Elsewhere); // the root does not accept
    EXPECT_FALSE(Elsewhere.isAccepted());

    QDragLeaveEvent Leave;
    QApplication::sendEvent(W, &Leave);
    EXPECT_EQ(F.C().DragDropState(), TKestDragDropState::dragNone);
    // The enter event logs Begin but no Move. Leaving is reported as a move to (-1,-1) before End,
    // and without an Accept.
    EXPECT_EQ(F.Host.Log.Join(), std::string("Native:Begin Native:Move(70,70) Native:Move(180,90) "
                                                "Native:Move(-1,-1) Native:End"));

    F.Host.Log.Clear();
    QDragEnterEvent Again(QPoint(70, 70), Qt::MoveAction, &Data, Qt::LeftButton, {});
    QApplication::sendEvent(W, &Again);
    QDragMoveEvent OverAgain(QPoint(75, 75), Qt::MoveAction, &Data, Qt::LeftButton, {});
    QApplication::sendEvent(W, &OverAgain);
    QDropEvent Drop(QPointF(75, 75), Qt::MoveAction, &Data, Qt::LeftButton, {});
    QApplication::sendEvent(W, &Drop);
    // The drop point (75,75) is (15,15) inside X. The payload in the Accept entry shows that the
    // mime data can still be read after the primitive's drop. X is also the source this time, yet
    // it gets no DragStarted or DragFinished.
    EXPECT_EQ(F.Host.Log.Join(),
              std::string("Native:Begin Native:Move(75,75) X:Drop(15,15) Native:Accept:payload Native:End"));
    EXPECT_EQ(F.C().GetDragDropObject(), nullptr);
}

TEST(DragDropTest, PlatformDragEnteringDuringAPreparedDragCancelsIt)
{
    TDragFixture F;
    F.Press(10, 10);
    ASSERT_EQ(F.C().DragDropState(), TKestDragDropState::dragPreparing);
    QMimeData Data;
    QDragEnterEvent Enter(QPoint(10, 10), Qt::MoveAction, &Data, Qt::LeftButton, {});
    QApplication::sendEvent(F.Host.Control.get(), &Enter);
    EXPECT_EQ(F.C().DragDropState(), TKestDragDropState::dragActive);
    EXPECT_NE(dynamic_cast<TKestNativeDragObject *>(F.C().GetDragDropObject()), nullptr);
    // With the colon the filter matches entries of the inner drag object and passes over
    // S:DragStarted and S:DragFinished. A Begin or End of the prepared drag would show up here.
    EXPECT_EQ(F.Host.Log.Only("Drag:"), std::string("Drag:Freed")); // the prepared one, silently
    QDragLeaveEvent Leave;
    QApplication::sendEvent(F.Host.Control.get(), &Leave);
    EXPECT_EQ(F.C().DragDropState(), TKestDragDropState::dragNone);
}

namespace {

class TThrowingTarget : public TRecordingPrimitive
{
public:
    using TRecordingPrimitive::TRecordingPrimitive;
    bool AcceptsDrop(const TPoint &, TKestDragDropObject *) override { return true; }
    // The failing assertion throws out of the middle of the drop, before the drag has been
    // finished.
    void DropEvent(const TPoint &, TKestDragDropObject *, TKestGraphicControl *) override { KEST_ASSERT(false); }
};

} // namespace

TEST(DragDropTest, DragEndsEvenWhenTheDropThrows)
{
    TDragFixture F;
    new TThrowingTarget(F.Host.Control.get(), F.Host.Root, "X", &F.Host.Log, {60, 60, 90, 90});
    F.Host.Control->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(F.Host.Control.get()));
    QTest::mousePress(F.Host.Control.get(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(F.Host.Control.get(), QPoint(70, 70));
    // Makes sure that the release will hit the throwing target; otherwise the test would pass
    // without any exception.
    ASSERT_EQ(F.C().GetDragDropObject()->GetTarget()->GetClassName().contains("TThrowingTarget"), true);
    F.Host.Log.Clear();
    // Goes through Qt's event delivery, where the control has to deal with the exception itself,
    // as nothing in this test catches it.
    QTest::mouseRelease(F.Host.Control.get(), Qt::LeftButton, {}, QPoint(70, 70));
    EXPECT_EQ(F.C().DragDropState(), TKestDragDropState::dragNone);
    EXPECT_EQ(F.C().GetDragDropObject(), nullptr);
    // The exception skips Drag:Accept, but the source is still told and the drag object is still
    // ended and freed.
    EXPECT_EQ(F.Host.Log.Only("Drag"), "S:DragFinished Drag:End Drag:Freed");
}
