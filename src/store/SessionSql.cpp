/*
 * Writes or deletes one session's row through SQLite's C interface, preparing a fresh statement
 * for each call. store() tries an UPDATE when it is given a row id and goes on to an INSERT when
 * that matched nothing; remove() issues a DELETE guarded by the same identity. The bind helpers
 * fill the parameter positions that the header's SQL expects, and the first failing call's result
 * code goes back to the caller, who owns the transaction.
 */
#include "store/SessionSql.h"

#include <sqlite3.h>

namespace {

// Closes a prepared statement on every path out.
struct Statement {
    sqlite3_stmt* handle = nullptr;
    // A constructor cannot return a code, so the result of preparing goes out through `rc`, to be
    // checked before the handle is used. After a failure the handle is null, which
    // sqlite3_finalize accepts.
    Statement(sqlite3* db, const char* sql, int& rc)
    {
        rc = sqlite3_prepare_v2(db, sql, -1, &handle, nullptr);
    }
    ~Statement() { sqlite3_finalize(handle); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

// The five value columns in key order, from parameter `first` on.
int bindValues(sqlite3_stmt* statement, int first, const SessionRecord& session)
{
    char start[24];
    char end[24];
    StoredTime::formatTo(session.startTime, start);
    // SQLITE_TRANSIENT has SQLite copy the text at once: `start` and `end` are gone by the time
    // the caller steps the statement.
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

namespace {

// The identity columns from parameter `first` on: the row id, bundleID and
// startTime.
int bindIdentity(sqlite3_stmt* statement, int first, std::int64_t row, const SessionRecord& session)
{
    char start[24];
    StoredTime::formatTo(session.startTime, start);
    int rc = sqlite3_bind_int64(statement, first, row);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(statement, first + 1, session.bundleID.data(),
                               int(session.bundleID.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(statement, first + 2, start, 23, SQLITE_TRANSIENT);
    return rc;
}

} // namespace

int SessionSql::store(sqlite3* db, std::int64_t& row, const SessionRecord& session)
{
    int rc = SQLITE_OK;
    if (row > 0) {
        Statement update(db, SessionSql::update, rc);
        if (rc != SQLITE_OK)
            return rc;
        char end[24];
        rc = sqlite3_bind_text(update.handle, 1, session.appName.data(),
                               int(session.appName.size()), SQLITE_TRANSIENT);
        if (rc == SQLITE_OK) {
            if (session.endTime) {
                StoredTime::formatTo(*session.endTime, end);
                rc = sqlite3_bind_text(update.handle, 2, end, 23, SQLITE_TRANSIENT);
            } else {
                rc = sqlite3_bind_null(update.handle, 2);
            }
        }
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_double(update.handle, 3, session.duration);
        // Parameters 1 to 3 are the new values, so the identity takes 4, 5 and 6.
        if (rc == SQLITE_OK)
            rc = bindIdentity(update.handle, 4, row, session);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(update.handle);
        if (rc != SQLITE_DONE)
            return rc;
        // An UPDATE that matches nothing still ends in SQLITE_DONE, so only the change count
        // tells. A match counts even if the values were the same already; zero means the row is
        // gone or holds another identity, and the insert below follows.
        if (sqlite3_changes(db) > 0)
            return SQLITE_OK;
    }
    Statement insert(db, SessionSql::insert, rc);
    if (rc != SQLITE_OK)
        return rc;
    rc = bindValues(insert.handle, 1, session);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(insert.handle);
    if (rc != SQLITE_DONE)
        return rc;
    // Set only after the insert succeeded, so a failure leaves the caller's `row` as it was.
    row = sqlite3_last_insert_rowid(db);
    return SQLITE_OK;
}

int SessionSql::remove(sqlite3* db, std::int64_t row, const SessionRecord& session)
{
    if (row <= 0)
        return SQLITE_OK;
    int rc = SQLITE_OK;
    Statement deletion(db, SessionSql::deletion, rc);
    if (rc != SQLITE_OK)
        return rc;
    rc = bindIdentity(deletion.handle, 1, row, session);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(deletion.handle);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}
