// The start-up work held back for the orb's first frame runs exactly once:
// after the window's first expose when there is one, after the fallback wait
// when the window never shows, and soon when there is no window to wait for.
#include "app/FirstFrame.h"

#include <QElapsedTimer>
#include <QRasterWindow>
#include <QtTest>

class TestFirstFrame final : public QObject {
    Q_OBJECT
private slots:
    void runsOnceAtTheRightMoment_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("beforeFallback");
        QTest::newRow("shown after the watch starts") << "shown later" << true;
        QTest::newRow("already on screen") << "shown before" << true;
        QTest::newRow("never shown") << "hidden" << false;
        QTest::newRow("no window") << "none" << true;
    }
    void runsOnceAtTheRightMoment()
    {
        QFETCH(QString, window);
        QFETCH(bool, beforeFallback);
        QRasterWindow orb;
        orb.resize(70, 70);
        if (window == "shown before") {
            orb.show();
            QVERIFY(QTest::qWaitForWindowExposed(&orb));
        }
        int runs = 0;
        bool exposedWhenRun = false;
        QElapsedTimer clock;
        clock.start();
        qint64 ranAfter = -1;
        FirstFrame watch(
            window == "none" ? nullptr : &orb,
            [&] {
                ++runs;
                exposedWhenRun = orb.isExposed();
                ranAfter = clock.elapsed();
            },
            std::chrono::milliseconds(1500));
        // Never within the call that sets it up: start-up goes on first.
        QCOMPARE(runs, 0);
        if (window == "shown later")
            orb.show();
        QTRY_COMPARE_WITH_TIMEOUT(runs, 1, 5000);
        QVERIFY(watch.isDone());
        if (window.startsWith("shown"))
            QVERIFY(exposedWhenRun);
        if (beforeFallback)
            QVERIFY2(ranAfter < 1500, qPrintable(QString::number(ranAfter)));
        else
            QVERIFY2(ranAfter >= 1400, qPrintable(QString::number(ranAfter)));
        // A later expose does not run it again.
        orb.hide();
        orb.show();
        QTest::qWait(50);
        QCOMPARE(runs, 1);
    }
};

QTEST_MAIN(TestFirstFrame)
#include "tst_first_frame.moc"
