// What each desktop session gets from the one choice of backend: the focus
// source, and the presence sources the backend adds once start-up is over.
// No desktop runs here: every server named is absent, so each backend shows
// its fallback.
#include "app/BackendChoice.h"
#include "platform/PresenceMonitor.h"
#include "platform/presence/LogindSource.h"

#include <QtTest>

// Qt Test runs the _data function first, then the test of the same name once for each row. The
// environment goes to chooseBackend as an argument, so a row describes a desktop without the
// process having to be started in one.
class BackendChoiceTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void eachSessionGetsItsBackend_data();
    void eachSessionGetsItsBackend();
};

void BackendChoiceTest::initTestCase()
{
    // No session bus: KWin cannot be asked, and nothing of ours is
    // registered on the bus of whoever runs the tests.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

void BackendChoiceTest::eachSessionGetsItsBackend_data()
{
    QTest::addColumn<QStringList>("env");
    QTest::addColumn<int>("idleSeconds");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QStringList>("presence");
    // An absolute path is used as it stands by the Wayland client library, so XDG_RUNTIME_DIR
    // plays no part and no running compositor can be reached by chance.
    const QString absent = QStringLiteral("WAYLAND_DISPLAY=/nonexistent/wayland-7");
    // The order counts as well as the names, because the test compares whole lists.
    const QStringList x11{"X11IdleSource", "X11ScreenSaverSource"};
    const QStringList wayland{"WaylandIdleSource"};
    QTest::newRow("X11 without its server")
        << QStringList{"DISPLAY=/nonexistent/x11-7"} << 300 << "X11FocusSource" << x11;
    QTest::newRow("X11 with idle time off: the screen saver still counts")
        << QStringList{"DISPLAY=/nonexistent/x11-7"} << 0 << "X11FocusSource" << x11;
    QTest::newRow("sway without its socket") << QStringList{"XDG_CURRENT_DESKTOP=sway", absent}
                                             << 300 << "UnavailableFocusSource" << wayland;
    QTest::newRow("unknown compositor") << QStringList{"XDG_CURRENT_DESKTOP=Weston", absent} << 300
                                        << "UnavailableFocusSource" << wayland;
    // With 0 seconds the Wayland row expects no source at all, while the X11 row above keeps both
    // of its own.
    QTest::newRow("Wayland with idle time off") << QStringList{"XDG_CURRENT_DESKTOP=sway", absent}
                                                << 0 << "UnavailableFocusSource" << QStringList{};
    QTest::newRow("Plasma without a session bus") << QStringList{"XDG_CURRENT_DESKTOP=KDE", absent}
                                                  << 300 << "UnavailableFocusSource" << wayland;
    // GNOME expects its own focus class even with no Shell to talk to, unlike the sway and Plasma
    // rows, which expect UnavailableFocusSource.
    QTest::newRow("GNOME Shell") << QStringList{"XDG_CURRENT_DESKTOP=GNOME", absent} << 300
                                 << "GnomeFocusSource" << QStringList{"MutterIdleSource"};
    QTest::newRow("GNOME Shell with idle time off")
        << QStringList{"XDG_CURRENT_DESKTOP=GNOME", absent} << 0 << "GnomeFocusSource"
        << QStringList{};
}

void BackendChoiceTest::eachSessionGetsItsBackend()
{
    QFETCH(QStringList, env);
    QFETCH(int, idleSeconds);
    QFETCH(QString, focus);
    QFETCH(QStringList, presence);
    QProcessEnvironment environment;
    // Only the first "=" splits an entry, so a value may itself contain one. The environment
    // starts empty and takes nothing from the desktop the tests run on.
    for (const QString& entry : env)
        environment.insert(entry.section(QLatin1Char('='), 0, 0),
                           entry.section(QLatin1Char('='), 1));

    const DesktopBackend backend = chooseBackend(environment);
    QVERIFY(backend.focus);
    // The class name comes from the meta-object, so it is that of the most derived class with
    // Q_OBJECT; a source class without the macro would show up under its base's name.
    QCOMPARE(QString::fromLatin1(backend.focus->metaObject()->className()), focus);

    PresenceMonitor monitor;
    LogindSource logind(QDBusConnection::systemBus());
    QStringList added;
    // The callable may be empty. The list then stays empty, which is what the rows without
    // presence sources expect.
    if (backend.addPresenceSources)
        backend.addPresenceSources(monitor, std::chrono::seconds(idleSeconds), logind);
    // Children come back in the order they were added. Only direct children count, so an object
    // that a source owns does not appear as a source of the monitor.
    for (const PresenceSource* source :
         monitor.findChildren<PresenceSource*>(QString(), Qt::FindDirectChildrenOnly))
        added << QString::fromLatin1(source->metaObject()->className());
    QCOMPARE(added, presence);
}

QTEST_MAIN(BackendChoiceTest)
#include "tst_backend_choice.moc"
