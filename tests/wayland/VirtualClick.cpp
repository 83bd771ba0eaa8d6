// A pointer click as a user makes it, on a compositor without input devices:
// a virtual pointer device (wlr-virtual-pointer) moves to a point of the
// layout and presses and releases the left button there, or drags to a
// second point before the release. The compositor handles it like a mouse:
// pointer focus, click-to-focus, the button events to the client under it.
//   chronvel_virtual_click <x> <y> <layout width> <layout height> [<to x> <to y>]
#include "wayland/wlr-virtual-pointer-unstable-v1-client.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/input-event-codes.h>
#include <thread>
#include <wayland-client.h>

namespace {

zwlr_virtual_pointer_manager_v1* manager = nullptr;
wl_seat* seat = nullptr;

void global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
}

void globalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener = {
    .global = global,
    .global_remove = globalRemove,
};

uint32_t now()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Lets the compositor and its clients take in what was sent (a new device
// gives the seat a pointer, which clients bind first).
void settle(wl_display* display, int ms)
{
    wl_display_roundtrip(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 7) {
        std::fprintf(stderr, "usage: %s <x> <y> <layout width> <layout height> [<to x> <to y>]\n",
                     argv[0]);
        return 2;
    }
    const auto arg = [&](int i) { return uint32_t(std::strtoul(argv[i], nullptr, 10)); };
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    wl_display_roundtrip(display);
    if (!manager) {
        std::fprintf(stderr, "the compositor offers no virtual pointer\n");
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    settle(display, 300);
    zwlr_virtual_pointer_v1_motion_absolute(pointer, now(), arg(1), arg(2), arg(3), arg(4));
    zwlr_virtual_pointer_v1_frame(pointer);
    settle(display, 200);
    zwlr_virtual_pointer_v1_button(pointer, now(), BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
    zwlr_virtual_pointer_v1_frame(pointer);
    settle(display, 80);
    if (argc == 7) {
        // In steps, as a hand moves: past the drag distance first.
        for (int step = 1; step <= 40; ++step) {
            const auto along = [&](int from, int to) {
                return uint32_t(int(arg(from)) + (int(arg(to)) - int(arg(from))) * step / 40);
            };
            zwlr_virtual_pointer_v1_motion_absolute(pointer, now(), along(1, 5), along(2, 6),
                                                    arg(3), arg(4));
            zwlr_virtual_pointer_v1_frame(pointer);
            settle(display, 16);
        }
    }
    zwlr_virtual_pointer_v1_button(pointer, now(), BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(pointer);
    settle(display, 200);
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
