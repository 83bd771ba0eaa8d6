// A Wayland session with XWayland (scripts/wayland-fixture.sh --xwayland): the
// X server sees only its own windows and None while a native one is active,
// so an X11 backend would store every native minute against the last X11
// program. The backend chosen for the session reads the compositor instead.
#include "app/BackendChoice.h"
#include "app/UiPlatform.h"
#include "platform/UnavailableFocusSource.h"
#include "platform/XClients.h"
#include "platform/wayland/WlrFocusSource.h"
#include "store/DataStore.h"
#include "tracking/AppTracker.h"
#include "wayland/WaylandClients.h"

#include <QTemporaryDir>
#include <QtTest>

// Each case asks chooseBackend for a focus source, with an edited copy of the environment or with
// no argument, and checks what that source says about the active window. The storage case goes
// further: it puts an xterm under XWayland next to a native foot, lets an AppTracker record both
// through a DataStore, and reads the rows back from the database file. initTestCase comes first,
// because it checks the fixture and sets the environment that the later copies start from.
class XWaylandSessionTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void theCompositorIsAskedNotTheXServer();
    void nativeTimeIsNotStoredAgainstTheX11Program();
    void desktopsThatCannotTellTrackNothing_data();
    void desktopsThatCannotTellTrackNothing();

private:
    QTemporaryDir m_dir;
    WaylandClients m_clients;
    XClients m_xclients;
};

void XWaylandSessionTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY") && !qEnvironmentVariableIsEmpty("SWAYSOCK"),
             "run inside scripts/wayland-fixture.sh --xwayland");
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_DATA_DIRS", "/usr/share");
    // The last case compares the limitation text word for word in English, so the locale must not
    // come from the caller.
    qputenv("LC_ALL", "C");
}

void XWaylandSessionTest::theCompositorIsAskedNotTheXServer()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    // Taken out of the copy so that a platform inherited from the caller has no part in the xcb
    // answer checked below.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const std::unique_ptr<FocusSource> focus = chooseBackend(env).focus;
    QVERIFY(dynamic_cast<WlrFocusSource*>(focus.get()));
    QVERIFY(focus->limitation().isEmpty());
    // Our own windows go to XWayland.
    QCOMPARE(uiPlatformFor(env).value_or(QByteArray()), QByteArray("xcb"));
}

void XWaylandSessionTest::nativeTimeIsNotStoredAgainstTheX11Program()
{
    const XClients::Window xterm =
        m_xclients.startWindow(QStringLiteral("xterm"), QStringLiteral("xwTerm"));
    QVERIFY(xterm.id);
    m_clients.startFoot();
    QVERIFY(WaylandClients::waitForWindows(WaylandClients::foot, 1));
    // The xterm needs the focus before tracking starts, since the first stored row is expected to
    // be its own.
    QVERIFY(WaylandClients::swaymsg({QStringLiteral("[instance=\"xwTerm\"] focus")}));

    const std::unique_ptr<FocusSource> focus = chooseBackend().focus;
    const QString path = m_dir.filePath(QStringLiteral("store/data.db"));
    DataStore store(path);
    AppTracker tracker(*focus, store);
    QTRY_VERIFY(focus->frontmostApplication().has_value());
    tracker.startTracking();
    // The id given to an X11 window is not spelled out here; it is read from the tracker and
    // reused in the expected rows.
    const QString x11Id = tracker.currentBundleID();
    QVERIFY(!x11Id.isEmpty());
    QTest::qWait(1300);

    // The native window: the X server now says None and would keep the
    // xterm counting.
    QVERIFY(WaylandClients::focus(WaylandClients::foot));
    QTRY_COMPARE(tracker.currentBundleID(), QStringLiteral("foot"));
    QCOMPARE(XClients::activeWindow(), 0ul);
    QTest::qWait(2500);
    tracker.stopTracking();
    QVERIFY(store.flush()); // the store writes behind

    // The flags bound each length from both sides. The xterm had about 1.3 s, giving 1|1, and foot
    // about 2.5 s, giving 1|0. Had the xterm kept counting, its row would hold about 3.8 s and end
    // in 0.
    const std::optional<QString> rows = ChildProcesses::storedRows(
        path, QStringLiteral("bundleID, duration >= 1.0, duration < 2.0"));
    QVERIFY(rows);
    QCOMPARE(*rows, QStringLiteral("%1|1|1\nfoot|1|0\n").arg(x11Id));
}

void XWaylandSessionTest::desktopsThatCannotTellTrackNothing_data()
{
    QTest::addColumn<QStringList>("env");
    QTest::newRow("Wayland session without a compositor socket")
        << QStringList{"XDG_SESSION_TYPE=wayland",
                       "XDG_CURRENT_DESKTOP=", "WAYLAND_DISPLAY=/nonexistent/wayland-8"};
    QTest::newRow("unknown compositor without the protocol")
        << QStringList{"XDG_CURRENT_DESKTOP=Weston", "WAYLAND_DISPLAY=/nonexistent/wayland-9"};
}

void XWaylandSessionTest::desktopsThatCannotTellTrackNothing()
{
    QFETCH(QStringList, env);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("SWAYSOCK")); // else it is sway
    // Splits at the first equals sign only, so a value may contain more of them.
    // "XDG_CURRENT_DESKTOP=" yields an empty value, which replaces whatever the caller had set.
    for (const QString& entry : env)
        environment.insert(entry.section(QLatin1Char('='), 0, 0),
                           entry.section(QLatin1Char('='), 1));
    const std::unique_ptr<FocusSource> focus = chooseBackend(environment).focus;
    QVERIFY(dynamic_cast<UnavailableFocusSource*>(focus.get()));
    QCOMPARE(focus->limitation(), QStringLiteral("Cannot see the active window on this desktop"));
    QVERIFY(!focus->frontmostApplication());
}

QTEST_MAIN(XWaylandSessionTest)
#include "tst_xwayland_session.moc"
