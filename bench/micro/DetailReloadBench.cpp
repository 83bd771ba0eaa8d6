// What one reload of the detail panel costs on a long history: the query of
// today's totals, the icon search for every row and the update of the rows.
//
// The history file (3M sessions by default, CHRONVEL_BENCH_ROWS to change) is
// generated once under CHRONVEL_BENCH_DIR (default /tmp/chronvel-bench-detail) and
// reused by later runs: about 1500 sessions a day from about 60 applications
// of skewed popularity, 1 s to 1 h each; today holds 1500 sessions of 50.

#include "DemoApps.h"
#include "detail/OrbDetailView.h"
#include "store/DataStore.h"
#include "store/Schema.h"
#include "tracking/AppTracker.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

constexpr int sessionsPerDay = 1500;
constexpr int historyApps = 60;
constexpr int todayApps = 50;

QString bundleID(int app)
{
    return QStringLiteral("org.example.app%1").arg(app);
}

QString appName(int app)
{
    return QStringLiteral("Application %1").arg(app);
}

void insertDay(SQLite::Statement& insert, TimePoint dayStart, int apps, std::mt19937& random,
               bool everyAppOnce)
{
    std::vector<double> weights;
    for (int k = 0; k < apps; ++k)
        weights.push_back(1.0 / std::pow(k + 1, 1.1));
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    std::uniform_real_distribution<double> logDuration(0.0, std::log(3600.0));
    TimePoint start = dayStart;
    for (int i = 0; i < sessionsPerDay; ++i) {
        const int app = everyAppOnce && i < apps ? i : pick(random);
        const double duration = std::exp(logDuration(random));
        const TimePoint end = start + std::chrono::milliseconds(qint64(duration * 1000));
        char startText[24], endText[24];
        StoredTime::formatTo(start, startText);
        StoredTime::formatTo(end, endText);
        insert.bind(1, bundleID(app).toStdString());
        insert.bind(2, appName(app).toStdString());
        insert.bind(3, startText);
        insert.bind(4, endText);
        insert.bind(5, duration);
        insert.exec();
        insert.reset();
        // Only the start times matter to the query: 20 s apart keeps a whole
        // day's sessions inside the day.
        start += std::chrono::seconds(20);
    }
}

// Builds the history file unless an earlier run left it.
QString historyFile(qint64 rows)
{
    const QString dir = qEnvironmentVariable("CHRONVEL_BENCH_DIR", "/tmp/chronvel-bench-detail");
    QDir().mkpath(dir);
    const TimePoint today = StoredTime::startOfDay(std::chrono::system_clock::now());
    const QString path = QStringLiteral("%1/history-%2-%3.db")
                             .arg(dir)
                             .arg(rows)
                             .arg(StoredTime::format(today).left(10));
    if (QFileInfo::exists(path))
        return path;
    const QString partial = path + QStringLiteral(".partial");
    QFile::remove(partial);
    {
        DataStore schema(partial);
    } // creates the table, indexes and bookkeeping
    SQLite::Database db(partial.toStdString(), SQLite::OPEN_READWRITE);
    db.exec("PRAGMA synchronous = OFF");
    // Faster to index once at the end than on every insert.
    db.exec("DROP INDEX app_sessions_on_bundleID");
    db.exec("DROP INDEX app_sessions_on_startTime");
    db.exec("DROP INDEX app_sessions_on_bundleID_startTime");
    std::mt19937 random(1012);
    SQLite::Transaction transaction(db);
    SQLite::Statement insert(db, "INSERT INTO app_sessions (bundleID, appName, startTime, "
                                 "endTime, duration) VALUES (?,?,?,?,?)");
    const qint64 pastDays = (rows - sessionsPerDay) / sessionsPerDay;
    for (qint64 d = pastDays; d >= 1; --d)
        insertDay(insert, today - std::chrono::hours(24 * d), historyApps, random, false);
    insertDay(insert, today, todayApps, random, true);
    transaction.commit();
    db.exec(Schema::createBundleIndex);
    db.exec(Schema::createStartTimeIndex);
    db.exec(Schema::createBundleTimeIndex);
    QFile::rename(partial, path);
    return path;
}

struct Panel {
    FakeFocusSource focus;
    DataStore store;
    AppTracker tracker;
    OrbDetailView view;

    explicit Panel(const QString& path)
        : store(path), tracker(focus, store), view(tracker, store, focus)
    {
        for (int app = 0; app < historyApps; ++app) {
            DemoApps::install(focus, bundleID(app), appName(app), app * 37);
            if (app % 4 == 0) // some running, the rest only installed
                DemoApps::launch(focus, bundleID(app), appName(app));
        }
        focus.frontmost = focus.running.first();
        tracker.startTracking();
        view.show();
    }
};

// Made in main(), after the application object and gone before it.
Panel* thePanel = nullptr;

Panel& panel()
{
    return *thePanel;
}

// The store's part alone: the baseline of the reload.
void BM_TodayUsageQuery(benchmark::State& state)
{
    Panel& p = panel();
    for (auto _ : state)
        benchmark::DoNotOptimize(p.store.todayUsage());
}
BENCHMARK(BM_TodayUsageQuery)->Unit(benchmark::kMillisecond);

// One reload when nothing changed since the last one.
void BM_DetailReload(benchmark::State& state)
{
    Panel& p = panel();
    for (auto _ : state)
        p.view.reload();
    state.counters["rows"] = double(p.view.todayUsage().size());
}
BENCHMARK(BM_DetailReload)->Unit(benchmark::kMillisecond);

// The first reload of a new panel: every row is made.
void BM_DetailFirstReload(benchmark::State& state)
{
    Panel& p = panel();
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<OrbDetailView>(p.tracker, p.store, p.focus);
        state.ResumeTiming();
        view->reload();
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DetailFirstReload)->Unit(benchmark::kMillisecond);

// One reload after a session was stored, so one row's total and maybe the
// order change, then the relayout and repaint that follow. The sessions added
// are removed afterwards, so the history stays as generated.
void BM_DetailReloadAfterNewSession(benchmark::State& state)
{
    Panel& p = panel();
    SQLite::Database db(p.store.path().toStdString(), SQLite::OPEN_READWRITE);
    const qint64 lastID = db.execAndGet("SELECT MAX(id) FROM app_sessions").getInt64();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, todayApps - 1);
    for (auto _ : state) {
        state.PauseTiming();
        AppSession session{std::nullopt, bundleID(pick(random)),
                           appName(0),   StoredTime::startOfDay(std::chrono::system_clock::now()),
                           std::nullopt, 600};
        session.endTime = session.startTime + std::chrono::seconds(600);
        p.store.saveSession(session);
        state.ResumeTiming();
        p.view.reload();
        p.view.repaint();
    }
    SQLite::Statement cleanup(db, "DELETE FROM app_sessions WHERE id > ?");
    cleanup.bind(1, static_cast<int64_t>(lastID));
    cleanup.exec();
}
BENCHMARK(BM_DetailReloadAfterNewSession)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const qint64 rows = qEnvironmentVariableIntValue("CHRONVEL_BENCH_ROWS");
    auto p = std::make_unique<Panel>(historyFile(rows > 0 ? rows : 3'000'000));
    thePanel = p.get();
    std::fprintf(stderr, "history: %s\n", qPrintable(p->store.path()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    thePanel = nullptr;
    return 0;
}
