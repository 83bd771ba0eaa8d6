/*
 * Runs DataStore against real files: schema, saving and updating, today's totals, and files it
 * cannot use. Sessions go in through saveSession(), which gives out an id at once while the row is
 * written through a queue. Tests therefore call flush() before they look at the file with a
 * connection of their own. Where the day matters, a ManualClock sets the store's time and a
 * TzGuard the process time zone, so that the start of today is a known moment.
 */
#include "ManualClock.h"
#include "StoreFixture.h"
#include "TzGuard.h"
#include "store/DataStore.h"

#include <QtTest>
#include <unistd.h>

using namespace StoreFixture;

class DataStoreTest : public QObject {
    Q_OBJECT
private:
    // One directory serves all tests, so each uses a file name of its own; a shared name would let
    // rows of one test show up in another.
    QTemporaryDir m_dir;
    QString dbPath(const char* name = "data.db") const
    {
        return m_dir.filePath(QString::fromLatin1(name));
    }

private slots:
    void firstUseCreatesDirectoryFileAndSchema()
    {
        // Neither "fresh" nor "Chronvel" exists yet: the store has to make both.
        const QString path = m_dir.filePath("fresh/Chronvel/data.db");
        DataStore store(path);
        QVERIFY(store.flush());
        QVERIFY(store.isOpen());
        QVERIFY(QFile::exists(path));

        // The checks below pick objects by their place in this order: 0 is the table, 2 and 4 are
        // indexes, 6 is the migrations table. A new object in the schema can shift these numbers.
        // The filter hides the index SQLite makes itself for the text primary key; sqlite_sequence
        // comes with AUTOINCREMENT.
        const auto objects = query(path, "SELECT type, name, sql FROM sqlite_master "
                                         "WHERE name NOT LIKE 'sqlite_autoindex%' ORDER BY name");
        QCOMPARE(
            column(objects, "name"),
            QStringList({"app_sessions", "app_sessions_count_removals", "app_sessions_on_bundleID",
                         "app_sessions_on_bundleID_startTime", "app_sessions_on_startTime",
                         "app_sessions_removals", "schema_migrations", "sqlite_sequence"}));
        // SQLite keeps the text of a CREATE statement, so a change of spacing or quoting alone
        // fails here, even if the schema means the same.
        QCOMPARE(objects[0].value("sql").toString(),
                 QStringLiteral("CREATE TABLE \"app_sessions\" (\"id\" INTEGER PRIMARY KEY "
                                "AUTOINCREMENT, \"bundleID\" TEXT NOT NULL, \"appName\" TEXT NOT "
                                "NULL, \"startTime\" DATETIME NOT NULL, \"endTime\" DATETIME, "
                                "\"duration\" DOUBLE NOT NULL DEFAULT 0)"));
        QCOMPARE(objects[2].value("sql").toString(),
                 QStringLiteral("CREATE INDEX \"app_sessions_on_bundleID\" ON "
                                "\"app_sessions\"(\"bundleID\")"));
        QCOMPARE(objects[4].value("sql").toString(),
                 QStringLiteral("CREATE INDEX \"app_sessions_on_startTime\" ON "
                                "\"app_sessions\"(\"startTime\")"));
        QCOMPARE(objects[6].value("sql").toString(),
                 QStringLiteral("CREATE TABLE \"schema_migrations\" (\"identifier\" TEXT NOT "
                                "NULL PRIMARY KEY)"));
        QCOMPARE(column(query(path, "SELECT identifier FROM schema_migrations"), "identifier"),
                 QStringList({"v1_create_app_sessions", "v2_index_sessions_by_application_and_time",
                              "v3_count_removed_sessions"}));
        QCOMPARE(query(path, "SELECT count(*) AS n FROM app_sessions")[0].value("n").toInt(), 0);
        // WAL mode is recorded in the file and would show in this separate connection too.
        QCOMPARE(query(path, "PRAGMA journal_mode")[0].value("journal_mode").toString(),
                 QStringLiteral("delete"));
    }

