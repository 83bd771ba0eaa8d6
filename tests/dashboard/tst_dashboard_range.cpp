/*
 * DateRange is driven through fromQuery(), with the same two texts an address carries, the range's
 * name and a date. The tests check the bounds and days that result, the steps to the neighbouring
 * ranges and which texts are refused. Bounds are midnights in local time, so each of those rows
 * sets its own time zone before the range is made.
 */
#include "dashboard/data/DateRange.h"
#include "store/TzGuard.h"

#include <QtTest>

// Ranges become the UTC bounds the queries use; the stored text of those
// bounds is what the rows are compared with, so that is what is checked.
class DateRangeTest : public QObject {
    Q_OBJECT
private slots:
    // The end is the midnight after the last day, so one range ends exactly where the next begins.
    void bounds_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("days");

        // Midnight in Shanghai on 2 May is 16:00 UTC on 1 May, so both bounds fall on the UTC date
        // before the local one.
        QTest::newRow("day, 8 h ahead") << QByteArray("Asia/Shanghai") << "day"
                                        << "2024-05-02"
                                        << "2024-05-01 16:00:00.000"
                                        << "2024-05-02 16:00:00.000" << 1;
        // 2 May 2024 is a Thursday. Its week starts on Monday 29 April and ends at the midnight of
        // Monday 6 May, each written 8 hours earlier in UTC.
        QTest::newRow("week from Monday, 8 h ahead") << QByteArray("Asia/Shanghai") << "week"
                                                     << "2024-05-02"
                                                     << "2024-04-28 16:00:00.000"
                                                     << "2024-05-05 16:00:00.000" << 7;
        QTest::newRow("day, New York winter") << QByteArray("America/New_York") << "day"
                                              << "2024-01-15"
                                              << "2024-01-15 05:00:00.000"
                                              << "2024-01-16 05:00:00.000" << 1;
        // The day starts at UTC-5 and ends at UTC-4, so adding 24 hours to its beginning would
        // miss the next midnight by an hour. The row after it is the opposite case.
        QTest::newRow("spring forward: 23 hours") << QByteArray("America/New_York") << "day"
                                                  << "2024-03-10"
                                                  << "2024-03-10 05:00:00.000"
                                                  << "2024-03-11 04:00:00.000" << 1;
        QTest::newRow("fall back: 25 hours") << QByteArray("America/New_York") << "day"
                                             << "2024-11-03"
                                             << "2024-11-03 04:00:00.000"
                                             << "2024-11-04 05:00:00.000" << 1;
        // This month has 743 hours, and dividing them by 24 gives 30 whole days. The 31 expected
        // here needs a count of calendar days.
        QTest::newRow("month across the change") << QByteArray("America/New_York") << "month"
                                                 << "2024-03-31"
                                                 << "2024-03-01 05:00:00.000"
                                                 << "2024-04-01 04:00:00.000" << 31;
        QTest::newRow("leap February") << QByteArray("UTC") << "month"
                                       << "2024-02-10"
                                       << "2024-02-01 00:00:00.000"
                                       << "2024-03-01 00:00:00.000" << 29;
        QTest::newRow("year, 8 h ahead") << QByteArray("Asia/Shanghai") << "year"
                                         << "2024-07-01"
                                         << "2023-12-31 16:00:00.000"
                                         << "2024-12-31 16:00:00.000" << 366;
        // 1 January 2025 is a Wednesday, so its week starts on Monday 30 December of the year
        // before.
        QTest::newRow("week across the year") << QByteArray("UTC") << "week"
                                              << "2025-01-01"
                                              << "2024-12-30 00:00:00.000"
                                              << "2025-01-06 00:00:00.000" << 7;
    }
    void bounds()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, range);
        QFETCH(QString, date);
        TzGuard tz(zone.constData());
        // Every row gives a date, so the argument for today is an invalid QDate.
        const auto r = DateRange::fromQuery(range.toStdString(), date.toStdString(), QDate());
        QVERIFY(r);
        QTEST(StoredTime::format(r->begin()), "begin");
        QTEST(StoredTime::format(r->end()), "end");
        QTEST(r->dayCount(), "days");
        // The list of days and the count must agree.
        QCOMPARE(int(r->days().size()), r->dayCount());
    }

    // A step moves the anchor, the date asked for, and not the start of the range: a week back
    // from Friday 1 March is Friday 23 February.
    void steps_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("next");
        QTest::newRow("day") << "day"
                             << "2024-03-01"
                             << "2024-02-29"
                             << "2024-03-02";
        QTest::newRow("week") << "week"
                              << "2024-03-01"
                              << "2024-02-23"
                              << "2024-03-08";
        // A day the other month does not have becomes that month's last day: 31 March goes back to
        // 29 February and on to 30 April. The year row does the same with 29 February.
        QTest::newRow("month end clamps") << "month"
                                          << "2024-03-31"
                                          << "2024-02-29"
                                          << "2024-04-30";
        QTest::newRow("year") << "year"
                              << "2024-02-29"
                              << "2023-02-28"
                              << "2025-02-28";
    }
    void steps()
    {
        QFETCH(QString, range);
        QFETCH(QString, date);
        const auto r = DateRange::fromQuery(range.toStdString(), date.toStdString(), QDate());
        QVERIFY(r);
        QTEST(r->previous().anchor().toString(Qt::ISODate), "previous");
        QTEST(r->next().anchor().toString(Qt::ISODate), "next");
        // Stepping changes the date only; a month stays a month.
        QCOMPARE(r->next().kind(), r->kind());
    }

    // An empty text means that the parameter was not given and has a default, while a text that is
    // present but wrong is refused and not replaced by the default.
    void query_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("valid");
        QTest::newRow("nothing is today's day") << ""
                                                << "" << true;
        QTest::newRow("known range") << "year"
                                     << "" << true;
        QTest::newRow("unknown range") << "decade"
                                       << "" << false;
        // The form is right but February 2024 has 29 days, so the date itself has to be checked as
        // well.
        QTest::newRow("no such day") << "day"
                                     << "2024-02-30" << false;
        QTest::newRow("not the date form") << "day"
                                           << "2024-5-2" << false;
        QTest::newRow("trailing text") << "day"
                                       << "2024-05-02x" << false;
        QTest::newRow("year below 1000") << "day"
                                         << "0999-05-02" << false;
        // The first and last dates accepted are tried together with their neighbours just outside,
        // 1899-12-31 and 2201-01-01.
        QTest::newRow("first day shown") << "week"
                                         << "1900-01-01" << true;
        QTest::newRow("before the first year") << "day"
                                               << "1899-12-31" << false;
        // The limit is on the date asked for: this year's end bound is the midnight that begins
        // 2201, and it is still accepted.
        QTest::newRow("last day shown") << "year"
                                        << "2200-12-31" << true;
        QTest::newRow("after the last year") << "day"
                                             << "2201-01-01" << false;
        // A signed 64-bit count of nanoseconds from 1970 runs out in 2262, long before this date.
        QTest::newRow("the clock's nanoseconds overflow") << "day"
                                                          << "9999-12-31" << false;
    }
    void query()
    {
        QFETCH(QString, range);
        QFETCH(QString, date);
        QFETCH(bool, valid);
        // A fixed day for today keeps the result the same whenever the test is run.
        const QDate today(2024, 5, 2);
        const auto r = DateRange::fromQuery(range.toStdString(), date.toStdString(), today);
        QCOMPARE(bool(r), valid);
        // The anchor is read only when there is a range, and an empty date must have become today.
        if (r && date.isEmpty())
            QCOMPARE(r->anchor(), today);
    }
};

QTEST_GUILESS_MAIN(DateRangeTest)
#include "tst_dashboard_range.moc"
