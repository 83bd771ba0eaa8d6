#include "TrackerRig.h"
#include "store/DataStore.h"
#include "store/SqlAccess.h"
#include "store/TzGuard.h"
#include "tracking/AppTracker.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <ctime>
#include <sqlite3.h>

namespace {

const RunningApplication editor = FakeFocusSource::app("org.example.Editor", "Editor", 10);
const RunningApplication terminal = FakeFocusSource::app("org.example.Term", "Terminal", 11);

// A tracker on a fake desktop, a manual clock and a real store file.
struct Rig : TrackerRig {
    QList<QVariantMap> rows()
    {
        store.flush(); // the store writes behind
        SQLite::Database db(dir.filePath("data.db").toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT * FROM app_sessions ORDER BY id");
        return SqlAccess::fetchAll(q);
    }
    QStringList storedBundles()
    {
        QStringList out;
        for (const QVariantMap& row : rows())
            out << row.value("bundleID").toString();
        return out;
    }
};

// The instant of a local time text "yyyy-MM-dd HH:mm:ss.zzz" in the zone in force.
TimePoint localTime(const QString& text)
{
    std::tm tm{};
    tm.tm_year = text.mid(0, 4).toInt() - 1900;
    tm.tm_mon = text.mid(5, 2).toInt() - 1;
    tm.tm_mday = text.mid(8, 2).toInt();
    tm.tm_hour = text.mid(11, 2).toInt();
    tm.tm_min = text.mid(14, 2).toInt();
    tm.tm_sec = text.mid(17, 2).toInt();
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(mktime(&tm)) +
           std::chrono::milliseconds(text.mid(20, 3).toInt());
}

// "HH:mm:ss.zzz" of an instant in the zone in force.
QString localClock(TimePoint t)
{
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(t).time_since_epoch().count();
    const std::time_t seconds = std::time_t(ms / 1000);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    return QString::asprintf("%02d:%02d:%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec,
                             int(ms % 1000));
}

// Runs a script of steps on the rig: "+N" lets N seconds pass, "cp" is the
// tick's checkpoint, "switch" activates the other application, "stop" pauses,
// "lock" and "unlock" have another program hold the file exclusively.
struct Script {
    Rig& rig;
    sqlite3* other = nullptr;
    ~Script()
    {
        if (other) {
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        }
    }
    void run(const QString& script)
    {
        for (const QString& step : script.split(' ', Qt::SkipEmptyParts)) {
            if (step.startsWith('+'))
                rig.clock.advance(step.mid(1).toDouble());
            else if (step == "cp")
                rig.tracker.checkpointSession();
            else if (step == "switch")
                rig.focus.activate(rig.focus.frontmost->pid == editor.pid ? terminal : editor);
            else if (step == "stop")
                rig.tracker.stopTracking();
            else if (step == "lock") {
                rig.store.flush();
                sqlite3_open(rig.path().toUtf8().constData(), &other);
                QVERIFY(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == 0);
            } else if (step == "ask") {
                rig.tracker.refreshToday(); // its answer comes in a later turn of the loop
            } else if (step == "read") {
                QSignalSpy read(&rig.tracker, &AppTracker::todayUsageChanged);
                rig.tracker.refreshToday();
                QVERIFY(read.wait());
            } else if (step.startsWith("other")) {
                // Another program stores a terminal session of that many
                // seconds, from 01:00 today.
                rig.store.flush();
                SQLite::Database db(rig.path().toStdString(), SQLite::OPEN_READWRITE);
                const TimePoint start =
                    StoredTime::startOfDay(rig.clock.now()) + std::chrono::hours(1);
                SQLite::Statement insert(db,
                                         "INSERT INTO app_sessions (bundleID, appName, "
                                         "startTime, endTime, duration) VALUES (?, ?, ?, ?, ?)");
                insert.bind(1, terminal.bundleID->toStdString());
                insert.bind(2, "Terminal");
                insert.bind(3, StoredTime::format(start).toStdString());
                insert.bind(4, StoredTime::format(start + std::chrono::seconds(step.mid(5).toInt()))
                                   .toStdString());
                insert.bind(5, step.mid(5).toDouble());
                insert.exec();
            } else if (step == "unlock") {
                sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
                sqlite3_close(other);
                other = nullptr;
            } else
                QFAIL(qPrintable("unknown step " + step));
        }
    }
};

double totalOf(const QList<AppUsageSummary>& usage, const QString& bundleID = {})
{
    double total = 0;
    for (const AppUsageSummary& entry : usage) {
        if (bundleID.isEmpty() || entry.bundleID == bundleID)
            total += entry.totalDuration;
    }
    return total;
}

} // namespace

class TrackerTest : public QObject {
    Q_OBJECT
private slots:
    void startOpensASessionForTheFrontmostApplication()
    {
        Rig rig;
        rig.focus.frontmost = editor;
        QSignalSpy changed(&rig.tracker, &AppTracker::changed);
        QSignalSpy toggled(&rig.tracker, &AppTracker::trackingChanged);
        rig.tracker.startTracking();
        QVERIFY(rig.tracker.isTracking());
        QCOMPARE(rig.tracker.currentAppName(), QStringLiteral("Editor"));
        QCOMPARE(rig.tracker.currentBundleID(), QStringLiteral("org.example.Editor"));
        QCOMPARE(rig.tracker.sessionDuration(), 0.0);
        QVERIFY(rig.tracker.currentSession());
        QCOMPARE(rig.tracker.currentSession()->startTime, rig.clock.now());
        QCOMPARE(changed.count(), 4); // isTracking, duration, name, bundle
        QCOMPARE(toggled.count(), 1);

        rig.tracker.startTracking(); // already on: nothing happens
        QCOMPARE(changed.count(), 4);
        QCOMPARE(toggled.count(), 1);
    }

