/*
 * Brings a database up to date by running the registered steps whose names are not yet in the
 * bookkeeping table. migrate() reads the recorded names once, then hands each unrecorded migration
 * to apply(), in order of registration. apply() runs the work and inserts the name in one
 * transaction, so a failure undoes both and ends the run with the exception.
 */
#include "store/MigrationRunner.h"

#include "store/SqlAccess.h"

#include <SQLiteCpp/Statement.h>
#include <set>
#include <sqlite3.h>

namespace {

std::string quoted(const std::string& name)
{
    std::string out = "\"";
    for (char c : name)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + '"';
}

} // namespace

MigrationRunner::MigrationRunner(std::string bookkeepingTable)
    : m_table(std::move(bookkeepingTable))
{}

void MigrationRunner::registerMigration(std::string name, Work work)
{
    // Names have to differ: two entries sharing an unrecorded name would both be run, and the
    // second would break the table's primary key.
    m_migrations.push_back({std::move(name), std::move(work)});
}

void MigrationRunner::migrate(SQLite::Database& db) const
{
    db.exec("CREATE TABLE IF NOT EXISTS " + quoted(m_table) +
            " (\"identifier\" TEXT NOT NULL PRIMARY KEY)");

    std::set<std::string> applied;
    SQLite::Statement select(db, "SELECT \"identifier\" FROM " + quoted(m_table));
    while (select.executeStep())
        applied.insert(select.getColumn(0).getString());

    for (const Migration& migration : m_migrations) {
        if (!applied.contains(migration.name))
            apply(db, migration);
    }
}

void MigrationRunner::apply(SQLite::Database& db, const Migration& migration) const
{
    bool enforcing = false;
    {
        SQLite::Statement pragma(db, "PRAGMA foreign_keys");
        enforcing = pragma.executeStep() && pragma.getColumn(0).getInt() != 0;
    }
    // With enforcement on, foreign keys are checked once, at the end of the
    // migration's transaction, instead of statement by statement.
    if (enforcing)
        db.exec("PRAGMA foreign_keys = OFF");
    try {
        db.exec("BEGIN IMMEDIATE TRANSACTION");
        try {
            migration.work(db);
            SQLite::Statement record(db, "INSERT INTO " + quoted(m_table) +
                                             " (\"identifier\") VALUES (?)");
            record.bind(1, migration.name);
            record.exec();
            if (enforcing) {
                // The check gives one row per violation, so a first row is enough to fail the
                // migration.
                SQLite::Statement check(db, "PRAGMA foreign_key_check");
                if (check.executeStep())
                    throw SQLite::Exception("FOREIGN KEY constraint failed",
                                            SQLITE_CONSTRAINT_FOREIGNKEY);
            }
            db.exec("COMMIT TRANSACTION");
        } catch (...) {
            // SQLite may already have rolled back by itself; the error ROLLBACK then gives is
            // dropped so that the first one reaches the caller.
            try {
                db.exec("ROLLBACK TRANSACTION");
            } catch (...) {
            }
            throw;
        }
    } catch (...) {
        if (enforcing)
            db.exec("PRAGMA foreign_keys = ON");
        throw;
    }
    if (enforcing)
        db.exec("PRAGMA foreign_keys = ON");
}
