#pragma once

// Input of the widget benchmarks: showing a window focused as a user finds it after
// start, and keys sent straight to a widget.

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

// Shows Window with Focus focused.
inline void ShowFocused(QWidget &Window, QWidget &Focus)
{
    Window.show();
    Window.activateWindow();
    QApplication::processEvents();
    Focus.setFocus();
    QApplication::processEvents();
}

inline void SendKey(QWidget &Widget, int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
{
    QKeyEvent Press(QEvent::KeyPress, Key, Modifiers);
    QApplication::sendEvent(&Widget, &Press);
    QKeyEvent Release(QEvent::KeyRelease, Key, Modifiers);
    QApplication::sendEvent(&Widget, &Release);
}
