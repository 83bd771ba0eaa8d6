/*
 * Puts a DataStore and a second SQLite connection on the same file and checks that sessions are
 * neither lost nor stored twice when the two get in each other's way. Saves go into a queue and
 * are written once the lock allows, flush() waits for that, and close() gives up after a bound and
 * returns how many entries are left. The cases hold a lock at open, save, read or quit, change or
 * delete the store's rows, or move the file away. What reached the file is then read over a
 * separate connection. Single cases exercise the write function and the queue without a store.
 */
#include "StoreFixture.h"
#include "TzGuard.h"
#include "store/DataStore.h"
#include "store/SessionSql.h"
#include "store/WriteQueue.h"

#include <QtTest>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>

using namespace StoreFixture;

namespace {

// A second program on the same file: its own connection and transaction.
struct OtherProgram {
    sqlite3* db = nullptr;
    explicit OtherProgram(const QString& path)
    {
        // Opened without the CREATE flag, so the file has to exist already; the tests let a
        // DataStore make it first. No busy timeout is set, so a statement that meets a lock fails
        // at once instead of waiting.
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~OtherProgram() { sqlite3_close(db); }
    // Runs one or several statements separated by semicolons; 0 is SQLITE_OK.
    bool run(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == 0; }
    // A reader in mid-read: BEGIN, then a SELECT, holds a shared lock.
    bool holdShared() { return run("BEGIN") && run("SELECT count(*) FROM sqlite_master"); }
    // Takes the lock at once, without waiting for a first write, and keeps other connections from
    // writing until release().
    bool holdExclusive() { return run("BEGIN EXCLUSIVE"); }
    // The result is ignored on purpose of use: with no transaction open, ROLLBACK fails and
    // changes nothing, so tests may call this twice or without having taken a lock.
    void release() { run("ROLLBACK"); }
};

// Sorted by name, so app0 to app4 come back in the order in which they were saved and can be
// compared with that list directly.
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
        // The lock goes after 1000 ms of a stop that may take 3000 ms, so close() still has time
        // to write all five sessions.
        QTest::newRow("lock held at quit, freed within the bound") << "exclusive"
                                                                   << "save" << 3000 << 5;
        // The bound of 400 ms ends before the lock does, so nothing can be written and close()
        // must report all five as left.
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
        // Captures by reference and is called either before or after the store is built, depending
        // on "when"; that order is the only difference between the open and the save cases.
        auto hold = [&] { return lock == "shared" ? other.holdShared() : other.holdExclusive(); };

