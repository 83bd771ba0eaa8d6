#include "platform/presence/LogindSource.h"

#include "platform/presence/PresenceLog.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QPointer>
#include <unistd.h>

namespace {

const QString service = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

QDBusMessage managerCall(const QString& method)
{
    return QDBusMessage::createMethodCall(service, managerPath, managerInterface, method);
}

// Calls and hands the reply to `done` unless the source has gone or
// detached meanwhile.
template <typename Done>
void callAsync(QDBusConnection& bus, const QDBusMessage& message, QObject* owner,
               const quint64& attachment, Done done)
{
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), owner);
    const quint64 asked = attachment;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, owner,
                     [watcher, asked, &attachment, done](QDBusPendingCallWatcher*) {
                         watcher->deleteLater();
                         if (asked == attachment)
                             done(QDBusMessage(watcher->reply()));
                     });
}

} // namespace

LogindSource::LogindSource(const QDBusConnection& bus, QObject* parent)
    : PresenceSource(parent), m_bus(bus)
{
    if (!m_bus.isConnected()) {
        qCDebug(chronvelPresence) << "no system bus: sleep and session locks are not watched";
        return;
    }
    m_watcher = new QDBusServiceWatcher(service, m_bus,
                                        QDBusServiceWatcher::WatchForRegistration |
                                            QDBusServiceWatcher::WatchForUnregistration,
                                        this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, &LogindSource::attach);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &LogindSource::detach);
    if (m_bus.interface()->isServiceRegistered(service))
        attach();
    else
        qCDebug(chronvelPresence)
            << "logind is not running: sleep and session locks are not watched "
               "until it starts";
}

LogindSource::~LogindSource() = default;

void LogindSource::attach()
{
    if (m_attached)
        return;
    m_attached = true;
    m_bus.connect(service, managerPath, managerInterface, QStringLiteral("PrepareForSleep"), this,
                  SLOT(prepareForSleep(bool)));
    takeSleepDelay();
    findSession();
}

void LogindSource::detach()
{
    if (!m_attached)
        return;
    qCDebug(chronvelPresence) << "logind has gone";
    m_attached = false;
    ++m_attachment;
    m_bus.disconnect(service, managerPath, managerInterface, QStringLiteral("PrepareForSleep"),
                     this, SLOT(prepareForSleep(bool)));
    if (!m_sessionPath.isEmpty()) {
        m_bus.disconnect(service, m_sessionPath, sessionInterface, QStringLiteral("Lock"), this,
                         SLOT(sessionLock()));
        m_bus.disconnect(service, m_sessionPath, sessionInterface, QStringLiteral("Unlock"), this,
                         SLOT(sessionUnlock()));
        m_bus.disconnect(service, m_sessionPath, propertiesInterface,
                         QStringLiteral("PropertiesChanged"), this,
                         SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
        m_sessionPath.clear();
    }
    m_sleepDelay = QDBusUnixFileDescriptor();
    // Nobody is left to say that the sleep or the lock ended.
    setState(false, false);
}

void LogindSource::takeSleepDelay()
{
    QDBusMessage inhibit = managerCall(QStringLiteral("Inhibit"));
    inhibit << QStringLiteral("sleep") << QStringLiteral("Chronvel")
            << QStringLiteral("Storing the open session") << QStringLiteral("delay");
    callAsync(m_bus, inhibit, this, m_attachment, [this](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            qCDebug(chronvelPresence)
                << "logind refused a sleep delay lock:" << reply.errorMessage();
            return;
        }
        m_sleepDelay = reply.arguments().constFirst().value<QDBusUnixFileDescriptor>();
    });
}