    void savingInsertsThenUpdates()
    {
        DataStore store(dbPath("save.db"));
        AppSession s = session("org.example.Editor", utc(2024, 5, 1, 9), 42.5, "Editor");
        // A copy from before the save: saveSession() writes the id into the caller's own record.
        const AppSession before = s;
        store.saveSession(s);
        // Checked before flush(): the id is there without waiting for the file.
        QCOMPARE(s.id, std::optional<std::int64_t>(1));
        QVERIFY(store.flush());
        AppSession expected = before;
        expected.id = 1;
        QCOMPARE(s, expected); // only the id changed

        const auto rows = query(dbPath("save.db"), "SELECT * FROM app_sessions");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(AppSession::decode(rows[0]), std::optional(s));
        // Times are stored as text and durations as floating-point numbers. The query for today
        // compares start times as texts, so another storage kind would break the comparison.
        QCOMPARE(query(dbPath("save.db"), "SELECT typeof(startTime) AS t, typeof(duration) AS d "
                                          "FROM app_sessions")[0],
                 QVariantMap({{"t", "text"}, {"d", "real"}}));

        // Saving the same record again updates its row.
        s.duration = 50;
        store.saveSession(s);
        QCOMPARE(s.id, std::optional<std::int64_t>(1));
        QVERIFY(store.flush());
        const auto after = query(dbPath("save.db"), "SELECT id, duration FROM app_sessions");
        QCOMPARE(after.size(), 1);
        QCOMPARE(after[0].value("duration").toDouble(), 50.0);

        // An id the store did not give out names no row of its own: the
        // session is a new row, under the id SQLite chooses.
        AppSession stray = session("b", utc(2024, 5, 1, 10), 3);
        // saveSession() replaces the 40 with 2, the next number after the first session's 1.
        stray.id = 40;
        store.saveSession(stray);
        QCOMPARE(stray.id, std::optional<std::int64_t>(2));
        QVERIFY(store.flush());
        QCOMPARE(column(query(dbPath("save.db"), "SELECT id FROM app_sessions ORDER BY id"), "id"),
                 QStringList({"1", "2"}));
    }

    void idsAreNeverReused()
    {
        DataStore store(dbPath("ids.db"));
        for (int i = 0; i < 3; ++i) {
            AppSession s = session("a", utc(2024, 5, 1, 9, i), 5);
            store.saveSession(s);
        }
        QVERIFY(store.flush());
        {
            // The rows are deleted behind the store's back, and the block closes this connection
            // before the store writes again.
            SQLite::Database db(dbPath("ids.db").toStdString(), SQLite::OPEN_READWRITE);
            db.exec("DELETE FROM app_sessions");
        }
        AppSession next = session("a", utc(2024, 5, 1, 10), 5);
        store.saveSession(next);
        QCOMPARE(next.id, std::optional<std::int64_t>(4));
        // SQLite's AUTOINCREMENT chose the row's id: not one of the deleted.
        QVERIFY(store.flush());
        // Without AUTOINCREMENT SQLite would number an emptied table from 1 again, and the row
        // would not match the 4 the store gave out.
        QCOMPARE(column(query(dbPath("ids.db"), "SELECT id FROM app_sessions"), "id"),
                 QStringList({"4"}));
    }

    void todaysTotals()
    {
        TzGuard tz("Asia/Shanghai");
        ManualClock clock(utc(2024, 5, 2, 2)); // 10:00 on 2 May in Shanghai
        DataStore store(dbPath("today.db"), clock.function());
        QVERIFY(store.todayUsage().isEmpty());

        const TimePoint startOfToday = utc(2024, 5, 1, 16); // local midnight
        // Expected sums: the empty identifier 20 + 70 = 90, Editor 30 + 45.5 = 75.5, Term 12
        // without yesterday's 3600, and 1 for the identifier in capitals, which is not merged with
        // Editor. The result is ordered by falling total, so the order here does not matter.
        std::vector<AppSession> sessions = {
            session("org.example.Editor", startOfToday, 30, "Editor"), // exactly at the start
            session("org.example.Editor", startOfToday + hours(1), 45.5, "Editor"),
            session("org.example.Term", startOfToday - milliseconds(1), 3600), // yesterday
            session("org.example.Term", startOfToday + hours(2), 12),
            session("", startOfToday + hours(3), 20, "Unknown"),
            session("", startOfToday + hours(4), 70, "Unknown"),
            session("ORG.EXAMPLE.EDITOR", startOfToday + hours(5), 1, "Shouting"),
        };
        for (AppSession& s : sessions)
            store.saveSession(s);

        // There is no flush() before this: sessions just saved must count at once.
        const QList<AppUsageSummary> usage = store.todayUsage();
        QStringList ids;
        QList<double> totals;
        for (const AppUsageSummary& entry : usage) {
            ids << entry.bundleID;
            totals << entry.totalDuration;
            QCOMPARE(entry.id, entry.bundleID);
        }
        QCOMPARE(ids,
                 QStringList({"", "org.example.Editor", "org.example.Term", "ORG.EXAMPLE.EDITOR"}));
        QCOMPARE(totals, QList<double>({90.0, 75.5, 12.0, 1.0}));
        QCOMPARE(usage[1].appName, QStringLiteral("Editor"));

        // The same rows a day later belong to yesterday.
        clock.advance(24 * 3600);
        // The clock now stands at 10:00 on 3 May in Shanghai, so today begins at 16:00 UTC on 2
        // May, after all the rows.
        QVERIFY(store.todayUsage().isEmpty());
    }

