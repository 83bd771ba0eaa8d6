#pragma once

#include "platform/RunningApplication.h"
#include "store/AppSession.h"
#include "store/AppUsageSummary.h"
#include "store/StoredTime.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

class DataStore;
class PresenceMonitor;
class FocusSource;

// Watches which application is frontmost and cuts time into sessions. Every
// finished session of at least one second goes to the store; one that ends
// under a second leaves no row, not even the one its checkpoint wrote. While
// a session is open, its application and running length are published for
// the views.
//
// Lengths are measured on a steady clock and only the stamps come from the
// wall clock, mapped once per session (start stamp + steady length), so
// setting the clock never yields a negative or inflated session. Time away
// (sleep, lock, idle, an empty desktop) belongs to no session: the open one
// ends at the last moment of use. Local midnight is a boundary too: the open
// session ends there and the same application's next one starts at
// 00:00:00.000, so each day holds its own time.
class AppTracker final : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<TimePoint()>;
    using SteadyPoint = std::chrono::steady_clock::time_point;
    using SteadyClock = std::function<SteadyPoint()>;

    // A nothing-active spell shorter than this is the blip between two windows.
    static constexpr std::chrono::milliseconds emptyDesktopGrace{1000};

    // With only a wall clock given, lengths follow that same clock.
    AppTracker(FocusSource& focus, DataStore& store, Clock clock = {}, QObject* parent = nullptr);
    AppTracker(FocusSource& focus, DataStore& store, Clock wallClock, SteadyClock steadyClock,
               PresenceMonitor* presence, QObject* parent = nullptr);
    ~AppTracker() override;

    void startTracking();
    void stopTracking();

    const QString& currentAppName() const { return m_currentAppName; }
    const QString& currentBundleID() const { return m_currentBundleID; }
    double sessionDuration() const { return m_sessionDuration; }
    bool isTracking() const { return m_isTracking; }
    // The user is away (asleep, locked, idle); unlike a pause this ends by
    // itself when the user is back.
    bool isAway() const { return m_isAway; }

    // Stores the open session as it stands, so that a crash or a power cut
    // loses at most checkpointSeconds of it: a row once it is one second
    // long, then an update of that row every checkpointSeconds. The finished
    // session updates the same row (to its final length, shorter than the
    // last checkpoint when the cut went back before it), or deletes it when
    // it ended under a second. Called from the tick, after the midnight
    // check.
    void checkpointSession();
    static constexpr double checkpointSeconds = 60;

    // Ends the open session at each local midnight it has run past and opens
    // the same application's next session at that midnight. Called from the
    // tick and from a timer set to the next local midnight (re-armed each
    // day); the tick catches a midnight passed in a suspend or by a clock
    // change.
    void cutAtMidnight();
    // Fires at the next local midnight while tracking is on.
    const QTimer& midnightTimer() const { return m_midnightTimer; }

    // Today's totals per application for the views, longest first: the
    // store's last answer (queued saves included) with the open session
    // counted at its current length, in place of its checkpoint's row, never
    // beside it. Never waits on the file: the store reads it on a thread of
    // its own (refreshToday()), and a session that ends meanwhile is added
    // here at once, so the figures stay whole between two reads.
    QList<AppUsageSummary> todayUsage() const;
    // Asks the store for today's totals again; todayUsageChanged() follows
    // when they arrive. Sessions opening and closing ask by themselves.
    void refreshToday();

    // The session now open, if any, as opened: no end, and the store's
    // handle for its row once a checkpoint saved it.
    const std::optional<AppSession>& currentSession() const { return m_currentSession; }
    const SteadyClock& steadyClock() const { return m_steady; }

signals:
    // After every assignment of one of the published values, changed or
    // not; observers re-read what they show.
    void changed();
    // After tracking was switched on or off.
    void trackingChanged();
    // After a session was opened or closed (currentSession() changed).
    void sessionChanged();
    // After isAway() turned; views that show the absence listen to this
    // rather than re-reading it on every tick.
    void awayChanged();
    // New figures for todayUsage() were read.
    void todayUsageChanged();

private:
    void appDidActivate(const RunningApplication& application);
    void desktopEmptied(SteadyPoint since);
    void emptyGraceOver();
    void presenceAway(SteadyPoint lastUse);
    void presenceBack(SteadyPoint at);
    void beginSession(const RunningApplication& application, SteadyPoint start);
    void openSession(const QString& bundleID, const QString& name, SteadyPoint start,
                     TimePoint wallStart);
    // Ends the open session at `end` (cut at each midnight before it first).
    void flushCurrentSession(SteadyPoint end);
    void splitAtMidnights(SteadyPoint until);
    void endSession(SteadyPoint end);
    void armMidnightTimer();
    void midnightTimerFired();
    // A boundary reported for the past, kept between the last boundary and now.
    SteadyPoint boundary(SteadyPoint at) const;
    void startTick();
    void refreshDuration();

    void setCurrentAppName(const QString& value);
    void setCurrentBundleID(const QString& value);
    void setSessionDuration(double value);
    void setTracking(bool value);
    void setAway(bool value);
    void scheduleTodayRead();
    void todayRead(const std::optional<AppSession>& askedWith, TimePoint day,
                   QList<AppUsageSummary> usage);

    FocusSource& m_focus;
    DataStore& m_store;
    Clock m_wall;
    SteadyClock m_steady;
    PresenceMonitor* m_presence = nullptr;

    QString m_currentAppName;
    QString m_currentBundleID;
    double m_sessionDuration = 0;
    bool m_isTracking = false;
    bool m_isAway = false;
    // Nothing has been active for longer than the grace: no session until
    // the next activation.
    bool m_desktopEmpty = false;

    std::optional<AppSession> m_currentSession;
    std::optional<SteadyPoint> m_sessionStartSteady;
    TimePoint m_sessionMidnight{};    // the first local midnight after the open session's start
    double m_checkpointedSeconds = 0; // length at the last checkpoint
    std::optional<SteadyPoint> m_lastBoundary;
    std::optional<SteadyPoint> m_emptySince;
    QTimer m_tickTimer; // running while tracking is on
    QTimer m_emptyGrace;
    QTimer m_midnightTimer;
    QList<QMetaObject::Connection> m_focusConnections;

    // Today without the session named by m_todayLeftOut (the open one, or
    // none): the store's last answer, plus the sessions that ended since.
    struct SessionIdentity {
        QString bundleID;
        TimePoint startTime;
        bool operator==(const SessionIdentity&) const = default;
    };
    QList<AppUsageSummary> m_todayBase;
    TimePoint m_todayDay{}; // the local day m_todayBase is of
    std::optional<SessionIdentity> m_todayLeftOut;
    bool m_todayReadScheduled = false;
};
