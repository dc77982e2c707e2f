/*
 * Decides whether translucent windows will blend: a set override wins, then under X11 a live query
 * for a compositing manager, otherwise yes. Nothing is cached, so an X11 answer can cost server
 * round trips.
 */
#include "KestWindowSystem.h"

#include <QGuiApplication>
#include <QString>

#ifdef KEST_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace {

std::optional<bool> TranslucencyOverride;

#ifdef KEST_HAVE_XCB
// The X screen of the display named by DISPLAY (host:display.screen).
int DefaultScreenNumber()
{
    const QString Display = qEnvironmentVariable("DISPLAY");
    const qsizetype Colon = Display.lastIndexOf(QLatin1Char(':'));
    // Searching from the last colon keeps dots in the host name out: a.b:0.1 gives screen 1, a.b:0
    // gives 0.
    const qsizetype Dot = Display.indexOf(QLatin1Char('.'), Colon + 1);
    bool Ok = false;
    const int Screen = Dot < 0 ? 0 : Display.mid(Dot + 1).toInt(&Ok);
    return Ok ? Screen : 0;
}

// A compositing manager owns the selection _NET_WM_CM_S<screen> while it runs.
bool IsCompositingManagerRunning()
{
    const auto *X11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *Connection = X11 ? X11->connection() : nullptr;
    if (!Connection)
        return false;
    const QByteArray Name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreenNumber());
    // The 1 asks for an existing atom only; if the name was never interned, the reply holds
    // XCB_ATOM_NONE and the owner query is skipped.
    xcb_intern_atom_reply_t *Atom = xcb_intern_atom_reply(
        Connection, xcb_intern_atom(Connection, 1, uint16_t(Name.size()), Name.constData()), nullptr);
    bool Running = false;
    if (Atom && Atom->atom != XCB_ATOM_NONE) {
        xcb_get_selection_owner_reply_t *Owner = xcb_get_selection_owner_reply(
            Connection, xcb_get_selection_owner(Connection, Atom->atom), nullptr);
        Running = Owner && Owner->owner != XCB_NONE;
        std::free(Owner);
    }
    // The caller owns xcb replies; free also accepts the null of a failed request.
    std::free(Atom);
    return Running;
}
#endif

} // namespace

bool IsWindowTranslucencyAvailable()
{
    // Tests presence, not the value, so an override of false counts too.
    if (TranslucencyOverride)
        return *TranslucencyOverride;
#ifdef KEST_HAVE_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return IsCompositingManagerRunning();
#endif
    return true;
}

void SetWindowTranslucencyOverride(std::optional<bool> Value)
{
    TranslucencyOverride = Value;
}