    void sessionsShorterThanASecondAreDropped_data()
    {
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<bool>("stored");
        QTest::newRow("half a second") << 0.5 << false;
        QTest::newRow("just under") << 0.999 << false;
        QTest::newRow("exactly one second") << 1.0 << true;
        QTest::newRow("clock set back") << -30.0 << false;
        QTest::newRow("forty seconds") << 40.0 << true;
    }
    void sessionsShorterThanASecondAreDropped()
    {
        QFETCH(double, elapsed);
        QFETCH(bool, stored);
        Rig rig;
        rig.focus.frontmost = editor;
        rig.tracker.startTracking();
        rig.clock.advance(elapsed);
        rig.focus.activate(terminal);
        const auto rows = rig.rows();
        QCOMPARE(rows.size(), stored ? 1 : 0);
        if (stored) {
            QCOMPARE(rows[0].value("duration").toDouble(), elapsed);
            QCOMPARE(rows[0].value("endTime").toString(), StoredTime::format(rig.clock.now()));
        }
        // The next session starts normally either way.
        QCOMPARE(rig.tracker.currentBundleID(), QStringLiteral("org.example.Term"));
        QCOMPARE(rig.tracker.currentSession()->startTime, rig.clock.now());
    }

    void switchingBackAndForthGivesOneRowPerStretch()
    {
        Rig rig;
        rig.focus.frontmost = editor;
        rig.tracker.startTracking();
        rig.clock.advance(3);
        rig.focus.activate(terminal);
        rig.clock.advance(4);
        rig.focus.activate(editor);
        rig.clock.advance(5);
        rig.focus.activate(editor); // the same application again still cuts a session
        rig.clock.advance(2);
        rig.tracker.stopTracking();
        QCOMPARE(rig.storedBundles(), QStringList({"org.example.Editor", "org.example.Term",
                                                   "org.example.Editor", "org.example.Editor"}));
        QList<double> durations;
        for (const QVariantMap& row : rig.rows())
            durations << row.value("duration").toDouble();
        QCOMPARE(durations, QList<double>({3, 4, 5, 2}));
    }

