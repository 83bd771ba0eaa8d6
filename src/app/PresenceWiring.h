#pragma once

#include "platform/DesktopBackend.h"

#include <functional>

class PresenceMonitor;
class PresenceSettings;

// Gives the presence monitor of this desktop session every source that can
// work here (the others say once at debug level that they cannot): logind
// (sleep, session lock, idle inhibitors), the screen saver on the session
// bus, the clock gap of a suspend, and then the desktop backend's own (its
// idle time; on X11 also the X server's screen saver). The sources are
// children of the monitor, which may already be the tracker's: a source
// added later takes up the session's state from the monitor. Each source
// connects to a bus or to the X server, synchronously, so start-up adds them
// after the orb's first frame. beforeSleep runs when the machine is about to
// sleep, after the session was cut; the sleep delay lock is released when it
// calls its `done`.
void addPresenceSources(PresenceMonitor& monitor, const PresenceSettings& settings,
                        const DesktopBackend& backend,
                        std::function<void(std::function<void()> done)> beforeSleep = {});
