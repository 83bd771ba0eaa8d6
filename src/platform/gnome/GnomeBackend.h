#pragma once

#include "platform/DesktopBackend.h"

// The backend of a GNOME Shell Wayland session (sessionTypeFrom decides that
// it is GNOME on Wayland): the focus through Chronvel's Shell extension on the
// session bus (without it, the focus source says how to enable it), idle time
// from Mutter's idle monitor. GNOME on X11 keeps the X11 backend: there the
// window manager publishes the active window itself.
DesktopBackend createGnomeBackend(const WindowServicesMaker& windows);