        std::unique_ptr<DataStore> store;
        if (when == "open")
            QVERIFY(hold());
        // In the open cases the lock is already held here. The constructor must still return a
        // usable store that accepts saves and opens the file later.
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
        // All five saves were accepted although none could be written, so they must be waiting in
        // the queue, none dropped and none counted twice by the retries.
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
            // close() blocks this thread, so the lock has to be released from another one while it
            // waits.
            left = store->close(std::chrono::milliseconds(closeWithinMs));
            // Joined before the next release(), so that the two threads do not use the connection
            // at the same time and the references captured by the thread remain valid.
            releaser.join();
            // In the 400 ms case this is what ends the lock, without which the file could not be
            // examined below. In the 3000 ms case the thread has already done it and the call has
            // no effect.
            other.release();
        } else {
            other.release();
            QVERIFY(store->flush(std::chrono::seconds(5)));
        }
        const QStringList stored = storedBundles(path);
        qInfo("%s: expected %d, stored %lld, reported left %zu", QTest::currentDataTag(),
              expectedStored, stored.size(), left);
        QCOMPARE(stored.size(), expectedStored);
        // Each session is either in the file or in the number reported by close(): 5 stored means
        // 0 left, and 0 stored means 5 left.
        QCOMPARE(int(left), 5 - expectedStored);
        if (expectedStored == 5)
            QCOMPARE(stored, saved);
        QCOMPARE(query(path, "SELECT count(DISTINCT id) AS n FROM app_sessions")[0].value("n"),
                 QVariant(qint64(expectedStored)));
    }

    void aRetriedWriteAddsNoRow()
    {
        // A COMMIT that succeeded but was reported as failed is followed by
        // the same write again: it must land on the same row, the one whose
        // id SQLite chose at the first insert.
        const QString path = m_dir.filePath("retry.db");
        {
            DataStore create(path);
        }
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        SessionRecord s{
            0, "org.example.Editor", "Editor", utc(2024, 5, 1, 9), utc(2024, 5, 1, 10), 3600, 0};
        // Zero stands for "no row yet". The first call puts the id SQLite chose into it, and the
        // second call passes that id back, which is how the repeated write finds its row.
        std::int64_t row = 0;
        // Both rounds commit for real, so the second one meets a row that is already stored, just
        // as after a commit wrongly reported as failed.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QCOMPARE(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
            QCOMPARE(SessionSql::store(db, row, s), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        // The first row of a fresh table gets id 1. Had the second round inserted again, row would
        // be 2 and the query below would return two rows.
        QCOMPARE(row, std::int64_t(1));
        sqlite3_close(db);
        const auto rows = query(path, "SELECT id, duration FROM app_sessions");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("id"), QVariant(qint64(row)));
    }

    void aReadUnderALockKeepsTheLastGoodList()
    {
        const QString path = m_dir.filePath("read.db");
        // The clock is passed in and fixed at noon of the day the sessions belong to, so "today"
        // does not depend on when the test runs.
        DataStore store(path, [] { return utc(2024, 5, 1, 12); });
        AppSession s = session("a", utc(2024, 5, 1, 9), 30);
        store.saveSession(s);
        QVERIFY(store.flush());
        // This read succeeds before the lock is taken, which gives the store a good list to fall
        // back on.
        QCOMPARE(store.todayUsage().size(), 1);
        OtherProgram other(path);
        QVERIFY(other.holdExclusive());
        // Queued meanwhile: a new session, and a longer save of the stored
        // one (as a checkpoint makes), which replaces its time.
        AppSession b = session("b", utc(2024, 5, 1, 10), 12);
        store.saveSession(b);
        // The same session is saved again with a longer time. The total for "a" must become 45,
        // not 75, which would be the stored 30 plus the queued 45.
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
        // The queued save is now in the file, and the total must not change by that: still 45,
        // with nothing counted from both places.
        QCOMPARE(store.todayUsage()[0].totalDuration, 45.0);
    }

    void theQueueDropsTheOldestPastItsBound()
    {
        // Seven records with the keys 1 to 7 go into a queue bounded at 5. push() returns how many
        // entries it had to drop, so the sum is 2: keys 1 and 2 go, and 3 to 7 stay in their
        // order.
        WriteQueue queue(5);
        std::size_t dropped = 0;
        for (int i = 1; i <= 7; ++i)
            dropped += queue.push(SessionRecord{i, "a", "A", {}, {}, 1, 0});
        QCOMPARE(dropped, std::size_t(2));
        const std::vector<SessionRecord> left = queue.snapshot();
        QCOMPARE(left.size(), std::size_t(5));
        QCOMPARE(left.front().key, std::int64_t(3));
        QCOMPARE(left.back().key, std::int64_t(7));
    }

    // The store writes only rows it inserted itself, under
    // the ids SQLite chose; a row another program put in the file is never
    // written over, not even when it holds the id the session's row had.
    void rowsOfOtherProgramsAreNeverOverwritten_data()
    {
        QTest::addColumn<bool>("savedBefore"); // the session had a row before the other program ran
        QTest::addColumn<QString>("sql");      // what the other program does meanwhile
        QTest::addColumn<QString>("others");   // the other program's rows afterwards
        QTest::addColumn<QString>("ours");
        // The first two placeholders add an explicit id or, when empty, leave the choice to
        // SQLite. With "id, " and "1, " the text becomes (id, bundleID, ...) VALUES (1, 'backup',
        // ...).
        const QString insert = "INSERT INTO app_sessions (%1bundleID, appName, startTime, "
                               "endTime, duration) VALUES (%2'%3', 'X', '%4', NULL, %5)";
        QTest::newRow("an import inserts a row while the session is open")
            << false << insert.arg("", "", "import", "2024-05-01 08:00:00.000", "600")
            << "import+600"
            << "a+90";
        // The session's row had id 1, and the restored row now holds that id with another bundleID
        // and start time. The id alone is thus no proof of ownership: the next save must leave row
        // 1 alone and insert a new row, giving backup+1200 and a+90.
        QTest::newRow("a restored backup puts another row under the session's id")
            << true
            << "DELETE FROM app_sessions; " +
                   insert.arg("id, ", "1, ", "backup", "2024-04-30 08:00:00.000", "1200")
            << "backup+1200"
            << "a+90";
        // The id is still the same here, but bundleID and startTime are not, so the row counts as
        // the other program's and the session gets a row of its own.
        QTest::newRow("an import rewrites the session's row")
            << true
            << "UPDATE app_sessions SET bundleID = 'import', startTime = '2024-04-29 "
               "08:00:00.000', duration = 7"
            << "import+7"
            << "a+90";
        QTest::newRow("the session's row was deleted") << true << "DELETE FROM app_sessions"
                                                       << ""
                                                       << "a+90";
        // With bundleID and start time unchanged, the row is still the session's own. The next
        // save writes over the 5 with 90 and adds no second row.
        QTest::newRow("another program changed only its length")
            << true << "UPDATE app_sessions SET duration = 5"
            << ""
            << "a+90";
    }
    void rowsOfOtherProgramsAreNeverOverwritten()
    {
        QFETCH(bool, savedBefore);
        QFETCH(QString, sql);
        QFETCH(QString, others);
        QFETCH(QString, ours);
        const QString path = m_dir.filePath(QString(QTest::currentDataTag()) + ".db");
        DataStore store(path);
        // Makes sure the tables exist before the other program works on them, which matters when
        // the session has not been saved yet.
        QVERIFY(store.flush());
        AppSession s = session("a", utc(2024, 5, 1, 9), 30);
        if (savedBefore) {
            store.saveSession(s);
            QVERIFY(store.flush());
        }
        {
            // The block closes the other connection before the next save, so this test is about
            // changed rows and not about locks.
            OtherProgram other(path);
            QVERIFY(other.run(sql.toUtf8().constData()));
        }
        s.duration = 90;
        s.endTime = s.startTime + seconds(90);
        store.saveSession(s);
        QVERIFY(store.flush());
        QStringList theirs, mine;
        // Sorts each row as the session's or the other program's by its bundleID, written as
        // name+duration, so a row that was overwritten or doubled shows up in one of the two
        // lists.
        for (const QVariantMap& row :
             query(path, "SELECT id, bundleID, duration FROM app_sessions ORDER BY id")) {
            const QString text =
                row.value("bundleID").toString() + "+" + row.value("duration").toString();
            (row.value("bundleID").toString() == "a" ? mine : theirs) << text;
        }
        qInfo("%s: theirs [%s], ours [%s]", QTest::currentDataTag(), qPrintable(theirs.join(' ')),
              qPrintable(mine.join(' ')));
        QCOMPARE(theirs.join(' '), others);
        QCOMPARE(mine.join(' '), ours);
    }

    // A queued save replaces its own row's time in today's
    // figures, exactly once, also when the session's first save was queued
    // before the file could be opened.
    void todayCountsEachQueuedSaveOnce_data()
    {
        QTest::addColumn<bool>("lockedAtOpen");
        QTest::addColumn<QString>("lockAtRead");
        QTest::newRow("first saved before the file opened, read under a shared lock")
            << true << "shared";
        QTest::newRow("first saved before the file opened, read under an exclusive lock")
            << true << "exclusive";
        QTest::newRow("first saved after the file opened, read under a shared lock")
            << false << "shared";
        QTest::newRow("first saved after the file opened, read under an exclusive lock")
            << false << "exclusive";
    }
    void todayCountsEachQueuedSaveOnce()
    {
        QFETCH(bool, lockedAtOpen);
        QFETCH(QString, lockAtRead);
        // Keeps the sessions at 09:00 and the clock at 12:00 UTC on the same day, whatever time
        // zone the machine is set to.
        TzGuard tz("UTC");
        const QString path = m_dir.filePath(QString(QTest::currentDataTag()) + ".db");
        {
            DataStore create(path);
        }
        OtherProgram other(path);
        if (lockedAtOpen)
            QVERIFY(other.holdExclusive());
        // With the lock held, the store cannot open the file yet, so the first save below is
        // queued before there is a row or an id to connect it with. Later saves must nevertheless
        // be recognised as the same session.
        DataStore store(path, [] { return utc(2024, 5, 1, 12); });
        AppSession s = session("xterm", utc(2024, 5, 1, 9), 1);
        store.saveSession(s); // the checkpoint at 1 s
        // When no lock was taken at open, this is a ROLLBACK without a transaction and has no
        // effect.
        other.release();
        QVERIFY(store.flush());
        s.duration = 61;
        store.saveSession(s);
        QVERIFY(store.flush());
        // The second save replaces the first: 61, not 62 from adding the checkpoint's 1 second.
        QCOMPARE(store.todayUsage()[0].totalDuration, 61.0);
        QVERIFY(lockAtRead == "shared" ? other.holdShared() : other.holdExclusive());
        s.duration = 65; // the session's end, queued behind the lock
        store.saveSession(s);
        // Read while the file still holds 61 and the queue holds 65. The queued value has to
        // replace the stored one; adding them would give 126.
        const double queued = store.todayUsage()[0].totalDuration;
        other.release();
        QVERIFY(store.flush());
        const double written = store.todayUsage()[0].totalDuration;
        qInfo("%s: used 65 s; today while queued %g s, once written %g s", QTest::currentDataTag(),
              queued, written);
        QCOMPARE(queued, 65.0);
        QCOMPARE(written, 65.0);
    }

    // What a lock held past the stop's bound keeps in the
    // queue is written beside the file (pending-sessions.json, 0600) and
    // stored at the next start, once; the file then goes.
    void whatALockKeepsAtQuitIsStoredAtTheNextStart_data()
    {
        // Each case is a small script: steps are separated by spaces, and a step's arguments by
        // colons. "save:a:30" saves session a with a length of 30 seconds. The second column lists
        // the rows expected in id order as name+duration.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("stored");
        QTest::newRow("three new sessions")
            << "open lock save:a:30 save:b:12 save:c:5 close unlock open flush"
            << "a+30 b+12 c+5";
        QTest::newRow("the last length of a stored session")
            << "open save:a:61 flush lock save:a:70 close unlock open flush"
            << "a+70";
        // The second store starts and stops under the same lock, so it cannot write the sessions
        // it took over. It has to keep them again for the third start, and each must still be
        // stored just once.
        QTest::newRow("locked again at the next start")
            << "open lock save:a:30 save:b:12 close open close unlock open flush"
            << "a+30 b+12";
        // By the next start, the row that held session a belongs to "other". The kept save must
        // not write over it, so a+70 appears as a second row after it.
        QTest::newRow("the stored row taken over by another program meanwhile")
            << "open save:a:61 flush lock save:a:70 close unlock takeover open flush"
            << "other+5 a+70";
        // What has to outlive the stop here is a deletion, not a save. If it were lost, the stored
        // row a+1 would remain.
        QTest::newRow("a stored row to be deleted (a session cut under a second)")
            << "open save:a:1 flush lock remove:a close unlock open flush"
            << "";
        // The removal cancels a save that never reached the file, so nothing of a may appear at
        // the next start. Session b keeps the queue from being empty, which the close step
        // requires.
        QTest::newRow("saved and deleted behind the lock: nothing to keep")
            << "open lock save:a:1 remove:a save:b:5 close unlock open flush"
            << "b+5";
    }
    void whatALockKeepsAtQuitIsStoredAtTheNextStart()
    {
        QFETCH(QString, steps);
        QFETCH(QString, stored);
        // The file of kept sessions has a fixed name beside the database, so each case needs its
        // own directory and not just its own file name.
        const QString dir = m_dir.filePath(QString(QTest::currentDataTag()));
        QDir().mkpath(dir);
        const QString path = dir + "/data.db";
        const QString pending = dir + "/pending-sessions.json";
        {
            DataStore create(path);
        }
        OtherProgram other(path);
        std::unique_ptr<DataStore> store;
        // Keeps each session under its name, so a later save or remove step acts on the same
        // session with the same start time instead of a new one.
        QHash<QString, AppSession> sessions;
        for (const QString& step : steps.split(' ')) {
            const QStringList part = step.split(':');
            if (part[0] == "open") {
                // The new store is built before the old one is destroyed by the assignment; in the
                // scripts a close step always comes before a second open.
                store = std::make_unique<DataStore>(path);
            } else if (part[0] == "save") {
                // A name seen for the first time gets the next minute as its start: the first
                // session 09:00, the second 09:01, the third 09:02. The length is then set for new
                // and known sessions alike.
                auto it = sessions.find(part[1]);
                if (it == sessions.end())
                    it = sessions.insert(
                        part[1], session(part[1], utc(2024, 5, 1, 9, int(sessions.size())), 0));
                it->duration = part[2].toDouble();
                it->endTime = it->startTime + milliseconds(qint64(it->duration * 1000));
                store->saveSession(*it);
            } else if (part[0] == "remove") {
                // The script must have saved this name before, as the lookup would otherwise
                // create an empty session and hand that to the store.
                store->removeSession(sessions[part[1]]);
            } else if (part[0] == "flush") {
                QVERIFY(store->flush());
            } else if (part[0] == "lock") {
                QVERIFY(other.holdExclusive());
            } else if (part[0] == "unlock") {
                other.release();
            } else if (part[0] == "takeover") {
                QVERIFY(other.run("UPDATE app_sessions SET bundleID = 'other', duration = 5"));
            } else if (part[0] == "close") {
                // A close step is only valid with the lock held and something queued. Close has to
                // give up after 400 ms, report what is left and have written the file by the time
                // it returns.
                QVERIFY(store->close(milliseconds(400)) > 0);
                // Kept beside the file, for the user's eyes only.
                struct stat info = {};
                QCOMPARE(::stat(pending.toUtf8().constData(), &info), 0);
                // The mask leaves just the permission bits, as st_mode also holds the file type.
                QCOMPARE(info.st_mode & 0777, 0600u);
            }
        }
        QStringList got;
        for (const QVariantMap& row :
             query(path, "SELECT bundleID, duration FROM app_sessions ORDER BY id"))
            got << row.value("bundleID").toString() + "+" + row.value("duration").toString();
        qInfo("%s: stored after the next start [%s]", QTest::currentDataTag(),
              qPrintable(got.join(' ')));
        QCOMPARE(got.join(' '), stored);
        // Once its contents are stored, the file must be gone, or the following start would take
        // them up again.
        QVERIFY(!QFile::exists(pending));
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
        // The store still has the file open. On POSIX systems an open file stays usable after
        // being renamed or removed, so writes could go on succeeding into a file that is no longer
        // at this path; the store has to notice that itself.
        if (moved)
            QVERIFY(QFile::rename(path, path + ".old"));
        else
            QVERIFY(QFile::remove(path));
        AppSession second = session("second", utc(2024, 5, 1, 10), 30);
        store.saveSession(second);
        QVERIFY(store.flush(std::chrono::seconds(5)));
        // The new file holds only what was saved after the change; the first session is not
        // written a second time.
        QCOMPARE(storedBundles(path), QStringList({"second"}));
        // The file made in its place must have been through all the migrations, not just have
        // received a sessions table.
        QCOMPARE(column(query(path, "SELECT identifier FROM schema_migrations"), "identifier"),
                 QStringList({"v1_create_app_sessions", "v2_index_sessions_by_application_and_time",
                              "v3_count_removed_sessions"}));
        if (moved)
            QCOMPARE(storedBundles(path + ".old"), QStringList({"first"}));
    }
};

QTEST_GUILESS_MAIN(StoreContentionTest)
#include "tst_store_contention.moc"
