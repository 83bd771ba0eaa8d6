#pragma once

#include "platform/RunningApplication.h"
#include "store/AppSession.h"
#include "store/StoredTime.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

class DataStore;
class Workspace;

// Watches which application is frontmost and cuts time into sessions. Every
// finished session of at least one second goes to the store. While a session
// is open, its application and running length are published for the views.
class AppTracker final : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<TimePoint()>;

    AppTracker(Workspace& workspace, DataStore& store, Clock clock = {}, QObject* parent = nullptr);
    ~AppTracker() override;

    void startTracking();
    void stopTracking();

    const QString& currentAppName() const { return m_currentAppName; }
    const QString& currentBundleID() const { return m_currentBundleID; }
    double sessionDuration() const { return m_sessionDuration; }
    bool isTracking() const { return m_isTracking; }

    // Stores the open session as it stands, so that a crash or a power cut
    // loses at most checkpointSeconds of it: a row once it is one second
    // long, then an update of that row every checkpointSeconds. The finished
    // session updates the same row. Called from the tick.
    void checkpointSession();
    static constexpr double checkpointSeconds = 60;

    // The session now open, if any; its id is set once a checkpoint stored it.
    const std::optional<AppSession>& currentSession() const { return m_currentSession; }

signals:
    // After every assignment of one of the four published values, changed or
    // not; observers re-read what they show.
    void changed();
    // After tracking was switched on or off.
    void trackingChanged();
    // After a session was opened or closed (currentSession() changed).
    void sessionChanged();

private:
    void appDidActivate(const RunningApplication& application);
    void beginSession(const RunningApplication& application);
    void flushCurrentSession();
    void startTick();
    void refreshDuration();

    void setCurrentAppName(const QString& value);
    void setCurrentBundleID(const QString& value);
    void setSessionDuration(double value);
    void setTracking(bool value);

    Workspace& m_workspace;
    DataStore& m_store;
    Clock m_clock;

    QString m_currentAppName;
    QString m_currentBundleID;
    double m_sessionDuration = 0;
    bool m_isTracking = false;

    std::optional<AppSession> m_currentSession;
    std::optional<TimePoint> m_sessionStartTime;
    double m_checkpointedSeconds = 0; // length at the last checkpoint
    QTimer m_tickTimer;               // running while tracking is on
    QMetaObject::Connection m_activation;
};
