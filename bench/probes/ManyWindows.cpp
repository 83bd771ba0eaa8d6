// Opens many small X windows at once for the memory measurement in
// bench/measure/lifecycle.sh: <count> 64 x 64 top-level windows, each of its
// own WM_CLASS ("many-<i>", "Many<i>") carrying a 16, 32 and 48 px
// _NET_WM_ICON as an ordinary application's window does, made by
// count / per-client processes with a connection each (Xvfb takes at most
// 256 clients). Prints "ready <windows>" once every window is mapped, then
// stays until it is sent SIGTERM, which it passes on to its children.
//   many-windows <count> [per-client, default 1]
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

std::vector<pid_t> children;

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    auto* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

void makeWindow(xcb_connection_t* c, int index)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(index % 40 * 30),
                      int16_t(index / 40 * 30), 64, 64, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    const std::string instance = "many-" + std::to_string(index);
    const std::string cls = "Many" + std::to_string(index);
    std::string wmClass = instance + '\0' + cls + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        uint32_t(wmClass.size()), wmClass.data());
    std::vector<uint32_t> icon;
    for (uint32_t side : {16u, 32u, 48u}) {
        icon.push_back(side);
        icon.push_back(side);
        icon.insert(icon.end(), side * side, 0xff000000u | uint32_t(index * 2654435761u >> 8));
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_ICON"), XCB_ATOM_CARDINAL, 32,
                        uint32_t(icon.size()), icon.data());
    const uint32_t pid = uint32_t(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32,
                        1, &pid);
    xcb_map_window(c, w);
}

// One client: its windows, mapped, then wait for the server to go or a signal.
int client(int first, int count, int readyFd)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    for (int i = 0; i < count; ++i)
        makeWindow(c, first + i);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // mapped
    const char ok = char(count);
    if (write(readyFd, &ok, 1) != 1)
        return 1;
    close(readyFd);
    while (xcb_generic_event_t* e = xcb_wait_for_event(c))
        free(e);
    return 0;
}

void stop(int)
{
    for (const pid_t child : children)
        kill(child, SIGTERM);
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 0;
    const int perClient = argc > 2 ? std::atoi(argv[2]) : 1;
    if (count <= 0 || perClient <= 0 || perClient > 100) {
        std::fprintf(stderr, "usage: %s <count> [per-client, at most 100]\n", argv[0]);
        return 2;
    }
    int ready[2];
    if (pipe(ready) != 0)
        return 1;
    for (int first = 0; first < count; first += perClient) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            _exit(client(first, std::min(perClient, count - first), ready[1]));
        }
        if (pid > 0)
            children.push_back(pid);
    }
    close(ready[1]);
    std::signal(SIGTERM, stop);
    std::signal(SIGINT, stop);
    char byte;
    int mapped = 0;
    while (mapped < count && read(ready[0], &byte, 1) == 1)
        mapped += byte;
    std::printf("ready %d\n", mapped);
    std::fflush(stdout);
    while (wait(nullptr) > 0 || errno == EINTR) {
    }
    return 0;
}
