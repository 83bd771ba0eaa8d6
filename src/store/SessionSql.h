#pragma once

#include "store/PendingSession.h"

#include <cstdint>

struct sqlite3;

// The one place that spells the statements that store a session and the
// order their values are bound in. Both the writer thread and the exit hook
// go through it, with SQLite's C interface so that neither needs Qt.
namespace SessionSql {

// All six columns in key order, the id bound too: the store decides the id
// before the row exists, which is what makes a retried write harmless.
inline constexpr const char* insert =
    "INSERT INTO \"app_sessions\" (\"id\", \"bundleID\", \"appName\", \"startTime\", "
    "\"endTime\", \"duration\") VALUES (?,?,?,?,?,?)";
inline constexpr const char* update =
    "UPDATE \"app_sessions\" SET \"bundleID\" = ?, \"appName\" = ?, \"startTime\" = ?, "
    "\"endTime\" = ?, \"duration\" = ? WHERE \"id\" = ?";

// Stores the session as row `id`: updates that row, or inserts it when there
// is none. Writing the same session twice leaves one row, so a write whose
// COMMIT succeeded but was reported as failed can simply be written again.
// Runs inside the caller's transaction; returns SQLite's result code.
int store(sqlite3* db, std::int64_t id, const PendingSession& session);

// The highest row id the file has ever handed out (0 for none), counting the
// AUTOINCREMENT sequence so that ids of deleted rows are not used again.
std::int64_t highestId(sqlite3* db);

} // namespace SessionSql
