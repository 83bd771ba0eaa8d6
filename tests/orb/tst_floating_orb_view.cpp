#include "OrbFixture.h"
#include "orb/ClockText.h"
#include "orb/FloatingOrbView.h"
#include "orb/OrbLayers.h"

#include <QFontDatabase>
#include <QtTest>
#include <cmath>

namespace {

// The first moment of the cycle that shows this frame of the ring.
qint64 startOfFrame(int frame)
{
    for (qint64 ms = 0; ms < OrbLayers::cycleMs; ++ms)
        if (OrbLayers::ringFrameAt(ms) == frame)
            return ms;
    return -1;
}

bool near(const QColor& c, int r, int g, int b, int tolerance = 8)
{
    return qAbs(c.red() - r) <= tolerance && qAbs(c.green() - g) <= tolerance &&
           qAbs(c.blue() - b) <= tolerance && c.alpha() == 255;
}

QString describe(const QColor& c)
{
    return QString("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

} // namespace

class TestFloatingOrbView final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cornersAreTransparent();
    void ballGradientAndHighlight();
    void ringAtItsRadiusOnlyWhileTracking();
    void ringGrowsAndFades();
    void boltWithoutIcon();
    void iconOfFirstExactMatch_data();
    void iconOfFirstExactMatch();
    void iconFollowsSwitches();
    void clockAsWholeText_data();
    void clockAsWholeText();
    void sharpAtPixelRatioTwo();
};

// The pointer stays away from the orbs unless a test hovers one.
void TestFloatingOrbView::initTestCase()
{
    QCursor::setPos(-1000, -1000);
}

// The corners are clear but for the far tail of the shadows, whose blur has a
// standard deviation of 10 px: about 1 % at the top, 3 % at the bottom, where
// the shadows fall. The ring never reaches them.
void TestFloatingOrbView::cornersAreTransparent()
{
    OrbFixture f;
    f.tracker.startTracking();
    FloatingOrbView view(f.tracker, f.focus, nullptr, f.clock());
    view.show();
    const qint64 start = f.now;
    for (int frame : {12, 23, 0}) {
        f.now = start + 3 * OrbLayers::cycleMs + startOfFrame(frame);
        QTRY_COMPARE(view.ringFrame(), frame);
        const QImage image = OrbFixture::render(view);
        constexpr int last = OrbLayers::side - 1;
        for (QPoint corner : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)})
            QVERIFY2(qAlpha(image.pixel(corner)) == 0,
                     qPrintable(describe(image.pixelColor(corner))));
        // The glow reaches past the ball's 70 px box and is drawn there,
        // fading out, instead of being cut at its edge.
        const int middle = OrbLayers::side / 2;
        QVERIFY(qAlpha(image.pixel(OrbLayers::margin - 3, middle)) > 0);
        QVERIFY(qAlpha(image.pixel(OrbLayers::margin - 3, middle)) <
                qAlpha(image.pixel(OrbLayers::margin + 1, middle)));
    }
}

// Outside the reach of the highlight the ball shows its diagonal gradient
// (#FFE033, #FFCC00, #FF9F00 from top left to bottom right); towards the top
// left the white highlight lightens it.
void TestFloatingOrbView::ballGradientAndHighlight()
{
    OrbFixture f;
    FloatingOrbView view(f.tracker, f.focus, nullptr, f.clock());
    view.show();
    const QImage image = OrbFixture::renderBox(view);
    const QColor middle = image.pixelColor(18, 52); // on the 0.5 diagonal
    const QColor lower = image.pixelColor(52, 52);  // gradient at about 0.8
    const QColor lit = image.pixelColor(20, 26);    // under the highlight
    QVERIFY2(near(middle, 255, 204, 0), qPrintable(describe(middle)));
    QVERIFY2(near(lower, 255, 177, 0), qPrintable(describe(lower)));
    QVERIFY2(lit.alpha() == 255 && lit.blue() > 60, qPrintable(describe(lit)));
}

