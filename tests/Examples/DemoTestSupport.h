#pragma once

// Helpers of the showcase tests: answering the next modal file dialog, and a grid whose
// view is the grid control tests' view.

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <functional>

// Runs Action on the next modal QFileDialog, as soon as it is open.
class TFileDialogAnswer
{
public:
    explicit TFileDialogAnswer(std::function<void(QFileDialog &)> Action) : FAction(std::move(Action))
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto *Dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!Dialog || !Dialog->isVisible())
                return;
            FTimer.stop();
            ++Dialogs;
            FAction(*Dialog);
        });
        FTimer.start(5);
    }

    int Dialogs = 0; // the dialogs answered

private:
    std::function<void(QFileDialog &)> FAction;
    QTimer FTimer;
};

inline std::function<void(QFileDialog &)> ChooseFile(const QString &FileName)
{
    return [FileName](QFileDialog &Dialog) {
        Dialog.selectFile(FileName);
        // Through the public slot of QDialog; the file dialog checks the name as for a click.
        static_cast<QDialog &>(Dialog).accept();
    };
}

inline void CancelDialog(QFileDialog &Dialog)
{
    Dialog.reject();
}
