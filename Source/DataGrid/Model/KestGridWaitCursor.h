#pragma once

#include <QCursor>
#include <QGuiApplication>

// The hour-glass cursor for the length of a long operation, restored on every exit.
// Nested uses simply set it again. Without a GUI application it does nothing.
class TKestGridWaitCursor
{
public:
    explicit TKestGridWaitCursor(bool Show)
        : FShown(Show && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    {
        if (FShown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~TKestGridWaitCursor()
    {
        if (FShown)
            QGuiApplication::restoreOverrideCursor();
    }
    TKestGridWaitCursor(const TKestGridWaitCursor &) = delete;
    TKestGridWaitCursor &operator=(const TKestGridWaitCursor &) = delete;

private:
    bool FShown;
};
