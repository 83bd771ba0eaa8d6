#include "store/SessionSql.h"

#include <sqlite3.h>

namespace {

// Closes a prepared statement on every path out.
struct Statement {
    sqlite3_stmt* handle = nullptr;
    Statement(sqlite3* db, const char* sql, int& rc)
    {
        rc = sqlite3_prepare_v2(db, sql, -1, &handle, nullptr);
    }
    ~Statement() { sqlite3_finalize(handle); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

// The five value columns in key order, from parameter `first` on.
int bindValues(sqlite3_stmt* statement, int first, const PendingSession& session)
{
    char start[24];
    char end[24];
    StoredTime::formatTo(session.startTime, start);
    int rc = sqlite3_bind_text(statement, first, session.bundleID.data(),
                               int(session.bundleID.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(statement, first + 1, session.appName.data(),
                               int(session.appName.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(statement, first + 2, start, 23, SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) {
        if (session.endTime) {
            StoredTime::formatTo(*session.endTime, end);
            rc = sqlite3_bind_text(statement, first + 3, end, 23, SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_null(statement, first + 3);
        }
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_double(statement, first + 4, session.duration);
    return rc;
}

} // namespace

int SessionSql::store(sqlite3* db, std::int64_t id, const PendingSession& session)
{
    int rc = SQLITE_OK;
    {
        Statement update(db, SessionSql::update, rc);
        if (rc != SQLITE_OK)
            return rc;
        rc = bindValues(update.handle, 1, session);
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_int64(update.handle, 6, id);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(update.handle);
        if (rc != SQLITE_DONE)
            return rc;
        if (sqlite3_changes(db) > 0)
            return SQLITE_OK;
    }
    Statement insert(db, SessionSql::insert, rc);
    if (rc != SQLITE_OK)
        return rc;
    rc = sqlite3_bind_int64(insert.handle, 1, id);
    if (rc == SQLITE_OK)
        rc = bindValues(insert.handle, 2, session);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(insert.handle);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::int64_t SessionSql::highestId(sqlite3* db)
{
    // A table rebuilt by another tool may have lost AUTOINCREMENT, and with
    // it the sequence table.
    for (const char* sql :
         {"SELECT max(coalesce((SELECT max(\"id\") FROM \"app_sessions\"), 0), "
          "coalesce((SELECT max(seq) FROM sqlite_sequence WHERE name = 'app_sessions'), 0))",
          "SELECT coalesce(max(\"id\"), 0) FROM \"app_sessions\""}) {
        int rc = SQLITE_OK;
        Statement query(db, sql, rc);
        if (rc == SQLITE_OK && sqlite3_step(query.handle) == SQLITE_ROW)
            return sqlite3_column_int64(query.handle, 0);
    }
    return -1;
}
