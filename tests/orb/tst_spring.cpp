#include "orb/Spring.h"

#include <QtTest>

// The hover spring: response 0.22 s, damping fraction 0.55.
class TestSpring final : public QObject {
    Q_OBJECT
private slots:
    void movesTowardsTargetAndOvershoots();
    void settlesExactly();
    void turnsRoundSmoothly();
    void criticalDampingDoesNotOvershoot();
};

void TestSpring::movesTowardsTargetAndOvershoots()
{
    Spring spring(0.22, 0.55);
    QCOMPARE(spring.value(5.0), 0.0);
    spring.setTarget(1.0, 10.0);
    QCOMPARE(spring.value(10.0), 0.0);
    QCOMPARE(spring.velocity(10.0), 0.0);
    QVERIFY(spring.value(10.03) > 0.1);
    // An underdamped spring runs past its target (by about 12 % at this
    // damping) and is not clamped.
    double peak = 0;
    for (double t = 10.0; t < 10.5; t += 0.002)
        peak = std::max(peak, spring.value(t));
    QVERIFY2(peak > 1.10 && peak < 1.15, qPrintable(QString::number(peak)));
}

void TestSpring::settlesExactly()
{
    Spring spring(0.22, 0.55);
    spring.setTarget(1.0, 0.0);
    QVERIFY(!spring.isSettled(0.1));
    QVERIFY(spring.isSettled(1.0));
    QCOMPARE(spring.value(1.0), 1.0);
    QCOMPARE(spring.velocity(1.0), 0.0);
}

void TestSpring::turnsRoundSmoothly()
{
    Spring spring(0.22, 0.55);
    spring.setTarget(1.0, 0.0);
    const double x = spring.value(0.05);
    const double v = spring.velocity(0.05);
    QVERIFY(v > 0);
    spring.setTarget(0.0, 0.05);
    // Same place and speed at the moment of the turn; then it comes back.
    QCOMPARE(spring.value(0.05), x);
    QVERIFY(qAbs(spring.velocity(0.05) - v) < 1e-9);
    QVERIFY(spring.value(0.06) > x);
    QVERIFY(spring.isSettled(2.0));
    QCOMPARE(spring.value(2.0), 0.0);
}

void TestSpring::criticalDampingDoesNotOvershoot()
{
    Spring spring(0.3, 1.0, 0.0);
    spring.setTarget(1.0, 0.0);
    for (double t = 0; t < 2; t += 0.01)
        QVERIFY(spring.value(t) <= 1.0);
    QCOMPARE(spring.value(3.0), 1.0);
}

QTEST_APPLESS_MAIN(TestSpring)
#include "tst_spring.moc"
