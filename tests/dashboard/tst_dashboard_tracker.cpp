#include "dashboard/data/LocalCalendar.h"
#include "dashboard/data/Usage.h"
#include "store/DataStore.h"
#include "store/StoreFixture.h"

#include <QTemporaryDir>
#include <QtTest>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono;

// The real store in a process of its own, writing as the tracker does: a
// session is stored when it starts, then the same row is updated as it goes
// on and when it ends. At each checkpoint the month's figures in memory equal
// sqlite3's sums of the file.
class TrackerTest : public QObject {
    Q_OBJECT
private slots:
    void monthFollowsTheTracker()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("tracker.db");
        {
            DataStore create(path);
        }
        constexpr int sessions = 40, checkpointEvery = 8;
        int toParent[2], toChild[2];
        QVERIFY(pipe(toParent) == 0 && pipe(toChild) == 0);
        const TimePoint midnight = StoredTime::startOfDay(system_clock::now());
        const pid_t writer = fork();
        QVERIFY(writer >= 0);
        if (writer == 0) {
            // Only the parent's ends closed here give the child an end of
            // file when the parent stops early, so it never waits for good.
            close(toParent[0]);
            close(toChild[1]);
            DataStore store(path);
            bool ok = true;
            // Every eighth session stops after each of its writes, so the
            // dashboard sees it short, then longer, then ended.
            const auto checkpoint = [&](int i) {
                char go = 0;
                if (i % checkpointEvery == 0)
                    ok = ok && ::write(toParent[1], "c", 1) == 1 && ::read(toChild[0], &go, 1) == 1;
            };
            for (int i = 0; i < sessions && ok; ++i) {
                AppSession s = StoreFixture::session(QString("app%1").arg(i % 3),
                                                     midnight + minutes(3 * i), 1.0);
                store.saveSession(s); // stored at its first second
                ok = store.flush();
                checkpoint(i);
                for (double grown : {60.0, 120.0, 150.5}) {
                    s.duration = grown;
                    s.endTime = s.startTime +
                                duration_cast<system_clock::duration>(duration<double>(grown));
                    store.saveSession(s); // the same row, longer
                    ok = ok && store.flush();
                    checkpoint(i);
                }
            }
            _exit(ok && store.close(seconds(10)) == 0 ? 0 : 1);
        }
        close(toParent[1]);
        close(toChild[0]);
        Usage usage(path.toStdString());
        const DateRange month(DateRange::Kind::Month, LocalCalendar::dateOf(midnight));
        const int expected = sessions / checkpointEvery * 4;
        int checkpoints = 0;
        char mark = 0;
        while (::read(toParent[0], &mark, 1) == 1) {
            // Read between the writes too, as a browser reloading would.
            const UsageReport report = usage.summary(month, false);
            const auto sums = StoreFixture::query(
                path, "SELECT count(*) AS n, total(duration) AS seconds FROM app_sessions");
            QCOMPARE(report.sessionCount, sums.first().value("n").toLongLong());
            QCOMPARE(report.total, sums.first().value("seconds").toDouble());
            ++checkpoints;
            QCOMPARE(::write(toChild[1], "g", 1), ssize_t(1));
            if (checkpoints == expected)
                break;
        }
        close(toParent[0]);
        close(toChild[1]);
        int status = 0;
        QCOMPARE(waitpid(writer, &status, 0), writer);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QCOMPARE(checkpoints, expected);
        QCOMPARE(usage.summary(month, false).total, 150.5 * sessions);
    }
};

QTEST_GUILESS_MAIN(TrackerTest)
#include "tst_dashboard_tracker.moc"
