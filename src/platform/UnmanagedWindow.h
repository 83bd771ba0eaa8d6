#pragma once

class QWindow;

// Our floating windows are left unmanaged by the window manager
// (override-redirect). On XWayland the compositor's window manager would
// otherwise manage them like any X window: sway focuses one that is clicked
// whatever its input hint says, and KWin hides a utility window of a program
// that is not active (which Chronvel never is). On X11 a window manager keeps
// a focused fullscreen window above every window it manages, its "above"
// layer included. An override-redirect window is managed by no one: never
// focused, never hidden, on every desktop, and named to no one as a
// toplevel. The program places and moves it itself, and on X11 keeps it on
// top itself (X11StackingKeeper).
class UnmanagedWindow final {
public:
    // Before the window is first mapped; only for windows on an X server.
    static void apply(QWindow* window);
};
