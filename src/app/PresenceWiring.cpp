#include "app/PresenceWiring.h"

#include "app/BackendChoice.h"
#include "platform/PresenceMonitor.h"
#include "platform/SessionType.h"
#include "platform/presence/ClockGapSource.h"
#include "platform/presence/IdleInhibitors.h"
#include "platform/presence/LogindSource.h"
#include "platform/presence/PresenceSettings.h"
#include "platform/presence/ScreenSaverService.h"
#include "platform/presence/ScreenSaverSource.h"
#include "platform/presence/X11IdleSource.h"
#include "platform/presence/X11ScreenSaverSource.h"

void addPresenceSources(PresenceMonitor& monitor, const PresenceSettings& settings,
                        std::function<void(std::function<void()> done)> beforeSleep)
{
    PresenceMonitor* m = &monitor;

    auto* logind = new LogindSource(QDBusConnection::systemBus(), m);
    logind->setBeforeSleep(std::move(beforeSleep));
    m->addSource(logind);
    m->addSource(new ScreenSaverSource(QDBusConnection::sessionBus(), m));

    auto* gap = new ClockGapSource({}, {}, m);
    QObject::connect(m, &PresenceMonitor::ticked, gap, &ClockGapSource::check);
    m->addSource(gap);

    // On a Wayland session the X server is XWayland, which sees none of the
    // user's input outside X clients.
    if (!isWaylandSession(QProcessEnvironment::systemEnvironment())) {
        auto* idle = new X11IdleSource(QByteArray(), settings.idle(), m);
        // After the screen saver source: it must not take us for the
        // desktop's screen saver.
        auto* own = new ScreenSaverService(QDBusConnection::sessionBus(), m);
        auto* inhibitors = new IdleInhibitors(QDBusConnection::sessionBus(), logind, own, m);
        idle->watch().setInhibitQuery(
            [inhibitors](IdleWatch::Answer answer) { inhibitors->query(std::move(answer)); });
        QObject::connect(m, &PresenceMonitor::ticked, idle, &X11IdleSource::tick);
        m->addSource(idle);
        m->addSource(new X11ScreenSaverSource(QByteArray(), m));
    } else if (std::unique_ptr<PresenceSource> idle =
                   chooseIdleSource(int(settings.idle().count()))) {
        // The compositor alone sees the input of a Wayland session.
        idle->setParent(m);
        m->addSource(idle.release());
    }
}
