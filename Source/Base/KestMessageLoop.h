#pragma once

// Nested message loops on the user-interface thread.
//
// TKestMessageLoop::Run handles the application's events (waiting when there are
// none) and calls Iterate after each round, until Quit or until the application is
// closing. Timers, painting and idle processing run inside it, so callers must expect
// to be re-entered.
//
// TKestDragWindowMessageLoop runs while a window is dragged and ends once no mouse
// button is pressed: on the release event, when the button state (checked on a short
// timer, so a swallowed release cannot hang it) reports none, or when the mouse grab
// or the application's activation is lost.

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

// An application-wide event filter that forwards every event to a function (which
// answers True to consume it). Installed for its lifetime.
class TKestEventFilter : public QObject
{
public:
    using THandler = std::function<bool(QObject *Watched, QEvent *Event)>;
    explicit TKestEventFilter(THandler Handler);
    ~TKestEventFilter() override;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    THandler FHandler;
};

class TKestMessageLoop
{
public:
    TKestMessageLoop();
    // Destroying a running loop is a programming error; it is reported, not thrown.
    virtual ~TKestMessageLoop();

    TKestMessageLoop(const TKestMessageLoop &) = delete;
    TKestMessageLoop &operator=(const TKestMessageLoop &) = delete;

    // Exceptions from event handlers or Iterate go on to the caller; the loop is not
    // running afterwards in every case.
    void Run();
    // Ends Run after the current round; wakes a Run that waits for events.
    void Quit();
    bool IsRunning() const { return FRunning; }

protected:
    // Called once after each round of handled events.
    virtual void Iterate() = 0;

private:
    bool FRunning = false;
};

class TKestDragWindowMessageLoop : public TKestMessageLoop
{
public:
    TKestDragWindowMessageLoop();
    ~TKestDragWindowMessageLoop() override;

    // How often the button state is checked while no event arrives.
    static constexpr int ButtonCheckInterval = 20;

protected:
    void Iterate() override;

private:
    bool EndsDrag(const QEvent *Event) const;

    std::unique_ptr<TKestEventFilter> FFilter;
    QTimer FButtonCheck;
};
