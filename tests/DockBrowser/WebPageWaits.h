#pragma once

// Waiting for Qt's web engine, which renders in processes of its own: every wait is
// driven by what the engine reports (a finished load, a painted frame, a page's text)
// and gives up only after a minute, which a loaded machine with two cores needs for its
// first page.

#include <QImage>
#include <QObject>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

constexpr int WebEngineTimeout = 60000;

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
        return QTest::qWaitFor([&] { return Finished >= Count; }, WebEngineTimeout);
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
    if (!QTest::qWaitFor([&] { return Text.has_value(); }, WebEngineTimeout))
        ADD_FAILURE() << "the engine did not give the page's text";
    return Text.value_or(QString());
}

// Waits until the view's own rendering shows Color at Point, that is until the frame of
// the page loaded is painted; False on time-out.
inline bool WaitForPaintedColor(QWebEngineView &View, QPoint Point, QRgb Color)
{
    return QTest::qWaitFor(
        [&] {
            const QImage Frame = View.grab().toImage();
            return Frame.valid(Point) && Frame.pixel(Point) == Color;
        },
        WebEngineTimeout);
}

// The start page's header band, at its top left.
constexpr QRgb StartPageHeaderColor = 0xFF2F5D9E;
inline bool WaitForStartPageFrame(QWebEngineView &View)
{
    return WaitForPaintedColor(View, QPoint(8, 8), StartPageHeaderColor);
}
