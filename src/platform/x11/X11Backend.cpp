/*
 * Assembles the desktop backend for an X display. The focus source is made at once, while the
 * presence sources wait in a callable until the caller has a monitor to add them to.
 */
#include "platform/x11/X11Backend.h"

#include "platform/PresenceMonitor.h"
#include "platform/presence/IdleInhibitors.h"
#include "platform/presence/LogindSource.h"
#include "platform/presence/ScreenSaverService.h"
#include "platform/x11/X11FocusSource.h"
#include "platform/x11/X11IdleSource.h"
#include "platform/x11/X11ScreenSaverSource.h"

DesktopBackend createX11Backend(const QByteArray& displayName)
{
    DesktopBackend backend;
    backend.focus = std::make_unique<X11FocusSource>(displayName);
    // The display name is captured by value because the callable outlives this call.
    backend.addPresenceSources = [displayName](PresenceMonitor& monitor,
                                               std::chrono::seconds idleThreshold,
                                               LogindSource& logind) {
        PresenceMonitor* m = &monitor;
        auto* idle = new X11IdleSource(displayName, idleThreshold, m);
        // After the screen saver source: it must not take us for the
        // desktop's screen saver.
        auto* own = new ScreenSaverService(QDBusConnection::sessionBus(), m);
        auto* inhibitors = new IdleInhibitors(QDBusConnection::sessionBus(), &logind, own, m);
        // The answer travels through a callback instead of a return value, so the query need not
        // be settled before it returns.
        idle->watch().setInhibitQuery(
            [inhibitors](IdleWatch::Answer answer) { inhibitors->query(std::move(answer)); });
        // The idle source is driven by the monitor's tick.
        QObject::connect(m, &PresenceMonitor::ticked, idle, &X11IdleSource::tick);
        m->addSource(idle);
        m->addSource(new X11ScreenSaverSource(displayName, m));
    };
    return backend;
}
