#pragma once

class QWindow;

// Our floating windows on a Wayland desktop live on XWayland. There the
// compositor's window manager would manage them like any X window: sway
// focuses one that is clicked whatever its input hint says, and KWin hides a
// utility window of a program that is not active (which Chronvel never is).
// An override-redirect window is managed by no one: never focused, never
// hidden, drawn above the windows of every workspace, and named to no one as
// a toplevel. The program places and moves it itself.
class UnmanagedWindow final {
public:
    // Before the window is first mapped; only for windows on an X server.
    static void apply(QWindow* window);
};
