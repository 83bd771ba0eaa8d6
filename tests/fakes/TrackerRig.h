#pragma once

#include "FakeFocusSource.h"
#include "FakePresenceSource.h"
#include "ManualClock.h"
#include "platform/PresenceMonitor.h"
#include "store/DataStore.h"
#include "tracking/AppTracker.h"

#include <QTemporaryDir>

// A store on a temporary file, a desktop under the test's control, a presence
// source the test drives, and a real tracker. All run on the rig's manual
// clock unless the test gives another; lengths follow that same clock.
struct TrackerRig {
    explicit TrackerRig(const std::function<TimePoint()>& time = {})
        : store(path(), time ? time : clock.function()),
          tracker(focus, store, time ? time : clock.function(),
                  steadyFrom(time ? time : clock.function()), &presence)
    {
        presence.addSource(&presenceSource);
    }

    static AppTracker::SteadyClock steadyFrom(std::function<TimePoint()> wall)
    {
        return [wall = std::move(wall)] {
            return AppTracker::SteadyPoint(
                std::chrono::duration_cast<AppTracker::SteadyPoint::duration>(
                    wall().time_since_epoch()));
        };
    }

    // The user leaves now (their last input `ago` seconds back), or returns now.
    void goAway(double ago = 0)
    {
        presenceSource.goAway(tracker.steadyClock()() -
                              std::chrono::duration_cast<AppTracker::SteadyPoint::duration>(
                                  std::chrono::duration<double>(ago)));
    }
    void comeBack() { presenceSource.comeBack(tracker.steadyClock()()); }

    QString path() const { return dir.filePath(QStringLiteral("data.db")); }

    // Stores one finished session that started today, minute minutes after
    // midnight.
    void saveToday(const QString& bundleID, const QString& name, double seconds, int minute = 0)
    {
        AppSession session;
        session.bundleID = bundleID;
        session.appName = name;
        session.startTime = StoredTime::startOfDay(clock.now()) + std::chrono::minutes(minute);
        session.endTime = session.startTime + std::chrono::seconds(qint64(seconds));
        session.duration = seconds;
        store.saveSession(session);
    }

    QTemporaryDir dir;
    FakeFocusSource focus;
    ManualClock clock;
    DataStore store;
    PresenceMonitor presence;
    FakePresenceSource presenceSource;
    AppTracker tracker;
};
