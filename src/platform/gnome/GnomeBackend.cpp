#include "platform/gnome/GnomeBackend.h"

#include "platform/PresenceMonitor.h"
#include "platform/gnome/GnomeFocusSource.h"
#include "platform/gnome/MutterIdleSource.h"

DesktopBackend createGnomeBackend(const WindowServicesMaker& windows)
{
    DesktopBackend backend;
    backend.focus = std::make_unique<GnomeFocusSource>(QDBusConnection::sessionBus(), windows());
    // GNOME offers neither Wayland idle protocol; its idle time comes from
    // Mutter.
    backend.addPresenceSources = [](PresenceMonitor& monitor, std::chrono::seconds idleThreshold,
                                    LogindSource&) {
        if (idleThreshold.count() <= 0)
            return;
        auto* idle = new MutterIdleSource(idleThreshold);
        idle->setParent(&monitor);
        monitor.addSource(idle);
    };
    return backend;
}
