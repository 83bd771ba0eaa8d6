#pragma once

#include "fakes/FakeWorkspace.h"
#include "fakes/ManualClock.h"
#include "store/DataStore.h"
#include "tracking/AppTracker.h"

#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <memory>

// A store on a temporary file, a desktop under the test's control and a real
// tracker, all on one manual clock.
struct DetailFixture {
    QTemporaryDir dir;
    FakeWorkspace workspace;
    ManualClock clock;
    DataStore store{dir.filePath(QStringLiteral("data.db")), &workspace, clock.function()};
    AppTracker tracker{workspace, store, clock.function()};

    // Stores one finished session that started today.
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

    // Makes bundleID an installed application with an icon of its own.
    QIcon install(const QString& bundleID, QColor colour = Qt::blue)
    {
        const QString path = QStringLiteral("/apps/%1.desktop").arg(bundleID);
        const QIcon icon = solidIcon(colour);
        workspace.installedPaths.insert(bundleID, path);
        workspace.fileIcons.insert(path, icon);
        return icon;
    }

    static QIcon solidIcon(QColor colour)
    {
        QPixmap pixmap(32, 32);
        pixmap.fill(colour);
        return QIcon(pixmap);
    }
};
