#include "StoreFixture.h"
#include "store/DataStore.h"
#include "store/SessionSql.h"
#include "store/WriteQueue.h"

#include <QtTest>
#include <sqlite3.h>
#include <thread>

using namespace StoreFixture;

namespace {

// A second program on the same file: its own connection and transaction.
struct OtherProgram {
    sqlite3* db = nullptr;
    explicit OtherProgram(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~OtherProgram() { sqlite3_close(db); }
    bool run(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == 0; }
    // A reader in mid-read: BEGIN, then a SELECT, holds a shared lock.
    bool holdShared() { return run("BEGIN") && run("SELECT count(*) FROM sqlite_master"); }
    bool holdExclusive() { return run("BEGIN EXCLUSIVE"); }
    void release() { run("ROLLBACK"); }
};

QStringList storedBundles(const QString& path)
{
    return column(query(path, "SELECT bundleID FROM app_sessions ORDER BY bundleID"), "bundleID");
}

} // namespace

class StoreContentionTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    void everySessionIsStoredOnce_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<QString>("when");
        QTest::addColumn<int>("closeWithinMs"); // 0: the store stays open
        QTest::addColumn<int>("expectedStored");
        QTest::newRow("shared lock across a save") << "shared"
                                                   << "save" << 0 << 5;
        QTest::newRow("exclusive lock across a save") << "exclusive"
                                                      << "save" << 0 << 5;
        QTest::newRow("exclusive lock during open") << "exclusive"
                                                    << "open" << 0 << 5;
        QTest::newRow("shared lock during open") << "shared"
                                                 << "open" << 0 << 5;
        QTest::newRow("lock held at quit, freed within the bound") << "exclusive"
                                                                   << "save" << 3000 << 5;
        QTest::newRow("lock held at quit past the bound") << "exclusive"
                                                          << "save" << 400 << 0;
    }
    void everySessionIsStoredOnce()
    {
        QFETCH(QString, lock);
        QFETCH(QString, when);
        QFETCH(int, closeWithinMs);
        QFETCH(int, expectedStored);
        const QString path = m_dir.filePath(QString(QTest::currentDataTag()) + ".db");
        {
            DataStore create(path); // the file exists before the other program opens it
        }
        OtherProgram other(path);
        auto hold = [&] { return lock == "shared" ? other.holdShared() : other.holdExclusive(); };

        std::unique_ptr<DataStore> store;
        if (when == "open")
            QVERIFY(hold());
        store = std::make_unique<DataStore>(path);
        if (when == "save")
            QVERIFY(hold());

        QStringList saved;
        for (int i = 0; i < 5; ++i) {
            AppSession s = session(QStringLiteral("app%1").arg(i), utc(2024, 5, 1, 9, i), 30);
            store->saveSession(s);
            saved << s.bundleID;
        }
        QTest::qWait(700); // several retries meet the lock
        if (lock == "exclusive")
            QCOMPARE(store->pendingCount(), std::size_t(5));

        std::size_t left = 0;
        if (closeWithinMs > 0) {
            // The lock goes away 1 s into the stop, or only after it.
            std::thread releaser([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1000));
                if (closeWithinMs > 1000)
                    other.release();
            });
            left = store->close(std::chrono::milliseconds(closeWithinMs));
            releaser.join();
            other.release();
        } else {
            other.release();
            QVERIFY(store->flush(std::chrono::seconds(5)));
        }
        const QStringList stored = storedBundles(path);
        qInfo("%s: expected %d, stored %lld, reported left %zu", QTest::currentDataTag(),
              expectedStored, stored.size(), left);
        QCOMPARE(stored.size(), expectedStored);
        QCOMPARE(int(left), 5 - expectedStored);
        if (expectedStored == 5)
            QCOMPARE(stored, saved);
        QCOMPARE(query(path, "SELECT count(DISTINCT id) AS n FROM app_sessions")[0].value("n"),
                 QVariant(qint64(expectedStored)));
    }

    void aRetriedWriteAddsNoRow()
    {
        // A COMMIT that succeeded but was reported as failed is followed by
        // the same write again: it must land on the same row.
        const QString path = m_dir.filePath("retry.db");
        {
            DataStore create(path);
        }
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        PendingSession s{
            0, "org.example.Editor", "Editor", utc(2024, 5, 1, 9), utc(2024, 5, 1, 10), 3600, 0};
        for (int attempt = 0; attempt < 2; ++attempt) {
            QCOMPARE(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
            QCOMPARE(SessionSql::store(db, 7, s), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        QCOMPARE(SessionSql::highestId(db), std::int64_t(7));
        sqlite3_close(db);
        const auto rows = query(path, "SELECT id, duration FROM app_sessions");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("id"), QVariant(qint64(7)));
    }

    void aReadUnderALockKeepsTheLastGoodList()
    {
        const QString path = m_dir.filePath("read.db");
        DataStore store(path, [] { return utc(2024, 5, 1, 12); });
        AppSession s = session("a", utc(2024, 5, 1, 9), 30);
        store.saveSession(s);
        QVERIFY(store.flush());
        QCOMPARE(store.todayUsage().size(), 1);
        OtherProgram other(path);
        QVERIFY(other.holdExclusive());
        // Queued meanwhile: a new session, and a longer save of the stored
        // one (as a checkpoint makes), which replaces its time.
        AppSession b = session("b", utc(2024, 5, 1, 10), 12);
        store.saveSession(b);
        s.duration = 45;
        store.saveSession(s);
        QElapsedTimer timer;
        timer.start();
        const QList<AppUsageSummary> usage = store.todayUsage();
        QVERIFY2(timer.elapsed() < 1000, "the read waits only briefly");
        QCOMPARE(usage.size(), 2);
        QCOMPARE(usage[0].bundleID, QStringLiteral("a"));
        QCOMPARE(usage[0].totalDuration, 45.0);
        QCOMPARE(usage[1].totalDuration, 12.0);
        other.release();
        QVERIFY(store.flush());
        QCOMPARE(store.todayUsage()[0].totalDuration, 45.0);
    }

    void theQueueDropsTheOldestPastItsBound()
    {
        WriteQueue queue(5);
        std::size_t dropped = 0;
        for (int i = 1; i <= 7; ++i)
            dropped += queue.push(PendingSession{i, "a", "A", {}, {}, 1, 0});
        QCOMPARE(dropped, std::size_t(2));
        const std::vector<PendingSession> left = queue.snapshot();
        QCOMPARE(left.size(), std::size_t(5));
        QCOMPARE(left.front().key, std::int64_t(3));
        QCOMPARE(left.back().key, std::int64_t(7));
    }

    void aMovedOrDeletedFileIsOpenedAfresh_data()
    {
        QTest::addColumn<bool>("moved");
        QTest::newRow("moved") << true;
        QTest::newRow("deleted") << false;
    }
    void aMovedOrDeletedFileIsOpenedAfresh()
    {
        QFETCH(bool, moved);
        const QString path = m_dir.filePath(moved ? "moved.db" : "deleted.db");
        DataStore store(path);
        AppSession first = session("first", utc(2024, 5, 1, 9), 30);
        store.saveSession(first);
        QVERIFY(store.flush());
        if (moved)
            QVERIFY(QFile::rename(path, path + ".old"));
        else
            QVERIFY(QFile::remove(path));
        AppSession second = session("second", utc(2024, 5, 1, 10), 30);
        store.saveSession(second);
        QVERIFY(store.flush(std::chrono::seconds(5)));
        QCOMPARE(storedBundles(path), QStringList({"second"}));
        QCOMPARE(column(query(path, "SELECT identifier FROM schema_migrations"), "identifier"),
                 QStringList({"v1_create_app_sessions"}));
        if (moved)
            QCOMPARE(storedBundles(path + ".old"), QStringList({"first"}));
    }
};

QTEST_GUILESS_MAIN(StoreContentionTest)
#include "tst_store_contention.moc"
