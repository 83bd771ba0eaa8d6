// wlr-foreign-toplevel on a real sway (scripts/wayland-fixture.sh): real foot
// and weston-terminal windows switched through sway's IPC, the focus source
// feeding the real tracker and a real database file read back with sqlite3.
#include "platform/UnavailableFocusSource.h"
#include "platform/XClients.h"
#include "platform/wayland/WlrFocusSource.h"
#include "store/DataStore.h"
#include "tracking/AppTracker.h"
#include "wayland/WaylandClients.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Clients = WaylandClients;

class WlrSessionTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup() { m_clients.killAll(); }
    void switchesBetweenTwoProgramsStoreThreeSessions();
    void emptyWorkspaceAndClosedWindowsLeaveNothingActive();
    void emptyWorkspaceEndsTheSession_data();
    void emptyWorkspaceEndsTheSession();
    void windowsOfOneProgramAreOneApplication();
    void ourOwnWindowIsNeverASwitch();
    void withoutTheProtocolItSaysWhy();

private:
    QTemporaryDir m_dir;
    Clients m_clients;
};

void WlrSessionTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!qEnvironmentVariableIsEmpty("SWAYSOCK"), "run inside scripts/wayland-fixture.sh");
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_DATA_DIRS", "/usr/share");
    qputenv("LC_ALL", "C");
}

void WlrSessionTest::init()
{
    // Each case starts on workspace 1 with no window left from the last.
    QVERIFY(Clients::swaymsg({QStringLiteral("workspace 1")}));
    QTRY_COMPARE(
        Clients::windowCount(Clients::foot) + Clients::windowCount(Clients::westonTerminal), 0);
}

void WlrSessionTest::switchesBetweenTwoProgramsStoreThreeSessions()
{
    m_clients.startFoot();
    m_clients.startWestonTerminal();
    QVERIFY(Clients::waitForWindows(Clients::foot, 1));
    QVERIFY(Clients::waitForWindows(Clients::westonTerminal, 1));
    QVERIFY(Clients::focus(Clients::foot));

    WlrFocusSource focus;
    QVERIFY(focus.isFollowingFocus());
    QVERIFY(focus.limitation().isEmpty());
    QTRY_COMPARE(focus.frontmostApplication().value_or(RunningApplication{}).bundleID,
                 std::optional<QString>(QStringLiteral("foot")));
    QCOMPARE(focus.runningApplications().size(), 2);

    const QString path = m_dir.filePath(QStringLiteral("store/data.db"));
    DataStore store(path);
    QVERIFY(store.isOpen());
    AppTracker tracker(focus, store);
    QSignalSpy activated(&focus, &FocusSource::applicationActivated);
    QSignalSpy nothing(&focus, &FocusSource::nothingActive);
    tracker.startTracking();
    QCOMPARE(tracker.currentBundleID(), QStringLiteral("foot"));
    QCOMPARE(tracker.currentAppName(), QStringLiteral("Foot"));
    QTest::qWait(1300);

    const auto before = std::chrono::steady_clock::now();
    QVERIFY(Clients::focus(Clients::westonTerminal));
    QTRY_COMPARE(tracker.currentBundleID(), QString::fromLatin1(Clients::westonTerminal));
    // The protocol has no time stamps: the activation carries the moment the
    // compositor's message arrived.
    const auto application = activated.last().first().value<RunningApplication>();
    QVERIFY(application.activatedAt);
    QVERIFY(*application.activatedAt >= before);
    QVERIFY(*application.activatedAt <= std::chrono::steady_clock::now());
    QTest::qWait(1300);

    QVERIFY(Clients::focus(Clients::foot));
    QTRY_COMPARE(tracker.currentBundleID(), QStringLiteral("foot"));
    QTest::qWait(1300);
    tracker.stopTracking();
    QVERIFY(store.flush()); // the store writes behind
    // One announcement per switch; the deactivation that comes with each is
    // judged together with the activation, never as "nothing active".
    QCOMPARE(activated.size(), 2);
    QCOMPARE(nothing.size(), 0);

    const std::optional<QString> rows = ChildProcesses::storedRows(path);
    QVERIFY(rows);
    QCOMPARE(*rows, QStringLiteral("foot|Foot|1|1\n"
                                   "org.freedesktop.weston.wayland-terminal|"
                                   "org.freedesktop.weston.wayland-terminal|1|1\n"
                                   "foot|Foot|1|1\n"));
    // For the record (tools/aba-rows.sh): the rows as stored.
    qInfo().noquote() << *ChildProcesses::storedRows(path, QStringLiteral("*"), true);
}

