#include "OrbFixture.h"
#include "orb/FloatingOrbView.h"
#include "orb/OrbContent.h"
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
    void clockRepaintCoversChange_data();
    void clockRepaintCoversChange();
};

// The ring is not frozen after a pause: it runs again from its start.
void TestOrbAnimation::ringPulsesAgainAfterResume()
{
    OrbFixture f;
    f.tracker.startTracking();
    FloatingOrbView view(f.tracker, f.focus, nullptr, f.clock());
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
    FloatingOrbView view(f.tracker, f.focus, nullptr, f.clock());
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
    FloatingOrbView view(f.tracker, f.focus, nullptr, f.clock());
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
    FloatingOrbView view(f.tracker, f.focus, nullptr, f.clock());
    view.show();
    const QImage zero = OrbFixture::renderBox(view);
    int dark = 0;
    for (int y = 42; y < 52; ++y)
        for (int x = 20; x < 50; ++x)
            dark += qRed(zero.pixel(x, y)) < 200;
    QVERIFY2(dark > 20, qPrintable(QString::number(dark)));
    ManualClock clock;
    OrbFixture g;
    AppTracker tracker(g.focus, g.store, clock.function());
    FloatingOrbView timed(tracker, g.focus, nullptr, g.clock());
    timed.show();
    tracker.startTracking();
    const QImage start = OrbFixture::renderBox(timed).copy(15, 42, 40, 10);
    clock.advance(65);
    QTRY_VERIFY(OrbFixture::renderBox(timed).copy(15, 42, 40, 10) != start);
}

void TestOrbAnimation::clockRepaintCoversChange_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // Narrower than the whole clock strip: only a clock that grows or
    // shrinks moves every character.
    QTest::addColumn<bool>("narrower");
    QTest::newRow("last digit") << "0:05"
                                << "0:06" << true;
    QTest::newRow("two digits") << "0:09"
                                << "0:10" << true;
    QTest::newRow("minute") << "1:59"
                            << "2:00" << true;
    QTest::newRow("a digit more") << "9:59"
                                  << "10:00" << false;
    QTest::newRow("hours") << "1:00:09"
                           << "1:00:10" << true;
    QTest::newRow("back to zero") << "12:34"
                                  << "0:00" << false;
}

// The area the orb repaints when the clock moves on holds every pixel that
// changed: a repaint that is too small would leave the old digit on screen.
void TestOrbAnimation::clockRepaintCoversChange()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, narrower);
    OrbContent content;
    auto render = [&content] {
        QImage image(OrbLayers::ballBox, OrbLayers::ballBox, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(255, 214, 10));
        QPainter p(&image);
        content.paint(p, 1.0);
        return image;
    };
    content.setClock(before);
    const QImage old = render(); // lays the characters out
    const QRectF area = content.setClock(after);
    const QImage now = render();
    QRect changed;
    for (int y = 0; y < old.height(); ++y)
        for (int x = 0; x < old.width(); ++x)
            if (old.pixel(x, y) != now.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    QVERIFY(!changed.isEmpty());
    QVERIFY2(area.toAlignedRect().contains(changed),
             qPrintable(QString("changed %1,%2 %3x%4 outside %5,%6 %7x%8")
                            .arg(changed.x())
                            .arg(changed.y())
                            .arg(changed.width())
                            .arg(changed.height())
                            .arg(area.x())
                            .arg(area.y())
                            .arg(area.width())
                            .arg(area.height())));
    QCOMPARE(area.width() < OrbContent::clockArea().width(), narrower);
    QVERIFY(content.setClock(after).isEmpty()); // the same text changes nothing
}

QTEST_MAIN(TestOrbAnimation)
#include "tst_orb_animation.moc"
