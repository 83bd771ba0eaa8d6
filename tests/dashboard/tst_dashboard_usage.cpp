#include "dashboard/data/LocalCalendar.h"
#include "dashboard/data/Usage.h"
#include "store/DataStore.h"
#include "store/StoreFixture.h"
#include "store/TzGuard.h"

#include <QTemporaryDir>
#include <QtTest>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono;
using StoreFixture::session;

// The dashboard against real files: the states a file can be in, the tray's
// figures for today, and the real store writing while the dashboard reads.
class UsageTest : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void fileStates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // empty: nothing is created
        QTest::addColumn<int>("state");
        QTest::newRow("missing") << "absent.db" << QByteArray()
                                 << int(SessionSource::State::Missing);
        QTest::newRow("not a database")
            << "notes.db" << QByteArray("these are notes, not sessions\n").repeated(200)
            << int(SessionSource::State::NotDatabase);
    }
    void fileStates()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, state);
        const QString path = m_dir.filePath(name);
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const QByteArray before = content;
        Usage usage(path.toStdString());
        const UsageReport report = usage.summary(DateRange(DateRange::Kind::Day, today()), true);
        QCOMPARE(int(report.state), state);
        QCOMPARE(report.sessionCount, 0);
        // Read only: a missing file stays missing, any other is left as it was.
        QCOMPARE(QFile::exists(path), !content.isEmpty());
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before);
        }
        QVERIFY(!QFile::exists(path + "-journal"));
    }

    void databaseWithoutSessionsIsEmpty()
    {
        const QString path = m_dir.filePath("other.db");
        {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec("CREATE TABLE t(x)");
        }
        Usage usage(path.toStdString());
        const UsageReport report = usage.summary(DateRange(DateRange::Kind::Day, today()), true);
        QCOMPARE(int(report.state), int(SessionSource::State::Ready));
        QCOMPARE(report.sessionCount, 0);
    }

    // Today's figures equal the tray's, in a zone far from UTC, with
    // sessions either side of local midnight and one application's name
    // changing.
    void todayMatchesTheTray()
    {
        TzGuard tz("Asia/Shanghai");
        const QString path = m_dir.filePath("tray.db");
        DataStore store(path);
        const TimePoint midnight = StoredTime::startOfDay(system_clock::now());
        std::vector<AppSession> sessions = {
            session("a", midnight - milliseconds(1), 3600),
            session("a", midnight, 30),
            session("a", midnight + minutes(5), 45.5, "A renamed"),
            session("b", midnight + minutes(20), 12.25),
            session("", midnight + minutes(30), 7),
            session("b", midnight - hours(30), 99),
        };
        for (AppSession& s : sessions)
            store.saveSession(s);
        QVERIFY(store.flush()); // the store writes behind
        Usage usage(path.toStdString());
        const UsageReport report = usage.summary(DateRange(DateRange::Kind::Day, today()), true);
        const QList<AppUsageSummary> tray = store.todayUsage();
        QCOMPARE(report.apps.size(), std::size_t(tray.size()));
        for (int i = 0; i < tray.size(); ++i) {
            QCOMPARE(QString::fromStdString(report.apps[std::size_t(i)].bundleID),
                     tray[i].bundleID);
            QCOMPARE(report.apps[std::size_t(i)].seconds, tray[i].totalDuration);
        }
        QCOMPARE(report.total, 30 + 45.5 + 12.25 + 7);
        QCOMPARE(report.sessions.size(), std::size_t(4)); // the timeline's rows
        // The month comes from the per-day totals; they agree with the day's
        // rows, and are topped up by id: one more session shows on the next
        // question.
        const DateRange month(DateRange::Kind::Month, today());
        const auto dayIn = [](const UsageReport& r, QDate d) {
            for (const UsageReport::Day& day : r.days)
                if (day.day == d)
                    return day.seconds;
            return -1.0;
        };
        QCOMPARE(dayIn(usage.summary(month, false), today()), report.total);
        AppSession late = session("b", midnight + hours(2), 60);
        store.saveSession(late);
        QVERIFY(store.flush());
        QCOMPARE(dayIn(usage.summary(month, false), today()), report.total + 60);
        QCOMPARE(usage.summary(DateRange(DateRange::Kind::Day, today()), false).total,
                 30 + 45.5 + 12.25 + 7 + 60);
        QCOMPARE(usage.summary(DateRange(DateRange::Kind::Day, today().addDays(-1)), false).total,
                 3600.0);
    }

    // The real store, in a process of its own as the tracker is, writes
    // sessions while the dashboard reads the same file as fast as it can:
    // every write lands, and the dashboard ends up with all of them, never
    // losing one it had seen.
    void storeWritesWhileDashboardReads()
    {
        const QString path = m_dir.filePath("live.db");
        {
            DataStore create(path);
        }
        const TimePoint midnight = StoredTime::startOfDay(system_clock::now());
        constexpr int count = 300;
        const pid_t writer = fork();
        QVERIFY(writer >= 0);
        if (writer == 0) {
            DataStore store(path);
            int stored = 0;
            for (int i = 0; i < count; ++i) {
                AppSession s = session(QString("app%1").arg(i % 7), midnight + seconds(i), 1.5);
                store.saveSession(s);
                stored += s.id ? 1 : 0;
            }
            // Written behind: the queue is drained before the process ends.
            const std::size_t left = store.close(std::chrono::seconds(30));
            _exit(stored == count && left == 0 ? 0 : 1);
        }
        Usage usage(path.toStdString());
        const DateRange month(DateRange::Kind::Month, today());
        std::int64_t seen = 0, seenInMonth = 0;
        int reads = 0;
        bool lost = false;
        int status = 0;
        while (waitpid(writer, &status, WNOHANG) == 0) {
            const UsageReport r = usage.summary(DateRange(DateRange::Kind::Day, today()), true);
            // Totals and timeline come from one read, so they agree.
            lost =
                lost || r.sessionCount < seen || std::int64_t(r.sessions.size()) != r.sessionCount;
            seen = r.sessionCount;
            // The per-day totals, topped up while the writer goes on.
            const std::int64_t inMonth = usage.summary(month, false).sessionCount;
            lost = lost || inMonth < seenInMonth;
            seenInMonth = inMonth;
            ++reads;
        }
        QVERIFY2(!lost, "a session seen before has gone");
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the store lost a session");
        const UsageReport last = usage.summary(DateRange(DateRange::Kind::Day, today()), true);
        QCOMPARE(last.sessionCount, std::int64_t(count));
        QCOMPARE(std::int64_t(last.sessions.size()), std::int64_t(count));
        QCOMPARE(last.total, 1.5 * count);
        QCOMPARE(usage.summary(month, false).sessionCount, std::int64_t(count));
        QVERIFY(reads > 1);
    }

private:
    static QDate today() { return LocalCalendar::dateOf(system_clock::now()); }

    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(UsageTest)
#include "tst_dashboard_usage.moc"
