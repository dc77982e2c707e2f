#include "KestMessageManager.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QThread>

#include <exception>
#include <vector>

TMessageManager::TMessageManager() = default;

TMessageManager &TMessageManager::DefaultManager()
{
    static TMessageManager Manager;
    Manager.InstallEventLoopHooks();
    return Manager;
}

int TMessageManager::SubscribeToMessage(TMessageKind Kind, TListener Listener)
{
    InstallEventLoopHooks();
    const int Id = FNextId++;
    FListeners[Kind].emplace(Id, std::move(Listener));
    return Id;
}

void TMessageManager::Unsubscribe(TMessageKind Kind, int Id)
{
    const auto It = FListeners.find(Kind);
    if (It != FListeners.end())
        It->second.erase(Id);
}

void TMessageManager::SendMessage(const TMessage &Message)
{
    const auto It = FListeners.find(Message.Kind);
    if (It == FListeners.end())
        return;
    // Snapshot the identifiers: a listener may (un)subscribe while we deliver. A
    // listener removed before its turn is skipped; one added now waits for the next message.
    std::vector<int> Ids;
    Ids.reserve(It->second.size());
    for (const auto &Entry : It->second)
        Ids.push_back(Entry.first);
    for (int Id : Ids) {
        auto &Listeners = FListeners[Message.Kind];
        const auto Found = Listeners.find(Id);
        if (Found == Listeners.end())
            continue;
        // Copy: the listener may unsubscribe itself, destroying the stored function.
        const TListener Listener = Found->second;
        Listener(Message);
    }
}

int TMessageManager::ListenerCount(TMessageKind Kind) const
{
    const auto It = FListeners.find(Kind);
    return It == FListeners.end() ? 0 : int(It->second.size());
}

// Delivery from the event loop: an exception must not unwind through Qt.
static void SendFromEventLoop(TMessageManager &Manager, const TMessage &Message)
{
    try {
        Manager.SendMessage(Message);
    } catch (const std::exception &E) {
        qWarning("Message listener failed: %s", E.what());
    }
}

void TMessageManager::InstallEventLoopHooks()
{
    // The hooks need the application object and the main thread's dispatcher, which
    // may not exist yet when the first listener subscribes.
    if (FHooksInstalled || !QCoreApplication::instance())
        return;
    QAbstractEventDispatcher *Dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
    if (!Dispatcher)
        return;
    FHooksInstalled = true;
    QObject::connect(Dispatcher, &QAbstractEventDispatcher::aboutToBlock, Dispatcher, [this] {
        SendFromEventLoop(*this, TMessage{TMessageKind::Idle, {}, {}});
    });
    if (auto *App = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QObject::connect(App, &QApplication::focusChanged, App, [this](QWidget *Old, QWidget *New) {
            SendFromEventLoop(*this, TMessage{TMessageKind::FocusChanging, Old, New});
        });
    }
}