void WlrSessionTest::emptyWorkspaceAndClosedWindowsLeaveNothingActive()
{
    QProcess* foot = m_clients.startFoot();
    QProcess* weston = m_clients.startWestonTerminal();
    QVERIFY(Clients::waitForWindows(Clients::foot, 1));
    QVERIFY(Clients::waitForWindows(Clients::westonTerminal, 1));
    QVERIFY(Clients::focus(Clients::foot));

    WlrFocusSource focus;
    QTRY_VERIFY(focus.frontmostApplication().has_value());
    QSignalSpy activated(&focus, &FocusSource::applicationActivated);
    QSignalSpy nothing(&focus, &FocusSource::nothingActive);

    // An empty workspace: nothing is active until the user comes back.
    const auto before = std::chrono::steady_clock::now();
    QVERIFY(Clients::swaymsg({QStringLiteral("workspace 9")}));
    QTRY_COMPARE(nothing.size(), 1);
    QVERIFY(nothing.first().first().value<std::chrono::steady_clock::time_point>() >= before);
    QVERIFY(!focus.frontmostApplication());
    QVERIFY(!focus.isAnythingActive());
    // Back after longer than a step between windows: foot again.
    QTest::qWait(1200);
    QVERIFY(Clients::swaymsg({QStringLiteral("workspace 1")}));
    QTRY_COMPARE(activated.size(), 1);
    QVERIFY(focus.isAnythingActive());
    QCOMPARE(activated.last().first().value<RunningApplication>().bundleID,
             std::optional<QString>(QStringLiteral("foot")));

    // The focused window closes: sway focuses the other one on the workspace.
    m_clients.kill(foot);
    QTRY_COMPARE(activated.size(), 2);
    QCOMPARE(activated.last().first().value<RunningApplication>().bundleID,
             std::optional<QString>(QString::fromLatin1(Clients::westonTerminal)));
    QCOMPARE(nothing.size(), 1);

    // The last window closes: nothing is active.
    m_clients.kill(weston);
    QTRY_COMPARE(nothing.size(), 2);
    QVERIFY(!focus.frontmostApplication());
    QVERIFY(focus.runningApplications().isEmpty());
    QCOMPARE(activated.size(), 2);
}

void WlrSessionTest::emptyWorkspaceEndsTheSession_data()
{
    QTest::addColumn<int>("awayMs");
    QTest::addColumn<QString>("rows");
    // Each row: the id, and whether its length is what was spent on foot
    // (1.3 s on either side of the empty workspace, or both with the gap).
    QTest::newRow("seconds on an empty workspace end it")
        << 3000 << QStringLiteral("foot|1.2|2.2\nfoot|1.2|2.2\n");
    QTest::newRow("a glance at one does not") << 300 << QStringLiteral("foot|2.8|4.5\n");
}

void WlrSessionTest::emptyWorkspaceEndsTheSession()
{
    QFETCH(int, awayMs);
    QFETCH(QString, rows);
    m_clients.startFoot();
    QVERIFY(Clients::waitForWindows(Clients::foot, 1));
    QVERIFY(Clients::focus(Clients::foot));
    WlrFocusSource focus;
    QTRY_VERIFY(focus.frontmostApplication().has_value());

    const QString path = m_dir.filePath(QStringLiteral("empty-%1.db").arg(awayMs));
    DataStore store(path);
    QVERIFY(store.isOpen());
    AppTracker tracker(focus, store);
    tracker.startTracking();
    QCOMPARE(tracker.currentBundleID(), QStringLiteral("foot"));
    QTest::qWait(1300);
    QVERIFY(Clients::swaymsg({QStringLiteral("workspace 9")}));
    QTest::qWait(awayMs);
    QVERIFY(Clients::swaymsg({QStringLiteral("workspace 1")}));
    QTRY_COMPARE(tracker.currentBundleID(), QStringLiteral("foot"));
    QTest::qWait(1300);
    tracker.stopTracking();
    QVERIFY(store.flush());

    // Every row is foot's; its length tells whether the gap was counted.
    const std::optional<QString> stored = ChildProcesses::storedRows(
        path, QStringLiteral("bundleID, CASE WHEN duration BETWEEN 1.2 AND 2.2 THEN '1.2|2.2' "
                             "WHEN duration BETWEEN 2.8 AND 4.5 THEN '2.8|4.5' "
                             "ELSE duration END"));
    QVERIFY(stored);
    QCOMPARE(*stored, rows);
    qInfo().noquote() << *ChildProcesses::storedRows(path, QStringLiteral("*"), true);
}