    void todayFollowsTheTimeZone()
    {
        ManualClock clock(utc(2024, 5, 2, 2));
        DataStore store(dbPath("zones.db"), clock.function());
        // Saved before the guard sets a zone: the stored time must not depend on the zone, only
        // the start of today does.
        AppSession s = session("a", utc(2024, 5, 1, 20), 10); // 04:00 on 2 May in Shanghai
        store.saveSession(s);
        TzGuard tz("Asia/Shanghai");
        QCOMPARE(store.todayUsage().size(), 1);
        tz.set("UTC"); // today began at 00:00 UTC on 2 May
        QVERIFY(store.todayUsage().isEmpty());
    }

    void unexpectedValueKindsFallBack()
    {
        ManualClock clock(utc(2024, 5, 2, 12));
        TzGuard tz("UTC");
        DataStore store(dbPath("kinds.db"), clock.function());
        QVERIFY(store.flush());
        {
            SQLite::Database db(dbPath("kinds.db").toStdString(), SQLite::OPEN_READWRITE);
            // Written past the store, which would not produce such values. SQLite column types are
            // only preferences: a BLOB stays a BLOB in a TEXT column, and 'lots' stays text in a
            // DOUBLE one because it does not read as a number.
            db.exec("INSERT INTO app_sessions (bundleID, appName, startTime, duration) VALUES "
                    "(x'01', x'00', '2024-05-02 01:00:00.000', 5), "
                    "('t', 'Text', '2024-05-02 02:00:00.000', 'lots')");
        }
        QList<AppUsageSummary> usage = store.todayUsage();
        QCOMPARE(usage.size(), 2);
        // Sorted by identifier to give fixed places: the empty one comes before "t".
        std::sort(usage.begin(), usage.end(),
                  [](const auto& a, const auto& b) { return a.bundleID < b.bundleID; });
        // BLOB identifier and name are not texts; an INTEGER sum is a number.
        QCOMPARE(usage[0].bundleID, QString());
        QCOMPARE(usage[0].appName, QStringLiteral("Unknown"));
        QCOMPARE(usage[0].totalDuration, 5.0);
        QCOMPARE(usage[1].bundleID, QStringLiteral("t"));
        QCOMPARE(usage[1].totalDuration, 0.0); // SUM of a text is 0.0
    }

    void todaysQuerySearchesTheStartTimeIndex()
    {
        DataStore store(dbPath("plan.db"));
        QVERIFY(store.flush());
        SQLite::Database db(dbPath("plan.db").toStdString(), SQLite::OPEN_READONLY);
        // Explains the store's own query text, so a change to the query is tested here without a
        // copy to keep in step.
        SQLite::Statement plan(db, std::string("EXPLAIN QUERY PLAN ") + DataStore::todayQuery);
        plan.bind(1, "2024-05-01 16:00:00.000");
        QStringList steps;
        while (plan.executeStep())
            steps << QString::fromUtf8(plan.getColumn("detail").getText());
        const QString text = steps.join('\n');
        // The wording is SQLite's own and is matched literally. "startTime>?" shows that the index
        // is used to jump to the start of the day, not just to read rows in order.
        QVERIFY2(text.contains(
                     "SEARCH app_sessions USING INDEX app_sessions_on_startTime (startTime>?)"),
                 qPrintable(text));
        QVERIFY2(!text.contains("SCAN app_sessions"), qPrintable(text));
    }

    void todayAnswersWithoutTheStartTimeIndex()
    {
        const QString path = dbPath("noindex.db");
        ManualClock clock(utc(2024, 5, 1, 12));
        TzGuard tz("UTC");
        DataStore store(path, clock.function());
        AppSession s = session("a", utc(2024, 5, 1, 9), 30);
        store.saveSession(s);
        QVERIFY(store.flush());
        // The running store has answered once with the index in place, before it is dropped.
        QCOMPARE(store.todayUsage().size(), 1);
        {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
            // SQLite refuses to prepare a query that names a missing index with INDEXED BY, so a
            // hint of that kind cannot simply be kept.
            db.exec("DROP INDEX \"app_sessions_on_startTime\"");
            db.exec("INSERT INTO app_sessions (bundleID, appName, startTime, duration) VALUES "
                    "('b', 'B', '2024-05-01 10:00:00.000', 12)");
        }
        // The running store and a fresh one both answer, without the hint.
        for (int round = 0; round < 2; ++round) {
            // Opened in both rounds, but used only in the second; the first asks the store that
            // was running when the index went.
            DataStore fresh(path, clock.function());
            const DataStore& reader = round == 0 ? store : fresh;
            const QList<AppUsageSummary> usage = reader.todayUsage();
            QCOMPARE(usage.size(), 2);
            QCOMPARE(usage[0].totalDuration, 30.0);
            QCOMPARE(usage[1].bundleID, QStringLiteral("b"));
        }
    }

