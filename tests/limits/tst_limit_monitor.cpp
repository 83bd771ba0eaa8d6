// The monitor against a real tracker and store: today's totals count the open
// session once, also after its checkpoint rows, and what the views are told.
#include "FakeFocusSource.h"
#include "TrackerRig.h"
#include "categories/Categories.h"
#include "limits/LimitMonitor.h"

#include <QtTest>

namespace {

const RunningApplication editor = FakeFocusSource::app("org.example.Editor", "Editor", 10);
const RunningApplication terminal = FakeFocusSource::app("org.example.Term", "Terminal", 11);

double totalOf(const QList<AppUsageSummary>& today, const QString& id)
{
    for (const AppUsageSummary& app : today) {
        if (app.bundleID == id)
            return app.totalDuration;
    }
    return 0;
}

double todayOf(const LimitMonitor& monitor, const QString& id)
{
    return totalOf(monitor.today(), id);
}

} // namespace

class LimitMonitorTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("LC_ALL", "C.UTF-8"); }
    void theOpenSessionCountsOnce();
};

void LimitMonitorTest::theOpenSessionCountsOnce()
{
    TrackerRig rig;
    const QString id = editor.bundleID.value();
    rig.saveToday(id, QStringLiteral("Editor"), 50);
    const Categories categories({});
    QList<LimitEvent> told;
    LimitMonitor monitor(
        rig.tracker, categories, [&](const LimitEvent& e) { told << e; }, rig.clock.function());
    monitor.setRules({{LimitRule::Kind::Limit, id, std::chrono::seconds(200)}});
    QVERIFY(monitor.today().isEmpty()); // nothing read before the start
    monitor.start();
    QTRY_COMPARE(todayOf(monitor, id), 50.0); // read off the GUI thread
    QCOMPARE(monitor.timeLeftText(id), QStringLiteral("2m left"));
    QVERIFY(!monitor.timeLeftText(terminal.bundleID.value()));

    rig.focus.frontmost = editor;
    rig.tracker.startTracking();
    QVERIFY(monitor.frontmostNearLimit()); // 150 s left, within ten minutes
    // The tick stores the open session as a row once it is a second long,
    // then checkpoints it a minute later: the store's totals hold part of it.
    rig.clock.advance(1);
    QTRY_VERIFY(rig.tracker.currentSession()->id.has_value());
    rig.clock.advance(89);
    QTRY_COMPARE(totalOf(rig.store.todayUsage(), id), 140.0);
    QTRY_COMPARE(todayOf(monitor, id), 140.0);
    QCOMPARE(monitor.timeLeftText(id), QStringLiteral("1m left"));
    QVERIFY(told.isEmpty()); // 70 %

    rig.clock.advance(20);
    QTRY_COMPARE(todayOf(monitor, id), 160.0);
    QCOMPARE(told.size(), 1);
    QCOMPARE(told[0].kind, LimitEvent::Kind::NearLimit);
    QCOMPARE(told[0].progress.application, QStringLiteral("Editor"));

    // Another application: the editor's session is stored whole, and is
    // counted once; the frontmost one has no limit.
    rig.clock.advance(50);
    rig.focus.activate(terminal);
    monitor.evaluateNow();
    QCOMPARE(todayOf(monitor, id), 210.0);
    QVERIFY(!monitor.frontmostNearLimit());
    QCOMPARE(monitor.timeLeftText(id), QStringLiteral("over by 10s"));
    QCOMPARE(told.size(), 2);
    QCOMPARE(told[1].kind, LimitEvent::Kind::LimitReached);
    rig.clock.advance(5);
    monitor.evaluateNow();
    QCOMPARE(told.size(), 2);
}

QTEST_MAIN(LimitMonitorTest)
#include "tst_limit_monitor.moc"
