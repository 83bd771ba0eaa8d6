#pragma once

#include <memory>

class PresenceMonitor;
class PresenceSettings;

// The presence monitor of this desktop session, with every source that can
// work here (the others say once at debug level that they cannot):
// logind (sleep, session lock, idle inhibitors), the screen saver on the
// session bus, the X server's idle time and screen saver (X11 sessions only),
// and the clock gap of a suspend. The sources are children of the monitor.
// Pass the monitor to the tracker, which drives its tick.
std::unique_ptr<PresenceMonitor> createPresenceMonitor(const PresenceSettings& settings);
