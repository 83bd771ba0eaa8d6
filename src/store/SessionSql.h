#pragma once

#include "store/SessionRecord.h"

#include <cstdint>

struct sqlite3;

// The one place that spells the statements that store a session and the
// order their values are bound in. Both the writer thread and the exit hook
// go through it, with SQLite's C interface so that neither needs Qt.
//
// A row is the session's while it still holds the session's identity: the
// row id this store's insert got, the same bundleID and the same startTime.
// A row another program wrote, or one whose id another program reused (an
// import, a restored backup), is never updated or deleted.
namespace SessionSql {

// The five value columns; the id is left to SQLite (AUTOINCREMENT).
inline constexpr const char* insert =
    "INSERT INTO \"app_sessions\" (\"id\", \"bundleID\", \"appName\", \"startTime\", "
    "\"endTime\", \"duration\") VALUES (NULL,?,?,?,?,?)";
inline constexpr const char* update =
    "UPDATE \"app_sessions\" SET \"appName\" = ?, \"endTime\" = ?, \"duration\" = ? "
    "WHERE \"id\" = ? AND \"bundleID\" = ? AND \"startTime\" = ?";
inline constexpr const char* deletion =
    "DELETE FROM \"app_sessions\" WHERE \"id\" = ? AND \"bundleID\" = ? AND \"startTime\" = ?";

// Stores the session: updates `row` when that row is still the session's,
// otherwise (no row yet, or the row is gone or now someone else's) inserts a
// new row and sets `row` to the id SQLite gave it. Writing the same session
// twice with the same `row` leaves one row, so a write whose COMMIT succeeded
// but was reported as failed can simply be written again. Runs inside the
// caller's transaction; returns SQLite's result code.
int store(sqlite3* db, std::int64_t& row, const SessionRecord& session);

// Deletes `row` when it is still the session's; nothing otherwise.
int remove(sqlite3* db, std::int64_t row, const SessionRecord& session);

} // namespace SessionSql
