/*
 * Exercises deferred deletion: DeleteLater puts objects into the queue of one shared manager, and
 * an idle message frees them, sent by hand through SendIdle or by a running event loop. The logged
 * helper types report their destructors to a TDestructionLog, which lets a test tell when and how
 * often something died. As the queue is shared between tests, the fixture flushes it before each
 * one.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "KestDeleteManager.h"
#include "KestMessageLoop.h"
#include "KestMessageManager.h"
#include "RecordingPrimitive.h"

namespace {

// Counts how often objects of its kind are destroyed and runs a hook then.
struct TDestructionLog
{
    int Count = 0;
    // Runs after Count has gone up, so the hook sees the current destruction included; the quit
    // test depends on that order.
    std::function<void()> OnDestroyed;
    void Destroyed()
    {
        ++Count;
        if (OnDestroyed)
            OnDestroyed();
    }
};

class TLoggedObject : public QObject
{
public:
    TLoggedObject(TDestructionLog &Log, QObject *Parent = nullptr) : QObject(Parent), FLog(Log) {}
    ~TLoggedObject() override { FLog.Destroyed(); }

private:
    // Held by reference: the log must outlive the object, including the time it spends in the
    // queue.
    TDestructionLog &FLog;
};

// Not a QObject, so it is queued through a unique_ptr, which hands its ownership to the queue.
struct TLoggedValue
{
    TDestructionLog &Log;
    ~TLoggedValue() { Log.Destroyed(); }
};

class TLoggedPrimitive : public TRecordingPrimitive
{
public:
    TLoggedPrimitive(TRecordingHost &Host, TDestructionLog &DLog, const TRect &Rect)
        : TRecordingPrimitive(Host.Control.get(), Host.Root, "P", &Host.Log, Rect), FDLog(DLog)
    {
    }
    ~TLoggedPrimitive() override { FDLog.Destroyed(); }

private:
    TDestructionLog &FDLog;
};

// Gives a test a fixed point for the flush: callers expect the queue to be freed when this
// returns, with no event loop running.
void SendIdle()
{
    TMessageManager::DefaultManager().SendMessage(TMessage{TMessageKind::Idle, {}, {}});
}

// Starts every test with an empty queue.
class TDeleteManagerTest : public ::testing::Test
{
protected:
    // The manager stays usable after UnInitialize; the next DeleteLater queues as usual.
    void SetUp() override { TDeleteManager::UnInitialize(); }
    TDeleteManager &Manager() { return TDeleteManager::DeleteManagerInstance(); }
};

} // namespace

TEST_F(TDeleteManagerTest, QueuedTwiceIsFreedOnceAtTheNextIdle)
{
    TDestructionLog Log;
    auto *Object = new TLoggedObject(Log);
    DeleteLater(Object);
    DeleteLater(Object);
    auto Value = std::unique_ptr<TLoggedValue>(new TLoggedValue{Log});
    DeleteLater(std::move(Value));
    // The object counts once despite two calls; the value is the second entry.
    EXPECT_EQ(Manager().Count(), 2);
    EXPECT_EQ(Log.Count, 0);

    SendIdle();
    EXPECT_EQ(Log.Count, 2);
    EXPECT_EQ(Manager().Count(), 0);
    SendIdle();
    EXPECT_EQ(Log.Count, 2);
}

TEST_F(TDeleteManagerTest, NeverFreedInsideTheHandlerThatQueuedIt)
{
    TDestructionLog Log;
    QPointer<TLoggedObject> Object = new TLoggedObject(Log);
    bool AliveAtHandlerEnd = false;
    QTimer::singleShot(0, Object.data(), [&] {
        DeleteLater(Object.data());
        // Delivers posted events while the handler is still on the stack; the queued object has to
        // survive that as well.
        QCoreApplication::sendPostedEvents();
        AliveAtHandlerEnd = !Object.isNull();
    });
    // No idle message is sent by hand here: the event loop has to produce it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Object.isNull(); }));
    EXPECT_TRUE(AliveAtHandlerEnd);
    EXPECT_EQ(Log.Count, 1);
}

TEST_F(TDeleteManagerTest, IdleInsideANestedLoopFreesTheQueue)
{
    struct TLoop : TKestMessageLoop
    {
        // Turns null when the object dies, which ends the loop at its next round; the limit of
        // 1000 rounds keeps a failure from hanging the test.
        QPointer<QObject> Watched;
        int Rounds = 0;
        void Iterate() override
        {
            if (!Watched || ++Rounds > 1000)
                Quit();
        }
    } Loop;
    TDestructionLog Log;
    auto *Object = new TLoggedObject(Log);
    Loop.Watched = Object;
    bool FreedWhileRunning = false;
    // Quit is called only after the object has gone, so the loop still counts as running if it did
    // the freeing itself; freed after Run, the object would record false.
    Log.OnDestroyed = [&] { FreedWhileRunning = Loop.IsRunning(); };
    QTimer::singleShot(0, [&] { DeleteLater(Object); });
    Loop.Run();
    EXPECT_EQ(Log.Count, 1);
    EXPECT_TRUE(FreedWhileRunning);
}

TEST_F(TDeleteManagerTest, ObjectFreedElsewhereIsNotFreedAgain)
{
    TDestructionLog Log;
    auto *Parent = new QObject;
    auto *Child = new TLoggedObject(Log, Parent);
    auto *Sibling = new TLoggedObject(Log, Parent);
    DeleteLater(Parent); // frees the children with it
    DeleteLater(Child);
    DeleteLater(Sibling);
    SendIdle();
    // The parent is not logged, so 2 means one destruction per child: the entries for both
    // children must lapse when the parent takes them along.
    EXPECT_EQ(Log.Count, 2);

    auto *Gone = new TLoggedObject(Log);
    DeleteLater(Gone);
    delete Gone;
    EXPECT_FALSE(Manager().IsQueued(Gone)); // its address may be reused by a new object
    SendIdle();
    EXPECT_EQ(Log.Count, 3);
}

TEST_F(TDeleteManagerTest, PrimitiveRemovedInItsOwnMouseUpIsFreedAtIdle)
{
    TRecordingHost Host(100, 50);
    TDestructionLog Log;
    auto *P = new TLoggedPrimitive(Host, Log, {10, 10, 40, 40});
    bool AliveAfterHandler = false;
    // The primitive is queued while the control is still delivering the mouse up to it, so it must
    // leave the tree at once but stay in memory until the handler has returned.
    P->OnMouseUp = [&](TRecordingPrimitive *Self) {
        DeleteLater(Self);
        AliveAfterHandler = Log.Count == 0;
    };
    Host.Control->MouseDown(TMouseButton::mbLeft, {}, 20, 20);
    Host.Control->MouseUp(TMouseButton::mbLeft, {}, 20, 20);

    EXPECT_TRUE(AliveAfterHandler);
    EXPECT_EQ(Log.Count, 0);
    EXPECT_EQ(P->ParentGP(), nullptr); // out of the tree, owned by the queue
    EXPECT_EQ(Host.Root->ChildrenCount(), 0);
    EXPECT_FALSE(P->GetVisibility());
    EXPECT_EQ(Host.Control->PrimitiveAtPoint({20, 20}), Host.Root);

    SendIdle();
    EXPECT_EQ(Log.Count, 1);
    // The control must not hold on to the pressed primitive once it is freed, or the pointer would
    // dangle.
    EXPECT_EQ(Host.Control->PressedGP(), nullptr);
}

TEST_F(TDeleteManagerTest, AQueuedPrimitiveLeavesNoPixelsOnScreen)
{
    TRecordingHost Host(100, 50);
    Host.Root->FillColor = 0xFFFFFFFF;
    TDestructionLog Log;
    auto *P = new TLoggedPrimitive(Host, Log, {10, 10, 40, 40});
    P->FillColor = 0xFFFF0000;
    Host.Control->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Host.Control.get()));
    const auto OnScreen = [&] {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // Grabs what the window shows instead of rendering anew, so a missing repaint after the
        // removal would leave the red pixel visible.
        return Host.Control->screen()->grabWindow(Host.Control->winId()).toImage().pixel(20, 20);
    };
    ASSERT_EQ(OnScreen(), 0xFFFF0000u);

    DeleteLater(P); // nothing else repaints meanwhile
    EXPECT_EQ(OnScreen(), 0xFFFFFFFFu);
    // The object is freed without SendIdle: the event rounds in OnScreen reach idle on their own.
    EXPECT_EQ(Log.Count, 1);
}

TEST_F(TDeleteManagerTest, PrimitivesOfAHostAboutToGoAreFreedAtOnce)
{
    TDestructionLog Log;
    TRecordingHost Host(100, 50);
    TRecordingHost Other(100, 50);
    DeleteLater(new TLoggedPrimitive(Host, Log, {0, 0, 10, 10}));
    DeleteLater(new TLoggedPrimitive(Other, Log, {0, 0, 10, 10}));
    // Queued primitives have already left their trees, yet the queue must still know which host
    // each came from: one entry goes, the other host's stays.
    Manager().FreePrimitivesOf(Host.Control.get());
    EXPECT_EQ(Log.Count, 1);
    EXPECT_EQ(Manager().Count(), 1);
    SendIdle();
    EXPECT_EQ(Log.Count, 2);
}

TEST_F(TDeleteManagerTest, QuitFreesWhatIsStillQueued)
{
    TDestructionLog Log;
    DeleteLater(new TLoggedObject(Log));
    DeleteLater(std::unique_ptr<TLoggedValue>(new TLoggedValue{Log}));
    // What a destructor queues during the final flush is freed as well.
    Log.OnDestroyed = [&] {
        // True only for the first destruction, so exactly one more object joins the queue during
        // the flush: 2 + 1 = 3. Without the condition each logged object freed would queue
        // another.
        if (Log.Count == 1)
            DeleteLater(new TLoggedObject(Log));
    };
    TDeleteManager::UnInitialize(); // the routine that runs when the application quits
    EXPECT_EQ(Log.Count, 3);
}
