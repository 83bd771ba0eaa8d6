#pragma once

#include "platform/FocusSource.h"
#include "platform/PresenceSource.h"
#include "platform/SessionType.h"

#include <QProcessEnvironment>
#include <memory>

// The one place that picks the desktop backend. On a Wayland session focus is
// never read from X11 (XWayland sees only its own windows, and None while a
// native one is active): a wlroots compositor is asked through
// wlr-foreign-toplevel, KWin through our script, and anything that cannot
// tell gets a focus source that says so and tracks nothing.
std::unique_ptr<FocusSource> chooseFocusSource(
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// The idle source of a Wayland session (the compositor alone sees input), or
// none on X11, where idle time is read from the X server. A threshold of 0
// seconds turns it off.
std::unique_ptr<PresenceSource>
chooseIdleSource(int thresholdSeconds,
                 const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
