#pragma once

#include "platform/FocusSource.h"
#include "platform/PresenceSource.h"

#include <chrono>
#include <memory>

// The GNOME Shell Wayland session's pieces, for the one place that chooses a
// backend per desktop (sessionTypeFrom decides that it is GNOME on Wayland).
// GNOME on X11 keeps the X11 backend: there the window manager publishes the
// active window itself.
namespace GnomeSession {

// Follows the focus through Chronvel's Shell extension on the session bus.
std::unique_ptr<FocusSource> createFocusSource();

// Away after threshold without input, from Mutter's idle monitor.
std::unique_ptr<PresenceSource> createIdleSource(std::chrono::milliseconds threshold);

} // namespace GnomeSession
