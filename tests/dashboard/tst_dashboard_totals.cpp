/*
 * Compares the figures Usage reports with sums and rows that plain SQL takes from the same SQLite
 * file. Each test fixes the time zone, builds its own database through DataStore or writeHistory,
 * opens Usage on it and asks for a range. The test of changes keeps one Usage open while the file
 * is altered behind its back, so figures left over from the earlier state would fail. All tests
 * share one temporary directory and reuse file names from row to row, so each removes its file
 * before building it.
 */
#include "dashboard/data/LocalCalendar.h"
#include "dashboard/data/Usage.h"
#include "store/DataStore.h"
#include "store/StoreFixture.h"
#include "store/TzGuard.h"

#include <QTemporaryDir>
#include <QtTest>
#include <SQLiteCpp/Transaction.h>

using namespace std::chrono;

namespace {

// The tests step back from this date: 14 days gives 1 March and 10 days gives 5 March, so month
// ranges still fall in March 2025, where the history lies.
const QDate inYear(2025, 3, 15);

// 600 sessions of five applications from 1 March 2025, 37 minutes apart,
// stored in one transaction as a tracker's long history would be.
void writeHistory(const QString& path, int count)
{
    {
        // Opening the store creates the tables that the plain INSERT below needs; the end of the
        // block closes it before the second connection opens.
        DataStore create(path);
    }
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    // One transaction spares a commit for each row. Without the commit at the end, its destructor
    // would roll every row back.
    SQLite::Transaction transaction(db);
    SQLite::Statement insert(db, "INSERT INTO app_sessions (bundleID, appName, startTime, "
                                 "endTime, duration) VALUES (?, ?, ?, ?, ?)");
    const TimePoint first = StoreFixture::utc(2025, 3, 1, 1);
    for (int i = 0; i < count; ++i) {
        const TimePoint start = first + minutes(37) * i;
        // Lengths run from 30 to 630 seconds, well under the 37 minutes between starts, so
        // sessions never overlap. Row i = 8 belongs to app3, starts 296 minutes after the first
        // and lasts 130 seconds. Whole seconds also keep the sums exact in a double.
        const double seconds = (i % 7) * 100 + 30;
        const std::string app = "app" + std::to_string(i % 5);
        insert.bind(1, app);
        insert.bind(2, "App " + std::to_string(i % 5));
        insert.bind(3, StoredTime::format(start).toStdString());
        insert.bind(4, StoredTime::format(start + int(seconds) * 1s).toStdString());
        insert.bind(5, seconds);
        insert.exec();
        // A statement that has run must be reset before it can be bound and run again.
        insert.reset();
    }
    transaction.commit();
}

// Uses a connection of its own that closes on return, as another program's write would. One call
// may hold several statements separated by semicolons, which some of the changes rely on.
void execute(const QString& path, const QString& sql)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    db.exec(sql.toStdString());
}