// At the start of its cycle the ring is 70 px across, so it touches the
// middle of each edge; stroke #FFCC00 at 0.7 over the faint glow.
void TestFloatingOrbView::ringAtItsRadiusOnlyWhileTracking()
{
    OrbFixture f;
    FloatingOrbView view(f.tracker, f.focus, nullptr, f.clock());
    view.show();
    const QImage paused = OrbFixture::renderBox(view);
    QCOMPARE(view.ringFrame(), -1);
    f.tracker.startTracking();
    QCOMPARE(view.ringFrame(), 0);
    const QImage tracking = OrbFixture::renderBox(view);
    for (QPoint p : {QPoint(0, 35), QPoint(69, 34), QPoint(35, 0), QPoint(34, 69)}) {
        QVERIFY2(
            qAlpha(tracking.pixel(p)) - qAlpha(paused.pixel(p)) > 90,
            qPrintable(
                QString("%1 vs %2").arg(qAlpha(tracking.pixel(p))).arg(qAlpha(paused.pixel(p)))));
        QVERIFY(qRed(tracking.pixel(p)) >= qGreen(tracking.pixel(p)));
        QCOMPARE(qBlue(tracking.pixel(p)), 0);
    }
    f.tracker.stopTracking();
    QCOMPARE(view.ringFrame(), -1);
    QCOMPARE(OrbFixture::renderBox(view), paused);
}

// Half way through its eased cycle the ring is 1.175 times its size (82 px
// across) at opacity 0.35: on the diagonal it crosses the pixel about 41 px
// from the centre, and no longer the one at 35 px.
void TestFloatingOrbView::ringGrowsAndFades()
{
    OrbFixture f;
    FloatingOrbView view(f.tracker, f.focus, nullptr, f.clock());
    view.show();
    const QImage paused = OrbFixture::renderBox(view);
    f.tracker.startTracking();
    f.now += startOfFrame(12);
    QTRY_COMPARE(view.ringFrame(), 12);
    const QImage half = OrbFixture::renderBox(view);
    auto gain = [&](int x, int y) { return qAlpha(half.pixel(x, y)) - qAlpha(paused.pixel(x, y)); };
    QVERIFY2(gain(5, 5) > 50, qPrintable(QString::number(gain(5, 5))));
    QVERIFY2(gain(5, 5) < 110, qPrintable(QString::number(gain(5, 5))));
    QVERIFY2(gain(10, 10) < 10, qPrintable(QString::number(gain(10, 10))));
}

// Nothing tracked (paused): a point well inside the bolt, drawn black at 0.65
// over the ball.
void TestFloatingOrbView::boltWithoutIcon()
{
    OrbFixture f;
    FloatingOrbView view(f.tracker, f.focus, nullptr, f.clock());
    view.show();
    QVERIFY(!view.showsIcon());
    const QColor bolt = OrbFixture::renderBox(view).pixelColor(34, 29);
    QVERIFY2(bolt.alpha() == 255 && bolt.red() < 120 && bolt.green() < 90,
             qPrintable(describe(bolt)));
}

void TestFloatingOrbView::iconOfFirstExactMatch_data()
{
    QTest::addColumn<QList<RunningApplication>>("running");
    QTest::addColumn<QColor>("shown"); // invalid: our generic application sign
    const QIcon red = solidIcon(Qt::red);
    const QIcon blue = solidIcon(Qt::blue);
    auto app = [](std::optional<QString> id, const QIcon& icon) {
        return RunningApplication{QString("App"), id, icon, 1, {}};
    };
    const QString id = "org.example.Editor";
    QTest::newRow("match") << QList{app(id, red)} << QColor(Qt::red);
    QTest::newRow("first of two") << QList{app(id, blue), app(id, red)} << QColor(Qt::blue);
    QTest::newRow("skips others") << QList{app("org.example.Other", red), app(id, blue)}
                                  << QColor(Qt::blue);
    QTest::newRow("no identity never matches")
        << QList{app(std::nullopt, red), app(id, blue)} << QColor(Qt::blue);
    QTest::newRow("case differs") << QList{app("org.example.editor", red)} << QColor();
    QTest::newRow("prefix only") << QList{app("org.example.Editor2", red)} << QColor();
    QTest::newRow("first match has no icon") << QList{app(id, QIcon()), app(id, red)} << QColor();
    QTest::newRow("not running") << QList<RunningApplication>{} << QColor();
}

void TestFloatingOrbView::iconOfFirstExactMatch()
{
    QFETCH(QList<RunningApplication>, running);
    QFETCH(QColor, shown);
    OrbFixture f;
    f.tracker.startTracking(); // tracks org.example.Editor
    f.focus.running = running;
    FloatingOrbView view(f.tracker, f.focus, nullptr, f.clock());
    view.show();
    // Something is tracked, so there is an icon, never the bolt.
    QVERIFY(view.showsIcon());
    const QColor centre = OrbFixture::renderBox(view).pixelColor(35, 29);
    if (shown.isValid())
        QVERIFY2(near(centre, shown.red(), shown.green(), shown.blue(), 12),
                 qPrintable(describe(centre)));
    else
        QCOMPARE(view.icon().cacheKey(), FocusSource::genericApplicationIcon().cacheKey());
}

