// What the X11 focus source does for our own windows: keeping a window on every
// virtual desktop, and telling whether a compositing manager runs.
#include "platform/XClients.h"
#include "platform/x11/X11FocusSource.h"

#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

// The checks look from outside, through xprop, xwininfo and xdotool, so they see what the server
// and the window manager made of a request. They need a window manager with at least three
// desktops, starting on desktop 0, and no compositor running at the start.
class X11WindowServicesTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void showOnAllDesktopsKeepsWindowOnEveryDesktop();
    void compositingFollowsTheCompositor();

private:
    XClients m_clients;
    XClients::Window m_term;
    X11FocusSource m_focus;
};

void X11WindowServicesTest::initTestCase()
{
    // A failure in initTestCase() makes Qt Test skip the other tests, which all depend on this
    // source.
    QVERIFY(m_focus.isFollowingFocus());
    // An ordinary window that stays on its own desktop, to compare the test's windows with.
    m_term = m_clients.startWindow(QStringLiteral("xterm"), QStringLiteral("servicesTerm"),
                                   {QStringLiteral("-geometry"), QStringLiteral("40x10+0+0")});
    QVERIFY(m_term.id);
}

void X11WindowServicesTest::showOnAllDesktopsKeepsWindowOnEveryDesktop()
{
    // xprop prints "_NET_WM_DESKTOP(CARDINAL) = 2"; the part after the equals sign, trimmed, is
    // "2". A failed run gives an empty string.
    const auto desktopOf = [](WId window) {
        return XClients::run(QStringLiteral("xprop"),
                             {QStringLiteral("-id"), QString::number(window),
                              QStringLiteral("_NET_WM_DESKTOP")})
            .value_or(QString())
            .section(QLatin1Char('='), 1)
            .trimmed();
    };
    const auto viewable = [](unsigned long window) {
        return XClients::run(QStringLiteral("xwininfo"),
                             {QStringLiteral("-id"), QString::number(window)})
            .value_or(QString())
            .contains(QLatin1String("IsViewable"));
    };

    // One window asks once it is mapped, the other before it is.
    QWindow mapped, unmapped;
    mapped.resize(100, 100);
    mapped.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mapped));
    m_focus.showOnAllDesktops(&mapped);
    unmapped.resize(100, 100);
    // create() makes the native window without mapping it, so the request below comes before the
    // window manager handles the window.
    unmapped.create();
    m_focus.showOnAllDesktops(&unmapped);
    unmapped.show();
    QVERIFY(QTest::qWaitForWindowExposed(&unmapped));

    // 4294967295 is 0xFFFFFFFF, which the window manager specification uses for "on all desktops".
    // The window manager acts in its own time, hence the retries.
    for (const QWindow* window : {&mapped, &unmapped})
        QTRY_COMPARE(desktopOf(window->winId()), QStringLiteral("4294967295"));
    QVERIFY(XClients::xdotool({QStringLiteral("set_desktop"), QStringLiteral("2")}));
    // The terminal's disappearance shows that the switch is complete. Without this wait the two
    // checks below could pass while desktop 0 was still showing.
    QTRY_VERIFY(!viewable(m_term.id));
    QVERIFY(viewable(mapped.winId()));
    QVERIFY(viewable(unmapped.winId()));
    // Going back leaves the session on the desktop where it began.
    QVERIFY(XClients::xdotool({QStringLiteral("set_desktop"), QStringLiteral("0")}));
    QTRY_VERIFY(viewable(m_term.id));

    // A mapped window is also kept out of task bars and pagers.
    const auto stateOf = [](WId window) {
        return XClients::run(QStringLiteral("xprop"),
                             {QStringLiteral("-id"), QString::number(window),
                              QStringLiteral("_NET_WM_STATE")})
            .value_or(QString());
    };
    QTRY_VERIFY(stateOf(mapped.winId()).contains(QLatin1String("_NET_WM_STATE_SKIP_TASKBAR")));
    QVERIFY(stateOf(mapped.winId()).contains(QLatin1String("_NET_WM_STATE_SKIP_PAGER")));
}

void X11WindowServicesTest::compositingFollowsTheCompositor()
{
    QSignalSpy spy(&m_focus, &FocusSource::compositingChanged);
    QVERIFY(!m_focus.isCompositing());

    QProcess* compositor = m_clients.start(QStringLiteral("xcompmgr"), {});
    QTRY_VERIFY(m_focus.isCompositing());
    // One change, one signal: the count is 1 after the start and 2 after the end, so a repeated
    // announcement of the same state would fail.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().at(0).toBool(), true);

    m_clients.kill(compositor);
    QTRY_VERIFY(!m_focus.isCompositing());
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.last().at(0).toBool(), false);
}

QTEST_MAIN(X11WindowServicesTest)
#include "tst_x11_window_services.moc"