    void pauseStoresTheOpenSessionOnce()
    {
        Rig rig;
        rig.focus.frontmost = editor;
        rig.tracker.startTracking();
        rig.clock.advance(10);
        const TimePoint pausedAt = rig.clock.now();
        QSignalSpy toggled(&rig.tracker, &AppTracker::trackingChanged);
        rig.tracker.stopTracking();
        rig.tracker.stopTracking();
        QCOMPARE(toggled.count(), 1);
        const auto rows = rig.rows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("duration").toDouble(), 10.0);
        QCOMPARE(rows[0].value("endTime").toString(), StoredTime::format(pausedAt));

        QVERIFY(!rig.tracker.isTracking());
        QCOMPARE(rig.tracker.currentAppName(), QString());
        QCOMPARE(rig.tracker.currentBundleID(), QString());
        QCOMPARE(rig.tracker.sessionDuration(), 0.0);
        QVERIFY(!rig.tracker.currentSession());

        // Activations while paused are ignored, and the paused time is nobody's.
        rig.clock.advance(100);
        rig.focus.activate(terminal);
        QVERIFY(!rig.tracker.currentSession());
        rig.tracker.startTracking();
        QCOMPARE(rig.tracker.currentBundleID(), QStringLiteral("org.example.Term"));
        QCOMPARE(rig.tracker.currentSession()->startTime, rig.clock.now());
        QCOMPARE(rig.rows().size(), 1);
    }

    void pauseWithinASecondStoresNothing()
    {
        Rig rig;
        rig.focus.frontmost = editor;
        rig.tracker.startTracking();
        rig.clock.advance(0.5);
        rig.tracker.stopTracking();
        QVERIFY(rig.rows().isEmpty());
    }

