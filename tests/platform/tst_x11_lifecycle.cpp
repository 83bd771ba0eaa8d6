// The X11 workspace when the desktop is not (or no longer) what it needs: no
// display, no window manager yet, a window manager that leaves, a server
// that goes away. Each case runs on a server of the test's own.
#include "platform/XServer.h"
#include "platform/x11/X11Workspace.h"

#include <QSignalSpy>
#include <QtTest>

class X11LifecycleTest final : public QObject {
    Q_OBJECT

private slots:
    void withoutDisplayNothingIsKnown();
    void windowManagerMayComeAndGo();
    void brokenConnectionStopsListening();
};

void X11LifecycleTest::withoutDisplayNothingIsKnown()
{
    X11Workspace workspace(":1999");
    QSignalSpy spy(&workspace, &Workspace::applicationActivated);
    QVERIFY(!workspace.isFollowingFocus());
    QVERIFY(!workspace.isListening());
    QCOMPARE(workspace.frontmostApplication(), std::nullopt);
    QVERIFY(workspace.runningApplications().isEmpty());
    QVERIFY(!workspace.isCompositing());
    // Installed applications are still known.
    QVERIFY(workspace.applicationPath(QStringLiteral("debian-xterm")));
}

void X11LifecycleTest::windowManagerMayComeAndGo()
{
    XServer server;
    QVERIFY(server.start());
    X11Workspace workspace(server.display().toLocal8Bit());
    QSignalSpy spy(&workspace, &Workspace::applicationActivated);
    QVERIFY(!workspace.isFollowingFocus());
    QVERIFY(workspace.isListening());

    const XClients::Window term = server.clients().startWindow(
        QStringLiteral("xterm"), QStringLiteral("lateTerm"), {}, server.environment());
    const XClients::Window calc = server.clients().startWindow(
        QStringLiteral("xcalc"), QStringLiteral("lateCalc"), {}, server.environment());
    QVERIFY(term.id && calc.id);
    QTest::qWait(200);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(workspace.frontmostApplication(), std::nullopt);

    QProcess* wm = server.startWindowManager();
    QVERIFY(wm);
    QTRY_VERIFY(workspace.isFollowingFocus());
    QVERIFY(XClients::activate(term.id, server.environment()));
    QTRY_VERIFY(!spy.isEmpty() && spy.last().at(0).value<RunningApplication>().pid == term.pid);

    server.clients().kill(wm);
    QTRY_VERIFY(!workspace.isFollowingFocus());
    QCOMPARE(workspace.frontmostApplication(), std::nullopt);

    QVERIFY(server.startWindowManager());
    QTRY_VERIFY(workspace.isFollowingFocus());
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
    X11Workspace workspace(server.display().toLocal8Bit());
    QVERIFY(workspace.isFollowingFocus());
    QVERIFY(workspace.isListening());

    server.killServer();
    QTRY_VERIFY(!workspace.isListening());
    QVERIFY(!workspace.isFollowingFocus());
    QCOMPARE(workspace.frontmostApplication(), std::nullopt);
    QVERIFY(workspace.runningApplications().isEmpty());
}

QTEST_MAIN(X11LifecycleTest)
#include "tst_x11_lifecycle.moc"
