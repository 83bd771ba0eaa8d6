// KWin on Wayland for real (scripts/wayland-fixture.sh --kwin): kwin_wayland
// --virtual on a private session bus, real weston clients, our script's
// reports reaching the real tracker and a real database file.
#include "platform/XClients.h"
#include "platform/kde/KdeFocusSource.h"
#include "store/DataStore.h"
#include "tracking/AppTracker.h"
#include "wayland/KWinDriver.h"
#include "wayland/WaylandClients.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Follows the focus of a live KWin from a simulated click to the stored row. KWinDriver activates
// windows of clients that initTestCase started once for all tests, a KdeFocusSource made by each
// test reports the change, and where sessions are checked an AppTracker turns the reports into
// rows of that test's own database. Those tests wait for scriptLoaded before activating anything,
// and stop tracking and flush the store before they read the rows back.
const QString terminal = QStringLiteral("org.freedesktop.weston.wayland-terminal");
const QString flower = QStringLiteral("org.freedesktop.weston.flower");
const QString plugin = QString::fromLatin1(KWinScript::pluginName);

} // namespace

class KdeSessionTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void switchesBetweenTwoProgramsStoreThreeSessions();
    void emptyDesktopEndsTheSession_data();
    void emptyDesktopEndsTheSession();
    void twoProcessesOfOneProgramAreOneSession();
    void aScriptLeftByACrashIsReplaced();
    void withoutABusItSaysWhy();

private:
    // Activates the program's window until the focus source reports it (the
    // windows may still be mapping when a test starts).
    bool activate(const KdeFocusSource& focus, const QString& id)
    {
        const auto front = [&] {
            return focus.frontmostApplication().value_or(RunningApplication{}).bundleID == id;
        };
        // Up to ten tries of a second each. A script that finds no matching window still counts as
        // run, so only the focus source's report proves success, and a window that maps late is
        // caught by a later try. If the window is already in front, no script runs.
        for (int attempt = 0; attempt < 10 && !front(); ++attempt) {
            if (!m_kwin.activate(id))
                return false;
            if (QTest::qWaitFor(front, 1000))
                break;
        }
        return front();
    }
    // The same for the window of one process.
    bool activateProcess(const KdeFocusSource& focus, qint64 pid)
    {
        // Compares the pid because two terminals share one bundleID.
        const auto front = [&] {
            return focus.frontmostApplication().value_or(RunningApplication{}).pid == pid;
        };
        for (int attempt = 0; attempt < 10 && !front(); ++attempt) {
            if (!m_kwin.activateProcess(pid))
                return false;
            if (QTest::qWaitFor(front, 1000))
                break;
        }
        return front();
    }
    // Rows as (id, whether the length is in one of two bands): what was
    // spent in front, told apart from that plus a gap.
    static std::optional<QString> rowLengths(const QString& path)
    {
        // Each stay lasts about 1.3 s, so one stay falls in the first band. Two stays with a 0.3 s
        // glance between them make 2.9 s, and three stays 3.9 s, both in the second. Other lengths
        // are printed as they are, so a mismatch shows the real number. The bands contain the
        // column separator, hence id|1.2|2.2 in the expected rows.
        return ChildProcesses::storedRows(
            path, QStringLiteral("bundleID, CASE WHEN duration BETWEEN 1.2 AND 2.2 THEN '1.2|2.2' "
                                 "WHEN duration BETWEEN 2.8 AND 5.5 THEN '2.8|5.5' "
                                 "ELSE duration END"));
    }

    // Members are destroyed in reverse order: m_kwin unloads its scripts first, and the directory
    // goes last.
    QTemporaryDir m_dir;
    WaylandClients m_clients;
    KWinDriver m_kwin;
    QString m_socket;
};

void KdeSessionTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_socket = qEnvironmentVariable("CHRONVEL_KWIN_DISPLAY");
    QVERIFY2(!m_socket.isEmpty(), "run inside scripts/wayland-fixture.sh --kwin");
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    // Set before a focus source exists: an empty private data directory, the system's entries and
    // a fixed locale keep the user's own settings out of the names.
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_DATA_DIRS", "/usr/share");
    qputenv("LC_ALL", "C");

    m_clients.startWestonTerminal(m_socket);
    m_clients.start(QStringLiteral("weston-flower"), {}, m_socket);
}