    void missingNamesAndIdentities()
    {
        Rig rig;
        rig.tracker.startTracking(); // nothing frontmost
        QVERIFY(!rig.tracker.currentSession());
        QCOMPARE(rig.tracker.currentAppName(), QString());
        rig.focus.activate(RunningApplication{std::nullopt, std::nullopt, QIcon(), 5, {}});
        QCOMPARE(rig.tracker.currentAppName(), QStringLiteral("Unknown"));
        QCOMPARE(rig.tracker.currentBundleID(), QString());
        rig.clock.advance(2);
        rig.tracker.stopTracking();
        const auto rows = rig.rows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("bundleID"), QVariant(QString("")));
        QCOMPARE(rows[0].value("appName"), QVariant(QString("Unknown")));
    }

    void aFailedStoreStillClosesTheSession()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("data.db")); // a directory where the file should be
        FakeFocusSource focus;
        ManualClock clock;
        DataStore store(dir.filePath("data.db"), clock.function());
        AppTracker tracker(focus, store, clock.function());
        focus.frontmost = editor;
        tracker.startTracking();
        clock.advance(5);
        focus.activate(terminal);
        QCOMPARE(tracker.currentBundleID(), QStringLiteral("org.example.Term"));
        QCOMPARE(tracker.currentSession()->startTime, clock.now());
    }

    void checkpointsKeepOneRowPerSession()
    {
        Rig rig;
        rig.focus.frontmost = editor;
        rig.tracker.startTracking();
        rig.clock.advance(0.5);
        rig.tracker.checkpointSession();
        QVERIFY(rig.rows().isEmpty()); // not a second yet
        rig.clock.advance(0.5);
        rig.tracker.checkpointSession();
        QCOMPARE(rig.rows().size(), 1);
        const QVariant id = rig.rows()[0].value("id");
        rig.clock.advance(59);
        rig.tracker.checkpointSession(); // 60 s, but only 59 since the row
        QCOMPARE(rig.rows()[0].value("duration").toDouble(), 1.0);
        rig.clock.advance(1);
        rig.tracker.checkpointSession();
        QCOMPARE(rig.rows()[0].value("duration").toDouble(), 61.0);
        QCOMPARE(rig.rows()[0].value("endTime").toString(), StoredTime::format(rig.clock.now()));
        // Today's totals count it up to the checkpoint, once.
        QCOMPARE(rig.store.todayUsage().size(), 1);
        QCOMPARE(rig.store.todayUsage()[0].totalDuration, 61.0);

        rig.clock.advance(30);
        rig.focus.activate(terminal); // the finished session updates the same row
        const auto rows = rig.rows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("id"), id);
        QCOMPARE(rows[0].value("duration").toDouble(), 91.0);
    }

    // The open session ends at local midnight and the
    // same application's next session starts at 00:00:00.000, so each day
    // holds its own time. "cp" is the tick (which checks for midnight).
    void aSessionIsCutAtLocalMidnight_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("start"); // local
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("stored"); // local start + length per row
        QTest::addColumn<double>("today");
        QTest::newRow("an hour each side of midnight")
            << QByteArray("Asia/Shanghai") << "2024-05-01 23:00:00.000"
            << "+7200 cp"
            << "23:00:00.000+3600 00:00:00.000+3600" << 3600.0;
        QTest::newRow("thirty-two hours, two midnights, one late tick")
            << QByteArray("Asia/Shanghai") << "2024-05-01 18:00:00.000"
            << "+115200 cp"
            << "18:00:00.000+21600 00:00:00.000+86400 00:00:00.000+7200" << 7200.0;
        QTest::newRow("half a second before midnight")
            << QByteArray("Asia/Shanghai") << "2024-05-01 23:59:59.500"
            << "+10 cp"
            << "00:00:00.000+9.5" << 9.5;
        QTest::newRow("checkpointed before midnight")
            << QByteArray("Asia/Shanghai") << "2024-05-01 23:59:00.000"
            << "+1 cp +119 cp"
            << "23:59:00.000+60 00:00:00.000+60" << 60.0;
        QTest::newRow("a switch after midnight before any tick")
            << QByteArray("Asia/Shanghai") << "2024-05-01 23:00:00.000"
            << "+5400 switch +60 stop"
            << "23:00:00.000+3600 00:00:00.000+1800 00:30:00.000+60" << 1860.0;
        QTest::newRow("the night the clocks go forward")
            << QByteArray("Europe/Berlin") << "2024-03-30 23:00:00.000"
            << "+10800 cp"
            << "23:00:00.000+3600 00:00:00.000+7200" << 7200.0;
    }
    void aSessionIsCutAtLocalMidnight()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, start);
        QFETCH(QString, script);
        QFETCH(QString, stored);
        QFETCH(double, today);
        TzGuard tz(zone.constData());
        Rig rig;
        rig.clock.set(localTime(start));
        rig.focus.frontmost = editor;
        rig.tracker.startTracking();
        Script{rig}.run(script);
        QStringList got;
        for (const QVariantMap& row : rig.rows())
            got << localClock(*StoredTime::parse(row.value("startTime").toString())) + "+" +
                       QString::number(row.value("duration").toDouble());
        const double todayStored = totalOf(rig.store.todayUsage());
        qInfo("%s: stored [%s], today %g s", QTest::currentDataTag(), qPrintable(got.join(' ')),
              todayStored);
        QCOMPARE(got.join(' '), stored);
        QCOMPARE(todayStored, today);
    }

    // Today's figures count the open session as it
    // stands, once, whether its checkpoint is stored, queued or not made.
    void todayCountsTheOpenSessionOnce_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<double>("editor");
        QTest::addColumn<double>("total");
        QTest::newRow("open 8 s, no checkpoint yet") << "+8" << 8.0 << 8.0;
        QTest::newRow("checkpointed at 1 s, open 8 s") << "+1 cp +7" << 8.0 << 8.0;
        QTest::newRow("checkpointed at 61 s, open 65 s") << "+1 cp +60 cp +4" << 65.0 << 65.0;
        QTest::newRow("an earlier session of the same application")
            << "+5 switch +3 switch +1 cp +7" << 13.0 << 16.0;
        QTest::newRow("checkpoint queued behind a lock") << "lock +1 cp +7" << 8.0 << 8.0;
        QTest::newRow("checkpoint stored, its update queued behind a lock")
            << "+1 cp +60 lock cp +4" << 65.0 << 65.0;
        QTest::newRow("paused: nothing open") << "+8 stop" << 8.0 << 8.0;
        // The figures come from reads made off the GUI thread.
        QTest::newRow("another program's row, read") << "other5 +8 read" << 8.0 << 13.0;
        QTest::newRow("read asked before the first checkpoint, answered after")
            << "ask +1 cp +7" << 8.0 << 8.0;
        QTest::newRow("read with the checkpoint stored, then a switch")
            << "+1 cp +60 read +4 switch +3 switch +2" << 67.0 << 70.0;
        QTest::newRow("read while another program holds the file")
            << "other30 read +1 cp lock +60 cp +4 read" << 65.0 << 95.0;
    }
    void todayCountsTheOpenSessionOnce()
    {
        QFETCH(QString, script);
        QFETCH(double, editor);
        QFETCH(double, total);
        TzGuard tz("UTC");
        Rig rig;
        rig.clock.set(StoredTime::startOfDay(rig.clock.now()) + std::chrono::hours(9));
        rig.focus.frontmost = ::editor;
        rig.tracker.startTracking();
        Script steps{rig};
        steps.run(script);
        // What the views show at once (the last read with what happened
        // since), then after a fresh read of the file.
        for (const bool fresh : {false, true}) {
            if (fresh)
                steps.run(QStringLiteral("read"));
            const QList<AppUsageSummary> usage = rig.tracker.todayUsage();
            qInfo("%s%s: used %g s, shown %g s", QTest::currentDataTag(),
                  fresh ? " (read again)" : "", total, totalOf(usage));
            QCOMPARE(totalOf(usage, ::editor.bundleID.value()), editor);
            QCOMPARE(totalOf(usage), total);
            QCOMPARE(usage.first().bundleID, ::editor.bundleID.value());
        }
    }

    // The midnight timer: armed for the next local midnight, and again for
    // the one after once it has fired.
    void theMidnightTimerIsArmedEachDay()
    {
        TzGuard tz("Asia/Shanghai");
        Rig rig;
        rig.clock.set(localTime("2024-05-01 23:59:59.000"));
        rig.focus.frontmost = editor;
        rig.tracker.startTracking();
        const QTimer& timer = rig.tracker.midnightTimer();
        QVERIFY(timer.isActive());
        QVERIFY2(qAbs(timer.remainingTime() - 1000) <= 50,
                 qPrintable(QString::number(timer.remainingTime())));
        rig.clock.advance(1.5); // by the time it fires
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(timer.remainingTime() - (86'400'000 - 500)) <= 200, 3000);
        QCOMPARE(rig.tracker.currentSession()->startTime, localTime("2024-05-02 00:00:00.000"));
        QCOMPARE(rig.rows().size(), 1); // the second before midnight
        QCOMPARE(rig.rows()[0].value("duration").toDouble(), 1.0);
        rig.tracker.stopTracking();
        QVERIFY(!timer.isActive());
    }

    void theTickRefreshesTheDurationOnceASecond()
    {
        Rig rig;
        rig.focus.frontmost = editor;
        rig.tracker.startTracking();
        QSignalSpy changed(&rig.tracker, &AppTracker::changed);
        rig.clock.advance(7.25);
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 1500);
        QCOMPARE(rig.tracker.sessionDuration(), 7.25);
        QTest::qWait(1100);
        QCOMPARE(changed.count(), 2);
        // The tick checkpoints the open session: one row, as it stands.
        QCOMPARE(rig.rows().size(), 1);
        QCOMPARE(rig.rows()[0].value("duration").toDouble(), 7.25);

        // After a stop no later tick touches the duration.
        rig.clock.advance(1);
        QTest::qWait(1050);
        rig.tracker.stopTracking();
        QTest::qWait(1100);
        QCOMPARE(rig.tracker.sessionDuration(), 0.0);
    }
};

QTEST_GUILESS_MAIN(TrackerTest)
#include "tst_tracker.moc"