void WlrSessionTest::windowsOfOneProgramAreOneApplication()
{
    m_clients.startFoot();
    m_clients.startFoot();
    QVERIFY(Clients::waitForWindows(Clients::foot, 2));
    WlrFocusSource focus;
    QTRY_VERIFY(focus.frontmostApplication().has_value());
    QSignalSpy activated(&focus, &FocusSource::applicationActivated);
    QSignalSpy nothing(&focus, &FocusSource::nothingActive);
    for (int i = 0; i < 4; ++i)
        QVERIFY(Clients::swaymsg({QStringLiteral("focus left")}));
    // Let every switch arrive before counting what it caused.
    QVERIFY(Clients::swaymsg({QStringLiteral("-t"), QStringLiteral("get_version")}));
    QTest::qWait(300);
    QCOMPARE(activated.size(), 0);
    QCOMPARE(nothing.size(), 0);
    QCOMPARE(focus.runningApplications().size(), 1);
}

void WlrSessionTest::ourOwnWindowIsNeverASwitch()
{
    // A window under our own name (as our XWayland windows are named by
    // their class) takes the focus for a while: foot's session goes on.
    const QString own = QCoreApplication::applicationName();
    m_clients.startFoot();
    m_clients.start(QStringLiteral("foot"),
                    {QStringLiteral("-a"), own, QStringLiteral("sleep"), QStringLiteral("600")});
    QVERIFY(Clients::waitForWindows(Clients::foot, 1));
    QVERIFY(Clients::waitForWindows(qPrintable(own), 1));
    QVERIFY(Clients::focus(Clients::foot));
    WlrFocusSource focus;
    QTRY_VERIFY(focus.frontmostApplication().has_value());

    const QString path = m_dir.filePath(QStringLiteral("own.db"));
    DataStore store(path);
    QVERIFY(store.isOpen());
    AppTracker tracker(focus, store);
    QSignalSpy activated(&focus, &FocusSource::applicationActivated);
    QSignalSpy nothing(&focus, &FocusSource::nothingActive);
    tracker.startTracking();
    QTest::qWait(1300);
    QVERIFY(Clients::focus(qPrintable(own)));
    QTest::qWait(1300);
    QCOMPARE(focus.frontmostApplication().value_or(RunningApplication{}).bundleID,
             std::optional<QString>(QStringLiteral("foot")));
    QCOMPARE(focus.runningApplications().size(), 1);
    QVERIFY(Clients::focus(Clients::foot));
    QTest::qWait(1300);
    tracker.stopTracking();
    QVERIFY(store.flush());

    const std::optional<QString> rows =
        ChildProcesses::storedRows(path, QStringLiteral("bundleID, duration BETWEEN 3.5 AND 6"));
    QVERIFY(rows);
    QCOMPARE(*rows, QStringLiteral("foot|1\n"));
    QCOMPARE(activated.size(), 0);
    QCOMPARE(nothing.size(), 0);
    qInfo().noquote() << *ChildProcesses::storedRows(path, QStringLiteral("*"), true);
}

void WlrSessionTest::withoutTheProtocolItSaysWhy()
{
    QTemporaryDir empty;
    // No compositor behind the name, as after a crash.
    WlrFocusSource focus(empty.filePath(QStringLiteral("wayland-none")).toLocal8Bit());
    QVERIFY(!focus.isFollowingFocus());
    QCOMPARE(focus.limitation(), UnavailableFocusSource::activeWindowHiddenText());
    QVERIFY(!focus.frontmostApplication());
    qputenv("LC_ALL", "zh_CN.UTF-8");
    QCOMPARE(focus.limitation(), QStringLiteral("无法获取当前窗口"));
    qputenv("LC_ALL", "C");
}

QTEST_MAIN(WlrSessionTest)
#include "tst_wlr_session.moc"
