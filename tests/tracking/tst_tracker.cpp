#include "TrackerRig.h"
#include "store/DataStore.h"
#include "store/SqlAccess.h"
#include "tracking/AppTracker.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>

namespace {

const RunningApplication editor = FakeWorkspace::app("org.example.Editor", "Editor", 10);
const RunningApplication terminal = FakeWorkspace::app("org.example.Term", "Terminal", 11);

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

} // namespace

class TrackerTest : public QObject {
    Q_OBJECT
private slots:
    void startOpensASessionForTheFrontmostApplication()
    {
        Rig rig;
        rig.workspace.frontmost = editor;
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
        rig.workspace.frontmost = editor;
        rig.tracker.startTracking();
        rig.clock.advance(elapsed);
        rig.workspace.activate(terminal);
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
        rig.workspace.frontmost = editor;
        rig.tracker.startTracking();
        rig.clock.advance(3);
        rig.workspace.activate(terminal);
        rig.clock.advance(4);
        rig.workspace.activate(editor);
        rig.clock.advance(5);
        rig.workspace.activate(editor); // the same application again still cuts a session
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
        rig.workspace.frontmost = editor;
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
        rig.workspace.activate(terminal);
        QVERIFY(!rig.tracker.currentSession());
        rig.tracker.startTracking();
        QCOMPARE(rig.tracker.currentBundleID(), QStringLiteral("org.example.Term"));
        QCOMPARE(rig.tracker.currentSession()->startTime, rig.clock.now());
        QCOMPARE(rig.rows().size(), 1);
    }

    void pauseWithinASecondStoresNothing()
    {
        Rig rig;
        rig.workspace.frontmost = editor;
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
        rig.workspace.activate(RunningApplication{std::nullopt, std::nullopt, QIcon(), 5, {}});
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
        FakeWorkspace workspace;
        ManualClock clock;
        DataStore store(dir.filePath("data.db"), clock.function());
        AppTracker tracker(workspace, store, clock.function());
        workspace.frontmost = editor;
        tracker.startTracking();
        clock.advance(5);
        workspace.activate(terminal);
        QCOMPARE(tracker.currentBundleID(), QStringLiteral("org.example.Term"));
        QCOMPARE(tracker.currentSession()->startTime, clock.now());
    }

    void checkpointsKeepOneRowPerSession()
    {
        Rig rig;
        rig.workspace.frontmost = editor;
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
        rig.workspace.activate(terminal); // the finished session updates the same row
        const auto rows = rig.rows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("id"), id);
        QCOMPARE(rows[0].value("duration").toDouble(), 91.0);
    }

    void theTickRefreshesTheDurationOnceASecond()
    {
        Rig rig;
        rig.workspace.frontmost = editor;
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
