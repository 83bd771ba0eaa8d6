// Measures for chronvel-dashboard on a long history (bench/measure/dashboard.sh):
//   dashboard-driver history <file> <rows>     make the file with HistoryGenerator
//   dashboard-driver topup <file>               first build, then top-up by id after one insert
//   dashboard-driver load <port> <clients> <n> n requests from that many clients, latencies
#include "HistoryGenerator.h"
#include "dashboard/data/DayTotals.h"
#include "dashboard/data/SessionSource.h"
#include "dashboard/data/TotalsSync.h"
#include "store/StoredTime.h"

#include <SQLiteCpp/Database.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <httplib.h>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono;

namespace {

// The count is a double, so fractions survive: 1500 microseconds come back as 1.5.
double ms(steady_clock::duration d)
{
    return duration<double, std::milli>(d).count();
}

// Takes a copy because sorting reorders it. Needs at least one value; an even count gives the
// upper of the two middle ones.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int topUp(const std::string& path)
{
    SessionSource source(path);
    DayTotals totals;
    TotalsSync sync(totals);
    auto t0 = steady_clock::now();
    source.refresh();
    sync.topUp(source);
    std::printf("build_ms %.1f rows_to_id %lld\n", ms(steady_clock::now() - t0),
                static_cast<long long>(sync.lastId()));
    // A second connection, opened after the first build has been timed so that opening it is not
    // counted.
    SQLite::Database writer(path, SQLite::OPEN_READWRITE);
    std::vector<double> times;
    // An odd number of rounds, so the median is one measured round: index 10 of 21 sorted times.
    for (int i = 0; i < 21; ++i) {
        const std::string now = StoredTime::format(system_clock::now()).toStdString();
        writer.exec("INSERT INTO app_sessions (bundleID, appName, startTime, endTime, duration) "
                    "VALUES ('bench.topup', 'Top-up', '" +
                    now + "', '" + now + "', 1.0)");
        // Restarted after the insert, so only reading the new row is timed, not writing it.
        t0 = steady_clock::now();
        source.refresh();
        sync.topUp(source);
        times.push_back(ms(steady_clock::now() - t0));
    }
    // Removes the rows by their marker id, including those an earlier interrupted run left in the
    // file.
    writer.exec("DELETE FROM app_sessions WHERE bundleID = 'bench.topup'");
    std::printf("topup_median_ms %.3f\n", median(times));
    return 0;
}

int load(int port, int clients, int requests)
{
    const char* paths[] = {"/dashboard",
                           "/dashboard?range=week",
                           "/dashboard?range=month",
                           "/dashboard?range=year",
                           "/api/v1/summary?range=month",
                           "/dashboard/app/org.example.App3?range=week"};
    // All clients draw request numbers from one counter, so a fast client takes more of them than
    // a slow one.
    std::atomic<int> next = 0, errors = 0;
    // Each thread appends only to its own vector, and the outer one is never resized, so no lock
    // is needed.
    std::vector<std::vector<double>> perClient(static_cast<std::size_t>(clients));
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        // The index is copied because the loop goes on changing it; the references stay valid
        // because the threads are joined before this function returns.
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(10);
            // With 100 requests the numbers 0 to 99 are each handed out once; a client that draws
            // 100 or more stops.
            for (int i; (i = next++) < requests;) {
                const auto t0 = steady_clock::now();
                // The 6 is the number of paths above and must change with them; request 7 gets
                // paths[1].
                const auto result = client.Get(paths[i % 6]);
                perClient[std::size_t(c)].push_back(ms(steady_clock::now() - t0));
                // The result is empty when no response came, so that is tested before the status.
                // Failed requests keep their time in the latencies.
                if (!result || result->status != 200)
                    ++errors;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    std::vector<double> all;
    for (const auto& v : perClient)
        all.insert(all.end(), v.begin(), v.end());
    std::sort(all.begin(), all.end());
    // With 200 sorted times, p50 is index 100 and p99 is index 198.
    std::printf("requests %zu errors %d p50_ms %.2f p99_ms %.2f max_ms %.2f\n", all.size(),
                errors.load(), all[all.size() / 2], all[all.size() * 99 / 100], all.back());
    return errors.load() == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "history" && argc == 4) {
        HistoryGenerator::ensure(QString::fromLocal8Bit(argv[2]), std::stoll(argv[3]));
        return 0;
    }
    if (mode == "topup" && argc == 3)
        return topUp(argv[2]);
    if (mode == "load" && argc == 5)
        return load(std::stoi(argv[2]), std::stoi(argv[3]), std::stoi(argv[4]));
    std::fputs("usage: dashboard-driver history <file> <rows> | topup <file> | "
               "load <port> <clients> <requests>\n",
               stderr);
    return 2;
}
