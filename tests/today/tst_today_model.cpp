#include "TrackerRig.h"
#include "today/AppActions.h"
#include "today/TodayModel.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

namespace {

struct ModelRig : TrackerRig {
    ModelRig()
        : model(
              tracker, store,
              [this](const QString& id) {
                  ++iconLookups;
                  return icons.value(id);
              },
              [this](const QString& id, const QString& stored) { return names.value(id, stored); })
    {}

    // Starts tracking with `id` in front.
    void track(const QString& id)
    {
        focus.activate(FakeFocusSource::app(id, id.toUpper()));
        if (!tracker.isTracking())
            tracker.startTracking();
    }
    // Asks for the file again and waits for its answer to reach the rows.
    bool readFile()
    {
        QSignalSpy read(&tracker, &AppTracker::todayUsageChanged);
        tracker.refreshToday();
        return read.wait(2000);
    }

    QHash<QString, QIcon> icons;
    QHash<QString, QString> names;
    int iconLookups = 0;
    TodayModel model;
};

QIcon solid(Qt::GlobalColor colour)
{
    QPixmap pixmap(8, 8);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// bundleID:seconds, in the model's order.
QString rowsOf(const TodayModel& model)
{
    QStringList rows;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QModelIndex index = model.index(i);
        rows << index.data(TodayModel::BundleIDRole).toString() + QLatin1Char(':') +
                    QString::number(index.data(TodayModel::SecondsRole).toDouble());
    }
    return rows.join(QLatin1Char(' '));
}

using Step = std::function<void(ModelRig&)>;

} // namespace

Q_DECLARE_METATYPE(Step)

class TestTodayModel : public QObject {
    Q_OBJECT

private slots:
    void events_data()
    {
        QTest::addColumn<Step>("events");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("totalText");
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<bool>("away");

        QTest::newRow("nothing yet")
            << Step([](ModelRig&) {}) << "" << 0.0 << "0s" << false << false;
        QTest::newRow("stored rows, longest first, after the file was read")
            << Step([](ModelRig& r) {
                   r.saveToday("a", "A", 60, 0);
                   r.saveToday("b", "B", 600, 5);
                   r.saveToday("a", "A", 30, 20);
                   QVERIFY(r.readFile());
               })
            << "b:600 a:90" << 690.0 << "11m" << false << false;
        QTest::newRow("the open session counts at its length once a view refreshes")
            << Step([](ModelRig& r) {
                   r.saveToday("a", "A", 60);
                   r.track("a");
                   QVERIFY(r.readFile());
                   r.clock.advance(125);
                   r.model.refresh();
               })
            << "a:185" << 185.0 << "3m" << true << false;
        QTest::newRow("the tick alone leaves the rows as they are") << Step([](ModelRig& r) {
            r.track("a");
            r.clock.advance(30);
            QVERIFY(r.readFile());
            r.clock.advance(30);
            // What the tracker's tick does: publish a new length.
            r.tracker.checkpointSession();
        }) << "a:30" << 30.0 << "30s" << true << false;
        QTest::newRow("a switch ends the session; the next read places both")
            << Step([](ModelRig& r) {
                   r.track("a");
                   r.clock.advance(20);
                   r.track("b");
                   r.clock.advance(50);
                   QVERIFY(r.readFile());
                   r.model.refresh();
               })
            << "b:50 a:20" << 70.0 << "1m" << true << false;
        QTest::newRow("paused: the ended session stays, the state says paused")
            << Step([](ModelRig& r) {
                   r.track("a");
                   r.clock.advance(40);
                   r.tracker.stopTracking();
                   QVERIFY(r.readFile());
               })
            << "a:40" << 40.0 << "40s" << false << false;
        QTest::newRow("away: the session ends where use stopped") << Step([](ModelRig& r) {
            r.track("a");
            r.clock.advance(100);
            r.goAway(30);
            QVERIFY(r.readFile());
        }) << "a:70" << 70.0 << "1m" << true << true;
        QTest::newRow("back from away") << Step([](ModelRig& r) {
            r.track("a");
            r.clock.advance(100);
            r.goAway(30);
            r.clock.advance(10);
            r.comeBack();
            r.clock.advance(5);
            QVERIFY(r.readFile());
            r.model.refresh();
        }) << "a:75" << 75.0 << "1m" << true
                                        << false;
    }

