#pragma once

#include "platform/DesktopBackend.h"

#include <QProcessEnvironment>

// The one place that picks the desktop backend, from the session type
// (sessionTypeFrom). On a Wayland session focus is never read from X11
// (XWayland sees only its own windows, and None while a native one is
// active): a wlroots compositor is asked through wlr-foreign-toplevel, KWin
// through our script, GNOME Shell through our extension, and anything that
// cannot tell gets a focus source that says so and tracks nothing. Each
// backend folder's factory builds what its desktop provides.
DesktopBackend
chooseBackend(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
