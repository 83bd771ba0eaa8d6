// Waits, by X events and without polling, until a top-level window of a given
// WM_CLASS class and at least a given size is viewable (mapped, and its
// window manager frame mapped too), then prints the wall-clock time of that
// moment in nanoseconds since the epoch and exits 0; exits 1 after the
// timeout. It prints "ready" once it listens, so that a script starts the
// program to be timed only after that:
//   wait-viewable <class> <min side px> [timeout ms]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <set>
#include <string>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* c = nullptr;

bool viewable(xcb_window_t w)
{
    auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool result = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    return result;
}

bool matches(xcb_window_t w, const std::string& wanted, int minSide)
{
    auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    const bool bigEnough = g && g->width >= minSide && g->height >= minSide;
    free(g);
    if (!bigEnough)
        return false;
    auto* p = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
    bool result = false;
    if (p) {
        // "instance\0class\0"
        const char* v = static_cast<const char*>(xcb_get_property_value(p));
        const int n = xcb_get_property_value_length(p);
        const int first = int(strnlen(v, size_t(n)));
        if (first + 1 < n)
            result =
                wanted == std::string(v + first + 1, strnlen(v + first + 1, size_t(n - first - 1)));
    }
    free(p);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <class> <min side> [timeout ms]\n", argv[0]);
        return 2;
    }
    const std::string wanted = argv[1];
    const int minSide = std::atoi(argv[2]);
    const int timeoutMs = argc > 3 ? std::atoi(argv[3]) : 10000;
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootMask);
    xcb_flush(c);
    std::printf("ready\n");
    std::fflush(stdout);

    // Windows made since we listen; each is asked about when it or any
    // top-level window (its frame, say) is mapped.
    std::set<xcb_window_t> candidates;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (std::chrono::steady_clock::now() < deadline) {
        xcb_generic_event_t* e = xcb_poll_for_event(c);
        if (!e) {
            if (xcb_connection_has_error(c))
                return 2;
            poll(&fd, 1, 50);
            continue;
        }
        const uint8_t type = e->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(e);
            candidates.insert(created->window);
            const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(c, created->window, XCB_CW_EVENT_MASK, &mask);
            xcb_flush(c);
        } else if (type == XCB_MAP_NOTIFY) {
            for (xcb_window_t w : candidates) {
                if (viewable(w) && matches(w, wanted, minSide)) {
                    const auto now = std::chrono::system_clock::now().time_since_epoch();
                    std::printf(
                        "%lld\n",
                        static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
                    free(e);
                    return 0;
                }
            }
        }
        free(e);
    }
    return 1;
}