void KdeSessionTest::switchesBetweenTwoProgramsStoreThreeSessions()
{
    // On the heap so that the test can destroy it midway and look at what KWin has left.
    auto focus = std::make_unique<KdeFocusSource>();
    // The spy sees only signals emitted after the constructor, so this relies on loading being
    // finished from the event loop.
    QSignalSpy loaded(focus.get(), &KdeFocusSource::scriptLoaded);
    QVERIFY(loaded.wait(5000));
    QVERIFY(focus->isFollowingFocus());
    QVERIFY(KWinDriver::isScriptLoaded(plugin));

    // The windows may still be mapping: ask until KWin has the terminal.
    QVERIFY(activate(*focus, terminal));
    QVERIFY(focus->frontmostApplication()->pid > 0);

    const QString path = m_dir.filePath(QStringLiteral("store/data.db"));
    DataStore store(path);
    QVERIFY(store.isOpen());
    {
        // Tracker refers to *focus, so the inner scope ends it before focus.reset().
        AppTracker tracker(*focus, store);
        // Created with the terminal already in front, so it counts just the switch to the flower
        // and the one back: two.
        QSignalSpy activated(focus.get(), &FocusSource::applicationActivated);
        tracker.startTracking();
        // No switch has happened since tracking began; the tracker has to take the window already
        // in front.
        QCOMPARE(tracker.currentBundleID(), terminal);
        QTest::qWait(1300);
        QVERIFY(activate(*focus, flower));
        QCOMPARE(tracker.currentBundleID(), flower);
        QVERIFY(activated.last().first().value<RunningApplication>().activatedAt);
        QTest::qWait(1300);
        QVERIFY(activate(*focus, terminal));
        QCOMPARE(tracker.currentBundleID(), terminal);
        QTest::qWait(1300);
        tracker.stopTracking();
        QVERIFY(store.flush()); // the store writes behind
        QCOMPARE(activated.size(), 2);
    }

    // Stopping takes the script out of KWin.
    focus.reset();
    // No event loop runs after the reset, so the destructor itself must have asked KWin to unload.
    QVERIFY(!KWinDriver::isScriptLoaded(plugin));

    const std::optional<QString> rows = ChildProcesses::storedRows(path);
    QVERIFY(rows);
    // The second terminal visit is a row of its own, not added to the first, because the flower
    // came between.
    QCOMPARE(*rows, QStringLiteral("%1|%1|1|1\n%2|%2|1|1\n%1|%1|1|1\n").arg(terminal, flower));
    // For the record (tools/aba-rows.sh): the rows as stored.
    qInfo().noquote() << *ChildProcesses::storedRows(path, QStringLiteral("*"), true);
}

void KdeSessionTest::emptyDesktopEndsTheSession_data()
{
    QTest::addColumn<int>("awayMs");
    QTest::addColumn<QString>("rows");
    // Were the gap counted, the lengths would show it: 1.3 + 3 s for the first row, or 5.6 s for a
    // single one, both outside the first band.
    QTest::newRow("seconds on an empty desktop end it")
        << 3000 << QStringLiteral("%1|1.2|2.2\n%1|1.2|2.2\n").arg(terminal);
    QTest::newRow("a glance at one does not")
        << 300 << QStringLiteral("%1|2.8|5.5\n").arg(terminal);
}

