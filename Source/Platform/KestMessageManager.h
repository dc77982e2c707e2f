#pragma once

// A small publish/subscribe hub for the application-wide messages the components
// listen to: the style changed, the event loop is about to wait (idle), and the
// keyboard focus is about to move to another widget.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

enum class TMessageKind { StyleChanged, Idle, FocusChanging };

struct TMessage
{
    TMessageKind Kind;
    QPointer<QWidget> OldFocus; // FocusChanging only
    QPointer<QWidget> NewFocus; // FocusChanging only
};

class TMessageManager
{
public:
    using TListener = std::function<void(const TMessage &)>;

    // The process-wide manager (created on first use).
    static TMessageManager &DefaultManager();

    // Returns a subscription identifier (> 0) for Unsubscribe.
    int SubscribeToMessage(TMessageKind Kind, TListener Listener);
    void Unsubscribe(TMessageKind Kind, int Id);
    // Delivers to every listener subscribed at the time of the call, in subscription
    // order; listeners may subscribe or unsubscribe while it runs.
    void SendMessage(const TMessage &Message);

    int ListenerCount(TMessageKind Kind) const;

private:
    TMessageManager();
    void InstallEventLoopHooks();

    int FNextId = 1;
    std::map<TMessageKind, std::map<int, TListener>> FListeners;
    bool FHooksInstalled = false;
};
