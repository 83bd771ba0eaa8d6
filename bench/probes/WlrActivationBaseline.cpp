// The floor for the Wayland activation delay: a plain wayland-client program
// with no toolkit, blocking in wl_display_dispatch on the same protocol. It
// prints the monotonic time (ns) and app_id each time the activated window's
// app_id changes, judged at `done` like the focus source does.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <wayland-client.h>
#include <wayland/wlr-foreign-toplevel-management-unstable-v1-client.h>

namespace {

zwlr_foreign_toplevel_manager_v1* manager = nullptr;
// Shared by all toplevels: moving between two windows with the same app_id prints nothing, and
// neither does returning to it after no window was active.
std::string lastActive;

// One per handle, passed to its callbacks as data. It gathers the changes that onDone then judges
// together.
struct Toplevel {
    std::string appId;
    bool activated = false;
};

long long monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

void onTitle(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
void onAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* id)
{
    // Copied, since the string is only valid during the callback.
    static_cast<Toplevel*>(data)->appId = id;
}
void onOutput(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void onState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states)
{
    auto* toplevel = static_cast<Toplevel*>(data);
    // Each event carries the complete set of states, so one that is missing from the array is no
    // longer set.
    toplevel->activated = false;
    const auto* s = static_cast<const uint32_t*>(states->data);
    // The size is in bytes: 8 bytes are two states.
    for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i)
        toplevel->activated |= s[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
}
void onDone(void* data, zwlr_foreign_toplevel_handle_v1*)
{
    auto* toplevel = static_cast<Toplevel*>(data);
    // Judged only here because app_id and state arrive as separate events, and in between the pair
    // could be half updated.
    if (toplevel->activated && toplevel->appId != lastActive) {
        lastActive = toplevel->appId;
        std::printf("%lld %s\n", monotonicNs(), lastActive.c_str());
        // Output to a pipe or file is block buffered; without the flush a reader would get the
        // line late.
        std::fflush(stdout);
    }
}
void onClosed(void*, zwlr_foreign_toplevel_handle_v1* handle)
{
    zwlr_foreign_toplevel_handle_v1_destroy(handle);
}
void onParent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

// The entries follow the protocol's event order; onOutput serves both output enter and leave.
// Unused events still need a function, as libwayland aborts on a null entry.
const zwlr_foreign_toplevel_handle_v1_listener handleListener = {
    onTitle, onAppId, onOutput, onOutput, onState, onDone, onClosed, onParent};

void onToplevel(void*, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle)
{
    // Added before returning to the dispatcher, so the handle's first title, app_id and state
    // events are not lost.
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &handleListener, new Toplevel);
}
void onFinished(void*, zwlr_foreign_toplevel_manager_v1*) {}
const zwlr_foreign_toplevel_manager_v1_listener managerListener = {onToplevel, onFinished};

void onGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0) {
        // Version 3 is the one that brought the parent event, the last entry in handleListener.
        manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface, 3));
        zwlr_foreign_toplevel_manager_v1_add_listener(manager, &managerListener, nullptr);
    }
}
void onGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

} // namespace

int main()
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return 1;
    wl_registry_add_listener(wl_display_get_registry(display), &registryListener, nullptr);
    // Returns once the server has announced its globals, so a manager that is still null means the
    // compositor does not offer the protocol.
    wl_display_roundtrip(display);
    if (!manager)
        return 2;
    // Sends pending requests, then sleeps until events arrive; a lost connection returns -1 and
    // ends the loop.
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
