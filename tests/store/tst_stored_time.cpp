/*
 * Checks how instants become the fixed-width text of the database and back, where the local day
 * begins, and how an AppSession maps to a row and is read again. The stored text must be the same
 * in every zone while the start of the day depends on the zone, so several tests switch zones with
 * TzGuard. Expected instants come from the utc helper here, not from the code being tested. A
 * function ending in _data fills the table for the test of the same name.
 */
#include "TzGuard.h"
#include "store/AppSession.h"
#include "store/StoredTime.h"

#include <QtTest>

using namespace std::chrono;

namespace {

TimePoint utc(int y, unsigned mo, unsigned d, int h, int mi, int s, double ms = 0)
{
    // The milliseconds are a double so that a row can ask for a part of one, such as 999.9. The
    // cast is needed because a floating-point duration does not convert to the clock's whole ticks
    // by itself.
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} +
           duration_cast<system_clock::duration>(duration<double, std::milli>(ms));
}

} // namespace

class StoredTimeTest : public QObject {
    Q_OBJECT
private slots:
    void format_data()
    {
        // Instants cross the table as plain integers, which need no metatype of their own.
        // Microseconds keep the part below a millisecond that the second row is about.
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("text");
        auto us = [](TimePoint t) {
            return qint64(duration_cast<microseconds>(t.time_since_epoch()).count());
        };
        QTest::newRow("half a second past midnight")
            << us(utc(2024, 1, 1, 0, 0, 0, 500)) << "2024-01-01 00:00:00.500";
        QTest::newRow("sub-millisecond dropped")
            << us(utc(2024, 5, 1, 15, 30, 0, 999.9)) << "2024-05-01 15:30:00.999";
        QTest::newRow("end of year")
            << us(utc(1999, 12, 31, 23, 59, 59, 1)) << "1999-12-31 23:59:59.001";
        // This count is negative, -750000. Split towards zero it would be 0 seconds and -750 ms;
        // only rounding down gives 23:59:59 and .250.
        QTest::newRow("before the epoch")
            << us(utc(1969, 12, 31, 23, 59, 59, 250)) << "1969-12-31 23:59:59.250";
        QTest::newRow("leap day") << us(utc(2028, 2, 29, 7, 5, 3)) << "2028-02-29 07:05:03.000";
    }
    void format()
    {
        QFETCH(qint64, micros);
        QFETCH(QString, text);
        const TimePoint t{microseconds(micros)};
        QCOMPARE(StoredTime::format(t), text);
        // The text is 23 characters, and the last byte holds the terminating zero at which the
        // conversion below stops.
        char raw[24];
        StoredTime::formatTo(t, raw);
        QCOMPARE(QString::fromLatin1(raw), text);
        // Reading back gives the instant truncated to the millisecond.
        QCOMPARE(StoredTime::parse(text), std::optional<TimePoint>(floor<milliseconds>(t)));
    }

    void sameTextInEveryTimeZone()
    {
        const TimePoint t = utc(2024, 5, 1, 15, 30, 0);
        // Chatham is 12 hours 45 minutes ahead of UTC in May, so a local offset slipping in would
        // change the minutes too.
        for (const char* zone : {"UTC", "Asia/Shanghai", "America/New_York", "Pacific/Chatham"}) {
            TzGuard tz(zone);
            QCOMPARE(StoredTime::format(t), QStringLiteral("2024-05-01 15:30:00.000"));
        }
    }