    // What the views show after a run of tracker and store events.
    void events()
    {
        QFETCH(Step, events);
        QFETCH(QString, rows);
        ModelRig rig;
        QAbstractItemModelTester tester(&rig.model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        events(rig);
        QCOMPARE(rowsOf(rig.model), rows);
        QTEST(rig.model.total(), "total");
        QTEST(rig.model.totalText(), "totalText");
        QTEST(rig.model.isTracking(), "tracking");
        QCOMPARE(rig.model.isPaused(), !rig.model.isTracking());
        QTEST(rig.model.isAway(), "away");
        QVERIFY(rig.model.savingProblem().isEmpty());
    }

    // A new order is applied as moves, insertions and removals, never a
    // reset: a view keeps the widget of an application that stays.
    void changesAreFineGrained()
    {
        ModelRig rig;
        QAbstractItemModelTester tester(&rig.model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        rig.saveToday("a", "A", 300, 0);
        rig.saveToday("b", "B", 200, 1);
        rig.saveToday("c", "C", 100, 2);
        QVERIFY(rig.readFile());
        QCOMPARE(rowsOf(rig.model), QStringLiteral("a:300 b:200 c:100"));
        const QPersistentModelIndex c = rig.model.index(2);
        const QPersistentModelIndex a = rig.model.index(0);

        QSignalSpy resets(&rig.model, &QAbstractItemModel::modelReset);
        QSignalSpy moves(&rig.model, &QAbstractItemModel::rowsMoved);
        QSignalSpy inserts(&rig.model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&rig.model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changes(&rig.model, &QAbstractItemModel::dataChanged);
        QSignalSpy totals(&rig.model, &TodayModel::totalChanged);
        rig.saveToday("c", "C", 500, 3); // c overtakes both
        rig.saveToday("d", "D", 50, 4);  // a new one at the end
        QVERIFY(rig.readFile());
        QCOMPARE(rowsOf(rig.model), QStringLiteral("c:600 a:300 b:200 d:50"));
        QCOMPARE(resets.size(), 0);
        QCOMPARE(removals.size(), 0);
        QCOMPARE(moves.size(), 1);
        QCOMPARE(inserts.size(), 1);
        QCOMPARE(inserts[0][1].toInt(), 3);
        // Only c's figures changed, and only its seconds and their text.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes[0][0].value<QModelIndex>().row(), 0);
        const auto roles = changes[0][2].value<QList<int>>();
        QCOMPARE(roles, (QList<int>{TodayModel::SecondsRole, TodayModel::DurationTextRole}));
        QCOMPARE(totals.size(), 1);
        QCOMPARE(c.row(), 0);
        QCOMPARE(a.row(), 1);

        // The same figures again change nothing.
        changes.clear();
        moves.clear();
        inserts.clear();
        rig.model.refresh();
        QCOMPARE(changes.size() + moves.size() + inserts.size() + removals.size(), 0);
        QCOMPARE(totals.size(), 1);
    }

    // A day that ended empties the list by removals.
    void removedRows()
    {
        ModelRig rig;
        QAbstractItemModelTester tester(&rig.model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        rig.saveToday("a", "A", 300, 0);
        rig.saveToday("b", "B", 200, 1);
        QVERIFY(rig.readFile());
        QSignalSpy removals(&rig.model, &QAbstractItemModel::rowsRemoved);
        rig.clock.advance(24 * 3600);
        QVERIFY(rig.readFile());
        QCOMPARE(rig.model.rowCount(), 0);
        QCOMPARE(removals.size(), 2);
        QCOMPARE(rig.model.total(), 0.0);
    }

    // Names and icons come from the functions given; a new icon for a row
    // (a window icon that appeared) is a change of the icon role alone.
    void namesAndIcons()
    {
        ModelRig rig;
        rig.names.insert("org.example.Editor", QStringLiteral("编辑器"));
        rig.icons.insert("org.example.Editor", solid(Qt::red));
        rig.saveToday("org.example.Editor", "Editor", 60);
        QVERIFY(rig.readFile());
        const QModelIndex row = rig.model.index(0);
        QCOMPARE(row.data(Qt::DisplayRole).toString(), QStringLiteral("编辑器"));
        QCOMPARE(row.data(TodayModel::NameRole).toString(), QStringLiteral("编辑器"));
        QCOMPARE(row.data(TodayModel::DurationTextRole).toString(), QStringLiteral("1m"));
        QCOMPARE(row.data(Qt::DecorationRole).value<QIcon>().cacheKey(),
                 rig.icons["org.example.Editor"].cacheKey());
        QCOMPARE(rig.model.usage().first().appName, QStringLiteral("编辑器"));

        QSignalSpy changes(&rig.model, &QAbstractItemModel::dataChanged);
        rig.icons.insert("org.example.Editor", solid(Qt::blue));
        rig.model.refresh();
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes[0][2].value<QList<int>>(),
                 (QList<int>{Qt::DecorationRole, TodayModel::IconRole}));
        QCOMPARE(rig.model.index(0).data(TodayModel::IconRole).value<QIcon>().cacheKey(),
                 rig.icons["org.example.Editor"].cacheKey());
    }

    // The state follows the tracker and the store, each change announced.
    void state()
    {
        ModelRig rig;
        QSignalSpy state(&rig.model, &TodayModel::stateChanged);
        rig.track("a");
        QVERIFY(rig.model.isTracking());
        QVERIFY(!state.isEmpty());
        state.clear();
        rig.goAway();
        QVERIFY(rig.model.isAway());
        QVERIFY(!state.isEmpty());
        state.clear();
        rig.tracker.stopTracking();
        QVERIFY(rig.model.isPaused());
        QVERIFY(!state.isEmpty());
    }

    // A file that cannot be written is said as "not saving".
    void notSaving()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("data.db"))); // a directory where the file should be
        FakeFocusSource focus;
        DataStore store(dir.filePath("data.db"));
        AppTracker tracker(focus, store);
        TodayModel model(
            tracker, store, [](const QString&) { return QIcon(); },
            [](const QString&, const QString& stored) { return stored; });
        QSignalSpy state(&model, &TodayModel::stateChanged);
        QTRY_VERIFY(!model.savingProblem().isEmpty());
        QTRY_VERIFY(!state.isEmpty());
        QCOMPARE(model.savingProblem(), store.savingProblem());
    }

