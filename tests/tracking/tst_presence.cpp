#include "FakeFocusSource.h"
#include "FakePresenceSource.h"
#include "SplitClock.h"
#include "app/SessionRescue.h"
#include "platform/PresenceMonitor.h"
#include "platform/presence/ClockGapSource.h"
#include "store/DataStore.h"
#include "store/SqlAccess.h"
#include "tracking/AppTracker.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

namespace {

const RunningApplication editor = FakeFocusSource::app("org.example.Editor", "Editor", 10);
const RunningApplication terminal = FakeFocusSource::app("org.example.Term", "Terminal", 11);

// A tracker with injected steady and wall clocks, two hand-driven presence
// sources (one for sleep and idle, one for a lock), the real clock-gap source
// on an injected suspend reading, the exit rescue and a real store file.
struct Rig {
    QTemporaryDir dir;
    SplitClock clock;
    std::chrono::nanoseconds suspended{0};
    FakeFocusSource focus;
    DataStore store{dir.filePath("data.db"), clock.wallFunction()};
    PresenceMonitor monitor;
    FakePresenceSource idle;
    FakePresenceSource lock;
    ClockGapSource gap{[this] { return suspended; }, clock.steadyFunction()};
    AppTracker tracker{focus, store, clock.wallFunction(), clock.steadyFunction(), &monitor};
    SessionRescue rescue{tracker, store};
    const TimePoint wall0 = clock.wall();

    Rig()
    {
        monitor.addSource(&idle);
        monitor.addSource(&lock);
        monitor.addSource(&gap);
        QObject::connect(&monitor, &PresenceMonitor::ticked, &gap, &ClockGapSource::check);
        focus.frontmost = editor;
    }

    void run(const QString& script)
    {
        for (const QString& token : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString name = token.section(QLatin1Char(':'), 0, 0);
            const double arg = token.section(QLatin1Char(':'), 1).toDouble();
            if (name.startsWith(QLatin1Char('+')))
                clock.advance(name.mid(1).toDouble());
            else if (name == "start")
                tracker.startTracking();
            else if (name == "stop")
                tracker.stopTracking();
            else if (name == "away")
                idle.goAway(clock.at(arg));
            else if (name == "back")
                idle.comeBack(clock.at(arg));
            else if (name == "lock")
                lock.goAway(clock.steady());
            else if (name == "unlock")
                lock.comeBack(clock.steady());
            else if (name == "wall")
                clock.jumpWall(arg);
            else if (name == "switch") {
                RunningApplication next = focus.frontmost->pid == editor.pid ? terminal : editor;
                if (token.contains(QLatin1Char(':')))
                    next.activatedAt = clock.at(arg);
                focus.activate(next);
            } else if (name == "empty")
                focus.emptyDesktop(clock.at(arg));
            else if (name == "same")
                focus.reactivateSame();
            else if (name == "settle")
                QTest::qWait(arg > 0 ? int(arg) : 20);
            else if (name == "suspend") {
                // The monotonic clock stands still; boot time and wall time run on.
                suspended += std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::duration<double>(arg));
                clock.jumpWall(arg);
            } else if (name == "tick")
                monitor.tick();
            else if (name == "rescue")
                SessionRescue::rescueNow();
            else if (name == "cp")
                tracker.checkpointSession();
            else
                QFAIL(qPrintable("unknown step " + token));
        }
    }

    // "start+duration" per stored row, in seconds from the first wall time.
    QStringList rows()
    {
        store.flush(); // the store writes behind
        SQLite::Database db(dir.filePath("data.db").toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT * FROM app_sessions ORDER BY id");
        QStringList out;
        for (const QVariantMap& row : SqlAccess::fetchAll(q)) {
            const TimePoint start = *StoredTime::parse(row.value("startTime").toString());
            const TimePoint end = *StoredTime::parse(row.value("endTime").toString());
            const double duration = row.value("duration").toDouble();
            const double offset = std::chrono::duration<double>(start - wall0).count();
            // The stamps agree with the length, whatever the wall clock did.
            const double stamped = std::chrono::duration<double>(end - start).count();
            if (std::abs(stamped - duration) > 0.002)
                out << QStringLiteral("stamps %1 apart for %2").arg(stamped).arg(duration);
            out << QStringLiteral("%1+%2").arg(std::round(offset * 100) / 100).arg(duration);
        }
        return out;
    }
};

} // namespace