    void unusableFilesAreLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("not a database") << "text";
        QTest::newRow("directory in its place") << "directory";
        QTest::newRow("parent is a file") << "parent";
    }
    void unusableFilesAreLeftAlone()
    {
        QFETCH(QString, kind);
        const QString base = m_dir.filePath("bad-" + kind);
        QDir().mkpath(base);
        QString path = base + "/data.db";
        QByteArray original;
        if (kind == "text") {
            original = QByteArray("these are my notes, not a database\n").repeated(200);
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(original);
        } else if (kind == "directory") {
            QVERIFY(QDir().mkpath(path));
        } else {
            // Opening for writing creates an empty file, so the path below runs through something
            // that is not a directory.
            QFile f(base + "/blocker");
            QVERIFY(f.open(QIODevice::WriteOnly));
            path = base + "/blocker/Chronvel/data.db";
        }

        DataStore store(path);
        // True although the file could not be opened: flush() reports on waiting sessions, and
        // there are none yet.
        QVERIFY(store.flush());
        QVERIFY(!store.isOpen());
        AppSession s = session("a", utc(2024, 5, 1, 9), 5);
        store.saveSession(s);
        // Now a session is waiting that cannot be written, so flush() gives up after 300 ms and
        // keeps it in the queue.
        QVERIFY(!store.flush(milliseconds(300)));
        // The save gets the store's handle for its row at once, file or not.
        QCOMPARE(s.id, std::optional<std::int64_t>(1));
        QCOMPARE(store.pendingCount(), std::size_t(1));
        QVERIFY(!store.savingProblem().isEmpty());
        if (kind == "text")
            QCOMPARE(fileBytes(path), original);
        // The one entry is what the test put there: no journal, renamed original or replacement
        // may appear beside it.
        QCOMPARE(QDir(base).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 1);
        // Closing gives up on the session and counts it.
        QCOMPARE(store.close(milliseconds(100)), std::size_t(1));
    }

    void readOnlyDirectory()
    {
        // Root may write to a directory whatever its mode, so the store would open and the test
        // would prove nothing.
        if (geteuid() == 0)
            QSKIP("permissions do not bind root");
        const QString dir = m_dir.filePath("locked");
        QDir().mkpath(dir);
        // The directory can be entered and listed, but no file can be created in it.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
        DataStore store(dir + "/data.db");
        QVERIFY(store.flush());
        QVERIFY(!store.isOpen());
        QVERIFY(store.todayUsage().isEmpty());
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!QFile::exists(dir + "/data.db"));
    }

    void readAccessIsReadOnlyAndWriteAccessRollsBack()
    {
        // A bare SQLite connection, because SqlAccess is tested here without a store.
        SQLite::Database db(dbPath("access.db").toStdString(),
                            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE t (x)");
        // A write attempted inside a read access fails and leaves nothing.
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, SqlAccess::read(db, [&] {
                                     return db.exec("INSERT INTO t VALUES (1)");
                                 }));
        // A failing write access is rolled back as a whole.
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, SqlAccess::write(db, [&] {
                                     // This insert succeeds by itself and the next one throws. If
                                     // the rollback were missing, 2 would show up in the final
                                     // list.
                                     db.exec("INSERT INTO t VALUES (2)");
                                     db.exec("INSERT INTO missing VALUES (3)");
                                 }));
        // The connection is writable again afterwards, and only this row is there.
        SqlAccess::write(db, [&] { db.exec("INSERT INTO t VALUES (4)"); });
        // The 4 alone proves three things: the refused 1 and the rolled back 2 are gone, and
        // neither failure left the connection read-only or inside a transaction.
        SQLite::Statement rows(db, "SELECT x FROM t");
        QCOMPARE(column(SqlAccess::fetchAll(rows), "x"), QStringList({"4"}));
    }

    void reopeningKeepsRows()
    {
        const QString path = dbPath("reopen.db");
        {
            // No flush() here: the store's destructor has to write the waiting session before the
            // file is opened again.
            DataStore store(path);
            AppSession s = session("a", utc(2024, 5, 1, 9), 5);
            store.saveSession(s);
        }
        DataStore again(path);
        QVERIFY(again.flush());
        QCOMPARE(query(path, "SELECT count(*) AS n FROM app_sessions")[0].value("n").toInt(), 1);
        // One row per migration; the second open applies none again.
        QCOMPARE(query(path, "SELECT count(*) AS n FROM schema_migrations")[0].value("n").toInt(),
                 3);
    }
};

QTEST_MAIN(DataStoreTest)
#include "tst_datastore.moc"
