// WaitForWindowManager <seconds>: waits until the X server named by DISPLAY has a window
// manager, the owner of the screen's WM_S<n> selection (which a manager takes once it
// manages the screen). Exits 0 then, or 1 with the reason where the server cannot be
// reached or no manager has come within the limit.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

int main(int argc, char **argv)
{
    const double LimitSeconds = argc > 1 ? std::atof(argv[1]) : 30.0;
    const char *Display = std::getenv("DISPLAY");
    int Screen = 0;
    xcb_connection_t *Connection = xcb_connect(nullptr, &Screen);
    if (xcb_connection_has_error(Connection)) {
        std::fprintf(stderr, "no X server could be reached at DISPLAY=%s\n", Display ? Display : "(unset)");
        xcb_disconnect(Connection);
        return 1;
    }
    const std::string Name = "WM_S" + std::to_string(Screen);
    xcb_intern_atom_reply_t *Atom =
        xcb_intern_atom_reply(Connection, xcb_intern_atom(Connection, 0, uint16_t(Name.size()), Name.c_str()), nullptr);
    if (!Atom) {
        std::fprintf(stderr, "the X server at %s did not answer\n", Display);
        xcb_disconnect(Connection);
        return 1;
    }
    const xcb_atom_t Selection = Atom->atom;
    std::free(Atom);

    const auto Start = std::chrono::steady_clock::now();
    for (;;) {
        xcb_get_selection_owner_reply_t *Owner =
            xcb_get_selection_owner_reply(Connection, xcb_get_selection_owner(Connection, Selection), nullptr);
        if (!Owner) {
            std::fprintf(stderr, "the X server at %s went away\n", Display);
            xcb_disconnect(Connection);
            return 1;
        }
        const bool Managed = Owner->owner != XCB_NONE;
        std::free(Owner);
        if (Managed) {
            xcb_disconnect(Connection);
            return 0;
        }
        const std::chrono::duration<double> Waited = std::chrono::steady_clock::now() - Start;
        if (Waited.count() > LimitSeconds) {
            std::fprintf(stderr, "no window manager took the screen of %s (%s has no owner) within %.0f s\n", Display,
                         Name.c_str(), LimitSeconds);
            xcb_disconnect(Connection);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
