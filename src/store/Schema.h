#pragma once

class MigrationRunner;

// The database schema, as the one migration that creates it.
namespace Schema {

inline constexpr const char* bookkeepingTable = "schema_migrations";
inline constexpr const char* v1Name = "v1_create_app_sessions";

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

void registerMigrations(MigrationRunner& runner);

} // namespace Schema
