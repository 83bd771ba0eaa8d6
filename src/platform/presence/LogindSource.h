#pragma once

#include "platform/PresenceSource.h"
#include "platform/presence/IdleWatch.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QString>
#include <functional>

class QDBusServiceWatcher;

// systemd-logind (or elogind) on the system bus: the machine going to sleep
// and our session being locked. Before a sleep the open session must reach
// the store, so a "delay" inhibitor lock is held while awake and released
// only after the absence has been announced and the cut session written
// (see setBeforeSleep); it is taken again after the resume. logind may
// start after us: a service watcher attaches when it appears.
class LogindSource final : public PresenceSource {
    Q_OBJECT
public:
    explicit LogindSource(const QDBusConnection& bus = QDBusConnection::systemBus(),
                          QObject* parent = nullptr);
    ~LogindSource() override;

    bool isAttached() const { return m_attached; }
    bool holdsSleepDelay() const { return m_sleepDelay.isValid(); }
    // Whether an "idle" inhibitor of this user's blocks idleness now (a
    // video playing); answers false at once when logind is not there.
    void queryIdleInhibited(IdleWatch::Answer answer);

    // Runs after the cut; the sleep delay lock is released when it calls
    // `done` (on this thread), so the work may take its time elsewhere
    // (the cut session written) without holding up this thread. logind
    // sleeps anyway once its own delay is over.
    using BeforeSleep = std::function<void(std::function<void()> done)>;
    void setBeforeSleep(BeforeSleep work) { m_beforeSleep = std::move(work); }

private slots:
    void prepareForSleep(bool start);
    void sessionLock();
    void sessionUnlock();
    void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                  const QStringList& invalidated);

private:
    void attach();
    void detach();
    void takeSleepDelay();
    void findSession();
    void followSession(const QString& path);
    void setState(bool sleeping, bool locked);

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_watcher = nullptr;
    QDBusUnixFileDescriptor m_sleepDelay;
    BeforeSleep m_beforeSleep;
    // Bumped at each sleep and resume, so a late `done` of an earlier sleep
    // never lets go of the lock taken after the resume.
    quint64 m_sleepRound = 0;
    QString m_sessionPath;
    bool m_attached = false;
    bool m_sleeping = false;
    bool m_locked = false;
    // Bumped on detach, so replies to calls made while attached before are
    // dropped.
    quint64 m_attachment = 0;
};
