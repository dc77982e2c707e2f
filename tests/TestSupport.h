#pragma once

// Helpers shared by the test programs.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "KestWindowSystem.h"

inline void PrintTo(const QString &S, std::ostream *Os)
{
    *Os << S.toStdString();
}

// Saves a rendered image under <build>/test-output/<Name>.png so a failing drawing
// test shows what it drew. Returns the path written.
inline QString SaveTestImage(const QImage &Image, const QString &Name)
{
    const QString Path = QDir(QStringLiteral(KEST_TEST_OUTPUT_DIR)).filePath(Name + QStringLiteral(".png"));
    Image.save(Path);
    return Path;
}

// Use in a drawing test: on failure of the current test, the image is saved and
// its path reported.
#define KEST_SAVE_IMAGE_ON_FAILURE(Image, Name)                                                    \
    do {                                                                                           \
        if (::testing::Test::HasFailure())                                                         \
            ADD_FAILURE() << "rendered image: " << SaveTestImage((Image), (Name)).toStdString();   \
    } while (false)

// While it lives the program runs as on a display without a compositing manager,
// where translucent windows would show black.
class TWithoutWindowTranslucency
{
public:
    TWithoutWindowTranslucency() { SetWindowTranslucencyOverride(false); }
    ~TWithoutWindowTranslucency() { SetWindowTranslucencyOverride(std::nullopt); }
    TWithoutWindowTranslucency(const TWithoutWindowTranslucency &) = delete;
    TWithoutWindowTranslucency &operator=(const TWithoutWindowTranslucency &) = delete;
};

// Collects the Qt warnings issued while it lives.
class TWarningCapture
{
public:
    TWarningCapture() { Current = this; Previous = qInstallMessageHandler(Handler); }
    ~TWarningCapture() { qInstallMessageHandler(Previous); Current = nullptr; }
    QStringList Messages;

private:
    static void Handler(QtMsgType Type, const QMessageLogContext &, const QString &Message)
    {
        if (Type == QtWarningMsg && Current)
            Current->Messages << Message;
    }
    static inline TWarningCapture *Current = nullptr;
    QtMessageHandler Previous = nullptr;
};

// Pixels where red clearly dominates: text drawn in red, antialiased or not.
inline int ReddishPixels(const QImage &Image)
{
    int Count = 0;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X) {
            const QRgb P = Image.pixel(X, Y);
            Count += qRed(P) > 150 && qGreen(P) < 120 && qBlue(P) < 120;
        }
    return Count;
}

// Runs Act from inside the next modal loop of a TDialog, once that dialog shows; rejects
// the dialog afterwards should it still be open. Tests drive a real modal dialog with it:
//
//   OnNextModalDialog<QFileDialog>([&](QFileDialog *Dialog) { delete Window; });
//   Edit.LoadEvent();                        // returns once the dialog closed
template <typename TDialog>
void OnNextModalDialog(std::function<void(TDialog *)> Act)
{
    auto *Poll = new QTimer;
    Poll->setInterval(5);
    QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, Act = std::move(Act)] {
        auto *Dialog = qobject_cast<TDialog *>(QApplication::activeModalWidget());
        if (!Dialog || !Dialog->isVisible())
            return;
        Poll->stop();
        Poll->deleteLater();
        const QPointer<TDialog> Open(Dialog);
        Act(Dialog);
        if (Open && Open->isVisible())
            Open->reject();
    });
    Poll->start();
}
