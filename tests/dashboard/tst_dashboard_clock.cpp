#include "dashboard/data/DayClock.h"
#include "dashboard/data/LocalCalendar.h"
#include "store/TzGuard.h"

#include <QtTest>

using namespace std::chrono;

// A day's clock texts worked out from midnight equal the calendar's, on
// ordinary days and on the days the clocks change, and for instants off the
// day (a session that ends after midnight).
class ClockTest : public QObject {
    Q_OBJECT
private slots:
    void sameAsTheCalendar_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDate>("day");
        QTest::newRow("UTC") << "UTC" << QDate(2025, 3, 9);
        QTest::newRow("Shanghai") << "Asia/Shanghai" << QDate(2025, 3, 9);
        QTest::newRow("New York, clocks go forward") << "America/New_York" << QDate(2025, 3, 9);
        QTest::newRow("New York, clocks go back") << "America/New_York" << QDate(2025, 11, 2);
        QTest::newRow("Kolkata, half an hour off UTC") << "Asia/Kolkata" << QDate(2025, 6, 1);
    }
    void sameAsTheCalendar()
    {
        QFETCH(QString, zone);
        QFETCH(QDate, day);
        TzGuard tz(qPrintable(zone));
        LocalCalendar::followZone();
        const TimePoint begin = LocalCalendar::midnight(day);
        const TimePoint end = LocalCalendar::midnight(day.addDays(1));
        const DayClock clock(begin, end);
        // Every 7 min 13.25 s from an hour before the day to an hour after.
        for (TimePoint t = begin - hours(1); t < end + hours(1); t += milliseconds(433250))
            QCOMPARE(clock.text(t), LocalCalendar::clockText(t));
        QCOMPARE(clock.text(end - milliseconds(1)),
                 LocalCalendar::clockText(end - milliseconds(1)));
    }
};

QTEST_GUILESS_MAIN(ClockTest)
#include "tst_dashboard_clock.moc"
