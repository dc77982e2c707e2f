#pragma once

// Real input for tests on an X server: pointer moves and button presses through the
// XTest extension, on a connection of their own, as a user's mouse would give them.
// Also tells whether a window manager runs on the display.

#include <QPoint>

#include <xcb/xcb.h>

class TXTestInput
{
public:
    TXTestInput();
    ~TXTestInput();
    TXTestInput(const TXTestInput &) = delete;
    TXTestInput &operator=(const TXTestInput &) = delete;

    // The display could be opened and offers XTest.
    bool IsOpen() const { return FOpen; }
    // A window manager has announced itself on the root window (EWMH).
    bool IsWindowManagerRunning() const;
    // Maps a small probe window (again) and answers whether the window manager has
    // framed it: a window manager still starting may miss windows mapped meanwhile.
    bool ProbeWindowManager();
    // The window manager has framed the window (it set its frame extents).
    bool IsFramed(xcb_window_t Window) const;
    // Where the X server has the window's top-left corner on the screen.
    QPoint ScreenOrigin(xcb_window_t Window) const;

    void MoveTo(QPoint Screen);
    void Press();
    void Release();

private:
    void Fake(uint8_t Type, uint8_t Detail, QPoint Screen = QPoint());
    bool HasProperty(xcb_window_t Window, const char *Name) const;

    xcb_connection_t *FConnection = nullptr;
    xcb_window_t FRoot = 0;
    xcb_window_t FProbe = 0;
    bool FOpen = false;
};
