#include "platform/presence/ScreenSaverService.h"

#include "platform/presence/PresenceLog.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.ScreenSaver");

// Session managers whose desktops offer the service themselves, perhaps a
// moment after us: where one runs, the name is theirs to take.
const char* const desktopManagers[] = {"org.gnome.SessionManager", "org.kde.ksmserver",
                                       "org.xfce.SessionManager"};

} // namespace

ScreenSaverService::ScreenSaverService(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus)
{
    if (!m_bus.isConnected())
        return;
    for (const char* manager : desktopManagers) {
        if (m_bus.interface()->isServiceRegistered(QString::fromLatin1(manager))) {
            qCDebug(chronvelPresence) << manager << "runs: its desktop offers" << serviceName;
            return;
        }
    }
    m_clients = new QDBusServiceWatcher(this);
    m_clients->setConnection(m_bus);
    m_clients->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_clients, &QDBusServiceWatcher::serviceUnregistered, this,
            &ScreenSaverService::forget);
    // Programs call either path.
    const auto exported = QDBusConnection::ExportScriptableSlots;
    m_bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), this, exported);
    m_bus.registerObject(QStringLiteral("/ScreenSaver"), this, exported);
    // Not queued: a screen saver that starts later gets the name at once
    // when it asks to replace us; one that only queues would wait for ever
    // behind us, so we never wait behind it either.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        m_bus.interface()->registerService(serviceName, QDBusConnectionInterface::DontQueueService,
                                           QDBusConnectionInterface::AllowReplacement);
    m_owner = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    if (!m_owner) {
        qCDebug(chronvelPresence) << "the desktop owns" << serviceName
                                  << "; its inhibitors are asked";
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
        m_bus.unregisterObject(QStringLiteral("/ScreenSaver"));
        return;
    }
    connect(m_bus.interface(), &QDBusConnectionInterface::serviceUnregistered, this,
            &ScreenSaverService::nameLost);
    qCDebug(chronvelPresence) << "nobody offered" << serviceName << "; inhibitors are taken here";
}

ScreenSaverService::~ScreenSaverService()
{
    if (m_owner)
        m_bus.interface()->unregisterService(serviceName);
}

uint ScreenSaverService::Inhibit(const QString& application, const QString& reason)
{
    const QString client = calledFromDBus() ? message().service() : QString();
    // Zero is no cookie to the programs that call us.
    if (++m_lastCookie == 0)
        ++m_lastCookie;
    m_inhibitors.insert(m_lastCookie, client);
    if (!client.isEmpty())
        m_clients->addWatchedService(client);
    qCDebug(chronvelPresence) << "idle inhibited by" << application << client << reason;
    return m_lastCookie;
}

void ScreenSaverService::UnInhibit(uint cookie)
{
    const QString client = m_inhibitors.take(cookie);
    if (!client.isEmpty() && !m_inhibitors.values().contains(client))
        m_clients->removeWatchedService(client);
}

void ScreenSaverService::nameLost(const QString& name)
{
    if (name != serviceName)
        return;
    // A screen saver took over; it hears the inhibitors from now on.
    qCDebug(chronvelPresence) << serviceName << "was taken over by the desktop";
    m_owner = false;
    m_inhibitors.clear();
}

void ScreenSaverService::forget(const QString& client)
{
    m_inhibitors.removeIf([&client](auto entry) { return entry.value() == client; });
    m_clients->removeWatchedService(client);
}
