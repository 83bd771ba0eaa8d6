// Store benchmarks: today's totals at growing history sizes, opening an
// existing file, and saving one session with SQLite's default durability.
#include "HistoryGenerator.h"
#include "store/DataStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>

namespace {

// Returns the path of a history with this many rows, generating it on first use. The library may
// call a benchmark function several times while it settles the iteration count; later calls then
// only count the rows.
QString historyFile(std::int64_t rows)
{
    const QString dir =
        qEnvironmentVariable("CHRONVEL_BENCH_DIR", QDir::tempPath() + "/chronvel-bench");
    QDir().mkpath(dir);
    const QString path = QStringLiteral("%1/history-v2-%2.db").arg(dir).arg(rows);
    HistoryGenerator::ensure(path, rows);
    return path;
}

void todayUsage(benchmark::State& state)
{
    // Opened once, before the loop, so the figure covers the query and not the opening.
    DataStore store(historyFile(state.range(0)));
    std::size_t entries = 0;
    for (auto _ : state)
        entries = store.todayUsage().size();
    state.counters["entries"] = double(entries);
}
BENCHMARK(todayUsage)->Arg(10'000)->Arg(1'000'000)->Arg(3'000'000)->Unit(benchmark::kMillisecond);

// The same query without the index hint, for comparison: SQLite then walks the
// bundleID index over the whole history.
void todayUsageUnhinted(benchmark::State& state)
{
    SQLite::Database db(historyFile(state.range(0)).toStdString(), SQLite::OPEN_READONLY);
    // Start times are stored as text in this same format, so the query compares strings with
    // strings.
    const std::string start =
        StoredTime::format(StoredTime::startOfDay(std::chrono::system_clock::now())).toStdString();
    // The statement is prepared anew in each iteration, so its compilation is part of the time.
    for (auto _ : state) {
        SQLite::Statement query(db, "    SELECT bundleID, appName, SUM(duration) as totalDuration\n"
                                    "    FROM app_sessions\n"
                                    "    WHERE startTime >= ?\n"
                                    "    GROUP BY bundleID\n"
                                    "    ORDER BY totalDuration DESC");
        query.bind(1, start);
        int rows = 0;
        while (query.executeStep())
            ++rows;
        benchmark::DoNotOptimize(rows);
    }
}
// The sizes are those of todayUsage, so the results can be compared pair by pair.
BENCHMARK(todayUsageUnhinted)
    ->Arg(10'000)
    ->Arg(1'000'000)
    ->Arg(3'000'000)
    ->Unit(benchmark::kMillisecond);

void openExisting(benchmark::State& state)
{
    const QString path = historyFile(10'000);
    for (auto _ : state) {
        // The store is also destroyed within the iteration, so closing it counts too.
        DataStore store(path);
        benchmark::DoNotOptimize(store.isOpen());
    }
}
BENCHMARK(openExisting)->Unit(benchmark::kMillisecond);

void saveSession(benchmark::State& state)
{
    const QString path = QDir::tempPath() + "/chronvel-bench-save.db";
    // A file left by an interrupted run would make the table start with old rows.
    QFile::remove(path);
    DataStore store(path);
    // Taken once, so reading the clock is not timed and every session carries the same times.
    const TimePoint start = std::chrono::system_clock::now();
    for (auto _ : state) {
        AppSession s{
            std::nullopt, "org.example.Editor", "Editor", start, start + std::chrono::seconds(5),
            5.0};
        store.saveSession(s);
    }
    QFile::remove(path);
}
BENCHMARK(saveSession)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Takes the benchmark library's own flags out of argv, such as the filter that selects which
    // benchmarks run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
