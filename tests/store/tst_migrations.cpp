/*
 * Runs the schema migrations both through a bare runner and through a whole DataStore, then reads
 * the resulting file back over separate connections to see what was really written. Where the
 * order or absence of statements matters, a trace on the connection collects the SQL as it runs,
 * and that list is compared word for word. The other cases prepare a file in an awkward state
 * (old, damaged, holding unknown identifiers, or hit by a failing migration) and open it
 * afterwards. The cases share one temporary directory, so each uses its own file name to stay
 * independent.
 */
#include "StoreFixture.h"
#include "store/DataStore.h"
#include "store/MigrationRunner.h"
#include "store/Schema.h"

#include <QtTest>
#include <sqlite3.h>

using namespace StoreFixture;

namespace {

// Records every statement a connection runs.
class StatementLog {
public:
    // SQLite keeps the address of this object as the callback's context, so the log must stay
    // alive and in place while the connection runs statements. Only statements started after
    // construction are recorded; the tests therefore set up the connection first and attach the
    // log last.
    explicit StatementLog(SQLite::Database& db)
    {
        sqlite3_trace_v2(db.getHandle(), SQLITE_TRACE_STMT, &StatementLog::record, this);
    }
    QStringList statements;

private:
    static int record(unsigned, void* self, void* statement, void*)
    {
        // The expanded text has any bound values written into it, so a logged INSERT can be
        // compared with its literal identifier. SQLite allocates the string, and the caller must
        // release it with sqlite3_free once it has been copied.
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        static_cast<StatementLog*>(self)->statements << QString::fromUtf8(sql);
        sqlite3_free(sql);
        return 0;
    }
};

// Uses the bookkeeping table name and the migrations of Schema itself, so a test can migrate a
// connection it has opened and traced without going through a DataStore.
MigrationRunner schemaRunner()
{
    MigrationRunner runner(Schema::bookkeepingTable);
    Schema::registerMigrations(runner);
    return runner;
}

} // namespace

class MigrationTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    void secondOpenRunsNoMigrationStatement()
    {
        // The inner block destroys the first store before the bytes are read, so the snapshot is
        // of a file that this store no longer works on.
        const QString path = m_dir.filePath("second.db");
        {
            DataStore first(path);
        }
        const QByteArray before = fileBytes(path);

        // Without OPEN_CREATE a missing file makes this throw, instead of an empty new database
        // being migrated from the start.
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        db.exec("PRAGMA foreign_keys = ON");
        StatementLog log(db);
        schemaRunner().migrate(db);
        QCOMPARE(log.statements,
                 QStringList({"CREATE TABLE IF NOT EXISTS \"schema_migrations\" (\"identifier\" "
                              "TEXT NOT NULL PRIMARY KEY)",
                              "SELECT \"identifier\" FROM \"schema_migrations\""}));
        // CREATE TABLE IF NOT EXISTS on a table that exists writes nothing, so the file must be
        // the same to the byte.
        QCOMPARE(fileBytes(path), before);
    }

    void firstRunStatementsInOrder()
    {
        SQLite::Database db(m_dir.filePath("order.db").toStdString(),
                            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // Set before the log is attached, so it is not in the recorded list. The expected OFF and
        // ON pairs belong to a connection that enforces foreign keys when the migration starts.
        db.exec("PRAGMA foreign_keys = ON");
        StatementLog log(db);
        schemaRunner().migrate(db);
        QCOMPARE(log.statements.mid(2),
                 QStringList({"PRAGMA foreign_keys",
                              "PRAGMA foreign_keys = OFF",
                              "BEGIN IMMEDIATE TRANSACTION",
                              Schema::createSessionsTable,
                              Schema::createBundleIndex,
                              Schema::createStartTimeIndex,
                              "INSERT INTO \"schema_migrations\" (\"identifier\") VALUES "
                              "('v1_create_app_sessions')",
                              "PRAGMA foreign_key_check",
                              "COMMIT TRANSACTION",
                              "PRAGMA foreign_keys = ON",
                              "PRAGMA foreign_keys",
                              "PRAGMA foreign_keys = OFF",
                              "BEGIN IMMEDIATE TRANSACTION",
                              Schema::createBundleTimeIndex,
                              "INSERT INTO \"schema_migrations\" (\"identifier\") VALUES "
                              "('v2_index_sessions_by_application_and_time')",
                              "PRAGMA foreign_key_check",
                              "COMMIT TRANSACTION",
                              "PRAGMA foreign_keys = ON",
                              "PRAGMA foreign_keys",
                              "PRAGMA foreign_keys = OFF",
                              "BEGIN IMMEDIATE TRANSACTION",
                              Schema::createRemovalsTable,
                              Schema::seedRemovals,
                              Schema::createRemovalsTrigger,
                              "INSERT INTO \"schema_migrations\" (\"identifier\") VALUES "
                              "('v3_count_removed_sessions')",
                              "PRAGMA foreign_key_check",
                              "COMMIT TRANSACTION",
                              "PRAGMA foreign_keys = ON"}));
    }

    void existingTableWithoutBookkeepingKeepsItsRows()
    {
        const QString path = m_dir.filePath("legacy.db");
        {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            // Makes the sessions table but no schema_migrations, so the runner finds no identifier
            // and runs all three migrations. The first one must therefore cope with a table that
            // is already there and leave its rows alone, including the one whose endTime is NULL.
            db.exec(Schema::createSessionsTable);
            db.exec("INSERT INTO app_sessions (bundleID, appName, startTime, endTime, duration) "
                    "VALUES ('a', 'A', '2024-05-01 09:00:00.000', '2024-05-01 09:00:05.000', 5), "
                    "('b', 'B', '2024-05-01 10:00:00.000', NULL, 0)");
        }
        DataStore store(path);
        // Flushing first means the queries below, on connections of their own, look at the file
        // after the store has finished with it.
        QVERIFY(store.flush());
        QVERIFY(store.isOpen());
        QCOMPARE(column(query(path, "SELECT bundleID FROM app_sessions ORDER BY id"), "bundleID"),
                 QStringList({"a", "b"}));
        QCOMPARE(column(query(path, "SELECT identifier FROM schema_migrations"), "identifier"),
                 QStringList({"v1_create_app_sessions", "v2_index_sessions_by_application_and_time",
                              "v3_count_removed_sessions"}));
        // The prepared file had none of these, as only the table was created: the first migration
        // adds two indexes and the second adds one. The name pattern leaves out the index SQLite
        // makes itself for the primary key of schema_migrations.
        QCOMPARE(query(path, "SELECT count(*) AS n FROM sqlite_master WHERE type = 'index' "
                             "AND name LIKE 'app_sessions_on_%'")[0]
                     .value("n")
                     .toInt(),
                 3);
        // Two rows existed before counting began and none was deleted, so the count starts at 0.
        // Taking element [0] also needs the migration to have put the counter's single starting
        // row in place.
        QCOMPARE(
            query(path, "SELECT removed FROM app_sessions_removals")[0].value("removed").toInt(),
            0);
    }

    void failedMigrationLeavesNothingBehind()
    {
        const QString path = m_dir.filePath("failing.db");
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("PRAGMA foreign_keys = ON");
        MigrationRunner runner("schema_migrations");
        // Each migration has its own transaction, so this one is committed before the next begins
        // and must survive the failure of "bad".
        runner.registerMigration("good", [](SQLite::Database& d) { d.exec("CREATE TABLE t (x)"); });
        // The first statement succeeds and the second is a syntax error. Table u therefore exists
        // inside the transaction when the exception is thrown, and only a rollback can remove it.
        runner.registerMigration("bad", [](SQLite::Database& d) {
            d.exec("CREATE TABLE u (x)");
            d.exec("THIS IS NOT SQL");
        });
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, runner.migrate(db));
        QCOMPARE(column(query(path, "SELECT identifier FROM schema_migrations"), "identifier"),
                 QStringList({"good"}));
        QCOMPARE(
            column(query(path, "SELECT name FROM sqlite_master WHERE name IN ('t', 'u')"), "name"),
            QStringList({"t"}));
        // Enforcement is a setting of the connection, not of the file, so it has to be asked on db
        // itself; query() would show another connection's value. The runner switches it off before
        // the transaction, and 1 here shows that it is switched on again on the failing path too.
        SQLite::Statement fk(db, "PRAGMA foreign_keys");
        QVERIFY(fk.executeStep());
        QCOMPARE(fk.getColumn(0).getInt(), 1);
    }

    void foreignKeyViolationsFailTheMigration()
    {
        const QString path = m_dir.filePath("fk.db");
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("PRAGMA foreign_keys = ON");
        MigrationRunner runner("schema_migrations");
        runner.registerMigration("orphans", [](SQLite::Database& d) {
            d.exec("CREATE TABLE parent (id INTEGER PRIMARY KEY)");
            // Enforcement is off while a migration runs, so inserting 99 with an empty parent
            // table succeeds. The violation comes to light only in the foreign key check before
            // the commit, which has to turn it into an exception.
            d.exec("CREATE TABLE child (p REFERENCES parent(id))");
            d.exec("INSERT INTO child VALUES (99)");
        });
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, runner.migrate(db));
        // The bookkeeping table is created ahead of the migration's transaction, so it outlives
        // the rollback and can be queried, but it lists nothing.
        QVERIFY(query(path, "SELECT identifier FROM schema_migrations").isEmpty());
    }

    // At open the sessions table's shape is checked, not
    // only the bookkeeping: a missing table is made again, one of the wrong
    // shape is set aside under another name with its rows, and a sound one
    // made; the user is told once.
    void aDamagedSessionsTableIsMadeAgain_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("notice"); // StoreNotice::Kind at the first start after it
        // Dropping the table takes its indexes and trigger along, while schema_migrations still
        // lists all three migrations as applied. The identifiers alone would thus give no reason
        // to repair anything.
        QTest::newRow("table dropped")
            << "DROP TABLE app_sessions" << int(StoreNotice::Kind::tableMadeAgain);
        // SQLite refuses to drop a column that an index uses; endTime is in none, so the statement
        // goes through.
        QTest::newRow("column dropped") << "ALTER TABLE app_sessions DROP COLUMN endTime"
                                        << int(StoreNotice::Kind::tableSetAside);
        QTest::newRow("column renamed") << "ALTER TABLE app_sessions RENAME COLUMN appName TO name"
                                        << int(StoreNotice::Kind::tableSetAside);
        // All six column names are right and only declared types differ, so a check by name alone
        // would miss it. The script inserts one row itself, because its DROP removes the one
        // stored earlier and the end of the test expects one row in the table set aside.
        QTest::newRow("column of another type")
            << "DROP TABLE app_sessions; CREATE TABLE app_sessions (id INTEGER PRIMARY KEY "
               "AUTOINCREMENT, bundleID TEXT NOT NULL, appName TEXT NOT NULL, startTime INTEGER "
               "NOT NULL, endTime INTEGER, duration DOUBLE NOT NULL DEFAULT 0); INSERT INTO "
               "app_sessions (bundleID, appName, startTime, duration) VALUES ('old', 'Old', 1, 5)"
            << int(StoreNotice::Kind::tableSetAside);
        // The control case: nothing is damaged, so no repair and no notice may follow. The test
        // compares the kind with 0 to mean "no notice", which relies on Kind::none having that
        // value.
        QTest::newRow("sound table, indexes and all") << "" << int(StoreNotice::Kind::none);
    }
    void aDamagedSessionsTableIsMadeAgain()
    {
        QFETCH(QString, damage);
        QFETCH(int, notice);
        const QString path = m_dir.filePath(QString(QTest::currentDataTag()) + ".db");
        {
            // Leaves one row behind, so that a table set aside later can be shown to have kept its
            // contents.
            DataStore first(path);
            AppSession s = session("old", utc(2024, 5, 1, 8), 5);
            first.saveSession(s);
        }
        if (!damage.isEmpty()) {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
            db.exec(damage.toStdString());
        }
        QStringList stored;
        // The first start has to repair the table, and the second has to find it sound and stay
        // quiet. Both must store their session, so a repair that lasts only for one run would fail
        // here.
        for (int start = 0; start < 2; ++start) {
            DataStore store(path);
            QSignalSpy told(&store, &DataStore::noticeChanged);
            AppSession s =
                session(QStringLiteral("new%1").arg(start), utc(2024, 5, 1, 9 + start), 5);
            store.saveSession(s);
            const bool flushed = store.flush(seconds(3));
            // The pattern leaves out the row "old", which is still in the table when nothing was
            // damaged.
            stored = column(query(path, "SELECT bundleID FROM app_sessions "
                                        "WHERE bundleID LIKE 'new%' ORDER BY id"),
                            "bundleID");
            // Printed before the checks, so that a failing case still shows what was stored and
            // which notice was given.
            qInfo("%s, start %d: flushed %d, stored [%s], notice %d", QTest::currentDataTag(),
                  start, flushed, qPrintable(stored.join(' ')), int(store.notice().kind));
            QVERIFY(flushed);
            QCOMPARE(int(store.notice().kind), start == 0 ? notice : 0);
            // Told once, at the start that repaired it; said in both languages.
            const bool repaired = start == 0 && notice != 0;
            // Waits with events being processed, so a signal that arrives a little later is still
            // counted. When 0 is expected, the comparison already holds at the first look.
            QTRY_COMPARE(told.count(), repaired ? 1 : 0);
            QCOMPARE(store.notice().text(false).isEmpty(), !repaired);
            QCOMPARE(store.notice().text(true).isEmpty(), !repaired);
            if (start == 0 && notice == int(StoreNotice::Kind::tableSetAside))
                QVERIFY(store.notice().setAsideTable.startsWith("app_sessions_damaged_"));
        }
        QCOMPARE(stored, QStringList({"new0", "new1"}));
        // The sound table, its indexes and its removal count.
        QCOMPARE(column(query(path, "SELECT name FROM pragma_table_info('app_sessions')"), "name"),
                 QStringList({"id", "bundleID", "appName", "startTime", "endTime", "duration"}));
        QCOMPARE(column(query(path, "SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                    "tbl_name = 'app_sessions' AND name LIKE 'app_sessions_on_%' "
                                    "ORDER BY name"),
                        "name"),
                 QStringList({"app_sessions_on_bundleID", "app_sessions_on_bundleID_startTime",
                              "app_sessions_on_startTime"}));
        // A renamed table keeps its own indexes and triggers in SQLite. Exactly one trigger, on
        // app_sessions, shows that it was made anew for the sound table and that none is left on
        // the one set aside.
        QCOMPARE(column(query(path, "SELECT tbl_name FROM sqlite_master WHERE type = 'trigger'"),
                        "tbl_name"),
                 QStringList({"app_sessions"}));
        // Taken as a baseline, since this test is about the next deletion adding one and not about
        // what the count was after the repair.
        const int removedBefore =
            query(path, "SELECT removed FROM app_sessions_removals")[0].value("removed").toInt();
        {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
            // Deleted over a plain connection, so only the trigger stored in the file can raise
            // the count.
            db.exec("DELETE FROM app_sessions WHERE bundleID = 'new0'");
        }
        QCOMPARE(
            query(path, "SELECT removed FROM app_sessions_removals")[0].value("removed").toInt(),
            removedBefore + 1);
        // The damaged table is kept, rows and all, never dropped.
        const QStringList aside =
            column(query(path, "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE "
                               "'app_sessions_damaged_%'"),
                   "name");
        QCOMPARE(aside.size(), notice == int(StoreNotice::Kind::tableSetAside) ? 1 : 0);
        if (!aside.isEmpty()) {
            // A table name cannot be bound as a parameter, so it is quoted into the text. The
            // string is a named variable because query() receives a pointer into it.
            const std::string count =
                "SELECT count(*) AS n FROM \"" + aside[0].toStdString() + "\"";
            QCOMPARE(query(path, count.c_str())[0].value("n").toInt(), 1);
        }
    }

    void unknownIdentifiersAreIgnored()
    {
        const QString path = m_dir.filePath("foreign.db");
        {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            // Has the table and column names the runner itself uses, so its CREATE TABLE IF NOT
            // EXISTS leaves this table as it is. The unknown identifier must neither stop the
            // three known migrations nor be removed.
            db.exec("CREATE TABLE schema_migrations (identifier TEXT NOT NULL PRIMARY KEY)");
            db.exec("INSERT INTO schema_migrations VALUES ('v0_something_else')");
        }
        DataStore store(path);
        QVERIFY(store.flush());
        QVERIFY(store.isOpen());
        QCOMPARE(column(query(path, "SELECT identifier FROM schema_migrations ORDER BY 1"),
                        "identifier"),
                 QStringList({"v0_something_else", "v1_create_app_sessions",
                              "v2_index_sessions_by_application_and_time",
                              "v3_count_removed_sessions"}));
    }

    // Every deletion, by any program and however many rows one statement
    // takes, is counted; inserts and updates are not.
    void removalsAreCounted_data()
    {
        // Each change meets a table of three rows with the ids 1, 2 and 3, as saved by the test
        // below.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("removed");
        QTest::newRow("insert") << "INSERT INTO app_sessions (bundleID, appName, startTime, "
                                   "duration) VALUES ('d', 'D', '2024-05-01 12:00:00.000', 3)"
                                << 0;
        QTest::newRow("update") << "UPDATE app_sessions SET duration = 99" << 0;
        QTest::newRow("one row") << "DELETE FROM app_sessions WHERE id = 2" << 1;
        // Ids 2 and 3 go in a single statement and must count as 2, so the trigger has to work per
        // row and not per statement.
        QTest::newRow("several rows") << "DELETE FROM app_sessions WHERE id >= 2" << 2;
        // SQLite can empty a table without visiting its rows when DELETE has no WHERE, but not
        // when the table has a trigger. All 3 rows are therefore counted.
        QTest::newRow("the whole table") << "DELETE FROM app_sessions" << 3;
        // The table again holds three rows with the same ids afterwards, so comparing row counts
        // would show no change; the removal count still goes up by 1.
        QTest::newRow("deleted and put back")
            << "DELETE FROM app_sessions WHERE id = 1; INSERT INTO app_sessions (id, bundleID, "
               "appName, startTime, duration) VALUES (1, 'a', 'A', '2024-05-01 09:00:00.000', 5)"
            << 1;
    }
    void removalsAreCounted()
    {
        QFETCH(QString, change);
        QFETCH(int, removed);
        const QString path = m_dir.filePath(QString(QTest::currentDataTag()) + ".db");
        {
            DataStore store(path);
            for (int i = 0; i < 3; ++i) {
                AppSession s = session("app", utc(2024, 5, 1, 9 + i), 5);
                store.saveSession(s);
            }
            QVERIFY(store.flush());
        }
        {
            // The change comes from a connection that knows nothing of the store, which shows that
            // the counting is done by the database file itself.
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
            db.exec(change.toStdString());
        }
        QCOMPARE(
            query(path, "SELECT removed FROM app_sessions_removals")[0].value("removed").toInt(),
            removed);
    }
};

QTEST_GUILESS_MAIN(MigrationTest)
#include "tst_migrations.moc"
