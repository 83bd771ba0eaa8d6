#pragma once

#include "store/StoredTime.h"

#include <string>

class MigrationRunner;
namespace SQLite {
class Database;
}

// The database schema, as the migrations that create it.
namespace Schema {

inline constexpr const char* bookkeepingTable = "schema_migrations";
inline constexpr const char* v1Name = "v1_create_app_sessions";
inline constexpr const char* v2Name = "v2_index_sessions_by_application_and_time";
inline constexpr const char* v3Name = "v3_count_removed_sessions";

inline constexpr const char* createSessionsTable = "CREATE TABLE IF NOT EXISTS \"app_sessions\" ("
                                                   "\"id\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                                                   "\"bundleID\" TEXT NOT NULL, "
                                                   "\"appName\" TEXT NOT NULL, "
                                                   "\"startTime\" DATETIME NOT NULL, "
                                                   "\"endTime\" DATETIME, "
                                                   "\"duration\" DOUBLE NOT NULL DEFAULT 0)";
inline constexpr const char* createBundleIndex =
    "CREATE INDEX IF NOT EXISTS \"app_sessions_on_bundleID\" ON \"app_sessions\"(\"bundleID\")";
inline constexpr const char* createStartTimeIndex =
    "CREATE INDEX IF NOT EXISTS \"app_sessions_on_startTime\" ON \"app_sessions\"(\"startTime\")";

// One application's sessions in time order, for readers that page through
// them (the dashboard's application view) without walking every session the
// application ever had.
inline constexpr const char* createBundleTimeIndex =
    "CREATE INDEX IF NOT EXISTS \"app_sessions_on_bundleID_startTime\" "
    "ON \"app_sessions\"(\"bundleID\", \"startTime\")";
// How many rows were ever deleted from "app_sessions", by any program: a
// reader that keeps totals notices a deletion far back by this one value
// instead of counting every row again. Inserts and updates never touch it.
inline constexpr const char* createRemovalsTable =
    "CREATE TABLE IF NOT EXISTS \"app_sessions_removals\" (\"removed\" INTEGER NOT NULL)";
inline constexpr const char* seedRemovals =
    "INSERT INTO \"app_sessions_removals\" (\"removed\") "
    "SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM \"app_sessions_removals\")";
inline constexpr const char* createRemovalsTrigger =
    "CREATE TRIGGER IF NOT EXISTS \"app_sessions_count_removals\" AFTER DELETE ON "
    "\"app_sessions\" BEGIN UPDATE \"app_sessions_removals\" SET \"removed\" = "
    "\"removed\" + 1; END";

void registerMigrations(MigrationRunner& runner);

// What checkSessionsTable() found and did.
struct Repair {
    enum class Kind { none, madeAgain, setAside };
    Kind kind = Kind::none;
    std::string setAsideName; // setAside: the damaged table's new name
};

// Checks "app_sessions" itself, since the bookkeeping only says that the
// migration once ran: its columns, in order, with their declared types and
// the id as primary key (PRAGMA table_info). A missing table is made again
// with its indexes and its removal count; a table of another shape is renamed to
// "app_sessions_damaged_<UTC time>", rows and all (it is never dropped; only
// its indexes, whose names the sound table needs, go), and a sound one made.
// A sound table costs one PRAGMA and is left as it is. Throws
// SQLite::Exception as the migrations do.
Repair checkSessionsTable(SQLite::Database& db, TimePoint now);

} // namespace Schema