// Back and forth between two applications the orb shows the icon of the one
// in front every time, also when it comes back: the tiles kept for earlier
// icons are never shown for another application.
void TestFloatingOrbView::iconFollowsSwitches()
{
    OrbFixture f;
    RunningApplication red = FakeFocusSource::app("org.example.Red", "Red", 11);
    red.icon = solidIcon(Qt::red);
    RunningApplication blue = FakeFocusSource::app("org.example.Blue", "Blue", 12);
    blue.icon = solidIcon(Qt::blue);
    f.focus.running = {red, blue};
    f.tracker.startTracking();
    FloatingOrbView view(f.tracker, f.focus, nullptr, f.clock());
    view.show();
    const std::pair<RunningApplication, QColor> steps[] = {
        {red, Qt::red}, {blue, Qt::blue}, {red, Qt::red}, {blue, Qt::blue}};
    for (const auto& [application, colour] : steps) {
        f.focus.activate(application);
        QCOMPARE(f.tracker.currentBundleID(), *application.bundleID);
        const QColor centre = OrbFixture::renderBox(view).pixelColor(35, 29);
        QVERIFY2(near(centre, colour.red(), colour.green(), colour.blue(), 12),
                 qPrintable(*application.bundleID + ": " + describe(centre)));
    }
}

void TestFloatingOrbView::clockAsWholeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << "00:00";
    QTest::newRow("every digit") << "12:34";
    QTest::newRow("more digits") << "56:789";
    QTest::newRow("hours") << "1:00:59";
    QTest::newRow("many hours") << "123:45:06";
}

// The clock put together from characters laid out one by one looks as the
// same text laid out whole: same width, same pixels.
void TestFloatingOrbView::clockAsWholeText()
{
    QFETCH(QString, text);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(8);
    font.setWeight(QFont::ExtraBold);
    ClockText clock(font);
    clock.setText("99:99"); // a text before: the characters come from the kept ones
    clock.setText(text);
    QCOMPARE(clock.text(), text);
    QStaticText whole(text);
    whole.setTextFormat(Qt::PlainText);
    whole.prepare(QTransform(), font);
    QVERIFY2(qAbs(clock.size().width() - whole.size().width()) < 0.5,
             qPrintable(QString("%1 vs %2").arg(clock.size().width()).arg(whole.size().width())));
    QCOMPARE(clock.size().height(), whole.size().height());

    auto draw = [&](const std::function<void(QPainter&)>& paint) {
        QImage image(80, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(Qt::black);
        paint(p);
        return image;
    };
    const QImage parts = draw([&](QPainter& p) { clock.draw(p, QPointF(2, 2)); });
    const QImage reference = draw([&](QPainter& p) {
        p.setFont(font);
        p.drawStaticText(QPointF(2, 2), whole);
    });
    int differing = 0;
    int inked = 0;
    for (int y = 0; y < reference.height(); ++y) {
        for (int x = 0; x < reference.width(); ++x) {
            inked += reference.pixel(x, y) != qRgb(255, 255, 255);
            differing += qAbs(qGray(parts.pixel(x, y)) - qGray(reference.pixel(x, y))) > 24;
        }
    }
    QVERIFY(inked > 0);
    QVERIFY2(differing == 0, qPrintable(QString("%1 of %2 pixels").arg(differing).arg(inked)));
}

void TestFloatingOrbView::sharpAtPixelRatioTwo()
{
    OrbLayers layers;
    const QImage one = layers.picture(0, 1.0, 0.0, OrbLayers::Mode::Translucent);
    const QImage two = layers.picture(0, 2.0, 0.0, OrbLayers::Mode::Translucent);
    QCOMPARE(one.size(), QSize(OrbLayers::side, OrbLayers::side));
    QCOMPARE(two.size(), QSize(2 * OrbLayers::side, 2 * OrbLayers::side));
    QCOMPARE(two.devicePixelRatio(), 2.0);
    QVERIFY(qAlpha(two.pixel(0, 0)) <= 4);
    // The same picture, at twice the pixels.
    const QColor a = one.pixelColor(52, 52);
    const QColor b = two.pixelColor(105, 105);
    QVERIFY2(qAbs(a.green() - b.green()) <= 3, qPrintable(describe(a) + describe(b)));
}

QTEST_MAIN(TestFloatingOrbView)
#include "tst_floating_orb_view.moc"
