/*
 * Checks the glyphs by drawing them: each must stay in its box, cover a plausible area, keep the
 * given colour, differ from the others and stay sharp at a higher pixel ratio. The tests take the
 * path or the pixmap from Symbols, turn the pixmap into an image and judge it by the alpha of its
 * pixels.
 */
#include "support/Symbols.h"

#include <QGuiApplication>
#include <QPainter>
#include <QtTest>

using Symbols::Symbol;
// Lets a Symbol be stored in a column of test data and fetched again.
Q_DECLARE_METATYPE(Symbol)

namespace {

// Only the comparison between glyphs uses this list; glyph_data names its symbols itself, so a new
// symbol has to be added in both places.
const QList<Symbol> allSymbols = {Symbol::Timer,        Symbol::BoltFill,  Symbol::XmarkCircleFill,
                                  Symbol::AppFill,      Symbol::PauseFill, Symbol::PlayFill,
                                  Symbol::ChartBarFill, Symbol::Power,     Symbol::Application};

// Share of the image's pixels that are at least half covered.
double coverage(const QImage& image)
{
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) >= 128;
    // An empty image gives 0 / 0, which is not a number and so fails both bounds in the glyph
    // test.
    return double(covered) / (image.width() * image.height());
}

} // namespace

class TestSymbols final : public QObject {
    Q_OBJECT
private slots:
    void glyph_data();
    void glyph();
    void glyphsDiffer();
    void crispAtHighPixelRatio();
};

void TestSymbols::glyph_data()
{
    QTest::addColumn<Symbol>("symbol");
    QTest::addColumn<double>("minCoverage");
    QTest::addColumn<double>("maxCoverage");
    // The bounds are shares of the whole square. At 48 x 48 pixels, 0.15 to 0.5 means 346 to 1152
    // covered pixels, so a glyph that is nearly missing fails, and so does a solid block.
    QTest::newRow("timer") << Symbol::Timer << 0.15 << 0.5;
    QTest::newRow("bolt.fill") << Symbol::BoltFill << 0.15 << 0.45;
    QTest::newRow("xmark.circle.fill") << Symbol::XmarkCircleFill << 0.45 << 0.8;
    QTest::newRow("app.fill") << Symbol::AppFill << 0.45 << 0.7;
    QTest::newRow("application") << Symbol::Application << 0.25 << 0.45;
    QTest::newRow("pause.fill") << Symbol::PauseFill << 0.2 << 0.45;
    QTest::newRow("play.fill") << Symbol::PlayFill << 0.2 << 0.5;
    QTest::newRow("chart.bar.fill") << Symbol::ChartBarFill << 0.25 << 0.55;
    QTest::newRow("power") << Symbol::Power << 0.15 << 0.45;
}

// Each glyph lies inside its 24 x 24 box, fills a plausible share of it, and
// takes exactly the colour it is given.
void TestSymbols::glyph()
{
    QFETCH(Symbol, symbol);
    QFETCH(double, minCoverage);
    QFETCH(double, maxCoverage);
    const QRectF bounds = Symbols::path(symbol).boundingRect();
    QVERIFY(!bounds.isEmpty());
    QVERIFY2(QRectF(0, 0, 24, 24).contains(bounds), qPrintable(QString("%1,%2 %3x%4")
                                                                   .arg(bounds.x())
                                                                   .arg(bounds.y())
                                                                   .arg(bounds.width())
                                                                   .arg(bounds.height())));
    const QImage image = Symbols::pixmap(symbol, 48, QColor(10, 200, 30)).toImage();
    const double share = coverage(image);
    QVERIFY2(share >= minCoverage && share <= maxCoverage, qPrintable(QString::number(share)));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pixels on a smoothed edge are partly transparent, and their colour can be rounded
            // when alpha is multiplied in and out, so only opaque ones are compared.
            if (c.alpha() == 255)
                QCOMPARE(c.rgb(), QColor(10, 200, 30).rgb());
        }
}

void TestSymbols::glyphsDiffer()
{
    QList<QImage> images;
    for (Symbol symbol : allSymbols)
        images.append(Symbols::pixmap(symbol, 24, Qt::black).toImage());
    // Starting at i + 1 compares each pair once, 36 pairs for nine symbols. The numbers in the
    // message are positions in allSymbols.
    for (int i = 0; i < images.size(); ++i)
        for (int j = i + 1; j < images.size(); ++j)
            QVERIFY2(images[i] != images[j], qPrintable(QString("%1 and %2").arg(i).arg(j)));
}

// At a pixel ratio of 2 the glyph is drawn at twice the pixels, not scaled
// up: its edges are as sharp as at ratio 1, so the share of partly covered
// pixels halves.
void TestSymbols::crispAtHighPixelRatio()
{
    auto edgeShare = [](const QImage& image) {
        int edge = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int a = qAlpha(image.pixel(x, y));
                // Counts alpha from 17 to 239, leaving out pixels that are almost clear or almost
                // solid.
                edge += a > 16 && a < 240;
            }
        return double(edge) / (image.width() * image.height());
    };
    const QPixmap one = Symbols::pixmap(Symbol::BoltFill, 32, Qt::black, 1.0);
    const QPixmap two = Symbols::pixmap(Symbol::BoltFill, 32, Qt::black, 2.0);
    // The size asked for is in logical units: 32 at ratio 2 is 64 real pixels a side.
    QCOMPARE(two.size(), QSize(64, 64));
    QCOMPARE(two.devicePixelRatio(), 2.0);
    // Edges grow with the side and the area with its square. Say 120 edge pixels of 1024 become
    // 240 of 4096: the share falls from 0.117 to 0.059, under the limit of 0.082. An enlarged copy
    // would keep roughly the first share and fail.
    QVERIFY(edgeShare(two.toImage()) < 0.7 * edgeShare(one.toImage()));
}

// QPixmap needs a GUI application object, which the guiless variant of this macro does not create.
QTEST_MAIN(TestSymbols)
#include "tst_symbols.moc"
