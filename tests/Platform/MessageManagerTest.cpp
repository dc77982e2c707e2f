/*
 * Subscribes listeners to the process-wide message manager and checks what is delivered, in which
 * order and when. Some messages are sent by the test itself; the idle and focus messages have to
 * come from the running application. The fixture keeps the id of each subscription and removes
 * them all after a test. This matters because the listeners capture locals of the test by
 * reference.
 */
#include "KestMessageManager.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MessageManagerTest : public ::testing::Test
{
protected:
    TMessageManager &Manager = TMessageManager::DefaultManager();
    std::vector<std::pair<TMessageKind, int>> FSubscriptions;

    int Subscribe(TMessageKind Kind, TMessageManager::TListener Listener)
    {
        const int Id = Manager.SubscribeToMessage(Kind, std::move(Listener));
        FSubscriptions.emplace_back(Kind, Id);
        return Id;
    }

    // Runs after a fatal check as well. An id that a listener has already removed is passed a
    // second time here, so Unsubscribe must accept ids that are gone.
    void TearDown() override
    {
        for (const auto &[Kind, Id] : FSubscriptions)
            Manager.Unsubscribe(Kind, Id);
    }
};

TEST_F(MessageManagerTest, DeliversInSubscriptionOrderToTheRightKindOnly)
{
    std::string Log;
    Subscribe(TMessageKind::StyleChanged, [&](const TMessage &) { Log += 'a'; });
    Subscribe(TMessageKind::FocusChanging, [&](const TMessage &) { Log += 'x'; });
    Subscribe(TMessageKind::StyleChanged, [&](const TMessage &) { Log += 'b'; });
    Subscribe(TMessageKind::StyleChanged, [&](const TMessage &M) { Log += M.Kind == TMessageKind::StyleChanged ? 'c' : '?'; });

    Manager.SendMessage(TMessage{TMessageKind::StyleChanged, {}, {}});
    EXPECT_EQ(Log, "abc");
}

TEST_F(MessageManagerTest, ListenersMayChangeSubscriptionsWhileADeliveryRuns)
{
    std::string Log;
    // Captured by reference, because the ids exist only after Subscribe has returned, while the
    // listener that uses them is written before that.
    int Self = 0;
    int Later = 0;
    // a: removes itself and the later c, and adds d (which waits for the next message).
    Self = Subscribe(TMessageKind::StyleChanged, [&](const TMessage &) {
        Log += 'a';
        // The listener removes itself and then goes on using its captures, so the manager must
        // keep a running listener alive until it returns.
        Manager.Unsubscribe(TMessageKind::StyleChanged, Self);
        Manager.Unsubscribe(TMessageKind::StyleChanged, Later);
        Subscribe(TMessageKind::StyleChanged, [&](const TMessage &) { Log += 'd'; });
    });
    Subscribe(TMessageKind::StyleChanged, [&](const TMessage &) { Log += 'b'; });
    Later = Subscribe(TMessageKind::StyleChanged, [&](const TMessage &) { Log += 'c'; });

    Manager.SendMessage(TMessage{TMessageKind::StyleChanged, {}, {}});
    // The first message runs a and b, skips the removed c and holds back d. The second runs b and
    // d, which turns "ab" into "abbd" and leaves two listeners.
    EXPECT_EQ(Log, "ab");
    Manager.SendMessage(TMessage{TMessageKind::StyleChanged, {}, {}});
    EXPECT_EQ(Log, "abbd");
    EXPECT_EQ(Manager.ListenerCount(TMessageKind::StyleChanged), 2);
}

TEST_F(MessageManagerTest, IdleArrivesWhenTheEventLoopIsAboutToWait)
{
    QEventLoop Loop;
    bool TimedOut = false;
    int IdleCount = 0;
    Subscribe(TMessageKind::Idle, [&](const TMessage &) {
        ++IdleCount;
        Loop.quit();
    });
    // Ends the wait with a failure if no idle message comes. Loop is the timer's context object,
    // so a pending timer is dropped when the loop is destroyed.
    QTimer::singleShot(5000, &Loop, [&] {
        TimedOut = true;
        Loop.quit();
    });
    Loop.exec();
    EXPECT_FALSE(TimedOut);
    // At least one, as another idle message may arrive before the loop has quit.
    EXPECT_GE(IdleCount, 1);
}

TEST_F(MessageManagerTest, FocusChangingCarriesTheOldAndTheNewWidget)
{
    std::vector<std::pair<QWidget *, QWidget *>> Changes; // outlives the window, whose end moves the focus too
    QWidget Window;
    auto *First = new QLineEdit(&Window);
    auto *Second = new QLineEdit(&Window);
    auto *Layout = new QVBoxLayout(&Window);
    Layout->addWidget(First);
    Layout->addWidget(Second);
    Window.show();
    QApplication::setActiveWindow(&Window);
    // A widget receives the keyboard focus only in an active window, so the test waits for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    First->setFocus();
    QApplication::processEvents();

    // Subscribed only after First has the focus, so the earlier changes are not recorded and
    // exactly one remains.
    Subscribe(TMessageKind::FocusChanging, [&](const TMessage &M) { Changes.emplace_back(M.OldFocus, M.NewFocus); });
    Second->setFocus();
    // No events are processed after setFocus, so the message has to be delivered during that call.
    ASSERT_EQ(Changes.size(), 1u);
    EXPECT_EQ(Changes[0].first, First);
    EXPECT_EQ(Changes[0].second, Second);
}

} // namespace
