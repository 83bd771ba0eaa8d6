// The X11 focus source when the desktop is not (or no longer) what it needs: no
// display, no window manager yet, a window manager that leaves, a server
// that goes away. Each case runs on a server of the test's own.
#include "platform/XServer.h"
#include "platform/x11/X11FocusSource.h"

#include <QSignalSpy>
#include <QtTest>

// There is no shared desktop here, since the cases stop window managers and servers that other
// tests would need.
class X11LifecycleTest final : public QObject {
    Q_OBJECT

private slots:
    void withoutDisplayNothingIsKnown();
    void windowManagerMayComeAndGo();
    void brokenConnectionStopsListening();
};

void X11LifecycleTest::withoutDisplayNothingIsKnown()
{
    // A display number at which no server is expected, so the connection fails. The source still
    // has to be usable and give empty answers.
    X11FocusSource focus(":1999");
    QSignalSpy spy(&focus, &FocusSource::applicationActivated);
    QVERIFY(!focus.isFollowingFocus());
    QVERIFY(!focus.isListening());
    QCOMPARE(focus.frontmostApplication(), std::nullopt);
    QVERIFY(focus.runningApplications().isEmpty());
    QVERIFY(!focus.isCompositing());
    // Installed applications are still known.
    QVERIFY(focus.applicationPath(QStringLiteral("debian-xterm")));
}

void X11LifecycleTest::windowManagerMayComeAndGo()
{
    // Declared before the source, so the source is destroyed first.
    XServer server;
    QVERIFY(server.start());
    X11FocusSource focus(server.display().toLocal8Bit());
    QSignalSpy spy(&focus, &FocusSource::applicationActivated);
    // The two states differ here: the connection to the server stands, but without a window
    // manager there is no focus to follow.
    QVERIFY(!focus.isFollowingFocus());
    QVERIFY(focus.isListening());

    // The environment sends the program to this server instead of the display the test was started
    // on.
    const XClients::Window term = server.clients().startWindow(
        QStringLiteral("xterm"), QStringLiteral("lateTerm"), {}, server.environment());
    const XClients::Window calc = server.clients().startWindow(
        QStringLiteral("xcalc"), QStringLiteral("lateCalc"), {}, server.environment());
    QVERIFY(term.id && calc.id);
    QTest::qWait(200);
    // Windows exist by now, but that alone must not count as an activation.
    QCOMPARE(spy.count(), 0);
    QCOMPARE(focus.frontmostApplication(), std::nullopt);

    QProcess* wm = server.startWindowManager();
    QVERIFY(wm);
    QTRY_VERIFY(focus.isFollowingFocus());
    QVERIFY(XClients::activate(term.id, server.environment()));
    // Tests the last signal and not the count, because the new window manager may activate a
    // window on its own. last() is invalid on an empty spy, hence the order.
    QTRY_VERIFY(!spy.isEmpty() && spy.last().at(0).value<RunningApplication>().pid == term.pid);

    server.clients().kill(wm);
    QTRY_VERIFY(!focus.isFollowingFocus());
    // The terminal still runs, but the source must not go on naming it once nobody reports the
    // focus.
    QCOMPARE(focus.frontmostApplication(), std::nullopt);

    QVERIFY(server.startWindowManager());
    QTRY_VERIFY(focus.isFollowingFocus());
    // The spy still holds earlier activations, so only a rise in the count shows a new one.
    const qsizetype before = spy.count();
    QVERIFY(XClients::activate(calc.id, server.environment()));
    QTRY_VERIFY(spy.count() > before);
    QCOMPARE(spy.last().at(0).value<RunningApplication>().pid, calc.pid);
}

void X11LifecycleTest::brokenConnectionStopsListening()
{
    XServer server;
    QVERIFY(server.start());
    QVERIFY(server.startWindowManager());
    X11FocusSource focus(server.display().toLocal8Bit());
    QVERIFY(focus.isFollowingFocus());
    QVERIFY(focus.isListening());

    server.killServer();
    // The loss is noticed through the event loop and has to be waited for; the other answers must
    // be right as soon as it is.
    QTRY_VERIFY(!focus.isListening());
    QVERIFY(!focus.isFollowingFocus());
    QCOMPARE(focus.frontmostApplication(), std::nullopt);
    QVERIFY(focus.runningApplications().isEmpty());
}

QTEST_MAIN(X11LifecycleTest)
#include "tst_x11_lifecycle.moc"
