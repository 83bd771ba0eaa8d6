#include "OrbFixture.h"
#include "ScreenLayout.h"
#include "detail/OrbDetailPanel.h"
#include "detail/OrbDetailView.h"
#include "floating/OrbPlacement.h"
#include "orb/FloatingOrbView.h"
#include "orb/OrbLayers.h"
#include "orb/OrbPanel.h"
#include "orb/OrbWindowManager.h"

#include <QApplication>
#include <QMouseEvent>
#include <QtTest>

namespace {

void send(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButtons buttons)
{
    const QPoint global = widget->mapToGlobal(local);
    QMouseEvent event(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The middle of the ball, in the orb window's coordinates.
constexpr QPoint ball(OrbLayers::side / 2, OrbLayers::side / 2);

void click(OrbPanel* orb, QPoint at = ball)
{
    send(orb->view(), QEvent::MouseButtonPress, at, Qt::LeftButton);
    send(orb->view(), QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// The detail view's painted content, grown by the border drawn around it
// when there is no compositor.
QRegion framedContent(OrbDetailPanel* panel)
{
    OrbDetailView* view = panel->view();
    return QRegion(view->contentRect().translated(view->pos()).adjusted(-1, -1, 1, 1));
}

// Presses the orb and moves the pointer by `by`, in small steps.
void drag(OrbPanel* orb, QPoint by)
{
    const QPoint start = orb->mapToGlobal(ball);
    send(orb->view(), QEvent::MouseButtonPress, ball, Qt::LeftButton);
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

// A session that ended now, on the wall clock the fixture's store reads.
void saveJustNow(OrbFixture& f, const QString& bundleID, const QString& name, int seconds)
{
    AppSession session;
    session.bundleID = bundleID;
    session.appName = name;
    session.endTime = std::chrono::system_clock::now();
    session.startTime = *session.endTime - std::chrono::seconds(seconds);
    session.duration = seconds;
    f.store.saveSession(session);
}

} // namespace

// Clicks and drags on the orb, and the requests its windows make when shown.
class TestOrbPanels final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCursor::setPos(-1000, -1000); }
    void clickTogglesAndDragHides();
    void everyShowAsksForAllDesktops();
    void detailPanelIsCutToItsContentWithoutACompositor();
    void onlyTheBallAndThePanelTakeThePointer();
    void cardStaysByTheOrbAsRowsArrive_data();
    void cardStaysByTheOrbAsRowsArrive();
};

void TestOrbPanels::cardStaysByTheOrbAsRowsArrive_data()
{
    QTest::addColumn<QPoint>("orbAt");
    QTest::addColumn<bool>("above");
    QTest::newRow("orb at its start, panel below") << QPoint(-1, -1) << false;
    QTest::newRow("orb low, panel above") << QPoint(600, 600) << true;
}

// The visible card starts 8 px from the orb, on the side the panel opens,
// ends where its content ends, and keeps that edge when a row arrives while
// the panel is open.
void TestOrbPanels::cardStaysByTheOrbAsRowsArrive()
{
    QFETCH(QPoint, orbAt);
    QFETCH(bool, above);
    OrbFixture f;
    saveJustNow(f, "org.example.term", "Terminal", 300);
    OrbWindowManager manager(f.tracker, f.store, f.focus, screens({laptop}));
    manager.setup();
    OrbPanel* orb = manager.orbPanel();
    if (orbAt != QPoint(-1, -1))
        orb->placeAt(orbAt);
    manager.showDetail();
    OrbDetailPanel* panel = manager.detailPanel();
    OrbDetailView* view = panel->view();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    const QRect ball = orb->bodyGeometry();
    const auto card = [&] { return view->contentRect().translated(view->mapToGlobal(QPoint())); };
    const QRect before = card();
    QVERIFY(before.height() < OrbPlacement::detailHeight);
    if (above)
        QCOMPARE(before.y() + before.height(), ball.y() - OrbPlacement::gap);
    else
        QCOMPARE(before.y(), ball.y() + ball.height() + OrbPlacement::gap);

    saveJustNow(f, "org.example.files", "Files", 200);
    QVERIFY(f.store.flush());
    view->reload();
    QTRY_VERIFY(card().height() > before.height());
    const QRect after = card();
    QVERIFY(after.height() <= OrbPlacement::detailHeight);
    // The edge by the orb has not moved.
    if (above)
        QCOMPARE(after.y() + after.height(), before.y() + before.height());
    else
        QCOMPARE(after.y(), before.y());
    manager.teardown();
}

void TestOrbPanels::clickTogglesAndDragHides()
{
    OrbFixture f;
    OrbWindowManager manager(f.tracker, f.store, f.focus, screens({laptop}));
    manager.setup();
    OrbPanel* orb = manager.orbPanel();
    click(orb);
    QVERIFY(manager.isDetailVisible());
    click(orb);
    QVERIFY(!manager.isDetailVisible());
    // The window's corners hold only the glow: no click there.
    click(orb, {2, 2});
    click(orb, {OrbLayers::side - 3, OrbLayers::side - 3});
    QVERIFY(!manager.isDetailVisible());
    click(orb);
    QVERIFY(manager.isDetailVisible());

    // A press that moves less than the drag distance is still a click.
    const int slop = QApplication::startDragDistance() - 1;
    drag(orb, {slop / 2, 0});
    QVERIFY(!manager.isDetailVisible());
    QCOMPARE(orb->bodyGeometry().topLeft(), QPoint(1200, 34));
    click(orb);
    QVERIFY(manager.isDetailVisible());

    // A drag moves the orb and, once the event is handled, hides the panel.
    QSignalSpy changed(&manager, &OrbWindowManager::changed);
    drag(orb, {-400, 300});
    QCOMPARE(orb->bodyGeometry().topLeft(), QPoint(800, 334));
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
    QCOMPARE(manager.detailPanel()->bodyGeometry(), QRect(835 - 120, 434 - 368, 240, 360));
}

// The window manager resets a window's desktop when it is hidden, so the
// request is made on every show, for both panels.
void TestOrbPanels::everyShowAsksForAllDesktops()
{
    OrbFixture f;
    OrbWindowManager manager(f.tracker, f.store, f.focus, screens({laptop}));
    const auto& asked = f.focus.shownOnAllDesktops;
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

// Without a compositor the transparent space around the detail view's content
// would be painted black or grey: the window is cut to the content instead,
// and follows it as the list grows.
void TestOrbPanels::detailPanelIsCutToItsContentWithoutACompositor()
{
    OrbFixture f;
    f.focus.compositing = false;
    OrbWindowManager manager(f.tracker, f.store, f.focus, screens({laptop}));
    manager.setup();
    manager.showDetail();
    OrbDetailPanel* panel = manager.detailPanel();
    OrbDetailView* view = panel->view();
    QTRY_VERIFY(!view->contentRect().isEmpty());
    QVERIFY(view->contentRect().height() < panel->height());
    QCOMPARE(panel->mask(), framedContent(panel));

    // More rows today: the content, and with it the cut, grows.
    const QRect before = view->contentRect();
    const TimePoint start = StoredTime::startOfDay(std::chrono::system_clock::now());
    for (int k = 0; k < 4; ++k) {
        AppSession s{std::nullopt,
                     QStringLiteral("app%1").arg(k),
                     QStringLiteral("App %1").arg(k),
                     start + std::chrono::minutes(k),
                     start + std::chrono::minutes(k + 1),
                     60};
        f.store.saveSession(s);
    }
    view->reload();
    QTRY_VERIFY(view->contentRect().height() > before.height());
    QTRY_COMPARE(panel->mask(), framedContent(panel));

    f.focus.setCompositing(true);
    QVERIFY(panel->mask().isEmpty());
    f.focus.setCompositing(false);
    QCOMPARE(panel->mask(), framedContent(panel));
}

// The glow's and the shadow's margins let the pointer through: the input
// region asked for is the ball's circle and the panel's content, with or
// without a compositor.
void TestOrbPanels::onlyTheBallAndThePanelTakeThePointer()
{
    OrbFixture f;
    OrbWindowManager manager(f.tracker, f.store, f.focus, screens({laptop}));
    manager.setup();
    manager.showDetail();
    QWindow* orb = manager.orbPanel()->windowHandle();
    OrbDetailPanel* panel = manager.detailPanel();
    QTRY_VERIFY(!panel->view()->contentRect().isEmpty());
    const QRect content = panel->view()->contentRect().translated(panel->view()->pos());
    QCOMPARE(manager.orbPanel()->size(), QSize(OrbLayers::side, OrbLayers::side));
    for (bool compositing : {true, false}) {
        f.focus.setCompositing(compositing);
        const QRegion orbInput = f.focus.inputRegions.value(orb);
        QVERIFY(orbInput.contains(ball));
        QVERIFY(orbInput.contains(ball + QPoint(34, 0)));
        QVERIFY(!orbInput.contains(ball + QPoint(36, 0)));
        QVERIFY(!orbInput.contains(QPoint(2, 2)));
        QCOMPARE(orbInput, OrbLayers::hitArea());
        QVERIFY(
            QRect(OrbLayers::margin, OrbLayers::margin, 70, 70).contains(orbInput.boundingRect()));
        QVERIFY(orbInput.boundingRect().width() >= 69 && orbInput.boundingRect().height() >= 69);
        const QRegion detailInput = f.focus.inputRegions.value(panel->windowHandle());
        QCOMPARE(detailInput.boundingRect(),
                 compositing ? content : content.adjusted(-1, -1, 1, 1));
    }
    // The ball keeps its place on screen: the window is larger by the same
    // margin on every side.
    QCOMPARE(manager.orbPanel()->geometry().center(), manager.orbPanel()->bodyGeometry().center());
}

QTEST_MAIN(TestOrbPanels)
#include "tst_orb_panels.moc"
