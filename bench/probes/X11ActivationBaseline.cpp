// The yardstick for the X11 focus source: a plain xcb client that only waits for
// the root window's PropertyNotify on _NET_ACTIVE_WINDOW, the same event the
// focus source follows, and prints for each one the server's time stamp (ms)
// and the monotonic time (µs) at which it arrived:
//   B <server ms> <monotonic µs>
#include "MonotonicClock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

int main()
{
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "baseline: no X display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;

    const char name[] = "_NET_ACTIVE_WINDOW";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t active = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(atom);

    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (notify->atom == active) {
                std::printf("B %u %lld\n", notify->time, monotonicMicros());
                std::fflush(stdout);
            }
        }
        std::free(event);
    }
    xcb_disconnect(c);
    return 0;
}
