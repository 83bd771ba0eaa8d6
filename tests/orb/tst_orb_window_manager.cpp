#include "OrbFixture.h"
#include "ScreenLayout.h"
#include "detail/OrbDetailPanel.h"
#include "detail/OrbDetailView.h"
#include "orb/FloatingOrbView.h"
#include "orb/OrbLayers.h"
#include "orb/OrbPanel.h"
#include "orb/OrbWindowManager.h"

#include <QtTest>

class TestOrbWindowManager final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCursor::setPos(-1000, -1000); }
    void setupPlacesTheOrb_data();
    void setupPlacesTheOrb();
    void floatingWindows();
    void toggleShowsHidesAndReuses();
    void hiddenPanelGivesBackItsWindow();
    void nothingBeforeSetupOrAfterTeardown();
    void detailBesideOrbOnItsOwnScreen();
    void detailViewClosesPanel();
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
    OrbWindowManager manager(f.tracker, f.store, f.focus, screens(layout));
    manager.setup();
    QVERIFY(manager.orbPanel());
    QVERIFY(manager.orbPanel()->isVisible());
    QCOMPARE(manager.orbPanel()->bodyGeometry(), QRect(origin, QSize(70, 70)));
    QVERIFY(!manager.detailPanel());
    QVERIFY(!manager.isDetailVisible());
}

void TestOrbWindowManager::floatingWindows()
{
    OrbFixture f;
    OrbWindowManager manager(f.tracker, f.store, f.focus, screens({laptop}));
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
    QCOMPARE(manager.orbPanel()->bodyGeometry().size(), QSize(70, 70));
    QCOMPARE(manager.detailPanel()->bodyGeometry().size(), QSize(240, 360));
    QVERIFY(manager.orbPanel()->testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(manager.detailPanel()->view()->parentWidget(), manager.detailPanel());
}

void TestOrbWindowManager::toggleShowsHidesAndReuses()
{
    OrbFixture f;
    OrbWindowManager manager(f.tracker, f.store, f.focus, screens({laptop}));
    QSignalSpy changed(&manager, &OrbWindowManager::changed);
    manager.setup();
    manager.toggleDetail();
    QVERIFY(manager.isDetailVisible());
    OrbDetailPanel* panel = manager.detailPanel();
    QVERIFY(panel && panel->isVisible());
    // At the orb's starting place: 8 px inside the right edge, 8 px below.
    QCOMPARE(panel->bodyGeometry(), QRect(1280 - 248, 34 + 78, 240, 360));
    manager.toggleDetail();
    QVERIFY(!manager.isDetailVisible());
    QVERIFY(!panel->isVisible());
    manager.toggleDetail();
    QVERIFY(manager.isDetailVisible());
    QCOMPARE(manager.detailPanel(), panel);
    QVERIFY(panel->isVisible());
    QCOMPARE(changed.count(), 3);
}

// A hidden panel keeps its view but not its native window and backing store;
// the window made at the next show gets its input region anew. A show that
// comes before the release runs keeps the window it has.
void TestOrbWindowManager::hiddenPanelGivesBackItsWindow()
{
    OrbFixture f;
    OrbWindowManager manager(f.tracker, f.store, f.focus, screens({laptop}));
    manager.setup();
    manager.showDetail();
    OrbDetailPanel* panel = manager.detailPanel();
    OrbDetailView* view = panel->view();
    QVERIFY(QTest::qWaitForWindowExposed(panel));

    manager.hideDetail();
    QTRY_VERIFY(!panel->windowHandle());
    QVERIFY(!panel->testAttribute(Qt::WA_WState_Created));

    f.focus.inputRegions.clear();
    manager.showDetail();
    QCOMPARE(manager.detailPanel(), panel);
    QCOMPARE(panel->view(), view);
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QVERIFY(f.focus.inputRegions.contains(panel->windowHandle()));
    QVERIFY(!f.focus.inputRegions.value(panel->windowHandle()).isEmpty());

    QWindow* kept = panel->windowHandle();
    manager.hideDetail();
    manager.showDetail();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->windowHandle(), kept);
}