// A file that can't be opened gives an empty array, the same as an empty file.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The per-day totals behind the week, month, year and application views
// against the file's own sums after each kind of change.
class TotalsTest : public QObject {
    Q_OBJECT
private slots:
    void followsTheFile_data()
    {
        QTest::addColumn<QString>("change");
        // Each entry is SQL to run as it stands, except the words "restore" and "rename", which
        // followsTheFile carries out itself. Deleting one row and inserting another leaves the
        // count at 600, so a check of the row count alone would miss that change.
        const std::vector<std::pair<const char*, QString>> changes = {
            {"insert", "INSERT INTO app_sessions (bundleID, appName, startTime, endTime, "
                       "duration) VALUES ('app9', 'App 9', '2025-03-20 08:00:00.000', "
                       "'2025-03-20 08:01:00.000', 60)"},
            {"the newest row grows, as the tracker updates it",
             "UPDATE app_sessions SET duration = duration + 120 "
             "WHERE id = (SELECT max(id) FROM app_sessions)"},
            {"the newest row moves to another application and day",
             "UPDATE app_sessions SET bundleID = 'app3', startTime = '2025-03-02 09:00:00.000' "
             "WHERE id = (SELECT max(id) FROM app_sessions)"},
            {"delete the newest",
             "DELETE FROM app_sessions WHERE id = (SELECT max(id) FROM app_sessions)"},
            {"delete the oldest", "DELETE FROM app_sessions WHERE id = 1"},
            {"delete a stretch in the middle",
             "DELETE FROM app_sessions WHERE id BETWEEN 100 AND 160"},
            {"delete and insert as many",
             "DELETE FROM app_sessions WHERE id = 5; INSERT INTO app_sessions (bundleID, appName, "
             "startTime, endTime, duration) VALUES ('app1', 'App 1', '2025-03-03 08:00:00.000', "
             "NULL, 7)"},
            {"restored in place", "restore"},
            {"replaced by another file", "rename"},
        };
        for (const auto& [tag, change] : changes)
            QTest::newRow(tag) << change;
        // A file an older tracker wrote keeps no count of deleted rows: there
        // every write by another program counts the rows again.
        for (const auto& [tag, change] : changes)
            QTest::addRow("%s, without the count of deletions", tag) << change;
    }
    void followsTheFile()
    {
        QFETCH(QString, change);
        TzGuard tz("Asia/Shanghai");
        const QString path = m_dir.filePath("history.db");
        // Rows of the test reuse this name; without the removal, writeHistory would add 600
        // sessions to those of the row before.
        QFile::remove(path);
        writeHistory(path, 600);
        // This comes before the backup is taken, so a restored file lacks the trigger and table as
        // well. The file that "rename" puts in place is built afresh and still has them.
        if (QString(QTest::currentDataTag()).endsWith("without the count of deletions"))
            execute(path, "DROP TRIGGER app_sessions_count_removals; "
                          "DROP TABLE app_sessions_removals");
        const QByteArray backup = contents(path);
        Usage usage(path.toStdString());
        const DateRange year(DateRange::Kind::Year, inYear);
        // Asking before the change makes Usage read the old state; otherwise the comparison below
        // would only test a first load.
        QCOMPARE(usage.summary(year, false).sessionCount, 600);

        if (change == "restore") {
            // A newer state is seen first; then yesterday's copy is written
            // back into the same file (same inode, same size).
            execute(path, "UPDATE app_sessions SET duration = duration + 1000 WHERE id < 300; "
                          "DELETE FROM app_sessions WHERE id > 590");
            // Ids 591 to 600 are gone, which leaves 590 of the 600.
            QCOMPARE(usage.summary(year, false).sessionCount, 590);
            QFile file(path);
            // ReadWrite doesn't truncate, so the backup is laid over the file from its first byte.
            // QFile buffers what it writes; leaving this block closes it, so the bytes are in
            // place before compare reads them.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QCOMPARE(file.write(backup), backup.size());
        } else if (change == "rename") {
            const QString other = m_dir.filePath("other.db");
            QFile::remove(other);
            writeHistory(other, 450);
            execute(other, "UPDATE app_sessions SET duration = 5, bundleID = 'z'");
            // Both names are in one directory, so the rename replaces the file in a single step
            // and the path now leads to a different inode. The new content is 450 sessions of 5
            // seconds, all of application z: 2250 seconds in total.
            QVERIFY(::rename(qPrintable(other), qPrintable(path)) == 0);
        } else {
            execute(path, change);
        }
        compare(usage, path, year);
        compare(usage, path, DateRange(DateRange::Kind::Month, inYear.addDays(-14)));
    }

