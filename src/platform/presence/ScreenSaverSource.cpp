/*
 * Merges the state of two screen saver services into a single away or back signal. Each service
 * has a slot in m_active, filled by its ActiveChanged signal and, if it already runs at start, by
 * one asynchronous GetActive call. Both paths end in setActive, which compares the merged state
 * before and after and emits only when that changes.
 */
#include "platform/presence/ScreenSaverSource.h"

#include "platform/presence/PresenceLog.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace {

struct Service {
    const char* name;
    const char* path;
};

// In the order of m_active.
const Service services[2] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"},
};

} // namespace

ScreenSaverSource::ScreenSaverSource(const QDBusConnection& bus, QObject* parent)
    : PresenceSource(parent), m_bus(bus)
{
    if (!m_bus.isConnected()) {
        qCDebug(chronvelPresence) << "no session bus: the desktop's screen saver is not watched";
        return;
    }
    // ActiveChanged carries only the bool, so each service needs a slot of its own to tell which
    // index changed.
    const char* handlers[2] = {SLOT(freedesktopActiveChanged(bool)),
                               SLOT(gnomeActiveChanged(bool))};
    bool anyRunning = false;
    for (int i = 0; i < 2; ++i) {
        const QString name = QString::fromLatin1(services[i].name);
        // Subscribed before the state is read, so a change that happens while GetActive is under
        // way is still heard.
        m_bus.connect(name, QString::fromLatin1(services[i].path), name,
                      QStringLiteral("ActiveChanged"), this, handlers[i]);
        if (m_bus.interface()->isServiceRegistered(name)) {
            anyRunning = true;
            readInitial(i);
        }
    }
    if (!anyRunning)
        qCDebug(chronvelPresence) << "no screen saver on the session bus yet";
}

ScreenSaverSource::~ScreenSaverSource() = default;

void ScreenSaverSource::readInitial(int index)
{
    const QString name = QString::fromLatin1(services[index].name);
    const QDBusMessage call = QDBusMessage::createMethodCall(
        name, QString::fromLatin1(services[index].path), name, QStringLiteral("GetActive"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // The answer arrives through the event loop, after the constructor has returned, so the owner
    // has time to connect to away. An error or a false answer is ignored, since false is the
    // starting value.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, index] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
            reply.arguments().constFirst().toBool())
            setActive(index, true);
    });
}

void ScreenSaverSource::freedesktopActiveChanged(bool active)
{
    setActive(0, active);
}

void ScreenSaverSource::gnomeActiveChanged(bool active)
{
    setActive(1, active);
}

void ScreenSaverSource::setActive(int index, bool active)
{
    // With both services reporting one lock, 0 going active emits away and 1 going active emits
    // nothing; back comes only when the second of them has ended. A repeated value changes nothing
    // either.
    const bool wasAway = m_active[0] || m_active[1];
    m_active[index] = active;
    const bool isAway = m_active[0] || m_active[1];
    if (isAway && !wasAway)
        emit away(std::chrono::steady_clock::now());
    else if (!isAway && wasAway)
        emit back(std::chrono::steady_clock::now());
}
