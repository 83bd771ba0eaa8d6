// The write-behind queue under a slow disk and under a reader holding locks.
//   store-queue-bench [directory]   (default: the temp dir; use a real disk)
// 1. GUI-thread time per saveSession while another thread keeps fsync slow,
//    beside the time one synchronous insert + COMMIT takes on the same disk
//    meanwhile (what the GUI thread used to pay): p50 and p99 of each.
// 2. Sessions stored per second while a reader holds a shared lock half of
//    the time (100 ms on, 100 ms off); the time the queue takes to empty once
//    a reader that held on for 2 s stops; the rows against the sessions saved.
#include "store/DataStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono;

AppSession makeSession(int i)
{
    const TimePoint start = system_clock::now();
    return AppSession{std::nullopt,          QStringLiteral("app%1").arg(i % 50),
                      QStringLiteral("App"), start,
                      start + seconds(5),    5.0};
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// Keeps the disk's write-back busy so that every fsync waits on it.
void dirtyTheDisk(const std::string& path, const std::atomic<bool>& stop)
{
    const std::vector<char> block(8 << 20, 'x');
    while (!stop) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        for (int i = 0; i < 8 && !stop; ++i)
            [[maybe_unused]] auto n = ::write(fd, block.data(), block.size());
        ::fsync(fd);
        ::close(fd);
    }
    ::unlink(path.c_str());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    const QString slowPath = dir + "/chronvel-bench-slow.db";
    const QString lockPath = dir + "/chronvel-bench-lock.db";
    QFile::remove(slowPath);
    QFile::remove(lockPath);

    // 1. Slow fsync.
    std::atomic<bool> stop = false;
    std::thread dirt(dirtyTheDisk, (dir + "/chronvel-bench-dirt").toStdString(), std::cref(stop));
    std::vector<double> direct, queued;
    {
        sqlite3* db = nullptr;
        DataStore(slowPath).close(); // schema
        sqlite3_open(slowPath.toUtf8().constData(), &db);
        for (int i = 0; i < 40; ++i) {
            QElapsedTimer t;
            t.start();
            sqlite3_exec(db,
                         "BEGIN; INSERT INTO app_sessions (bundleID, appName, startTime, duration) "
                         "VALUES ('x', 'X', '2024-05-01 09:00:00.000', 1); COMMIT;",
                         nullptr, nullptr, nullptr);
            direct.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        sqlite3_close(db);
        DataStore store(slowPath);
        for (int i = 0; i < 2000; ++i) {
            AppSession s = makeSession(i);
            QElapsedTimer t;
            t.start();
            store.saveSession(s);
            queued.push_back(double(t.nsecsElapsed()) / 1e6);
            std::this_thread::sleep_for(milliseconds(1));
        }
        store.flush(seconds(60));
    }
    stop = true;
    dirt.join();
    std::printf("slow disk: synchronous insert+COMMIT p50 %.2f ms, p99 %.2f ms (n=%zu)\n",
                percentile(direct, 0.5), percentile(direct, 0.99), direct.size());
    std::printf("slow disk: GUI thread in saveSession p50 %.4f ms, p99 %.4f ms (n=%zu)\n",
                percentile(queued, 0.5), percentile(queued, 0.99), queued.size());

    // 2. A reader holding a shared lock 50 % of the time, then all the time
    //    for its last 2 s (so that a backlog waits when it stops).
    constexpr int total = 20000, backlog = 2000;
    DataStore store(lockPath);
    std::atomic<bool> readerStop = false, holdOn = false;
    std::thread reader([&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(lockPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        // Waits for its lock as a dashboard does, so that it really holds one
        // half of the time instead of giving up while the writer commits.
        sqlite3_busy_timeout(db, 2000);
        while (!readerStop) {
            sqlite3_exec(db, "BEGIN; SELECT count(*) FROM app_sessions;", nullptr, nullptr,
                         nullptr);
            std::this_thread::sleep_for(milliseconds(100));
            while (holdOn && !readerStop)
                std::this_thread::sleep_for(milliseconds(1));
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            std::this_thread::sleep_for(milliseconds(100));
        }
        sqlite3_close(db);
    });
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < total; ++i) {
        AppSession s = makeSession(i);
        store.saveSession(s);
    }
    while (store.pendingCount() > 0 && clock.elapsed() < 60000)
        std::this_thread::sleep_for(milliseconds(5));
    const double storedIn = double(clock.nsecsElapsed()) / 1e9;
    holdOn = true;
    std::this_thread::sleep_for(milliseconds(300)); // the reader is in its held read now
    for (int i = 0; i < backlog; ++i) {
        AppSession s = makeSession(total + i);
        store.saveSession(s);
    }
    std::this_thread::sleep_for(milliseconds(2000));
    const std::size_t waiting = store.pendingCount();
    readerStop = true;
    reader.join();
    QElapsedTimer drain;
    drain.start();
    store.flush(seconds(30));
    const double drainMs = double(drain.nsecsElapsed()) / 1e6;
    std::printf("reader 50%%: %d sessions saved at once, all stored after %.2f s (%.0f/s)\n", total,
                storedIn, double(total) / storedIn);
    std::printf("reader holding on: %zu of %d sessions waiting when it stopped, queue empty "
                "%.0f ms later\n",
                waiting, backlog, drainMs);

    sqlite3* db = nullptr;
    sqlite3_open(lockPath.toUtf8().constData(), &db);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*), count(DISTINCT id) FROM app_sessions", -1, &count,
                       nullptr);
    sqlite3_step(count);
    const long long rows = sqlite3_column_int64(count, 0);
    const long long distinct = sqlite3_column_int64(count, 1);
    sqlite3_finalize(count);
    sqlite3_close(db);
    std::printf("no loss: rows %lld (distinct ids %lld) for %d sessions saved\n", rows, distinct,
                total + backlog);
    QFile::remove(slowPath);
    QFile::remove(lockPath);
    return rows == total + backlog && distinct == rows ? 0 : 1;
}
