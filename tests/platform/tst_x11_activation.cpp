// Activations on a real X server, window manager and programs: one for each
// switch to another process, none within a process or while nothing is active.
#include "platform/X11TestDesktop.h"

#include <QWindow>
#include <QtTest>

// The desktop with its programs is set up once and shared by all tests, so each test has to leave
// those programs running. The focus source is new for each.
class X11ActivationTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void activationsFollowSwitchesBetweenPrograms();
    void windowsOfOneProcessAreOneApplication();
    void noActiveWindowIsNotAnActivation();
    void runningApplicationsFollowTheClientList();

private:
    X11TestDesktop m_desktop;
    std::unique_ptr<X11FocusSource> m_focus;
};

void X11ActivationTest::initTestCase()
{
    QVERIFY(m_desktop.setUp());
}

void X11ActivationTest::init()
{
    m_focus = std::make_unique<X11FocusSource>();
    // Without a window manager to follow, the tests below would just wait for activations until
    // they time out.
    QVERIFY(m_focus->isFollowingFocus());
}

void X11ActivationTest::cleanup()
{
    m_focus.reset();
    qputenv("LC_ALL", "C");
    qunsetenv("LANGUAGE");
}

void X11ActivationTest::activationsFollowSwitchesBetweenPrograms()
{
    // Done before the spy exists, so this activation is not counted and the first switch below is
    // a real change of program.
    QVERIFY(X11TestDesktop::makeFront(*m_focus, m_desktop.term));
    QSignalSpy spy(m_focus.get(), &FocusSource::applicationActivated);
    // Neighbours in this list have to differ, and the first from the terminal, because going to
    // the program already in front gives no activation. Xedit is a window class: that program has
    // no desktop entry to take an id from.
    const struct {
        XClients::Window window;
        QString bundleID;
    } switches[] = {{m_desktop.calc, X11TestDesktop::calcEntryId},
                    {m_desktop.edit, QStringLiteral("Xedit")},
                    {m_desktop.term, QStringLiteral("debian-xterm")},
                    {m_desktop.calc, X11TestDesktop::calcEntryId}};
    for (const auto& expected : switches) {
        QVERIFY(X11TestDesktop::switchTo(expected.window.id, spy));
        QCOMPARE(X11TestDesktop::lastActivation(spy).pid, expected.window.pid);
        QCOMPARE(X11TestDesktop::lastActivation(spy).bundleID, expected.bundleID);
        // The state that can be asked for has to agree with the signal just received.
        QCOMPARE(m_focus->frontmostApplication()->bundleID, expected.bundleID);
    }
    // An activation too many cannot be waited for, so give it time to arrive before counting.
    QTest::qWait(200);
    QCOMPARE(spy.count(), 4);
}

void X11ActivationTest::windowsOfOneProcessAreOneApplication()
{
    // Two top-level windows of this very process, which has no desktop
    // entry: its icon is the one its windows carry.
    QWindow first, second;
    QPixmap blue(16, 16);
    blue.fill(QColor(0, 0, 255));
    first.setIcon(QIcon(blue));
    second.setIcon(QIcon(blue));
    for (QWindow* window : {&first, &second}) {
        window->setGeometry(0, 300, 200, 120);
        window->show();
        // A window has to be on screen before the window manager can be asked to activate it.
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    // Another process has to be in front first, or going to the first window would be no switch.
    QVERIFY(X11TestDesktop::makeFront(*m_focus, m_desktop.calc));
    QSignalSpy spy(m_focus.get(), &FocusSource::applicationActivated);

    QVERIFY(X11TestDesktop::switchTo(first.winId(), spy));
    QCOMPARE(X11TestDesktop::lastActivation(spy).pid, QCoreApplication::applicationPid());
    QVERIFY(XClients::activate(second.winId()));
    // Proves that the second window really became active, so that the unchanged count below means
    // a switch without a signal and not a switch that failed.
    QTRY_COMPARE(XClients::activeWindow(), (unsigned long)second.winId());
    QTest::qWait(200);
    QCOMPARE(spy.count(), 1);

    QList<RunningApplication> ours;
    for (const RunningApplication& app : m_focus->runningApplications()) {
        if (app.pid == QCoreApplication::applicationPid())
            ours << app;
    }
    // Two windows, but one entry in the list of programs.
    QCOMPARE(ours.size(), 1);
    const QImage icon = ours.first().icon.pixmap(16, 16).toImage();
    QVERIFY(!icon.isNull());
    // The middle of the icon, away from edges that scaling could blend.
    QCOMPARE(QColor(icon.pixel(8, 8)), QColor(0, 0, 255));
}

void X11ActivationTest::noActiveWindowIsNotAnActivation()
{
    QVERIFY(X11TestDesktop::makeFront(*m_focus, m_desktop.term));
    QSignalSpy spy(m_focus.get(), &FocusSource::applicationActivated);

    XClients::clickDesktop();
    // Zero is the answer when no window is active.
    QTRY_COMPARE(XClients::activeWindow(), 0ul);
    QTest::qWait(200);
    QCOMPARE(spy.count(), 0);
    // The last program stays the frontmost one while nothing is active. value_or() makes a missing
    // one fail the comparison, as dereferencing an empty optional is undefined.
    QCOMPARE(m_focus->frontmostApplication().value_or(RunningApplication{}).pid,
             m_desktop.term.pid);

    // Back to the same program: the session never ended.
    QVERIFY(XClients::activate(m_desktop.term.id));
    QTest::qWait(200);
    QCOMPARE(spy.count(), 0);

    XClients::clickDesktop();
    QTRY_COMPARE(XClients::activeWindow(), 0ul);
    // From the empty desktop to a different program: one activation, with none for the time
    // between.
    QVERIFY(X11TestDesktop::switchTo(m_desktop.calc.id, spy));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(X11TestDesktop::lastActivation(spy).pid, m_desktop.calc.pid);
}

void X11ActivationTest::runningApplicationsFollowTheClientList()
{
    // Asks the source anew on each call, so QTRY_COMPARE can repeat it until the list has caught
    // up.
    const auto pids = [this] {
        QList<qint64> pids;
        for (const RunningApplication& app : m_focus->runningApplications())
            pids << app.pid;
        return pids;
    };
    QList<qint64> before = pids();
    // Each shared program is listed once, which makes this list a sound base for the comparisons
    // below.
    for (const qint64 pid : {m_desktop.term.pid, m_desktop.calc.pid, m_desktop.edit.pid})
        QCOMPARE(before.count(pid), 1);

    // A second terminal shares the desktop entry of the first but is a process of its own, so it
    // gets its own place in the list.
    const XClients::Window extra =
        m_desktop.clients.startWindow(QStringLiteral("xterm"), QStringLiteral("chronvelExtra"));
    QVERIFY(extra.id);
    // The newest client comes last in the window manager's list.
    QTRY_COMPARE(pids(), before + QList<qint64>{extra.pid});
    QCOMPARE(m_focus->runningApplications().last().bundleID, QStringLiteral("debian-xterm"));

    m_desktop.clients.kill(extra.process);
    QTRY_COMPARE(pids(), before);
}

// Not the guiless variant used for tests without windows: QWindow and QPixmap need a
// QGuiApplication.
QTEST_MAIN(X11ActivationTest)
#include "tst_x11_activation.moc"