void KdeSessionTest::emptyDesktopEndsTheSession()
{
    QFETCH(int, awayMs);
    QFETCH(QString, rows);
    KdeFocusSource focus;
    QSignalSpy loaded(&focus, &KdeFocusSource::scriptLoaded);
    QVERIFY(loaded.wait(5000));
    QVERIFY(activate(focus, terminal));

    // One file per data row, so the second run does not find the first one's sessions.
    const QString path = m_dir.filePath(QStringLiteral("empty-%1.db").arg(awayMs));
    DataStore store(path);
    QVERIFY(store.isOpen());
    AppTracker tracker(focus, store);
    tracker.startTracking();
    QCOMPARE(tracker.currentBundleID(), terminal);
    QTest::qWait(1300);
    QSignalSpy nothing(&focus, &FocusSource::nothingActive);
    QVERIFY(m_kwin.showDesktop(2));
    // The time away starts once the focus source has reported the empty desktop, not when the
    // script was sent.
    QTRY_COMPARE(nothing.size(), 1);
    QTest::qWait(awayMs);
    QVERIFY(m_kwin.showDesktop(1));
    // KWin gives the focus back to the window the desktop had.
    QTRY_VERIFY(focus.frontmostApplication().has_value());
    QCOMPARE(tracker.currentBundleID(), terminal);
    QTest::qWait(1300);
    tracker.stopTracking();
    QVERIFY(store.flush());

    const std::optional<QString> stored = rowLengths(path);
    QVERIFY(stored);
    QCOMPARE(*stored, rows);
    qInfo().noquote() << *ChildProcesses::storedRows(path, QStringLiteral("*"), true);
}

void KdeSessionTest::twoProcessesOfOneProgramAreOneSession()
{
    KdeFocusSource focus;
    QSignalSpy loaded(&focus, &KdeFocusSource::scriptLoaded);
    QVERIFY(loaded.wait(5000));
    QVERIFY(activate(focus, terminal));
    const qint64 first = focus.frontmostApplication()->pid;
    QProcess* second = m_clients.startWestonTerminal(m_socket);
    QVERIFY(second->waitForStarted());
    QVERIFY(activateProcess(focus, second->processId()));
    // Both windows are activated once before tracking, so neither is still mapping during the
    // timed part, and the first process is in front when it starts.
    QVERIFY(activateProcess(focus, first));

    const QString path = m_dir.filePath(QStringLiteral("two-processes.db"));
    DataStore store(path);
    QVERIFY(store.isOpen());
    AppTracker tracker(focus, store);
    QSignalSpy activated(&focus, &FocusSource::applicationActivated);
    tracker.startTracking();
    QTest::qWait(1300);
    QVERIFY(activateProcess(focus, second->processId()));
    QTest::qWait(1300);
    QVERIFY(activateProcess(focus, first));
    QTest::qWait(1300);
    tracker.stopTracking();
    QVERIFY(store.flush());
    // Later tests activate the first window of this class; with the second terminal gone there is
    // one again.
    m_clients.kill(second);

    const std::optional<QString> stored = rowLengths(path);
    QVERIFY(stored);
    QCOMPARE(*stored, QStringLiteral("%1|2.8|5.5\n").arg(terminal));
    // The source does follow the change of process, as activateProcess() has seen the new pid, but
    // it announces no new application.
    QCOMPARE(activated.size(), 0);
    qInfo().noquote() << *ChildProcesses::storedRows(path, QStringLiteral("*"), true);
}

void KdeSessionTest::aScriptLeftByACrashIsReplaced()
{
    // A crashed run leaves its script in KWin, reporting to a bus name that
    // is gone.
    QVERIFY(KWinDriver::run(plugin, KWinScript::source(QStringLiteral(":1.9999"))));
    QVERIFY(KWinDriver::isScriptLoaded(plugin));

    KdeFocusSource focus;
    QSignalSpy loaded(&focus, &KdeFocusSource::scriptLoaded);
    QVERIFY(loaded.wait(5000));
    QSignalSpy activated(&focus, &FocusSource::applicationActivated);
    // Whichever window was in front, at least one of these two calls is a real switch, so a report
    // must arrive.
    QVERIFY(activate(focus, flower));
    QVERIFY(activate(focus, terminal));
    QVERIFY(!activated.isEmpty());
}

void KdeSessionTest::withoutABusItSaysWhy()
{
    // A name that was never connected gives a disconnected QDBusConnection, even while the session
    // bus is running.
    const QDBusConnection none(QStringLiteral("chronvel-no-bus"));
    QVERIFY(!none.isConnected());
    KdeFocusSource focus(none);
    // Checked right after construction, without waiting for a signal: the source has to know at
    // once that it cannot follow the focus.
    QVERIFY(!focus.isFollowingFocus());
    QCOMPARE(focus.limitation(), QStringLiteral("Cannot see the active window on this desktop"));
    QVERIFY(!focus.frontmostApplication());
}

QTEST_MAIN(KdeSessionTest)
#include "tst_kde_session.moc"
