/*
 * Reports when the user goes away and comes back, driven by two watches in Mutter's idle monitor.
 * The idle watch is set at construction and again for each new owner of the bus name; when it
 * fires, away() is emitted and a user-active watch is added, whose firing leads to back(). m_away
 * carries the state between the two and survives a change of owner. A watch id of 0 means that no
 * watch is known.
 */
#include "platform/gnome/MutterIdleSource.h"

#include "platform/gnome/GnomeLog.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

using std::chrono::steady_clock;

MutterIdleSource::MutterIdleSource(std::chrono::milliseconds threshold, QDBusConnection bus,
                                   QObject* parent)
    : PresenceSource(parent), m_threshold(threshold), m_bus(bus),
      m_watcher(QString::fromLatin1(serviceName), bus, QDBusServiceWatcher::WatchForOwnerChange)
{
    connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                // The old owner's watches died with it.
                m_idleWatch = 0;
                m_activeWatch = 0;
                if (!newOwner.isEmpty())
                    monitorAppeared();
            });
    // Mutter addresses WatchFired to the connection that added the watch.
    m_bus.connect(QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
                  QString::fromLatin1(interfaceName), QStringLiteral("WatchFired"), this,
                  SLOT(watchFired(uint)));
    monitorAppeared();
}

MutterIdleSource::~MutterIdleSource()
{
    removeWatch(m_idleWatch);
    removeWatch(m_activeWatch);
}

void MutterIdleSource::monitorAppeared()
{
    // The interval goes out in milliseconds as an unsigned 64-bit number, the type the D-Bus
    // method expects: a threshold of five minutes becomes 300000.
    addWatch(QStringLiteral("AddIdleWatch"), {quint64(m_threshold.count())},
             &MutterIdleSource::m_idleWatch);
    // Away when the monitor went: whatever input came since ends it.
    if (m_away)
        addWatch(QStringLiteral("AddUserActiveWatch"), {}, &MutterIdleSource::m_activeWatch);
}

// The slot is a pointer to the member that receives the id once Mutter answers. Until then, and
// after an error, this call leaves the member as it was.
void MutterIdleSource::addWatch(const QString& method, const QVariantList& arguments,
                                uint MutterIdleSource::*slot)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(serviceName),
                                                       QString::fromLatin1(objectPath),
                                                       QString::fromLatin1(interfaceName), method);
    call.setArguments(arguments);
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, slot](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    if (!m_warned)
                        qCDebug(chronvelGnome, "Mutter's idle monitor is not available: %s",
                                qPrintable(reply.error().message()));
                    // Limits the debug line to the first failure, since adding a watch is tried
                    // again at later owner changes.
                    m_warned = true;
                    return;
                }
                this->*slot = reply.value();
            });
}

void MutterIdleSource::removeWatch(uint id)
{
    if (id == 0)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
        QString::fromLatin1(interfaceName), QStringLiteral("RemoveWatch"));
    call << id;
    // Sent without waiting for an answer, so the destructor is not held up by Mutter.
    m_bus.call(call, QDBus::NoBlock);
}

void MutterIdleSource::watchFired(uint id)
{
    const steady_clock::time_point now = steady_clock::now();
    // With a threshold of 300000 ms, a watch firing at 12:05:00 reports away since 12:00:00. The
    // idle watch is not added again after a return, so m_idleWatch must keep its id for the next
    // absence.
    if (id != 0 && id == m_idleWatch && !m_away) {
        m_away = true;
        // The watch fires when input has been absent for exactly the
        // threshold: the last use was that long ago.
        emit away(now - m_threshold);
        addWatch(QStringLiteral("AddUserActiveWatch"), {}, &MutterIdleSource::m_activeWatch);
    } else if (id != 0 && id == m_activeWatch) {
        // A user-active watch fires once and is gone.
        m_activeWatch = 0;
        if (m_away) {
            m_away = false;
            emit back(now);
        }
    }
}
