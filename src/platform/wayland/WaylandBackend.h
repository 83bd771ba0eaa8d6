#pragma once

#include "platform/DesktopBackend.h"

#include <QByteArray>

// The backend of a wlroots compositor, or of a Wayland compositor we cannot
// name that may still offer wlr-foreign-toplevel: the focus from that
// protocol, asked first, else a focus source that says it cannot see the
// active window and tracks nothing. Idle time from the compositor in either
// case (waylandIdleSources). An empty socket name means $WAYLAND_DISPLAY.
DesktopBackend createWaylandBackend(const QByteArray& socketName,
                                    const WindowServicesMaker& windows);

// Idle time of a Wayland session from the compositor (ext-idle-notify or
// KDE's protocol): it alone sees the input.
std::function<void(PresenceMonitor&, std::chrono::seconds, LogindSource&)>
waylandIdleSources(const QByteArray& socketName);
