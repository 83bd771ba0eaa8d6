#include "OrbFixture.h"
#include "ScreenLayout.h"
#include "detail/OrbDetailPanel.h"
#include "detail/OrbDetailView.h"
#include "orb/FloatingOrbView.h"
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

// Clicks and drags on the orb, and the requests its windows make when shown.
class TestOrbPanels final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCursor::setPos(-1000, -1000); }
    void clickTogglesAndDragHides();
    void everyShowAsksForAllDesktops();
    void detailPanelIsCutToItsContentWithoutACompositor();
};

void TestOrbPanels::clickTogglesAndDragHides()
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

// The window manager resets a window's desktop when it is hidden, so the
// request is made on every show, for both panels.
void TestOrbPanels::everyShowAsksForAllDesktops()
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

// Without a compositor the transparent space around the detail view's content
// would be painted black or grey: the window is cut to the content instead,
// and follows it as the list grows.
void TestOrbPanels::detailPanelIsCutToItsContentWithoutACompositor()
{
    OrbFixture f;
    f.workspace.compositing = false;
    OrbWindowManager manager(f.tracker, f.store, f.workspace, screens({laptop}));
    manager.setup();
    manager.showDetail();
    OrbDetailPanel* panel = manager.detailPanel();
    OrbDetailView* view = panel->view();
    QTRY_VERIFY(!view->contentRect().isEmpty());
    QVERIFY(view->contentRect().height() < panel->height());
    QCOMPARE(panel->mask(), QRegion(view->contentRect().translated(view->pos())));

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
    QTRY_COMPARE(panel->mask(), QRegion(view->contentRect().translated(view->pos())));

    f.workspace.setCompositing(true);
    QVERIFY(panel->mask().isEmpty());
    f.workspace.setCompositing(false);
    QCOMPARE(panel->mask(), QRegion(view->contentRect().translated(view->pos())));
}

QTEST_MAIN(TestOrbPanels)
#include "tst_orb_panels.moc"
