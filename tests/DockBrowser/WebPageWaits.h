#pragma once

// Waiting for Qt's web engine, which renders in processes of its own: every wait is
// driven by what the engine reports (a finished load, a painted frame, a page's text)
// and gives up only after a minute, which a loaded machine with two cores needs for its
// first page.
//
// The waits run a real event loop: the engine's work on this thread is a chain of short
// tasks posted one after the other, and a wait that sleeps between rounds of events
// (as QTest::qWaitFor does) delays every link of that chain.

#include <QEventLoop>
#include <QImage>
#include <QObject>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

constexpr int WebEngineTimeout = 60000;

// Runs the event loop until Condition holds, checking it every PollInterval
// milliseconds; False when it does not hold within Timeout milliseconds.
inline bool WaitUntil(const std::function<bool()> &Condition, int Timeout = WebEngineTimeout, int PollInterval = 5)
{
    if (Condition())
        return true;
    QEventLoop Loop;
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, &Loop, [&] {
        if (Condition())
            Loop.quit();
    });
    QTimer Deadline;
    Deadline.setSingleShot(true);
    QObject::connect(&Deadline, &QTimer::timeout, &Loop, &QEventLoop::quit);
    Poll.start(PollInterval);
    Deadline.start(Timeout);
    Loop.exec();
    return Condition();
}

// The loads a view has finished since the log was attached, and how the last ended.
class TLoadLog
{
public:
    explicit TLoadLog(QWebEngineView *View)
    {
        FConnection = QObject::connect(View, &QWebEngineView::loadFinished, [this](bool Ok) {
            ++Finished;
            LastOk = Ok;
        });
    }
    ~TLoadLog() { QObject::disconnect(FConnection); }
    TLoadLog(const TLoadLog &) = delete;
    TLoadLog &operator=(const TLoadLog &) = delete;

    // Waits until Count loads have finished; False on time-out.
    bool WaitFor(int Count) const
    {
        return WaitUntil([&] { return Finished >= Count; });
    }
    // Runs Action and waits for the load it starts; the result of that load, or nothing
    // when none finished in time.
    std::optional<bool> After(const std::function<void()> &Action)
    {
        const int Before = Finished;
        Action();
        if (!WaitFor(Before + 1))
            return std::nullopt;
        return LastOk;
    }

    int Finished = 0;
    bool LastOk = false;

private:
    QMetaObject::Connection FConnection;
};

// The text of the page the view shows (empty when the engine does not answer in time).
inline QString PageText(QWebEngineView &View)
{
    std::optional<QString> Text;
    View.page()->toPlainText([&Text](const QString &Result) { Text = Result; });
    if (!WaitUntil([&] { return Text.has_value(); }))
        ADD_FAILURE() << "the engine did not give the page's text";
    return Text.value_or(QString());
}

// Waits until the view's own rendering shows Color at Point, that is until the frame of
// the page loaded is painted; False on time-out.
inline bool WaitForPaintedColor(QWebEngineView &View, QPoint Point, QRgb Color)
{
    return WaitUntil(
        [&] {
            const QImage Frame = View.grab().toImage();
            return Frame.valid(Point) && Frame.pixel(Point) == Color;
        },
        WebEngineTimeout, 20);
}

// The start page's header band, at its top left.
constexpr QRgb StartPageHeaderColor = 0xFF2F5D9E;
inline bool WaitForStartPageFrame(QWebEngineView &View)
{
    return WaitForPaintedColor(View, QPoint(8, 8), StartPageHeaderColor);
}