    void rejectsOtherForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("T separator") << "2024-05-01T15:30:00.000";
        QTest::newRow("no milliseconds") << "2024-05-01 15:30:00";
        QTest::newRow("zone designator") << "2024-05-01 15:30:00.000Z";
        QTest::newRow("month 13") << "2024-13-01 15:30:00.000";
        // Every field is in its own range here; only a check of the day against its month finds
        // the error.
        QTest::newRow("30 February") << "2024-02-30 15:30:00.000";
        QTest::newRow("hour 24") << "2024-05-01 24:00:00.000";
        QTest::newRow("empty") << "";
    }
    void rejectsOtherForms()
    {
        QFETCH(QString, text);
        QVERIFY(!StoredTime::parse(text));
    }

    void startOfDay_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<qint64>("nowMs");
        QTest::addColumn<QString>("start");
        auto ms = [](TimePoint t) {
            return qint64(duration_cast<milliseconds>(t.time_since_epoch()).count());
        };
        // 2 May 2024 in a zone eight hours ahead of UTC begins at 16:00 UTC on 1 May.
        QTest::newRow("+8, early") << QByteArray("Asia/Shanghai") << ms(utc(2024, 5, 1, 16, 0, 0))
                                   << "2024-05-01 16:00:00.000";
        QTest::newRow("+8, late") << QByteArray("Asia/Shanghai")
                                  << ms(utc(2024, 5, 2, 15, 59, 59, 999))
                                  << "2024-05-01 16:00:00.000";
        // This is 23:59:59.999 on 1 May in Shanghai, so the day began at 16:00 UTC on 30 April, a
        // whole day before the start in the two rows above.
        QTest::newRow("+8, one ms before")
            << QByteArray("Asia/Shanghai") << ms(utc(2024, 5, 1, 15, 59, 59, 999))
            << "2024-04-30 16:00:00.000";
        QTest::newRow("UTC") << QByteArray("UTC") << ms(utc(2024, 5, 2, 12, 0, 0))
                             << "2024-05-02 00:00:00.000";
        // At 03:00 UTC it is still 23:00 on 1 May in New York, four hours behind. That day began
        // at 04:00 UTC on 1 May, so the UTC date of the instant cannot be used.
        QTest::newRow("behind UTC") << QByteArray("America/New_York")
                                    << ms(utc(2024, 5, 2, 3, 0, 0)) << "2024-05-01 04:00:00.000";
        // The day after the spring change is 23 hours long in New York.
        QTest::newRow("daylight saving day")
            << QByteArray("America/New_York") << ms(utc(2024, 3, 10, 20, 0, 0))
            << "2024-03-10 05:00:00.000";
    }
    // The daylight saving row shows why the offset must be the one in force at midnight. New York
    // moves its clocks at 02:00 on 10 March 2024, so midnight is five hours behind UTC, 05:00,
    // though the instant asked about is only four behind. Using the later offset would give 04:00.
    void startOfDay()
    {
        QFETCH(QByteArray, zone);
        QFETCH(qint64, nowMs);
        QFETCH(QString, start);
        TzGuard tz(zone.constData());
        QCOMPARE(StoredTime::format(StoredTime::startOfDay(TimePoint(milliseconds(nowMs)))), start);
    }

    // The same instant is asked about twice in one process. It is 18:00 in Shanghai, then 11:00 in
    // London on summer time, where the day began at 23:00 UTC. An offset remembered from the first
    // call would fail the second comparison.
    void startOfDayFollowsAChangeOfZone()
    {
        const TimePoint now = utc(2024, 5, 2, 10, 0, 0);
        TzGuard tz("Asia/Shanghai");
        QCOMPARE(StoredTime::format(StoredTime::startOfDay(now)),
                 QStringLiteral("2024-05-01 16:00:00.000"));
        tz.set("Europe/London");
        QCOMPARE(StoredTime::format(StoredTime::startOfDay(now)),
                 QStringLiteral("2024-05-01 23:00:00.000"));
    }

    void sessionEncodesSixColumnsInKeyOrder()
    {
        // Neither an id nor an end time is set. Both must appear as null values, not be left out,
        // so that the row keeps its six positions.
        AppSession open{std::nullopt, "org.example.Editor",
                        "Editor",     utc(2024, 5, 1, 15, 30, 0),
                        std::nullopt, 0};
        const AppSession::Row row = open.encode();
        QStringList names;
        for (const auto& [name, value] : row)
            names << name;
        QCOMPARE(names,
                 QStringList({"id", "bundleID", "appName", "startTime", "endTime", "duration"}));
        QVERIFY(row[0].second.isNull());
        QVERIFY(row[4].second.isNull());
        QCOMPARE(row[3].second.toString(), QStringLiteral("2024-05-01 15:30:00.000"));
        // The duration is a whole 0 here but must still go out as a double.
        QCOMPARE(row[5].second.typeId(), QMetaType::Double);

        AppSession closed = open;
        closed.id = 7;
        closed.endTime = utc(2024, 5, 1, 15, 31, 0, 250);
        closed.duration = 60.25;
        const AppSession::Row full = closed.encode();
        QCOMPARE(full[0].second.toLongLong(), 7);
        QCOMPARE(full[4].second.toString(), QStringLiteral("2024-05-01 15:31:00.250"));
    }

    void codingKeys()
    {
        QCOMPARE(AppSession::codingKey(u"startTime"),
                 std::optional(AppSession::CodingKey::startTime));
        QCOMPARE(AppSession::codingKey(u"id"), std::optional(AppSession::CodingKey::id));
        // Names match exactly, including case, and a position such as 0 is not taken for a name.
        QVERIFY(!AppSession::codingKey(u"starttime"));
        QVERIFY(!AppSession::codingKey(u"0"));
        QVERIFY(!AppSession::codingKey(u""));
    }

    void sessionDecodesWhatItEncodes()
    {
        // From 01:02:03.004 to 01:02:09 is 5.996 seconds. The times are whole milliseconds, so
        // nothing is cut off in the text and the round trip can be exact.
        AppSession s{42,   "", "Unknown", utc(2024, 5, 1, 1, 2, 3, 4), utc(2024, 5, 1, 1, 2, 9),
                     5.996};
        // The map sorts its entries by name, so decode cannot rely on the column order that encode
        // produced.
        QVariantMap row;
        for (const auto& [name, value] : s.encode())
            row.insert(name, value);
        QCOMPARE(AppSession::decode(row), std::optional(s));

        // Absent optional values must come back absent, not as zero or as an error.
        s.id.reset();
        s.endTime.reset();
        row.clear();
        for (const auto& [name, value] : s.encode())
            row.insert(name, value);
        QCOMPARE(AppSession::decode(row), std::optional(s));

        row.remove("duration");
        QVERIFY(!AppSession::decode(row));
        // Puts the duration back first, so that the unreadable start time is the only reason left
        // for decode to refuse the row.
        row.insert("duration", 1.0);
        row.insert("startTime", "yesterday");
        QVERIFY(!AppSession::decode(row));
    }
};

QTEST_GUILESS_MAIN(StoredTimeTest)
#include "tst_stored_time.moc"
