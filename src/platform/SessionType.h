#pragma once

#include <QProcessEnvironment>

// The kind of desktop session this program runs in, as far as it matters for
// reading the active window. On a Wayland session an X11 client sees only the
// XWayland windows, so focus must come from the compositor itself, and each
// family of compositors offers it differently.
enum class SessionType {
    X11,     // an X server with an EWMH window manager
    Wlroots, // a compositor offering wlr-foreign-toplevel (sway, Hyprland, labwc, ...)
    Kde,     // KWin on Wayland: a KWin script reports activations
    Gnome,   // GNOME Shell on Wayland: its extension reports activations
    Unknown, // a Wayland compositor we cannot name; it may still offer wlr-foreign-toplevel
};

// Decided from the environment alone: XDG_SESSION_TYPE=wayland or a set
// WAYLAND_DISPLAY makes it a Wayland session, and then XDG_CURRENT_DESKTOP
// (with XDG_SESSION_DESKTOP and DESKTOP_SESSION as fallbacks) and the
// compositors' own variables name the family. Anything else is X11, whose
// backend copes by itself with a missing display.
SessionType sessionTypeFrom(const QProcessEnvironment& environment);

bool isWaylandSession(const QProcessEnvironment& environment);

const char* sessionTypeName(SessionType type);
