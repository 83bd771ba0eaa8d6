/*
 * Sets up the sessions table through named migrations and repairs it when its columns are not the
 * expected ones. checkSessionsTable() judges the table by SQLite's description of it: a wrong one
 * is renamed, keeping its rows, and an empty one is built in its place; a missing one is just
 * built. The repair runs the same SQL constants as the migrations, so a later migration that
 * changes this table has to be added to the repair too.
 */
#include "store/Schema.h"

#include "store/MigrationRunner.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <array>
#include <cctype>

void Schema::registerMigrations(MigrationRunner& runner)
{
    // The order matters, since later steps build on the table made first. The runner knows a
    // migration by its name alone, so a changed name would run it again on a database that already
    // has it.
    runner.registerMigration(v1Name, [](SQLite::Database& db) {
        db.exec(createSessionsTable);
        db.exec(createBundleIndex);
        db.exec(createStartTimeIndex);
    });
    runner.registerMigration(v2Name, [](SQLite::Database& db) { db.exec(createBundleTimeIndex); });
    runner.registerMigration(v3Name, [](SQLite::Database& db) {
        db.exec(createRemovalsTable);
        db.exec(seedRemovals);
        db.exec(createRemovalsTrigger);
    });
}

namespace {

struct Column {
    const char* name;
    const char* type;
};
// Compared by position, so the order counts as much as the names. Types stand in capitals because
// shapeOf() puts the found type through upper() first.
constexpr std::array<Column, 6> soundColumns = {{{"id", "INTEGER"},
                                                 {"bundleID", "TEXT"},
                                                 {"appName", "TEXT"},
                                                 {"startTime", "DATETIME"},
                                                 {"endTime", "DATETIME"},
                                                 {"duration", "DOUBLE"}}};

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

enum class Shape { missing, sound, wrong };

Shape shapeOf(SQLite::Database& db)
{
    SQLite::Statement info(db, "PRAGMA table_info(\"app_sessions\")");
    std::size_t count = 0;
    bool sound = true;
    while (info.executeStep()) {
        const std::size_t at = count++;
        if (at >= soundColumns.size()) {
            sound = false;
            continue;
        }
        const Column& want = soundColumns[at];
        // table_info gives the name in column 1, the type in 2 and the place in the primary key in
        // 5, counted from 1, with 0 for a column outside it; so id has to be the whole key.
        sound = sound && info.getColumn(1).getString() == want.name &&
                upper(info.getColumn(2).getString()) == want.type &&
                info.getColumn(5).getInt() == (at == 0 ? 1 : 0);
    }
    if (count == 0)
        return Shape::missing;
    // Five matching columns leave sound true, so the count has to be compared as well.
    return sound && count == soundColumns.size() ? Shape::sound : Shape::wrong;
}

bool exists(SQLite::Database& db, const char* type, const std::string& name)
{
    SQLite::Statement query(db, "SELECT 1 FROM sqlite_master WHERE type = ? AND name = ?");
    query.bind(1, type);
    query.bind(2, name);
    return query.executeStep();
}

// "app_sessions_damaged_20240501_090000", with "_2", "_3", ... after it when
// that name is taken.
std::string asideName(SQLite::Database& db, TimePoint now)
{
    char text[24];
    StoredTime::formatTo(now, text);
    std::string stamp;
    // The first 19 characters end with the seconds: "2024-05-01 09:00:00" becomes
    // "20240501_090000", the dashes and colons dropped.
    for (int i = 0; i < 19; ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i])))
            stamp += text[i];
        else if (text[i] == ' ')
            stamp += '_';
    }
    const std::string base = "app_sessions_damaged_" + stamp;
    std::string name = base;
    for (int n = 2; exists(db, "table", name); ++n)
        name = base + "_" + std::to_string(n);
    return name;
}

} // namespace

Schema::Repair Schema::checkSessionsTable(SQLite::Database& db, TimePoint now)
{
    // A sound table costs only this read and takes no write lock.
    if (shapeOf(db) == Shape::sound)
        return {};
    db.exec("BEGIN IMMEDIATE TRANSACTION");
    try {
        Repair repair;
        // Looked at again under the write lock: another start may have
        // repaired it meanwhile.
        const Shape shape = shapeOf(db);
        if (shape == Shape::wrong) {
            repair.kind = Repair::Kind::setAside;
            repair.setAsideName = asideName(db, now);
            db.exec("ALTER TABLE \"app_sessions\" RENAME TO \"" + repair.setAsideName + "\"");
            // Renaming a table leaves its indexes under their old names. Index names are unique in
            // the whole database, so these are dropped to free them for the new table.
            for (const char* index : {"app_sessions_on_bundleID", "app_sessions_on_startTime",
                                      "app_sessions_on_bundleID_startTime"}) {
                if (exists(db, "index", index))
                    db.exec(std::string("DROP INDEX \"") + index + "\"");
            }
            // The trigger went with the renamed table; the sound one needs it.
            if (exists(db, "trigger", "app_sessions_count_removals"))
                db.exec("DROP TRIGGER \"app_sessions_count_removals\"");
        } else if (shape == Shape::missing) {
            repair.kind = Repair::Kind::madeAgain;
        }
        // When the second look finds the table sound, nothing is built and the Repair goes back as
        // it was made.
        if (shape != Shape::sound) {
            db.exec(createSessionsTable);
            db.exec(createBundleIndex);
            db.exec(createStartTimeIndex);
            db.exec(createBundleTimeIndex);
            db.exec(createRemovalsTable);
            db.exec(seedRemovals);
            db.exec(createRemovalsTrigger);
        }
        // The rename, the drops and the new table take effect together, and the Repair is returned
        // only once they are committed.
        db.exec("COMMIT TRANSACTION");
        return repair;
    } catch (...) {
        try {
            db.exec("ROLLBACK TRANSACTION");
        } catch (...) {
        }
        throw;
    }
}
