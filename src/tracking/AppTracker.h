#pragma once

#include "platform/RunningApplication.h"
#include "store/AppSession.h"
#include "store/StoredTime.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

class DataStore;
class PresenceMonitor;
class Workspace;

// Watches which application is frontmost and cuts time into sessions. Every
// finished session of at least one second goes to the store. While a session
// is open, its application and running length are published for the views.
//
// Lengths are measured on a steady clock and only the stamps come from the
// wall clock, mapped once per session (start stamp + steady length), so
// setting the clock never yields a negative or inflated session. Time away
// (sleep, lock, idle, an empty desktop) belongs to no session: the open one
// ends at the last moment of use.
class AppTracker final : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<TimePoint()>;
    using SteadyPoint = std::chrono::steady_clock::time_point;
    using SteadyClock = std::function<SteadyPoint()>;

    // A nothing-active spell shorter than this is the blip between two windows.
    static constexpr std::chrono::milliseconds emptyDesktopGrace{1000};

    // With only a wall clock given, lengths follow that same clock.
    AppTracker(Workspace& workspace, DataStore& store, Clock clock = {}, QObject* parent = nullptr);
    AppTracker(Workspace& workspace, DataStore& store, Clock wallClock, SteadyClock steadyClock,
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

    // The session now open, if any; not yet stored.
    // Stores the open session as it stands, so that a crash or a power cut
    // loses at most checkpointSeconds of it: a row once it is one second
    // long, then an update of that row every checkpointSeconds. The finished
    // session updates the same row. Called from the tick.
    void checkpointSession();
    static constexpr double checkpointSeconds = 60;

    const std::optional<AppSession>& currentSession() const { return m_currentSession; }
    // Its start on the steady clock.
    std::optional<SteadyPoint> sessionStartSteady() const { return m_sessionStartSteady; }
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

private:
    void appDidActivate(const RunningApplication& application);
    void desktopEmptied(SteadyPoint since);
    void emptyGraceOver();
    void presenceAway(SteadyPoint lastUse);
    void presenceBack(SteadyPoint at);
    void beginSession(const RunningApplication& application, SteadyPoint start);
    void flushCurrentSession(SteadyPoint end);
    // A boundary reported for the past, kept between the last boundary and now.
    SteadyPoint boundary(SteadyPoint at) const;
    void startTick();
    void refreshDuration();

    void setCurrentAppName(const QString& value);
    void setCurrentBundleID(const QString& value);
    void setSessionDuration(double value);
    void setTracking(bool value);
    void setAway(bool value);

    Workspace& m_workspace;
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
    double m_checkpointedSeconds = 0; // length at the last checkpoint
    std::optional<SteadyPoint> m_lastBoundary;
    std::optional<SteadyPoint> m_emptySince;
    QTimer m_tickTimer; // running while tracking is on
    QTimer m_emptyGrace;
    QList<QMetaObject::Connection> m_workspaceConnections;
};
