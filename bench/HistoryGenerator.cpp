/*
 * Fills a store file with generated sessions for the benchmarks to query. A file that already has
 * the wanted number of rows is kept; otherwise it is deleted, DataStore creates the tables, and
 * the rows go in through a separate connection in a single transaction. Start times follow from
 * the row number and today's date, while application and length are drawn from one seeded
 * generator.
 */
#include "HistoryGenerator.h"

#include "store/DataStore.h"
#include "store/StoredTime.h"

#include <QFile>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <chrono>
#include <random>

using namespace std::chrono;

void HistoryGenerator::ensure(const QString& path, std::int64_t rows, int applications,
                              std::uint32_t seed)
{
    if (QFile::exists(path)) {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        if (db.execAndGet("SELECT count(*) FROM app_sessions").getInt64() == rows)
            return;
    }
    QFile::remove(path);
    {
        // The inner scope closes the store before the connection below opens the same file.
        DataStore create(path);
    } // the real schema

    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    db.exec("PRAGMA synchronous = OFF");
    db.exec("PRAGMA journal_mode = MEMORY");
    db.exec("BEGIN");
    SQLite::Statement insert(db, "INSERT INTO app_sessions (bundleID, appName, startTime, "
                                 "endTime, duration) VALUES (?,?,?,?,?)");
    std::mt19937 random(seed);
    // Zipf-like popularity: application k is chosen with weight 1/(k+1).
    std::vector<double> weights;
    for (int k = 0; k < applications; ++k)
        weights.push_back(1.0 / (k + 1));
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    std::uniform_real_distribution<double> length(1.0, 3600.0);

    constexpr int perDay = 1500;
    const TimePoint now = system_clock::now();
    // Rounds up: 10,000 rows need 7 days, which have 10,500 slots, so 500 are skipped and the
    // oldest day begins at slot 500, 08:00.
    const std::int64_t days = (rows + perDay - 1) / perDay;
    const TimePoint first = StoredTime::startOfDay(now) - hours(24) * (days - 1);
    // Every day but the oldest is full, so today holds the same number of
    // sessions whatever the size of the history.
    const std::int64_t skipped = days * perDay - rows;
    for (std::int64_t i = 0; i < rows; ++i) {
        const std::int64_t slot = i + skipped;
        const std::int64_t day = slot / perDay;
        // Slots are 86400 / 1500 = 57.6 s apart.
        const double secondsIntoDay = 86400.0 * double(slot % perDay) / perDay;
        const TimePoint start =
            first + hours(24) * day +
            duration_cast<system_clock::duration>(duration<double>(secondsIntoDay));
        // Both draws share one generator, so swapping them would change the data a seed gives.
        const int app = pick(random);
        const double seconds = length(random);
        insert.bind(1, "org.example.App" + std::to_string(app));
        insert.bind(2, "Application " + std::to_string(app));
        insert.bind(3, StoredTime::format(start).toStdString());
        insert.bind(4, StoredTime::format(
                           start + duration_cast<system_clock::duration>(duration<double>(seconds)))
                           .toStdString());
        insert.bind(5, seconds);
        insert.exec();
        // SQLite refuses new bindings until a stepped statement is reset.
        insert.reset();
    }
    db.exec("COMMIT");
}
