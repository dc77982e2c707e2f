/*
 * Runs the two message loops against real Qt events and checks when they stop. A counting subclass
 * runs a step in its own round, so a test can quit or throw from inside the loop, while timers act
 * from the event side. The drag loop depends on the application-wide mouse button state, which a
 * pressed window sets up and clears again, so tests do not pass a held button on to the next.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <stdexcept>

#include "KestMessageLoop.h"

namespace {

// Counts its rounds and runs a test-given step after each.
class TCountingLoop : public TKestMessageLoop
{
public:
    int Rounds = 0;
    std::function<void(TCountingLoop &)> Step;

protected:
    void Iterate() override
    {
        ++Rounds;
        if (Step)
            Step(*this);
    }
};

// A shown window pressed with the left button through the window system, so that
// QGuiApplication::mouseButtons() reports the button; released again at the end.
struct TPressedWindow
{
    QWidget Window;
    TPressedWindow()
    {
        Window.setGeometry(100, 100, 120, 80);
        Window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
        QTest::mousePress(Window.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::LeftButton);
    }
    ~TPressedWindow()
    {
        // The release may already have come from ReleaseLater, so it is sent only while the button
        // is still reported down. A button left down would fail the precondition of
        // WithoutPressedButtonEndsAtOnce.
        if (QGuiApplication::mouseButtons() != Qt::NoButton)
            QTest::mouseRelease(Window.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    }
    void ReleaseLater(int Ms)
    {
        // Window is the timer's context object: if it is destroyed first, the call is dropped and
        // the captured this is not used.
        QTimer::singleShot(Ms, &Window, [this] {
            QTest::mouseRelease(Window.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
        });
    }
};

} // namespace

TEST(MessageLoopTest, QuitInsideIterateEndsAfterThatRound)
{
    TCountingLoop Loop;
    Loop.Step = [](TCountingLoop &L) {
        EXPECT_TRUE(L.IsRunning());
        // Quit comes during round 3, so a count of 4 would mean that the loop started another
        // round after it.
        if (L.Rounds == 3)
            L.Quit();
    };
    QTimer Ticker; // keeps events coming
    Ticker.start(1);
    Loop.Run();
    EXPECT_EQ(Loop.Rounds, 3);
    EXPECT_FALSE(Loop.IsRunning());
}

TEST(MessageLoopTest, QuitFromAnEventHandlerWakesAWaitingLoop)
{
    TCountingLoop Loop;
    bool TimerRan = false;
    QTimer::singleShot(30, [&] {
        TimerRan = true;
        Loop.Quit();
    });
    QElapsedTimer Clock;
    Clock.start();
    Loop.Run();
    EXPECT_TRUE(TimerRan); // events were handled inside the loop
    EXPECT_GE(Loop.Rounds, 1);
    EXPECT_LT(Clock.elapsed(), 5000);
}

TEST(MessageLoopTest, ExceptionFromIterateReachesTheCallerAndStopsTheLoop)
{
    TCountingLoop Loop;
    Loop.Step = [](TCountingLoop &) { throw std::runtime_error("boom"); };
    QTimer::singleShot(0, [] {});
    EXPECT_THROW(Loop.Run(), std::runtime_error);
    EXPECT_FALSE(Loop.IsRunning());
}

TEST(DragWindowMessageLoopTest, WithoutPressedButtonEndsAtOnce)
{
    ASSERT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
    TKestDragWindowMessageLoop Loop;
    QElapsedTimer Clock;
    Clock.start();
    Loop.Run();
    EXPECT_LT(Clock.elapsed(), 1000);
    EXPECT_FALSE(Loop.IsRunning());
}

TEST(DragWindowMessageLoopTest, EndsOnReleaseOrOnDeactivation)
{
    {
        TPressedWindow Pressed;
        Pressed.ReleaseLater(40);
        TKestDragWindowMessageLoop Loop;
        Loop.Run();
        EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
    }
    {
        // The button is still down, but the application lost its activation.
        TPressedWindow Pressed;
        QTimer::singleShot(40, [] {
            QEvent Deactivate(QEvent::ApplicationDeactivate);
            QCoreApplication::sendEvent(qApp, &Deactivate);
        });
        TKestDragWindowMessageLoop Loop;
        Loop.Run();
        // The button still being down proves that the deactivation ended the loop, not a release.
        // The destructor of Pressed then lets it go.
        EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::LeftButton);
    }
}
