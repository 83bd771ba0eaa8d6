#pragma once

#include "FakeWorkspace.h"
#include "ManualClock.h"
#include "store/DataStore.h"
#include "tracking/AppTracker.h"

#include <QTemporaryDir>

// A store on a temporary file, a desktop under the test's control and a real
// tracker. Both run on the rig's manual clock unless the test gives another.
struct TrackerRig {
    explicit TrackerRig(const std::function<TimePoint()>& time = {})
        : store(path(), time ? time : clock.function()),
          tracker(workspace, store, time ? time : clock.function())
    {}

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
    FakeWorkspace workspace;
    ManualClock clock;
    DataStore store;
    AppTracker tracker;
};
