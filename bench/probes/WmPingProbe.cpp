// Asks a window's program for _NET_WM_PING every few milliseconds, as a
// window manager does to see whether a program is still answering, and
// reports how late the answers came: the longest time the program's GUI
// thread left its events waiting.
//   wm-ping-probe <window id> <seconds> [interval ms]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <poll.h>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    auto* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return a;
}

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: wm-ping-probe <window id> <seconds> [interval ms]\n");
        return 2;
    }
    const auto window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const double seconds = std::atof(argv[2]);
    const int interval = argc > 3 ? std::atoi(argv[3]) : 10;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The answer goes to the root window, to whoever listens there (Qt sends
    // it for structure notifications).
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t ping = atom(c, "_NET_WM_PING");

    std::map<uint32_t, Clock::time_point> pending;
    double worst = 0;
    int answers = 0, late = 0;
    uint32_t serial = 1;
    const auto start = Clock::now();
    auto next = start;
    while (msSince(start) < seconds * 1000) {
        if (Clock::now() >= next) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = window;
            event.type = protocols;
            event.data.data32[0] = ping;
            event.data.data32[1] = serial;
            event.data.data32[2] = window;
            xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&event));
            xcb_flush(c);
            pending[serial++] = Clock::now();
            next += std::chrono::milliseconds(interval);
        }
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&fd, 1, 1);
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                const auto found = pending.find(m->data.data32[1]);
                if (m->type == protocols && m->data.data32[0] == ping && found != pending.end()) {
                    const double ms = msSince(found->second);
                    worst = std::max(worst, ms);
                    late += ms > 100;
                    ++answers;
                    pending.erase(found);
                }
            }
            free(e);
        }
    }
    // A ping still unanswered at the end has waited at least this long.
    for (const auto& entry : pending)
        worst = std::max(worst, msSince(entry.second));
    std::printf("pings %u answered %d, slowest answer %.0f ms, later than 100 ms: %d\n", serial - 1,
                answers, worst, late);
    xcb_disconnect(c);
    return 0;
}
