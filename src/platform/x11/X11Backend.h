#pragma once

#include "platform/DesktopBackend.h"

#include <QByteArray>

// The backend of an X11 session: the focus from the window manager's
// _NET_ACTIVE_WINDOW, our windows' requests on the same connection, idle
// time and the screen saver from the X server. An empty display name means
// $DISPLAY.
DesktopBackend createX11Backend(const QByteArray& displayName = {});
