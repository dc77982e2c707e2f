/*
 * Runs nested event loops by hand: each round lets Qt process events, then calls Iterate, and one
 * flag, FRunning, decides whether another round follows. Quit clears that flag and wakes the
 * dispatcher, and event filters call it from inside event processing. The drag loop reaches Quit
 * in two ways, through its filter and through its Iterate.
 */
#include "KestMessageLoop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QtDebug>

#include "KestAssert.h"

TKestEventFilter::TKestEventFilter(THandler Handler) : FHandler(std::move(Handler))
{
    if (QCoreApplication *App = QCoreApplication::instance())
        App->installEventFilter(this);
}

TKestEventFilter::~TKestEventFilter()
{
    if (QCoreApplication *App = QCoreApplication::instance())
        App->removeEventFilter(this);
}

bool TKestEventFilter::eventFilter(QObject *Watched, QEvent *Event)
{
    return FHandler(Watched, Event);
}

// ---------------------------------------------------------------------------------

TKestMessageLoop::TKestMessageLoop() = default;

TKestMessageLoop::~TKestMessageLoop()
{
    if (FRunning)
        qCritical("A message loop was destroyed while running");
}

void TKestMessageLoop::Run()
{
    // Guard is declared before the steps that can throw, so its destructor clears FRunning on each
    // way out of Run.
    struct TRunningGuard
    {
        bool &Running;
        ~TRunningGuard() { Running = false; }
    } Guard{FRunning};

    KEST_ASSERT(QCoreApplication::instance());
    FRunning = true;
    // A request to quit the application ends the nested loop, so the outer loop that
    // received it can finish.
    TKestEventFilter QuitWatch([this](QObject *Watched, QEvent *Event) {
        if (Event->type() == QEvent::Quit && Watched == QCoreApplication::instance())
            Quit();
        // False lets the event go on to its receiver; this filter only watches.
        return false;
    });
    while (FRunning && !QCoreApplication::closingDown()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // A Quit during processEvents still lets Iterate run once more, since FRunning is tested
        // at the top.
        Iterate();
    }
}

void TKestMessageLoop::Quit()
{
    FRunning = false;
    if (QAbstractEventDispatcher *Dispatcher = QAbstractEventDispatcher::instance())
        Dispatcher->wakeUp();
}

// ---------------------------------------------------------------------------------

TKestDragWindowMessageLoop::TKestDragWindowMessageLoop()
{
    FFilter = std::make_unique<TKestEventFilter>([this](QObject *, QEvent *Event) {
        // The filter exists from construction on, so events that come before Run must not count as
        // the end of a drag.
        if (IsRunning() && EndsDrag(Event))
            Quit();
        return false;
    });
    // The timer only wakes the loop; Iterate reads the button state after each round.
    FButtonCheck.setInterval(ButtonCheckInterval);
    FButtonCheck.start();
}

TKestDragWindowMessageLoop::~TKestDragWindowMessageLoop() = default;

bool TKestDragWindowMessageLoop::EndsDrag(const QEvent *Event) const
{
    switch (Event->type()) {
    case QEvent::MouseButtonRelease:
        // buttons() holds what is still pressed after this release: letting go of the left button
        // while the right is down keeps the drag going.
        return static_cast<const QMouseEvent *>(Event)->buttons() == Qt::NoButton;
    case QEvent::UngrabMouse:
    case QEvent::ApplicationDeactivate:
        return true;
    case QEvent::ApplicationStateChange:
        return static_cast<const QApplicationStateChangeEvent *>(Event)->applicationState() != Qt::ApplicationActive;
    default:
        return false;
    }
}

void TKestDragWindowMessageLoop::Iterate()
{
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        Quit();
}