void LogindSource::findSession()
{
    QDBusMessage byPid = managerCall(QStringLiteral("GetSessionByPID"));
    byPid << quint32(getpid());
    callAsync(m_bus, byPid, this, m_attachment, [this](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            followSession(reply.arguments().constFirst().value<QDBusObjectPath>().path());
            return;
        }
        // Started outside the session's process tree (a service manager,
        // a terminal multiplexer): the session is named in the environment.
        const QString id = qEnvironmentVariable("XDG_SESSION_ID");
        if (id.isEmpty()) {
            qCDebug(chronvelPresence) << "not in a logind session: session locks are not watched";
            return;
        }
        QDBusMessage byId = managerCall(QStringLiteral("GetSession"));
        byId << id;
        callAsync(m_bus, byId, this, m_attachment, [this](const QDBusMessage& named) {
            if (named.type() == QDBusMessage::ReplyMessage && !named.arguments().isEmpty())
                followSession(named.arguments().constFirst().value<QDBusObjectPath>().path());
            else
                qCDebug(chronvelPresence)
                    << "logind knows no session for us:" << named.errorMessage();
        });
    });
}

void LogindSource::followSession(const QString& path)
{
    m_sessionPath = path;
    m_bus.connect(service, path, sessionInterface, QStringLiteral("Lock"), this,
                  SLOT(sessionLock()));
    m_bus.connect(service, path, sessionInterface, QStringLiteral("Unlock"), this,
                  SLOT(sessionUnlock()));
    m_bus.connect(service, path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                  SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
    QDBusMessage get =
        QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Get"));
    get << sessionInterface << QStringLiteral("LockedHint");
    callAsync(m_bus, get, this, m_attachment, [this](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
            reply.arguments().constFirst().value<QDBusVariant>().variant().toBool())
            setState(m_sleeping, true);
    });
}

void LogindSource::prepareForSleep(bool start)
{
    if (start) {
        // Announced first: the tracker cuts and stores the session in this
        // call, and only then may the machine go to sleep.
        setState(true, m_locked);
        // The store writes behind; what it holds must be on disk before the
        // delay lock goes.
        const quint64 round = ++m_sleepRound;
        const auto release = [this, round] {
            if (round == m_sleepRound)
                m_sleepDelay = QDBusUnixFileDescriptor();
        };
        if (m_beforeSleep)
            m_beforeSleep(release);
        else
            release();
        return;
    }
    ++m_sleepRound;
    setState(false, m_locked);
    takeSleepDelay();
}

void LogindSource::sessionLock()
{
    setState(m_sleeping, true);
}

void LogindSource::sessionUnlock()
{
    setState(m_sleeping, false);
}

void LogindSource::sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                            const QStringList&)
{
    const auto hint = changed.constFind(QStringLiteral("LockedHint"));
    if (interface == sessionInterface && hint != changed.constEnd())
        setState(m_sleeping, hint->toBool());
}

void LogindSource::setState(bool sleeping, bool locked)
{
    const bool wasAway = m_sleeping || m_locked;
    m_sleeping = sleeping;
    m_locked = locked;
    const bool isAway = m_sleeping || m_locked;
    if (isAway && !wasAway)
        emit away(std::chrono::steady_clock::now());
    else if (!isAway && wasAway)
        emit back(std::chrono::steady_clock::now());
}

void LogindSource::queryIdleInhibited(IdleWatch::Answer answer)
{
    if (!m_attached) {
        answer(false);
        return;
    }
    // Answered whatever happens meanwhile: the idle watch waits for it.
    static const quint64 always = 0;
    callAsync(m_bus, managerCall(QStringLiteral("ListInhibitors")), this, always,
              [answer](const QDBusMessage& reply) {
                  bool inhibited = false;
                  if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                      // a(ssssuu): what, who, why, mode, uid, pid
                      const QDBusArgument list =
                          reply.arguments().constFirst().value<QDBusArgument>();
                      list.beginArray();
                      while (!list.atEnd()) {
                          QString what, who, why, mode;
                          uint uid = 0, pid = 0;
                          list.beginStructure();
                          list >> what >> who >> why >> mode >> uid >> pid;
                          list.endStructure();
                          // Another account's inhibitor (a second seat's
                          // player, a service) says nothing about this user.
                          if (mode == QLatin1String("block") && uid == ::getuid() &&
                              what.split(QLatin1Char(':')).contains(QLatin1String("idle")))
                              inhibited = true;
                      }
                      list.endArray();
                  }
                  answer(inhibited);
              });
}
