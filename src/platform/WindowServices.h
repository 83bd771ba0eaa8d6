#pragma once

class QRegion;
class QWindow;

// Requests about our own floating windows, made of the display server those
// windows live on. That is not always the one that tells the focus: in a
// Wayland session the windows are XWayland's while a compositor protocol
// reports the active window, so a focus source may be handed services of
// another server.
class WindowServices {
public:
    virtual ~WindowServices() = default;

    virtual void showOnAllDesktops(QWindow* window) = 0;
    // Where the window takes the pointer; an empty region gives the whole
    // window back.
    virtual void setInputRegion(QWindow* window, const QRegion& region) = 0;
    // Called before the window is first shown: the window never takes the
    // keyboard focus, so showing it leaves the user's window active (and
    // tracked).
    virtual void keepFromFocus(QWindow* window) = 0;
    // The window draws its own glow or shadow: the compositor adds none.
    // Called before the window is shown and again once it is on screen.
    virtual void refuseCompositorShadow(QWindow* window) = 0;
};
