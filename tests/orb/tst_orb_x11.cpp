// The orb on a real X server with a real window manager (openbox), inside
// the X11 fixture. The production request for all desktops belongs to the
// X11 backend; here a small stand-in makes the same EWMH request.
#include "OrbFixture.h"
#include "detail/OrbDetailPanel.h"
#include "floating/OrbPlacement.h"
#include "orb/OrbPanel.h"
#include "orb/OrbWindowManager.h"
#include "platform/x11/X11FocusSource.h"

#include <QMouseEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* connection()
{
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_window_t root()
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

xcb_atom_t atom(const char* name)
{
    auto* reply = xcb_intern_atom_reply(
        connection(), xcb_intern_atom(connection(), 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return a;
}

QList<uint32_t> cardinals(xcb_window_t window, const char* name)
{
    auto* reply = xcb_get_property_reply(
        connection(), xcb_get_property(connection(), 0, window, atom(name), XCB_ATOM_ANY, 0, 1024),
        nullptr);
    QList<uint32_t> values;
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            values.append(data[i]);
    }
    free(reply);
    return values;
}

bool viewable(xcb_window_t window)
{
    auto* reply = xcb_get_window_attributes_reply(
        connection(), xcb_get_window_attributes(connection(), window), nullptr);
    const bool result = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    free(reply);
    return result;
}

uint32_t activeWindow()
{
    const QList<uint32_t> v = cardinals(root(), "_NET_ACTIVE_WINDOW");
    return v.isEmpty() ? 0 : v.first();
}

int xdotool(const QStringList& args)
{
    return QProcess::execute("xdotool", args);
}

// What the X11 backend does: _NET_WM_DESKTOP = all, as a property for a
// window not yet mapped and as a request to the window manager for one that is.
class StickyFocusSource final : public FocusSource {
public:
    std::optional<RunningApplication> frontmostApplication() const override { return {}; }
    QList<RunningApplication> runningApplications() const override { return {}; }
    std::optional<QString> applicationPath(const QString&) const override { return {}; }
    QIcon iconForFile(const QString&) const override { return {}; }
    bool openURL(const QUrl&) override { return false; }
    void showOnAllDesktops(QWindow* window) override
    {
        const uint32_t all = 0xFFFFFFFF;
        const auto id = xcb_window_t(window->winId());
        const xcb_atom_t desktop = atom("_NET_WM_DESKTOP");
        xcb_change_property(connection(), XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32,
                            1, &all);
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = desktop;
        event.data.data32[0] = all;
        event.data.data32[1] = 2;
        xcb_send_event(connection(), 0, root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(connection());
    }
};

// Where the X server has a window, asked of the server itself: the position
// Qt records can be stale (see OrbPanel::placeAt).
QPoint serverPosition(xcb_window_t window)
{
    QProcess where;
    where.start("xdotool", {"getwindowgeometry", "--shell", QString::number(window)});
    where.waitForFinished(5000);
    QPoint at;
    for (const QString& line : QString(where.readAllStandardOutput()).split('\n')) {
        if (line.startsWith("X="))
            at.setX(line.mid(2).toInt());
        if (line.startsWith("Y="))
            at.setY(line.mid(2).toInt());
    }
    return at;
}

// The bounding box of a window's input shape, as the server has it.
QRect inputShapeBounds(xcb_window_t window)
{
    auto* reply = xcb_shape_get_rectangles_reply(
        connection(), xcb_shape_get_rectangles(connection(), window, XCB_SHAPE_SK_INPUT), nullptr);
    QRect bounds;
    if (reply) {
        const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply);
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
            bounds |= QRect(r[i].x, r[i].y, r[i].width, r[i].height);
    }
    free(reply);
    return bounds;
}

// The screen as the user sees it: with a compositor, what it has painted.
QImage screen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// The largest difference of one channel between two colours.
int distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// Points of a window's rectangle (origin, size) where nothing of ours may
// show: its corners, and along each side 4, 12 and 20 px outside it, where a
// compositor's shadow falls.
QList<QPoint> besideTheWindow(QPoint origin, QSize size, bool corners)
{
    QList<QPoint> points;
    const int w = size.width();
    const int h = size.height();
    if (corners) {
        for (const QPoint corner : {QPoint(3, 3), QPoint(w - 4, 3), QPoint(3, h - 4),
                                    QPoint(w - 4, h - 4), QPoint(12, 12), QPoint(w - 13, h - 13)})
            points << origin + corner;
    }
    for (const int out : {4, 12, 20}) {
        for (const int along : {w / 4, w / 2, 3 * w / 4})
            points << origin + QPoint(along, -out) << origin + QPoint(along, h - 1 + out);
        for (const int along : {h / 4, h / 2, 3 * h / 4})
            points << origin + QPoint(-out, along) << origin + QPoint(w - 1 + out, along);
    }
    return points;
}

// The points where the screen now differs from what it showed before, as
// "x,y: before -> now".
QStringList changedAt(const QImage& before, const QImage& now, const QList<QPoint>& points)
{
    QStringList changed;
    for (const QPoint p : points) {
        if (!before.rect().contains(p))
            continue;
        const QRgb a = before.pixel(p);
        const QRgb b = now.pixel(p);
        if (distance(a, b) > 6)
            changed << QStringLiteral("%1,%2: %3 -> %4")
                           .arg(p.x())
                           .arg(p.y())
                           .arg(QColor(a).name(), QColor(b).name());
    }
    return changed;
}

// The top-level windows from the bottom of the stack to the top.
QList<xcb_window_t> stackingOrder()
{
    auto* reply = xcb_query_tree_reply(connection(), xcb_query_tree(connection(), root()), nullptr);
    QList<xcb_window_t> windows;
    if (reply) {
        const xcb_window_t* children = xcb_query_tree_children(reply);
        for (int i = 0; i < xcb_query_tree_children_length(reply); ++i)
            windows.append(children[i]);
    }
    free(reply);
    return windows;
}

// The top-level window that holds this one: a window manager's frame, or the
// window itself.
xcb_window_t topLevel(xcb_window_t window)
{
    for (;;) {
        auto* reply =
            xcb_query_tree_reply(connection(), xcb_query_tree(connection(), window), nullptr);
        const xcb_window_t parent = reply ? reply->parent : xcb_window_t(XCB_WINDOW_NONE);
        free(reply);
        if (parent == XCB_WINDOW_NONE || parent == root())
            return window;
        window = parent;
    }
}

// A window that counts the presses it gets.
class PressCounter final : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

} // namespace

class TestOrbX11 final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void clickDoesNotActivateAndOrbStaysOnTop();
    void onEveryDesktop();
    void clickBesideTheBallReachesTheWindowBelow();
    void dragKeepsTheBallUnderThePointer_data();
    void dragKeepsTheBallUnderThePointer();
    void noCardUnderCompositorShadows_data();
    void noCardUnderCompositorShadows();
    void staysOverAFullscreenWindow();

private:
    OrbFixture m_f;
    StickyFocusSource m_focus;
    std::unique_ptr<OrbWindowManager> m_manager;
    QProcess m_xterm;
};

