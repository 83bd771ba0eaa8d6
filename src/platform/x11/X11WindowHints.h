#pragma once

#include <array>
#include <cstdint>
#include <vector>
#include <xcb/xcb.h>

class X11Connection;

// Requests about our own top-level windows that Qt has no API for, sent to
// the window manager the way EWMH describes.
class X11WindowHints final {
public:
    explicit X11WindowHints(X11Connection& connection);

    // On every virtual desktop: _NET_WM_DESKTOP = 0xFFFFFFFF. Some window
    // managers (openbox) do not honour _NET_WM_STATE_STICKY for this. Also
    // asks to be left out of task bars and pagers.
    void showOnAllDesktops(xcb_window_t window);

    // Where the window takes pointer input (the X SHAPE extension's input
    // shape), in window coordinates; elsewhere the pointer reaches the
    // windows below. No rectangles means the whole window again.
    void setInputShape(xcb_window_t window, const std::vector<xcb_rectangle_t>& rectangles);

    // Takes WM_TAKE_FOCUS out of the window's WM_PROTOCOLS. With the input
    // hint off that leaves the "no input" model, which window managers and
    // XWayland compositors (sway) read as "never focus this window"; with
    // WM_TAKE_FOCUS still listed they may focus it when it maps. For a window
    // not yet mapped.
    void refuseFocus(xcb_window_t window);

    // Asks compositors to leave the window without a shadow of their own: a
    // window that draws its own glow or shadow in a transparent margin would
    // otherwise sit on a dark rectangle. picom reads _COMPTON_SHADOW = 0;
    // xcompmgr -c draws no shadow under a window with an alpha channel, but it
    // may make one before it has seen the window mapped (a race with the
    // window manager framing it) and keeps it until the window's opacity
    // property changes, so _NET_WM_WINDOW_OPACITY is written again (fully
    // opaque, which changes nothing else). Both are read from the top-level
    // window, which is the window manager's frame where there is one, so the
    // frame gets them too: call again once the window is on screen.
    void refuseCompositorShadow(xcb_window_t window);

private:
    void sendToWindowManager(xcb_window_t window, xcb_atom_t type, std::array<uint32_t, 3> data);
    // The window manager's frame around a top-level window; none when the
    // window is a child of the root.
    xcb_window_t frameOf(xcb_window_t window);

    X11Connection& m_connection;
    xcb_atom_t m_wmDesktop = XCB_ATOM_NONE;
    xcb_atom_t m_wmState = XCB_ATOM_NONE;
    xcb_atom_t m_skipTaskbar = XCB_ATOM_NONE;
    xcb_atom_t m_skipPager = XCB_ATOM_NONE;
    xcb_atom_t m_wmProtocols = XCB_ATOM_NONE;
    xcb_atom_t m_wmTakeFocus = XCB_ATOM_NONE;
    xcb_atom_t m_comptonShadow = XCB_ATOM_NONE;
    xcb_atom_t m_windowOpacity = XCB_ATOM_NONE;
};
