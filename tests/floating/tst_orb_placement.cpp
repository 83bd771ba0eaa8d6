#include "floating/OrbPlacement.h"

#include <QtTest>

using namespace OrbPlacement;
using Area = std::optional<QRect>;
Q_DECLARE_METATYPE(Area)

class TestOrbPlacement final : public QObject {
    Q_OBJECT
private slots:
    void orbOrigin_data();
    void orbOrigin();
    void detailFrame_data();
    void detailFrame();
};

void TestOrbPlacement::orbOrigin_data()
{
    QTest::addColumn<Area>("visible");
    QTest::addColumn<QPoint>("origin");
    // 10 px inside the right and the top edge of the usable area.
    QTest::newRow("full screen") << Area(QRect(0, 0, 1280, 800)) << QPoint(1200, 10);
    QTest::newRow("panel on top") << Area(QRect(0, 24, 1280, 776)) << QPoint(1200, 34);
    QTest::newRow("dock on right") << Area(QRect(0, 0, 1216, 800)) << QPoint(1136, 10);
    QTest::newRow("second screen") << Area(QRect(1280, 0, 1920, 1080)) << QPoint(3120, 10);
    QTest::newRow("screen left of primary")
        << Area(QRect(-1024, 100, 1024, 768)) << QPoint(-80, 110);
    QTest::newRow("no screen") << Area() << QPoint(0, 0);
}

void TestOrbPlacement::orbOrigin()
{
    QFETCH(Area, visible);
    QFETCH(QPoint, origin);
    QCOMPARE(OrbPlacement::orbOrigin(visible), origin);
}

void TestOrbPlacement::detailFrame_data()
{
    QTest::addColumn<QRect>("orb");
    QTest::addColumn<Area>("visible");
    QTest::addColumn<QRect>("frame");
    const Area screen(QRect(0, 24, 1280, 776)); // bottom edge at 800
    // At launch: 8 px inside the right edge, top edge 8 px below the orb.
    QTest::newRow("orb at its start")
        << QRect(1200, 34, 70, 70) << screen << QRect(1280 - 248, 34 + 70 + 8, 240, 360);
    QTest::newRow("low, room above")
        << QRect(600, 600, 70, 70) << screen << QRect(635 - 120, 600 - 8 - 360, 240, 360);
    QTest::newRow("midpoint near the left edge")
        << QRect(20, 600, 70, 70) << screen << QRect(8, 600 - 368, 240, 360);
    QTest::newRow("exactly fits on the right")
        << QRect(1125, 600, 70, 70) << screen << QRect(1040, 232, 240, 360);
    QTest::newRow("one pixel too far right")
        << QRect(1126, 600, 70, 70) << screen << QRect(1032, 232, 240, 360);
    QTest::newRow("exactly fits above")
        << QRect(600, 24 + 368, 70, 70) << screen << QRect(515, 24, 240, 360);
    QTest::newRow("one pixel short above")
        << QRect(600, 24 + 367, 70, 70) << screen << QRect(352, 24 + 367, 240, 360);
    // The area is narrower than the panel: the left edge wins.
    QTest::newRow("narrow area") << QRect(100, 600, 70, 70) << Area(QRect(0, 0, 200, 800))
                                 << QRect(8, 232, 240, 360);
    // No room above, too little below: beside the orb, on the left, lifted
    // until its bottom edge is on the area.
    QTest::newRow("short area") << QRect(600, 100, 70, 70) << Area(QRect(0, 0, 1280, 400))
                                << QRect(352, 40, 240, 360);
    // 1280 x 800 at a scale factor of 2 is a 640 x 400 area, a panel of 24
    // (12 logical) on top: the orb at its start, the panel on its left,
    // level with it.
    QTest::newRow("scale 2, orb at its start")
        << QRect(560, 22, 70, 70) << Area(QRect(0, 12, 640, 388)) << QRect(312, 22, 240, 360);
    QTest::newRow("scale 2, orb dragged low")
        << QRect(300, 320, 70, 70) << Area(QRect(0, 12, 640, 388)) << QRect(52, 40, 240, 360);
    QTest::newRow("scale 2, orb at the left edge")
        << QRect(10, 200, 70, 70) << Area(QRect(0, 12, 640, 388)) << QRect(88, 40, 240, 360);
    QTest::newRow("scale 2, no panel")
        << QRect(560, 10, 70, 70) << Area(QRect(0, 0, 640, 400)) << QRect(312, 10, 240, 360);
    // An area shorter than the panel: its top edge stays on the area.
    QTest::newRow("area shorter than the panel")
        << QRect(560, 10, 70, 70) << Area(QRect(0, 0, 640, 300)) << QRect(312, 0, 240, 360);
    // Screens need not start at the origin.
    QTest::newRow("second screen, right edge")
        << QRect(3120, 10, 70, 70) << Area(QRect(1280, 0, 1920, 1080))
        << QRect(3200 - 248, 88, 240, 360);
    QTest::newRow("screen left of primary, left edge")
        << QRect(-1010, 500, 70, 70) << Area(QRect(-1024, 0, 1024, 768))
        << QRect(-1016, 132, 240, 360);
    QTest::newRow("no screen: start values")
        << QRect(1200, 10, 70, 70) << Area() << QRect(1115, -358, 240, 360);
}

void TestOrbPlacement::detailFrame()
{
    QFETCH(QRect, orb);
    QFETCH(Area, visible);
    QFETCH(QRect, frame);
    const QRect placed = OrbPlacement::detailFrame(orb, visible);
    QCOMPARE(placed, frame);
    // The whole panel on the area whenever the area is large enough for it.
    if (visible && visible->height() >= detailHeight && visible->width() >= detailWidth)
        QVERIFY(visible->contains(placed));
}

QTEST_APPLESS_MAIN(TestOrbPlacement)
#include "tst_orb_placement.moc"