void TestOrbX11::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == "xcb", "needs an X display");
    QVERIFY(!cardinals(root(), "_NET_SUPPORTING_WM_CHECK").isEmpty()); // a window manager runs
    // Away from where the orb will be: "mousemove --sync" onto the spot
    // where the pointer already is waits for a motion that never comes.
    xdotool({"mousemove", "600", "600"});
    m_manager = std::make_unique<OrbWindowManager>(m_f.tracker, m_f.store, m_focus);
    m_manager->setup();
    QVERIFY(QTest::qWaitForWindowExposed(m_manager->orbPanel()));
}

void TestOrbX11::cleanupTestCase()
{
    xdotool({"set_desktop", "0"});
    m_manager->teardown();
    if (m_xterm.state() != QProcess::NotRunning) {
        m_xterm.kill();
        m_xterm.waitForFinished();
    }
}

void TestOrbX11::clickDoesNotActivateAndOrbStaysOnTop()
{
    m_xterm.start("xterm", {"-geometry", "200x60+0+0"});
    QVERIFY(m_xterm.waitForStarted());
    QProcess search;
    search.start("xdotool", {"search", "--sync", "--onlyvisible", "--pid",
                             QString::number(m_xterm.processId())});
    QVERIFY(search.waitForFinished(10000));
    const QString xterm = QString(search.readAllStandardOutput()).split('\n').first().trimmed();
    QVERIFY(!xterm.isEmpty());
    QCOMPARE(xdotool({"windowactivate", "--sync", xterm}), 0);
    QTRY_COMPARE(activeWindow(), xterm.toUInt());

    // The xterm is above the orb's position now; the orb is still on top.
    const auto orb = uint32_t(m_manager->orbPanel()->winId());
    const QList<uint32_t> stacking = cardinals(root(), "_NET_CLIENT_LIST_STACKING");
    QVERIFY(stacking.indexOf(orb) > stacking.indexOf(xterm.toUInt()));

    const QPoint centre = serverPosition(orb) + QPoint(OrbLayers::side / 2, OrbLayers::side / 2);
    xdotool({"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y())});
    xdotool({"click", "1"});
    QTRY_VERIFY(m_manager->isDetailVisible());
    QVERIFY(QTest::qWaitForWindowExposed(m_manager->detailPanel()));
    // Placed beside where the orb really is.
    const QRect real(centre - QPoint(35, 35), QSize(70, 70));
    QCOMPARE(m_manager->detailPanel()->bodyGeometry(),
             OrbPlacement::detailFrame(real, OrbWindowManager::availableArea(real.center())));
    QTest::qWait(300);
    QCOMPARE(activeWindow(), xterm.toUInt());
    QVERIFY(!QGuiApplication::focusWindow());
    xdotool({"click", "1"});
    QTRY_VERIFY(!m_manager->isDetailVisible());
    QCOMPARE(activeWindow(), xterm.toUInt());
}

// Openbox ignores the sticky state and puts a window that is shown again on
// the current desktop, so each show asks for all desktops. A tool window
// that does not ask serves as the control.
void TestOrbX11::onEveryDesktop()
{
    QVERIFY(cardinals(root(), "_NET_NUMBER_OF_DESKTOPS").value(0) >= 2);
    QWidget control(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    control.resize(50, 50);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    m_manager->showDetail();
    m_manager->hideDetail();
    m_manager->showDetail(); // the desktop a hidden window had is forgotten
    QVERIFY(QTest::qWaitForWindowExposed(m_manager->detailPanel()));
    const auto orb = xcb_window_t(m_manager->orbPanel()->winId());
    const auto detail = xcb_window_t(m_manager->detailPanel()->winId());

    QCOMPARE(xdotool({"set_desktop", "1"}), 0);
    QTRY_COMPARE(cardinals(root(), "_NET_CURRENT_DESKTOP").value(0), 1u);
    QTRY_VERIFY(!viewable(xcb_window_t(control.winId())));
    QVERIFY(viewable(orb));
    QVERIFY(viewable(detail));
    QCOMPARE(cardinals(orb, "_NET_WM_DESKTOP").value(0), 0xFFFFFFFFu);
    xdotool({"set_desktop", "0"});
    QTRY_COMPARE(cardinals(root(), "_NET_CURRENT_DESKTOP").value(0), 0u);

    // Hidden for longer, the panel gives back its native window; the one
    // made at the next show is another X window, and on every desktop too.
    m_manager->hideDetail();
    QTRY_VERIFY(!m_manager->detailPanel()->windowHandle());
    m_manager->showDetail();
    QVERIFY(QTest::qWaitForWindowExposed(m_manager->detailPanel()));
    const auto remade = xcb_window_t(m_manager->detailPanel()->winId());
    QVERIFY(remade != detail);
    // Made anew, it still refuses the focus (the control window above may
    // have taken it).
    QTest::qWait(300);
    QVERIFY(QGuiApplication::focusWindow() != m_manager->detailPanel()->windowHandle());
    QCOMPARE(xdotool({"set_desktop", "1"}), 0);
    QTRY_COMPARE(cardinals(root(), "_NET_CURRENT_DESKTOP").value(0), 1u);
    QTRY_VERIFY(viewable(remade));
    xdotool({"set_desktop", "0"});
    QTRY_COMPARE(cardinals(root(), "_NET_CURRENT_DESKTOP").value(0), 0u);
    m_manager->hideDetail();
}

// The orb's window is larger than the ball, for the glow; with a compositor
// (real xcompmgr) its corners are drawn see-through, and the input shape that
// the X11 backend sets lets a click there reach the window below.
void TestOrbX11::clickBesideTheBallReachesTheWindowBelow()
{
    const std::unique_ptr<FocusSource> focus = std::make_unique<X11FocusSource>();
    QProcess compositor;
    compositor.start("xcompmgr", {});
    QVERIFY(compositor.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(focus->isCompositing(), 10000);

    PressCounter below;
    // Above the xterm of the earlier test, which keeps the focus; the orb,
    // shown later in the same layer, is above it.
    below.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    below.setGeometry(250, 250, 250, 250);
    below.show();
    QVERIFY(QTest::qWaitForWindowExposed(&below));
    OrbPanel orb(m_f.tracker, *focus);
    QSignalSpy clicked(&orb, &OrbPanel::clicked);
    orb.placeAt(QPoint(300, 300));
    orb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&orb));
    const auto id = xcb_window_t(orb.winId());
    QTRY_COMPARE(inputShapeBounds(id), OrbLayers::hitArea().boundingRect());

    const QPoint window = serverPosition(id);
    const QPoint corner = window + QPoint(3, 3);
    const QPoint ball = window + QPoint(OrbLayers::side / 2, OrbLayers::side / 2);
    // The ball first: a click on the window below raises it (openbox).
    xdotool({"mousemove", "--sync", QString::number(ball.x()), QString::number(ball.y())});
    xdotool({"click", "1"});
    QTRY_COMPARE(clicked.count(), 1);
    QCOMPARE(below.presses, 0);
    xdotool({"mousemove", "--sync", QString::number(corner.x()), QString::number(corner.y())});
    xdotool({"click", "1"});
    QTRY_COMPARE(below.presses, 1);
    QCOMPARE(clicked.count(), 1);

    orb.close();
    compositor.terminate();
    QVERIFY(compositor.waitForFinished(5000));
}

void TestOrbX11::dragKeepsTheBallUnderThePointer_data()
{
    QTest::addColumn<QList<QPoint>>("path"); // where the pointer goes, in order
    QTest::addColumn<bool>("flick");         // released with the last movement
    QTest::newRow("across the screen")
        << QList<QPoint>{{1000, 200}, {700, 400}, {400, 500}} << false;
    QTest::newRow("to the left edge") << QList<QPoint>{{300, 400}, {40, 400}, {3, 400}} << false;
    QTest::newRow("to the bottom-right corner")
        << QList<QPoint>{{900, 600}, {1240, 770}, {1277, 797}} << false;
    QTest::newRow("to the top edge") << QList<QPoint>{{600, 100}, {600, 2}} << false;
    QTest::newRow("a fast flick") << QList<QPoint>{{200, 650}} << true;
}

// The point of the ball that was pressed stays under the pointer at every
// step of the drag, at the screen's edges too, and where the button comes up.
void TestOrbX11::dragKeepsTheBallUnderThePointer()
{
    QFETCH(QList<QPoint>, path);
    QFETCH(bool, flick);
    OrbPanel* orb = m_manager->orbPanel();
    orb->placeAt(QPoint(1000, 300));
    QTRY_COMPARE(orb->bodyGeometry().topLeft(), QPoint(1000, 300));
    const auto id = xcb_window_t(orb->winId());
    const QPoint pressAt = orb->bodyGeometry().center();
    QTRY_COMPARE(serverPosition(id), orb->pos());
    const QPoint grip = pressAt - serverPosition(id);
    const auto at = [](QPoint p) {
        return QStringList{QString::number(p.x()), QString::number(p.y())};
    };
    QCOMPARE(xdotool(QStringList{"mousemove", "--sync"} + at(pressAt)), 0);
    QCOMPARE(xdotool({"mousedown", "1"}), 0);
    for (qsizetype i = 0; i < path.size(); ++i) {
        const bool last = i == path.size() - 1;
        QStringList args = QStringList{"mousemove", "--sync"} + at(path[i]);
        if (flick && last)
            args << "mouseup"
                 << "1";
        QCOMPARE(xdotool(args), 0);
        QTRY_COMPARE(serverPosition(id) + grip, path[i]);
    }
    if (!flick)
        QCOMPARE(xdotool({"mouseup", "1"}), 0);
    QTest::qWait(300);
    QCOMPARE(serverPosition(id) + grip, path.last());
}

void TestOrbX11::noCardUnderCompositorShadows_data()
{
    QTest::addColumn<QStringList>("compositor");
    QTest::newRow("picom --shadow") << QStringList{"picom", "--shadow"};
    QTest::newRow("xcompmgr -c") << QStringList{"xcompmgr", "-c"};
}

// Compositors that give every window a shadow must leave ours without one:
// the orb's window is a square larger than the ball, the panel's larger than
// its card, both transparent outside what they draw. Around the ball and the
// panel the screen shows what it showed before they appeared: no dark
// square, no card corners, no frame. xcompmgr -c made its shadow in some
// starts only, so the windows are shown anew several times.
void TestOrbX11::noCardUnderCompositorShadows()
{
    QFETCH(QStringList, compositor);
    const std::unique_ptr<FocusSource> focus = std::make_unique<X11FocusSource>();
    QProcess process;
    process.start(compositor.first(), compositor.mid(1));
    QVERIFY2(process.waitForStarted(), qPrintable(compositor.first()));
    QTRY_VERIFY_WITH_TIMEOUT(focus->isCompositing(), 10000);
    xdotool({"mousemove", "--sync", "5", "795"});
    QTest::qWait(1000);

    const QPoint ballAt(500, 200);
    for (int start = 0; start < 5; ++start) {
        const QImage before = screen();
        OrbPanel orb(m_f.tracker, *focus);
        orb.placeAt(ballAt);
        orb.show();
        QVERIFY(QTest::qWaitForWindowExposed(&orb));
        OrbDetailPanel panel(m_f.tracker, m_f.store, *focus);
        // Apart from the orb, so that each is seen against the screen alone.
        panel.setBodyGeometry(
            QRect(QPoint(800, 150), QSize(OrbPlacement::detailWidth, OrbPlacement::detailHeight)));
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QTest::qWait(1500); // the compositor has painted

        const QImage now = screen();
        const QPoint orbAt = serverPosition(xcb_window_t(orb.winId()));
        const QPoint panelAt = serverPosition(xcb_window_t(panel.winId()));
        // The orb is on screen: its ball differs from what lay there.
        const QPoint centre = orbAt + QPoint(OrbLayers::side / 2, OrbLayers::side / 2);
        QVERIFY2(distance(before.pixel(centre), now.pixel(centre)) > 40, "no ball on screen");
        const QStringList aroundOrb =
            changedAt(before, now, besideTheWindow(orbAt, orb.size(), true));
        QVERIFY2(aroundOrb.isEmpty(), qPrintable(QStringLiteral("start %1, around the ball: %2")
                                                     .arg(start)
                                                     .arg(aroundOrb.join("; "))));
        // The panel draws its own soft shadow inside its window; outside it
        // nothing may change.
        const QStringList aroundPanel =
            changedAt(before, now, besideTheWindow(panelAt, panel.size(), false));
        QVERIFY2(aroundPanel.isEmpty(), qPrintable(QStringLiteral("start %1, around the panel: %2")
                                                       .arg(start)
                                                       .arg(aroundPanel.join("; "))));
        panel.close();
        orb.close();
        QTest::qWait(500); // the windows' places are painted again
    }
    process.terminate();
    QVERIFY(process.waitForFinished(5000));
}

// A window manager keeps a focused fullscreen window above every window it
// manages; the orb and its panel stay over it all the same, take clicks
// there, and still never take the focus from it or become the frontmost
// application.
void TestOrbX11::staysOverAFullscreenWindow()
{
    const std::unique_ptr<FocusSource> focus = std::make_unique<X11FocusSource>();
    OrbPanel orb(m_f.tracker, *focus);
    QSignalSpy clicked(&orb, &OrbPanel::clicked);
    orb.placeAt(QPoint(600, 300));
    orb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&orb));
    OrbDetailPanel panel(m_f.tracker, m_f.store, *focus);
    panel.setBodyGeometry(
        QRect(QPoint(300, 200), QSize(OrbPlacement::detailWidth, OrbPlacement::detailHeight)));
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    QProcess fullscreen;
    fullscreen.start("xterm", {"-fullscreen", "-bg", "white"});
    QVERIFY(fullscreen.waitForStarted());
    QProcess search;
    search.start("xdotool", {"search", "--sync", "--onlyvisible", "--pid",
                             QString::number(fullscreen.processId())});
    QVERIFY(search.waitForFinished(10000));
    const QString term = QString(search.readAllStandardOutput()).split('\n').first().trimmed();
    QVERIFY(!term.isEmpty());
    QCOMPARE(xdotool({"windowactivate", "--sync", term}), 0);
    QTRY_COMPARE(activeWindow(), term.toUInt());
    QTRY_VERIFY(
        cardinals(term.toUInt(), "_NET_WM_STATE").contains(atom("_NET_WM_STATE_FULLSCREEN")));

    const auto orbWindow = xcb_window_t(orb.winId());
    const QPoint ball =
        serverPosition(orbWindow) + QPoint(OrbLayers::side / 2, OrbLayers::side / 2);
    for (int round = 0; round < 2; ++round) {
        // Raised again, as a click on it would.
        QCOMPARE(xdotool({"windowactivate", "--sync", term}), 0);
        QTest::qWait(500);
        const QList<xcb_window_t> stack = stackingOrder();
        const qsizetype termAt = stack.indexOf(topLevel(term.toUInt()));
        QVERIFY(termAt >= 0);
        QVERIFY(stack.indexOf(topLevel(orbWindow)) > termAt);
        QVERIFY(stack.indexOf(topLevel(xcb_window_t(panel.winId()))) > termAt);
        // The ball's yellow, left of its icon and clock, where the
        // fullscreen xterm is white.
        const QRgb left = screen().pixel(ball + QPoint(-21, 0));
        QVERIFY2(qRed(left) > 200 && qGreen(left) > 120 && qBlue(left) < 100,
                 qPrintable(QColor(left).name()));
    }

    xdotool({"mousemove", "--sync", QString::number(ball.x()), QString::number(ball.y())});
    xdotool({"click", "1"});
    QTRY_COMPARE(clicked.count(), 1);
    QTest::qWait(300);
    QCOMPARE(activeWindow(), term.toUInt());
    QVERIFY(!QGuiApplication::focusWindow());
    const std::optional<RunningApplication> front = focus->frontmostApplication();
    QVERIFY(front);
    QCOMPARE(front->pid, fullscreen.processId());
    xdotool({"mousemove", "--sync", "600", "600"});

    panel.close();
    orb.close();
    fullscreen.kill();
    fullscreen.waitForFinished();
}

QTEST_MAIN(TestOrbX11)
#include "tst_orb_x11.moc"