    // Seconds are placed on the local day and hour they happened in: a
    // session from 23:30 to 00:30 gives half an hour to each day.
    void midnightIsCrossed_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<double>("lastHour");
        QTest::addColumn<double>("firstHour");
        // A Sunday and the Monday after it: the midnight between them ends a week as well as a
        // day, so the same session serves both kinds of range.
        const QDate day(2025, 3, 9), next(2025, 3, 10);
        for (const char* zone : {"UTC", "Asia/Shanghai", "America/New_York"}) {
            QTest::addRow("%s, the day it started", zone)
                << zone << int(DateRange::Kind::Day) << day << 1800.0 << 0.0;
            QTest::addRow("%s, the next day", zone)
                << zone << int(DateRange::Kind::Day) << next << 0.0 << 1800.0;
            QTest::addRow("%s, the week it started", zone)
                << zone << int(DateRange::Kind::Week) << day << 1800.0 << 0.0;
            QTest::addRow("%s, the next week", zone)
                << zone << int(DateRange::Kind::Week) << next << 0.0 << 1800.0;
        }
    }
    void midnightIsCrossed()
    {
        QFETCH(QString, zone);
        QFETCH(int, kind);
        QFETCH(QDate, date);
        // The zone must be set before the session is built, because LocalCalendar::midnight
        // depends on it.
        TzGuard tz(qPrintable(zone));
        const QString path = m_dir.filePath("midnight.db");
        QFile::remove(path);
        {
            DataStore store(path);
            // 9 March 2025 is a Sunday; New York's clocks changed that morning.
            AppSession s = StoreFixture::session(
                "late", LocalCalendar::midnight(QDate(2025, 3, 10)) - minutes(30), 3600);
            store.saveSession(s);
            // The store writes behind, so the row must be flushed before Usage opens the file.
            QVERIFY(store.flush());
        }
        Usage usage(path.toStdString());
        const UsageReport report = usage.summary(DateRange(DateRange::Kind(kind), date), true);
        // The hour from 23:30 splits at midnight into 1800 seconds for hour 23 and 1800 for hour
        // 0. A range that ends or begins at that midnight sees just its own half.
        QTEST(report.hours[23], "lastHour");
        QTEST(report.hours[0], "firstHour");
        // The session still counts whole on the day it started.
        QCOMPARE(report.total, date == QDate(2025, 3, 9) ? 3600.0 : 0.0);
        // A session that began before the range is listed apart from those that started in it, and
        // adds nothing to the total, although its seconds are in the hours.
        if (kind == int(DateRange::Kind::Day) && date == QDate(2025, 3, 10)) {
            QCOMPARE(report.carried.size(), std::size_t(1)); // drawn on the timeline
            QCOMPARE(report.sessions.size(), std::size_t(0));
        }
    }

    // One application's newest sessions in a range, as sqlite3 orders them,
    // read through the index of (bundleID, startTime) or, in a file an
    // older tracker wrote, through the other indexes.
    void applicationSessions_data()
    {
        QTest::addColumn<bool>("indexed");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("limit");
        // The history gives app2 every fifth session, 120 in all. A limit of 20 therefore cuts the
        // month, while 200 leaves the year and the week whole.
        for (bool indexed : {true, false}) {
            const char* file = indexed ? "with the index" : "an older file";
            QTest::addRow("%s, a month, cut at 20", file)
                << indexed << int(DateRange::Kind::Month) << 20;
            QTest::addRow("%s, a year, all", file) << indexed << int(DateRange::Kind::Year) << 200;
            QTest::addRow("%s, a week", file) << indexed << int(DateRange::Kind::Week) << 200;
        }
    }
    void applicationSessions()
    {
        QFETCH(bool, indexed);
        QFETCH(int, kind);
        QFETCH(int, limit);
        TzGuard tz("Asia/Shanghai");
        const QString path = m_dir.filePath("application.db");
        QFile::remove(path);
        writeHistory(path, 600);
        if (!indexed)
            execute(path, "DROP INDEX app_sessions_on_bundleID_startTime");
        Usage usage(path.toStdString());
        const DateRange range(DateRange::Kind(kind), inYear.addDays(-10));
        const UsageReport report = usage.application(range, "app2", limit);
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        // Stored times have a fixed width with the largest unit first, so comparing them as text
        // orders them by time. The range takes in its begin and leaves out its end. No two
        // sessions start together, so the order of ids is definite.
        SQLite::Statement rows(db, "SELECT id FROM app_sessions WHERE bundleID = 'app2' AND "
                                   "startTime >= ? AND startTime < ? ORDER BY startTime DESC");
        rows.bind(1, StoredTime::format(range.begin()).toStdString());
        rows.bind(2, StoredTime::format(range.end()).toStdString());
        std::vector<std::int64_t> all, shown;
        while (rows.executeStep())
            all.push_back(rows.getColumn(0).getInt64());
        // With fewer than two rows the comparison of order would prove nothing.
        QVERIFY(all.size() > 1);
        for (const SessionRow& row : report.sessions)
            shown.push_back(row.id);
        // The smaller of limit and size keeps the iterator inside the vector: with a limit of 200
        // and 120 rows, all 120 are taken.
        const auto newest = std::vector<std::int64_t>(
            all.begin(), all.begin() + std::min<std::ptrdiff_t>(limit, std::ptrdiff_t(all.size())));
        QCOMPARE(shown, newest);
        // The count covers the whole range even when the list is cut: 120 sessions counted where
        // 20 are shown.
        QCOMPARE(report.app->sessions, std::int64_t(all.size()));
        QCOMPARE(report.sessionsCut, int(all.size()) > limit);
    }

private:
    // Every application's total and sessions, every day's total and the
    // hours' sum, as sqlite3 counts them.
    static void compare(Usage& usage, const QString& path, const DateRange& range)
    {
        const UsageReport report = usage.summary(range, false);
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        // SQLite's total() gives 0.0 rather than NULL when there is nothing to add. The sort has
        // no effect on the result, since both sides go into maps keyed by bundleID.
        SQLite::Statement apps(db, "SELECT bundleID, total(duration), count(*) FROM app_sessions "
                                   "WHERE startTime >= ? AND startTime < ? GROUP BY bundleID "
                                   "ORDER BY total(duration) DESC");
        apps.bind(1, StoredTime::format(range.begin()).toStdString());
        apps.bind(2, StoredTime::format(range.end()).toStdString());
        std::map<std::string, std::pair<double, std::int64_t>> expected;
        double total = 0;
        while (apps.executeStep()) {
            expected[apps.getColumn(0).getString()] = {apps.getColumn(1).getDouble(),
                                                       apps.getColumn(2).getInt64()};
            total += apps.getColumn(1).getDouble();
        }
        std::map<std::string, std::pair<double, std::int64_t>> seen;
        // Rounding to the millisecond removes the small errors of adding doubles in another order;
        // the sums from SQL are whole seconds and need none.
        for (const UsageReport::App& app : report.apps)
            seen[app.bundleID] = {std::round(app.seconds * 1000) / 1000, app.sessions};
        QCOMPARE(seen, expected);
        QCOMPARE(std::round(report.total * 1000) / 1000, total);
        // Days and hours divide the same seconds in two ways, so each must add up to the total of
        // the applications.
        double days = 0, hours = 0;
        for (const UsageReport::Day& day : report.days)
            days += day.seconds;
        for (double h : report.hours)
            hours += h;
        QCOMPARE(std::round(days * 1000) / 1000, total);
        // No session here runs past the range's end.
        QCOMPARE(std::round(hours * 1000) / 1000, total);
    }

    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TotalsTest)
#include "tst_dashboard_totals.moc"