    // Pause and Resume are one action whose text follows the tracker at each
    // build of the labels; the
    // dashboard's address goes to the function given; each has its shortcut.
    void actions()
    {
        TrackerRig rig;
        QList<QUrl> opened;
        AppActions actions(rig.tracker, [&](const QUrl& url) { opened << url; });
        QCOMPARE(actions.togglePause()->text(), QStringLiteral("▶  Resume"));
        QCOMPARE(actions.togglePause()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
        QCOMPARE(actions.openDashboard()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
        QCOMPARE(actions.quit()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QCOMPARE(actions.openDashboard()->text(), QStringLiteral("Open Dashboard"));
        QCOMPARE(actions.quit()->text(), QStringLiteral("Quit Chronvel"));

        actions.togglePause()->trigger();
        QVERIFY(rig.tracker.isTracking());
        actions.retranslate();
        QCOMPARE(actions.togglePause()->text(), QStringLiteral("⏸  Pause"));
        actions.togglePause()->trigger();
        QVERIFY(!rig.tracker.isTracking());
        actions.retranslate();
        QCOMPARE(actions.togglePause()->text(), QStringLiteral("▶  Resume"));

        actions.openDashboard()->trigger();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].scheme(), QStringLiteral("http"));

        // Built in the language of the moment.
        qputenv("LC_ALL", "zh_CN.UTF-8");
        actions.retranslate();
        QCOMPARE(actions.togglePause()->text(), QStringLiteral("▶  继续追踪"));
        QCOMPARE(actions.quit()->text(), QStringLiteral("退出 Chronvel"));
        qunsetenv("LC_ALL");
        actions.retranslate();
        QCOMPARE(actions.openDashboard()->text(), QStringLiteral("Open Dashboard"));
    }
};

QTEST_MAIN(TestTodayModel)
#include "tst_today_model.moc"
