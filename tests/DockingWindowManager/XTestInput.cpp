/*
 * Sends pointer events to the X server and asks it about windows, over one xcb connection held for
 * the object's life. Moves, presses and releases all go through one routine that waits for the
 * server's answer, and the window manager queries come down to whether a property is set. The
 * queries and the probe answer false or an empty point while FOpen is false; the input calls do
 * not look at it, so IsOpen() has to hold before them.
 */
#include "XTestInput.h"

#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t Atom(xcb_connection_t *Connection, const char *Name)
{
    // The 1 asks for an existing atom only: a name nobody has interned gives XCB_ATOM_NONE instead
    // of being created.
    xcb_intern_atom_reply_t *Reply = xcb_intern_atom_reply(
        Connection, xcb_intern_atom(Connection, 1, uint16_t(std::strlen(Name)), Name), nullptr);
    const xcb_atom_t Result = Reply ? Reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(Reply);
    return Result;
}

} // namespace

TXTestInput::TXTestInput()
{
    int ScreenNumber = 0;
    FConnection = xcb_connect(nullptr, &ScreenNumber);
    if (!FConnection || xcb_connection_has_error(FConnection))
        return;
    xcb_screen_iterator_t It = xcb_setup_roots_iterator(xcb_get_setup(FConnection));
    // Steps to the display's default screen: for ":0.1" ScreenNumber is 1, so one step reaches the
    // second root.
    for (int I = 0; I < ScreenNumber && It.rem; ++I)
        xcb_screen_next(&It);
    if (!It.rem)
        return;
    FRoot = It.data->root;
    const xcb_query_extension_reply_t *Extension = xcb_get_extension_data(FConnection, &xcb_test_id);
    FOpen = Extension && Extension->present;
}

TXTestInput::~TXTestInput()
{
    if (FConnection)
        xcb_disconnect(FConnection);
}

bool TXTestInput::ProbeWindowManager()
{
    if (!FOpen)
        return false;
    if (FProbe && IsFramed(FProbe)) {
        xcb_destroy_window(FConnection, FProbe);
        xcb_flush(FConnection);
        FProbe = 0;
        return true;
    }
    if (!FProbe) {
        FProbe = xcb_generate_id(FConnection);
        xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, FProbe, FRoot, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    // Mapping a mapped window does nothing, so it is unmapped first: each call then gives the
    // window manager a new map request, and a later call finds the frame.
    xcb_unmap_window(FConnection, FProbe);
    xcb_map_window(FConnection, FProbe);
    std::free(xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr));
    return false;
}

bool TXTestInput::HasProperty(xcb_window_t Window, const char *Name) const
{
    if (!FOpen)
        return false;
    xcb_get_property_reply_t *Reply = xcb_get_property_reply(
        FConnection, xcb_get_property(FConnection, 0, Window, Atom(FConnection, Name), XCB_ATOM_ANY, 0, 4), nullptr);
    // An unknown atom or a destroyed window gives a null Reply, an unset property a length of 0;
    // both count as absent.
    const bool Present = Reply && xcb_get_property_value_length(Reply) > 0;
    std::free(Reply);
    return Present;
}

bool TXTestInput::IsWindowManagerRunning() const
{
    return HasProperty(FRoot, "_NET_SUPPORTING_WM_CHECK");
}

bool TXTestInput::IsFramed(xcb_window_t Window) const
{
    return HasProperty(Window, "_NET_FRAME_EXTENTS");
}

QPoint TXTestInput::ScreenOrigin(xcb_window_t Window) const
{
    if (!FOpen)
        return QPoint();
    xcb_translate_coordinates_reply_t *Reply = xcb_translate_coordinates_reply(
        FConnection, xcb_translate_coordinates(FConnection, Window, FRoot, 0, 0), nullptr);
    const QPoint Origin = Reply ? QPoint(Reply->dst_x, Reply->dst_y) : QPoint(-1, -1);
    std::free(Reply);
    return Origin;
}

void TXTestInput::Fake(uint8_t Type, uint8_t Detail, QPoint Screen)
{
    // With Detail 0 a motion is absolute on FRoot. For buttons the server ignores the position, so
    // they act where the pointer already is.
    xcb_test_fake_input(FConnection, Type, Detail, XCB_CURRENT_TIME, FRoot, int16_t(Screen.x()), int16_t(Screen.y()),
                        0);
    // A round trip: the server has taken the input before the test looks for its effect.
    std::free(xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr));
}

void TXTestInput::MoveTo(QPoint Screen)
{
    Fake(XCB_MOTION_NOTIFY, 0, Screen);
}

void TXTestInput::Press()
{
    Fake(XCB_BUTTON_PRESS, 1);
}

void TXTestInput::Release()
{
    Fake(XCB_BUTTON_RELEASE, 1);
}
