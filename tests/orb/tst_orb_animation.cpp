#include "OrbFixture.h"
#include "orb/FloatingOrbView.h"
#include "orb/OrbLayers.h"

#include <QtTest>

namespace {

// The first moment of the cycle that shows this frame of the ring.
qint64 startOfFrame(int frame)
{
    for (qint64 ms = 0; ms < OrbLayers::cycleMs; ++ms)
        if (OrbLayers::ringFrameAt(ms) == frame)
            return ms;
    return -1;
}

QString describe(const QColor& c)
{
    return QString("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

} // namespace

// What moves: the ring's cycle and when it runs, the hover spring, the clock.
class TestOrbAnimation final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCursor::setPos(-1000, -1000); }
    void ringPulsesAgainAfterResume();
    void animationStopsWhenHidden();
    void hoverGrowsTheOrb();
    void clockText();
};

// The ring is not frozen after a pause: it runs again from its start.
void TestOrbAnimation::ringPulsesAgainAfterResume()
{
    OrbFixture f;
    f.tracker.startTracking();
    FloatingOrbView view(f.tracker, f.workspace, nullptr, f.clock());
    view.show();
    QVERIFY(view.isAnimating());
    f.now += startOfFrame(6);
    QTRY_COMPARE(view.ringFrame(), 6);
    f.tracker.stopTracking();
    QVERIFY(!view.isAnimating());
    f.now += 60'000 + startOfFrame(17);
    f.tracker.startTracking();
    QCOMPARE(view.ringFrame(), 0);
    QVERIFY(view.isAnimating());
    f.now += startOfFrame(3);
    QTRY_COMPARE(view.ringFrame(), 3);
}

void TestOrbAnimation::animationStopsWhenHidden()
{
    OrbFixture f;
    f.tracker.startTracking();
    FloatingOrbView view(f.tracker, f.workspace, nullptr, f.clock());
    QVERIFY(!view.isAnimating());
    view.show();
    QVERIFY(view.isAnimating());
    view.hide();
    QVERIFY(!view.isAnimating());
    view.setHovered(true); // a spring for a hidden orb is not animated either
    QVERIFY(!view.isAnimating());
    view.show();
    QVERIFY(view.isAnimating());
    view.setOpaque(true); // the ring cannot be seen without a compositor
    f.now += 5000;        // the spring has settled
    QTRY_VERIFY(!view.isAnimating());
    QCOMPARE(view.ringFrame(), -1);
}

// Under the pointer the orb grows by 1.09: the ball, 56 px across at rest,
// then covers the pixel 29.5 px from the centre.
void TestOrbAnimation::hoverGrowsTheOrb()
{
    OrbFixture f;
    FloatingOrbView view(f.tracker, f.workspace, nullptr, f.clock());
    view.show();
    const QImage rest = OrbFixture::renderBox(view);
    QVERIFY(qAlpha(rest.pixel(64, 35)) < 255);
    view.setHovered(true);
    QVERIFY(view.isHovered());
    QVERIFY(view.isAnimating());
    f.now += 130; // near the spring's overshoot
    QTRY_VERIFY(view.hoverValue() > 1.05);
    f.now += 2000;
    QTRY_COMPARE(view.hoverValue(), 1.0);
    QTRY_VERIFY(!view.isAnimating());
    const QColor grown = OrbFixture::renderBox(view).pixelColor(64, 35);
    QVERIFY2(grown.alpha() == 255 && grown.red() == 255, qPrintable(describe(grown)));
    view.setHovered(false);
    f.now += 2000;
    QTRY_COMPARE(view.hoverValue(), 0.0);
    QCOMPARE(OrbFixture::renderBox(view), rest);
}

// The clock text is drawn dark on the ball under the icon, and follows the
// tracker's session time.
void TestOrbAnimation::clockText()
{
    OrbFixture f;
    FloatingOrbView view(f.tracker, f.workspace, nullptr, f.clock());
    view.show();
    const QImage zero = OrbFixture::renderBox(view);
    int dark = 0;
    for (int y = 42; y < 52; ++y)
        for (int x = 20; x < 50; ++x)
            dark += qRed(zero.pixel(x, y)) < 200;
    QVERIFY2(dark > 20, qPrintable(QString::number(dark)));
    ManualClock clock;
    OrbFixture g;
    AppTracker tracker(g.workspace, g.store, clock.function());
    FloatingOrbView timed(tracker, g.workspace, nullptr, g.clock());
    timed.show();
    tracker.startTracking();
    const QImage start = OrbFixture::renderBox(timed).copy(15, 42, 40, 10);
    clock.advance(65);
    QTRY_VERIFY(OrbFixture::renderBox(timed).copy(15, 42, 40, 10) != start);
}

QTEST_MAIN(TestOrbAnimation)
#include "tst_orb_animation.moc"
