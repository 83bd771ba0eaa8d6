#include "OrbFixture.h"
#include "orb/FloatingOrbView.h"
#include "orb/OrbDetailPanel.h"
#include "orb/OrbDetailView.h"
#include "orb/OrbPanel.h"
#include "orb/OrbWindowManager.h"

#include <QApplication>
#include <QMouseEvent>
#include <QtTest>

namespace {

struct Screen {
    QRect geometry;
    QRect available;
};

// Screens the test lays out; the first is the primary one.
OrbWindowManager::ScreenArea screens(QList<Screen> list)
{
    return [list](std::optional<QPoint> point) -> std::optional<QRect> {
        if (list.isEmpty())
            return std::nullopt;
        for (const Screen& s : list)
            if (point && s.geometry.contains(*point))
                return s.available;
        return list.first().available;
    };
}

const Screen laptop{QRect(0, 0, 1280, 800), QRect(0, 24, 1280, 776)};
const Screen monitor{QRect(1280, 0, 1920, 1080), QRect(1280, 0, 1920, 1040)};

void send(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButtons buttons)
{
    const QPoint global = widget->mapToGlobal(local);
    QMouseEvent event(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void click(OrbPanel* orb)
{
    send(orb->view(), QEvent::MouseButtonPress, {35, 35}, Qt::LeftButton);
    send(orb->view(), QEvent::MouseButtonRelease, {35, 35}, Qt::NoButton);
}

// Presses the orb and moves the pointer by `by`, in small steps.
void drag(OrbPanel* orb, QPoint by)
{
    const QPoint start = orb->mapToGlobal(QPoint(35, 35));
    send(orb->view(), QEvent::MouseButtonPress, {35, 35}, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i) {
        const QPoint global = start + by * i / 4;
        QMouseEvent event(QEvent::MouseMove, orb->view()->mapFromGlobal(global), global,
                          Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(orb->view(), &event);
    }
    const QPoint end = start + by;
    QMouseEvent release(QEvent::MouseButtonRelease, orb->view()->mapFromGlobal(end), end,
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(orb->view(), &release);
}

} // namespace

class TestOrbWindowManager final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCursor::setPos(-1000, -1000); }
    void setupPlacesTheOrb_data();
    void setupPlacesTheOrb();
    void floatingWindows();
    void toggleShowsHidesAndReuses();
    void nothingBeforeSetupOrAfterTeardown();
    void clickTogglesAndDragHides();
    void detailBesideOrbOnItsOwnScreen();
    void detailViewClosesPanel();
    void everyShowAsksForAllDesktops();
    void compositorSwitchesTheShape();
};

void TestOrbWindowManager::setupPlacesTheOrb_data()
{
    QTest::addColumn<QList<Screen>>("layout");
    QTest::addColumn<QPoint>("origin");
    QTest::newRow("one screen") << QList{laptop} << QPoint(1200, 34);
    QTest::newRow("primary first") << QList{laptop, monitor} << QPoint(1200, 34);
    QTest::newRow("monitor primary") << QList{monitor, laptop} << QPoint(3120, 10);
    QTest::newRow("no screen") << QList<Screen>{} << QPoint(0, 0);
}

void TestOrbWindowManager::setupPlacesTheOrb()
{
    QFETCH(QList<Screen>, layout);
    QFETCH(QPoint, origin);
    OrbFixture f;
    OrbWindowManager manager(f.tracker, f.store, f.workspace, screens(layout));
    manager.setup();
    QVERIFY(manager.orbPanel());
    QVERIFY(manager.orbPanel()->isVisible());
    QCOMPARE(manager.orbPanel()->geometry(), QRect(origin, QSize(70, 70)));
    QVERIFY(!manager.detailPanel());
    QVERIFY(!manager.isDetailVisible());
}

void TestOrbWindowManager::floatingWindows()
{
    OrbFixture f;
    OrbWindowManager manager(f.tracker, f.store, f.workspace, screens({laptop}));
    manager.setup();
    manager.showDetail();
    for (QWidget* w : {static_cast<QWidget*>(manager.orbPanel()),
                       static_cast<QWidget*>(manager.detailPanel())}) {
        const Qt::WindowFlags flags = w->windowFlags();
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(flags.testFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                Qt::WindowDoesNotAcceptFocus));
        // Override-redirect windows cannot be kept on top or moved.
        QVERIFY(!flags.testFlag(Qt::X11BypassWindowManagerHint));
        QVERIFY(w->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(w->isWindow());
    }
    QCOMPARE(manager.orbPanel()->size(), QSize(70, 70));
    QCOMPARE(manager.detailPanel()->size(), QSize(240, 360));
    QVERIFY(manager.orbPanel()->testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(manager.detailPanel()->view()->parentWidget(), manager.detailPanel());
}

void TestOrbWindowManager::toggleShowsHidesAndReuses()
{
    OrbFixture f;
    OrbWindowManager manager(f.tracker, f.store, f.workspace, screens({laptop}));
    QSignalSpy changed(&manager, &OrbWindowManager::changed);
    manager.setup();
    manager.toggleDetail();
    QVERIFY(manager.isDetailVisible());
    OrbDetailPanel* panel = manager.detailPanel();
    QVERIFY(panel && panel->isVisible());
    // At the orb's starting place: 8 px inside the right edge, 8 px below.
    QCOMPARE(panel->geometry(), QRect(1280 - 248, 34 + 78, 240, 360));
    manager.toggleDetail();
    QVERIFY(!manager.isDetailVisible());
    QVERIFY(!panel->isVisible());
    manager.toggleDetail();
    QVERIFY(manager.isDetailVisible());
    QCOMPARE(manager.detailPanel(), panel);
    QVERIFY(panel->isVisible());
    QCOMPARE(changed.count(), 3);
}

void TestOrbWindowManager::nothingBeforeSetupOrAfterTeardown()
{
    OrbFixture f;
    OrbWindowManager manager(f.tracker, f.store, f.workspace, screens({laptop}));
    QSignalSpy changed(&manager, &OrbWindowManager::changed);
    manager.showDetail();
    manager.toggleDetail();
    QVERIFY(!manager.detailPanel());
    QVERIFY(!manager.isDetailVisible());
    QCOMPARE(changed.count(), 0);

    manager.setup();
    manager.showDetail();
    QPointer<QWidget> orb = manager.orbPanel();
    QPointer<QWidget> detail = manager.detailPanel();
    manager.teardown();
    QVERIFY(!orb && !detail);
    QVERIFY(!manager.orbPanel() && !manager.detailPanel());
    QVERIFY(manager.isDetailVisible()); // teardown leaves the record alone
    changed.clear();
    manager.showDetail();
    QVERIFY(!manager.detailPanel());
    QCOMPARE(changed.count(), 0);
    manager.hideDetail(); // no panel to hide, but the record is cleared
    QVERIFY(!manager.isDetailVisible());
    QCOMPARE(changed.count(), 1);
}

void TestOrbWindowManager::clickTogglesAndDragHides()
{
    OrbFixture f;
    OrbWindowManager manager(f.tracker, f.store, f.workspace, screens({laptop}));
    manager.setup();
    OrbPanel* orb = manager.orbPanel();
    click(orb);
    QVERIFY(manager.isDetailVisible());
    click(orb);
    QVERIFY(!manager.isDetailVisible());
    click(orb);
    QVERIFY(manager.isDetailVisible());

    // A press that moves less than the drag distance is still a click.
    const int slop = QApplication::startDragDistance() - 1;
    drag(orb, {slop / 2, 0});
    QVERIFY(!manager.isDetailVisible());
    QCOMPARE(orb->pos(), QPoint(1200, 34));
    click(orb);
    QVERIFY(manager.isDetailVisible());

    // A drag moves the orb and, once the event is handled, hides the panel.
    QSignalSpy changed(&manager, &OrbWindowManager::changed);
    drag(orb, {-400, 300});
    QCOMPARE(orb->pos(), QPoint(800, 334));
    QVERIFY(manager.isDetailVisible());
    QTRY_VERIFY(!manager.isDetailVisible());
    QVERIFY(!manager.detailPanel()->isVisible());
    QCOMPARE(changed.count(), 1); // many drag events, one hide
    // A drag while it is hidden changes nothing.
    drag(orb, {0, 100});
    QTest::qWait(20);
    QCOMPARE(changed.count(), 1);
    // The next click shows it beside the orb's new place: centred, above.
    click(orb);
    QCOMPARE(manager.detailPanel()->geometry(), QRect(835 - 120, 434 - 368, 240, 360));
}

// The panel is placed against the screen holding the orb's centre. Measured
// against the primary screen it would open at x = 1032, on the laptop.
void TestOrbWindowManager::detailBesideOrbOnItsOwnScreen()
{
    OrbFixture f;
    OrbWindowManager manager(f.tracker, f.store, f.workspace, screens({laptop, monitor}));
    manager.setup();
    manager.orbPanel()->move(3120, 10);
    manager.showDetail();
    QCOMPARE(manager.detailPanel()->geometry(), QRect(3200 - 248, 88, 240, 360));
    manager.hideDetail();
    manager.orbPanel()->move(1250, 600); // centre at 1285: on the monitor
    manager.showDetail();
    QCOMPARE(manager.detailPanel()->geometry(), QRect(1288, 232, 240, 360));
    manager.hideDetail();
    manager.orbPanel()->move(1200, 600); // centre at 1235: on the laptop
    manager.showDetail();
    QCOMPARE(manager.detailPanel()->geometry(), QRect(1032, 232, 240, 360));
}

void TestOrbWindowManager::detailViewClosesPanel()
{
    OrbFixture f;
    OrbWindowManager manager(f.tracker, f.store, f.workspace, screens({laptop}));
    manager.setup();
    manager.showDetail();
    emit manager.detailPanel()->view()->hideRequested();
    QVERIFY(!manager.isDetailVisible());
    QVERIFY(!manager.detailPanel()->isVisible());
}

// The window manager resets a window's desktop when it is hidden, so the
// request is made on every show, for both panels.
void TestOrbWindowManager::everyShowAsksForAllDesktops()
{
    OrbFixture f;
    OrbWindowManager manager(f.tracker, f.store, f.workspace, screens({laptop}));
    const auto& asked = f.workspace.shownOnAllDesktops;
    manager.setup();
    QWindow* orb = manager.orbPanel()->windowHandle();
    QVERIFY(asked.count(orb) >= 1);
    for (int show = 0; show < 3; ++show) {
        const auto before = asked.size();
        manager.showDetail();
        QWindow* detail = manager.detailPanel()->windowHandle();
        QVERIFY(asked.size() > before);
        QCOMPARE(asked.mid(before).count(detail), asked.size() - before);
        manager.hideDetail();
    }
}

// Without a compositor the orb is cut to the ball's outline and drawn
// without glow or ring; with one it is whole and translucent again.
void TestOrbWindowManager::compositorSwitchesTheShape()
{
    OrbFixture f;
    f.tracker.startTracking();
    OrbWindowManager manager(f.tracker, f.store, f.workspace, screens({laptop}));
    manager.setup();
    OrbPanel* orb = manager.orbPanel();
    QVERIFY(orb->mask().isEmpty());
    QVERIFY(orb->view()->isAnimating());
    f.workspace.setCompositing(false);
    const QRegion shape = orb->mask();
    QVERIFY(shape.contains(QPoint(35, 35)));
    QVERIFY(shape.contains(QPoint(35, 8)) && shape.contains(QPoint(8, 35)));
    QVERIFY(!shape.contains(QPoint(35, 6)) && !shape.contains(QPoint(12, 12)));
    QVERIFY(orb->view()->isOpaque());
    QVERIFY(!orb->view()->isAnimating());
    f.workspace.setCompositing(true);
    QVERIFY(orb->mask().isEmpty());
    QVERIFY(!orb->view()->isOpaque());
    QVERIFY(orb->view()->isAnimating());
}

QTEST_MAIN(TestOrbWindowManager)
#include "tst_orb_window_manager.moc"