void TestOrbWindowManager::nothingBeforeSetupOrAfterTeardown()
{
    OrbFixture f;
    OrbWindowManager manager(f.tracker, f.store, f.focus, screens({laptop}));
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

// The panel is placed against the screen holding the orb's centre. Measured
// against the primary screen it would open at x = 1032, on the laptop.
void TestOrbWindowManager::detailBesideOrbOnItsOwnScreen()
{
    OrbFixture f;
    OrbWindowManager manager(f.tracker, f.store, f.focus, screens({laptop, monitor}));
    manager.setup();
    manager.orbPanel()->setBodyGeometry({3120, 10, 70, 70});
    manager.showDetail();
    QCOMPARE(manager.detailPanel()->bodyGeometry(), QRect(3200 - 248, 88, 240, 360));
    manager.hideDetail();
    manager.orbPanel()->setBodyGeometry({1250, 600, 70, 70}); // centre at 1285: on the monitor
    manager.showDetail();
    QCOMPARE(manager.detailPanel()->bodyGeometry(), QRect(1288, 232, 240, 360));
    manager.hideDetail();
    manager.orbPanel()->setBodyGeometry({1200, 600, 70, 70}); // centre at 1235: on the laptop
    manager.showDetail();
    QCOMPARE(manager.detailPanel()->bodyGeometry(), QRect(1032, 232, 240, 360));
}

void TestOrbWindowManager::detailViewClosesPanel()
{
    OrbFixture f;
    OrbWindowManager manager(f.tracker, f.store, f.focus, screens({laptop}));
    manager.setup();
    manager.showDetail();
    emit manager.detailPanel()->view()->hideRequested();
    QVERIFY(!manager.isDetailVisible());
    QVERIFY(!manager.detailPanel()->isVisible());
}

// Without a compositor the orb is cut to the ball's outline and drawn
// without glow or ring; with one it is translucent again and keeps all it
// draws: the circle its square holds, with the glow and the ring's widest
// sweep, and not the square's empty corners, where a compositor that draws
// shadows anyway would draw a dark square.
void TestOrbWindowManager::compositorSwitchesTheShape()
{
    OrbFixture f;
    f.tracker.startTracking();
    OrbWindowManager manager(f.tracker, f.store, f.focus, screens({laptop}));
    manager.setup();
    OrbPanel* orb = manager.orbPanel();
    const auto keepsGlowAndRing = [orb] {
        const QRegion shape = orb->mask();
        const int c = OrbLayers::side / 2;
        return shape.contains(QPoint(c, 1)) && shape.contains(QPoint(1, c)) &&
               shape.contains(QPoint(c, OrbLayers::side - 2)) && shape.contains(QPoint(c, c)) &&
               !shape.contains(QPoint(4, 4)) &&
               !shape.contains(QPoint(OrbLayers::side - 5, OrbLayers::side - 5));
    };
    QVERIFY(keepsGlowAndRing());
    QVERIFY(orb->view()->isAnimating());
    f.focus.setCompositing(false);
    // In the ball's box, which the window holds with a margin for the glow.
    const QRegion shape = orb->mask().translated(-OrbLayers::margin, -OrbLayers::margin);
    QVERIFY(shape.contains(QPoint(35, 35)));
    QVERIFY(shape.contains(QPoint(35, 8)) && shape.contains(QPoint(8, 35)));
    QVERIFY(!shape.contains(QPoint(35, 6)) && !shape.contains(QPoint(12, 12)));
    QVERIFY(orb->view()->isOpaque());
    QVERIFY(!orb->view()->isAnimating());
    f.focus.setCompositing(true);
    QVERIFY(keepsGlowAndRing());
    QVERIFY(!orb->view()->isOpaque());
    QVERIFY(orb->view()->isAnimating());
}

QTEST_MAIN(TestOrbWindowManager)
#include "tst_orb_window_manager.moc"
