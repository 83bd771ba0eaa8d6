#pragma once

#include <xcb/xcb.h>

class X11Connection;

// Requests about our own top-level windows that Qt has no API for, sent to
// the window manager the way EWMH describes.
class X11WindowHints final {
public:
    explicit X11WindowHints(X11Connection& connection);

    // On every virtual desktop: _NET_WM_DESKTOP = 0xFFFFFFFF. Some window
    // managers (openbox) do not honour _NET_WM_STATE_STICKY for this.
    void showOnAllDesktops(xcb_window_t window);

private:
    X11Connection& m_connection;
    xcb_atom_t m_wmDesktop = XCB_ATOM_NONE;
};
