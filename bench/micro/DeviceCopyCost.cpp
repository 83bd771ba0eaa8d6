// What keeping the copy for other devices costs: the CPU of the first round
// (every month written), of a usual round (the open session's row was
// updated, so today's file is written again) and of the first round of a
// later start (every month compared, none written), on a long history.
//   device-copy-cost [rows = 3000000] [rounds = 9]
// Prints the first round's CPU and the median of the usual rounds, with the
// rows of the month they rewrite. CPU is the whole process's (the copier
// works on a thread of its own), so it is an upper bound.
#include "HistoryGenerator.h"
#include "devices/DeviceCopier.h"
#include "store/StoredTime.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <SQLiteCpp/Database.h>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

double cpuMs()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

bool waitForCopy(DeviceCopier& copier)
{
    QEventLoop loop;
    QObject::connect(&copier, &DeviceCopier::copied, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, [&loop] { loop.exit(1); });
    return loop.exec() == 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const long long rows = argc > 1 ? std::atoll(argv[1]) : 3000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
    const QString live =
        QDir::temp().filePath(QStringLiteral("chronvel-copy-cost-%1.db").arg(rows));
    HistoryGenerator::ensure(live, rows);
    QTemporaryDir sync;

    DeviceCopier copier(DeviceSettings(sync.path(), QStringLiteral("bench")),
                        QStringLiteral("0123456789abcdef0123456789abcdef"), live,
                        std::chrono::milliseconds(20));
    double before = cpuMs();
    copier.start();
    if (!waitForCopy(copier)) {
        std::fprintf(stderr, "the first round never finished: %s\n", qPrintable(copier.problem()));
        return 1;
    }
    const double first = cpuMs() - before;

    const std::string month =
        StoredTime::format(std::chrono::system_clock::now()).left(7).toStdString();
    SQLite::Database db(live.toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Statement monthRows(
        db, "SELECT count(*) FROM app_sessions WHERE startTime >= ? AND startTime < ?");
    monthRows.bind(1, month + "-01");
    monthRows.bind(2, month + "-99");
    monthRows.executeStep();
    const long long rewritten = monthRows.getColumn(0).getInt64();

    std::vector<double> usual;
    for (int i = 0; i < rounds; ++i) {
        // A checkpoint: the newest row grows by a minute.
        db.exec("UPDATE app_sessions SET duration = duration + 60 WHERE id = (SELECT max(id) "
                "FROM app_sessions)");
        before = cpuMs();
        if (!waitForCopy(copier)) {
            std::fprintf(stderr, "a round never finished: %s\n", qPrintable(copier.problem()));
            return 1;
        }
        usual.push_back(cpuMs() - before);
    }
    std::sort(usual.begin(), usual.end());
    copier.finish(std::chrono::milliseconds(0));

    // The next start: the folder holds the copy; the first round compares
    // every month with device.json and writes nothing that is unchanged.
    DeviceCopier again(DeviceSettings(sync.path(), QStringLiteral("bench")),
                       QStringLiteral("0123456789abcdef0123456789abcdef"), live,
                       std::chrono::hours(1));
    before = cpuMs();
    again.start();
    again.finish(std::chrono::minutes(2));
    const double restart = cpuMs() - before;
    std::printf("history %lld rows; first round (all months) %.0f ms CPU; usual round (today's "
                "file; this month has %lld rows) median %.1f ms CPU over %d rounds (min %.1f, "
                "max %.1f); first round of a later start %.0f ms CPU\n",
                rows, first, rewritten, usual[usual.size() / 2], rounds, usual.front(),
                usual.back(), restart);
    return 0;
}
