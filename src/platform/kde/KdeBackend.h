#pragma once

#include "platform/DesktopBackend.h"

#include <QByteArray>

// The backend of KDE Plasma on Wayland: the focus from our KWin script over
// the session bus (without a session bus, a focus source that says it cannot
// see the active window), idle time from the compositor. socketName is the
// Wayland socket; empty means $WAYLAND_DISPLAY.
DesktopBackend createKdeBackend(const QByteArray& socketName, const WindowServicesMaker& windows);
