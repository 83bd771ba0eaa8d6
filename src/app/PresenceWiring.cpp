/*
 * Adds the sources common to the desktops, then lets the backend add its own; that comes last
 * because the backend is handed the logind source made here.
 */
#include "app/PresenceWiring.h"

#include "platform/PresenceMonitor.h"
#include "platform/presence/ClockGapSource.h"
#include "platform/presence/LogindSource.h"
#include "platform/presence/PresenceSettings.h"
#include "platform/presence/ScreenSaverSource.h"

void addPresenceSources(PresenceMonitor& monitor, const PresenceSettings& settings,
                        const DesktopBackend& backend,
                        std::function<void(std::function<void()> done)> beforeSleep)
{
    PresenceMonitor* m = &monitor;

    auto* logind = new LogindSource(QDBusConnection::systemBus(), m);
    logind->setBeforeSleep(std::move(beforeSleep));
    m->addSource(logind);
    m->addSource(new ScreenSaverSource(QDBusConnection::sessionBus(), m));

    auto* gap = new ClockGapSource({}, {}, m);
    // The gap source is checked on the monitor's own tick, so no timer is set up here.
    QObject::connect(m, &PresenceMonitor::ticked, gap, &ClockGapSource::check);
    m->addSource(gap);

    if (backend.addPresenceSources)
        backend.addPresenceSources(*m, settings.idle(), *logind);
}