class PresenceTrackingTest : public QObject {
    Q_OBJECT
private slots:
    void absencesCutSessions_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("awayAtEnd");

        QTest::newRow("sleep in mid-session") << "start +10 away:0 +3600 back:0 +5 stop"
                                              << "0+10 3610+5" << false;
        QTest::newRow("lock") << "start +10 lock +60 unlock +4 stop"
                              << "0+10 70+4" << false;
        QTest::newRow("idle cut back to the last input; back at the first input")
            << "start +400 away:-300 +50 back:-2 +10 stop"
            << "0+100 448+12" << false;
        QTest::newRow("cut below one second is dropped") << "start +0.5 away:0 +10 back:0 +3 stop"
                                                         << "10.5+3" << false;
        QTest::newRow("still away at the end") << "start +10 lock +60 stop"
                                               << "0+10" << true;
        QTest::newRow("asleep, then locked after the resume")
            << "start +10 away:0 lock +100 back:0 +20 unlock +5 stop"
            << "0+10 130+5" << false;
        QTest::newRow("wall clock set back an hour") << "start +5 wall:-3600 +5 switch +2 stop"
                                                     << "0+10 -3590+2" << false;
        QTest::newRow("wall clock set forward a day") << "start +3.5 wall:86400 stop"
                                                      << "0+3.5" << false;
        QTest::newRow("boot-time gap of a suspend")
            << "start +10 tick +0.5 suspend:7200 +0.5 tick +5 stop"
            << "0+10 7211+5" << false;
        QTest::newRow("boot-time gap below the threshold")
            << "start +10 tick +0.5 suspend:3 +0.5 tick +5 stop"
            << "0+16" << false;
        QTest::newRow("rescue during an absence stores nothing more")
            << "start +10 away:0 +100 rescue back:0 +5 rescue"
            << "0+10 110+5" << false;
        QTest::newRow("pause, then away, then back: still paused")
            << "start +10 stop away:0 +100 back:0 +5 start +3 stop"
            << "0+10 115+3" << false;
        QTest::newRow("resume while away waits for the return")
            << "start +10 stop away:0 +5 start +5 back:0 +3 stop"
            << "0+10 20+3" << false;
        QTest::newRow("empty desktop ends the session when it began")
            << "start +10 empty:-1.5 settle switch +3 stop"
            << "0+8.5 10+3" << false;
        QTest::newRow("nothing active between two windows is no cut")
            << "start +10 empty:0 +0.2 switch settle:1100 +3 stop"
            << "0+10.2 10.2+3" << false;
        QTest::newRow("nothing active, then the same application's window again")
            << "start +10 empty:0 +0.5 same settle:1100 +3 stop"
            << "0+13.5" << false;
        QTest::newRow("back to an empty desktop opens nothing")
            << "start +10 empty:-2 settle away:0 +10 back:0 +5 switch +2 stop"
            << "0+8 25+2" << false;
        QTest::newRow("activation handled late counts from its event")
            << "start +10 switch:-4 +3 stop"
            << "0+6 6+7" << false;
    }
    void absencesCutSessions()
    {
        QFETCH(QString, script);
        QFETCH(QString, stored);
        QFETCH(bool, awayAtEnd);
        Rig rig;
        rig.run(script);
        QCOMPARE(rig.rows().join(QLatin1Char(' ')), stored);
        QCOMPARE(rig.tracker.isAway(), awayAtEnd);
    }

    // A checkpointed row always ends where the session was
    // finally cut; a session cut to under a second leaves no row at all.
    // "cp" is the tick's checkpoint (1 s, then every 60 s).
    void checkpointedRowsEndAtTheCut_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("stored");
        QTest::newRow("click and walk away: the idle cut goes back to the click")
            << "start +1 cp +60 cp +60 cp +60 cp +60 cp +59 away:-300 +10 back:0 +2 stop"
            << "310+2";
        QTest::newRow("idle cut back before the last checkpoint")
            << "start +1 cp +60 cp +60 cp +60 cp +60 cp +59 away:-200 +10 back:0 +2 stop"
            << "0+100 310+2";
        QTest::newRow("idle cut half a second after the start, checkpointed at 1 s")
            << "start +1 cp +9 away:-9.5 +5 back:0 +2 stop"
            << "15+2";
        QTest::newRow("empty desktop since 0.4 s, checkpointed at 1 s")
            << "start +1 cp +1 empty:-1.6 settle switch +3 stop"
            << "2+3";
        QTest::newRow("activation reported from before the last checkpoint")
            << "start +1 cp +60 cp +2 switch:-62.5 +3 stop"
            << "0.5+65.5";
        QTest::newRow("checkpointed twice, cut at 90 s") << "start +1 cp +60 cp +40 away:-10"
                                                         << "0+91";
    }
    void checkpointedRowsEndAtTheCut()
    {
        QFETCH(QString, script);
        QFETCH(QString, stored);
        Rig rig;
        rig.run(script);
        const QString got = rig.rows().join(QLatin1Char(' '));
        qInfo("%s: stored [%s]", QTest::currentDataTag(), qPrintable(got));
        QCOMPARE(got, stored);
    }

    // The exit hook's path: another program holds the file
    // locked past the stop's bound; the open session's last length is kept
    // beside the file and stored by the next start, on the row its
    // checkpoint wrote.
    void theExitHookKeepsWhatALockHeldBack()
    {
        Rig rig;
        const QString path = rig.dir.filePath("data.db");
        rig.run("start +1 cp +60 cp");
        QCOMPARE(rig.rows(), QStringList({"0+61"}));
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        rig.run("+9");
        // What the exit hook does, with a shorter bound than its 3 s.
        SessionRescue::finish(std::chrono::milliseconds(300));
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        DataStore next(path, rig.clock.wallFunction());
        QVERIFY(next.flush());
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT duration FROM app_sessions ORDER BY id");
        QStringList durations;
        while (q.executeStep())
            durations << QString::number(q.getColumn(0).getDouble());
        qInfo("used 70 s; stored after the next start: [%s]", qPrintable(durations.join(' ')));
        QCOMPARE(durations, QStringList({"70"}));
    }

    // The exit hook with no tick since local midnight: each day keeps its
    // own part, the first on the row the checkpoint wrote.
    void theExitHookCutsAtMidnight()
    {
        Rig rig;
        const TimePoint midnight = StoredTime::startOfDay(StoredTime::startOfDay(rig.clock.wall()) +
                                                          std::chrono::hours(30));
        const double toMidnight =
            std::chrono::duration<double>(midnight - rig.clock.wall()).count();
        if (toMidnight < 2)
            QSKIP("too close to midnight to start a session before it");
        rig.run("start +1 cp");
        rig.clock.advance(toMidnight - 1 + 30);
        SessionRescue::rescueNow();
        const QStringList rows = rig.rows();
        qInfo("midnight %g s after the start; stored [%s]", toMidnight, qPrintable(rows.join(' ')));
        QCOMPARE(rows.size(), 2);
        const double expected[2][2] = {{0, toMidnight}, {toMidnight, 30}};
        for (int i = 0; i < 2; ++i) {
            QVERIFY(std::abs(rows[i].section('+', 0, 0).toDouble() - expected[i][0]) < 0.01);
            QVERIFY(std::abs(rows[i].section('+', 1).toDouble() - expected[i][1]) < 0.01);
        }
    }

    void awayStopsTheClockAndTellsTheViews()
    {
        Rig rig;
        rig.run("start +12");
        QSignalSpy changed(&rig.tracker, &AppTracker::changed);
        rig.run("away:-2");
        QVERIFY(rig.tracker.isAway());
        QVERIFY(rig.tracker.isTracking()); // away is not a pause
        QVERIFY(!rig.tracker.currentSession());
        QCOMPARE(rig.tracker.sessionDuration(), 10.0);
        QVERIFY(!changed.isEmpty());
        QVERIFY(!rig.idle.sessionOpen); // polling sources stop polling
        rig.run("+30 back:0");
        QVERIFY(!rig.tracker.isAway());
        QCOMPARE(rig.tracker.currentAppName(), QStringLiteral("Editor"));
        QVERIFY(rig.idle.sessionOpen);
    }
};

QTEST_GUILESS_MAIN(PresenceTrackingTest)
#include "tst_presence.moc"
