/*
 * Keeps one read-only SQLite connection to the sessions file and turns its rows into structs.
 * refresh() opens the connection and has to come first: without it the reads give nothing, 0 or
 * false. A read that fails ends in fail(), which keeps the connection for a lock or a missing
 * table and otherwise drops it, so that the next refresh() opens another. m_busy lets a caller
 * tell a locked file from an empty result.
 */
#include "dashboard/data/SessionSource.h"

#include "dashboard/data/SqliteRead.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>
#include <sys/stat.h>

SessionSource::SessionSource(std::string path) : m_path(std::move(path)) {}

// Defined here because the header only declares SQLite::Database, and unique_ptr needs the
// complete type to delete it.
SessionSource::~SessionSource() = default;

SessionSource::State SessionSource::refresh()
{
    struct stat info {};
    if (stat(m_path.c_str(), &info) != 0) {
        // An open connection would go on reading the removed file. With the identity cleared, a
        // file that appears later counts as a new one.
        m_db.reset();
        m_identity.clear();
        m_state = State::Missing;
        return m_state;
    }
    m_size = std::int64_t(info.st_size);
    // Device and inode name the file itself, not its path: device 2049 and inode 77 give
    // "2049:77". Another file moved to the same path differs here, and the old connection is
    // closed.
    const std::string identity = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    if (identity != m_identity)
        m_db.reset();
    m_identity = identity;
    if (m_db)
        return m_state;
    try {
        // One thread at a time uses a source (Usage hands them out from a
        // pool under its locks), so SQLite's own mutex, taken on every
        // column read, is left out: a tenth of the first count's time.
        m_db = std::make_unique<SQLite::Database>(
            SqliteRead::readOnlyUri(m_path),
            SQLite::OPEN_READONLY | SQLite::OPEN_URI | SQLite::OPEN_NOMUTEX, 2000);
        // Reading the schema is what tells a database from any other file.
        sqlite3_busy_handler(m_db->getHandle(), SqliteRead::retrySoon, nullptr);
        // This first read can already meet a writer's lock, so retrySoon is set before it. It
        // replaces the 2000 ms timeout, since a connection has one busy handler.
        m_db->execAndGet("SELECT count(*) FROM sqlite_schema");
        ++m_openings;
        m_busy = false;
        m_state = State::Ready;
        m_detail.clear();
    } catch (const std::exception& error) {
        fail(error);
    }
    return m_state;
}

void SessionSource::fail(const std::exception& error)
{
    const auto* sql = dynamic_cast<const SQLite::Exception*>(&error);
    // An exception from elsewhere than SQLite is treated as SQLITE_ERROR.
    const int code = sql ? sql->getErrorCode() : SQLITE_ERROR;
    m_detail = error.what();
    m_busy = code == SQLITE_BUSY || code == SQLITE_LOCKED;
    if (m_busy)
        return; // still usable; the next request tries again
    if (code == SQLITE_ERROR && m_detail.find("no such table") != std::string::npos)
        return; // a database without sessions yet: shown as empty
    m_db.reset();
    // Only these two codes speak of the file's content; others, such as SQLITE_CANTOPEN, become
    // Unreadable.
    m_state =
        code == SQLITE_NOTADB || code == SQLITE_CORRUPT ? State::NotDatabase : State::Unreadable;
}

std::optional<std::int64_t> SessionSource::dataVersion()
{
    return integer("PRAGMA data_version", -1);
}

std::optional<std::int64_t> SessionSource::rowCount(std::int64_t above)
{
    // Without a condition SQLite counts the pages of the smallest index.
    return above < 0 ? integer("SELECT count(*) FROM app_sessions", -1)
                     : integer("SELECT count(*) FROM app_sessions WHERE id > ?", above);
}

std::optional<std::int64_t> SessionSource::maxId()
{
    // max(id) of an empty table is NULL; as 0 it stays distinct from a failed read, which gives
    // nothing.
    return integer("SELECT coalesce(max(id), 0) FROM app_sessions", -1);
}

bool SessionSource::hasObject(const char* type, const char* name)
{
    if (!m_db)
        return false;
    try {
        // The pattern also matches app_sessions_removals, the table removals() asks for.
        SQLite::Statement query(*m_db, "SELECT 1 FROM sqlite_schema WHERE type = ? AND name = ? "
                                       "AND tbl_name LIKE 'app_sessions%'");
        query.bind(1, type);
        query.bind(2, name);
        const bool found = query.executeStep();
        m_busy = false;
        return found;
    } catch (const std::exception& error) {
        fail(error);
        return false;
    }
}

std::optional<std::int64_t> SessionSource::removals()
{
    // Asked afresh each time: the tracker adds the count to an older file
    // when it starts, while this connection stays open.
    if (!hasObject("trigger", "app_sessions_count_removals") ||
        !hasObject("table", "app_sessions_removals"))
        return std::nullopt;
    return integer("SELECT coalesce(sum(removed), 0) FROM app_sessions_removals", -1);
}

// Runs a query for one number. A negative parameter means the text has no placeholder to bind. No
// connection, no row and a failure all give nothing, so 0 is a real answer.
std::optional<std::int64_t> SessionSource::integer(const std::string& sql, std::int64_t parameter)
{
    if (!m_db)
        return std::nullopt;
    try {
        SQLite::Statement query(*m_db, sql);
        if (parameter >= 0)
            query.bind(1, parameter);
        if (!query.executeStep())
            return std::nullopt;
        m_busy = false;
        return query.getColumn(0).getInt64();
    } catch (const std::exception& error) {
        fail(error);
        return std::nullopt;
    }
}

// Returns the number of rows visited, or -1 on failure, which can come after some visits. Fewer
// than limit means the range is used up, so a caller pages by passing the last id as `after`: with
// ids 3, 5, 9 and limit 2, the calls after 0 and after 5 return 2 and 1.
int SessionSource::forEachAfter(std::int64_t after, int limit,
                                const std::function<void(const RawRow&)>& visit, std::int64_t upTo)
{
    if (!m_db)
        return 0;
    // The whole history passes through here once, so this statement uses
    // SQLite's own calls: no column object (and shared pointer) per value.
    sqlite3_stmt* row = nullptr;
    int code = sqlite3_prepare_v2(m_db->getHandle(),
                                  "SELECT id, bundleID, appName, startTime, duration "
                                  "FROM app_sessions WHERE id > ? AND id <= ? ORDER BY id LIMIT ?",
                                  -1, &row, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owner(row, sqlite3_finalize);
    auto text = [row](int i) {
        // The type is asked before the text, because sqlite3_column_text may convert the value and
        // the type is undefined after that.
        if (sqlite3_column_type(row, i) != SQLITE_TEXT)
            return std::string_view();
        const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(row, i));
        return std::string_view(chars, std::size_t(sqlite3_column_bytes(row, i)));
    };
    int count = 0;
    if (code == SQLITE_OK) {
        sqlite3_bind_int64(row, 1, after);
        sqlite3_bind_int64(row, 2, upTo);
        sqlite3_bind_int(row, 3, limit);
        while ((code = sqlite3_step(row)) == SQLITE_ROW) {
            const int type = sqlite3_column_type(row, 4);
            visit({sqlite3_column_int64(row, 0), text(1), text(2), text(3),
                   type == SQLITE_FLOAT || type == SQLITE_INTEGER ? sqlite3_column_double(row, 4)
                                                                  : 0.0});
            ++count;
        }
    }
    // A statement cut off by LIMIT also ends in SQLITE_DONE. A failed prepare skips the loop and
    // arrives here with its own code.
    if (code != SQLITE_DONE) {
        fail(SQLite::Exception(m_db->getHandle(), code));
        return -1;
    }
    m_busy = false;
    return count;
}

std::vector<SessionRow> SessionSource::between(const Filter& filter)
{
    std::vector<SessionRow> rows;
    // A failure partway leaves the rows read so far in the result; busy() and state() tell about
    // it.
    forEachBetween(filter, [&rows](SessionRow& row) { rows.push_back(std::move(row)); });
    return rows;
}

void SessionSource::forEachBetween(const Filter& filter,
                                   const std::function<void(SessionRow&)>& visit)
{
    if (!m_db)
        return;
    // One application's rows in a range are one stretch of the index of
    // (bundleID, startTime), however rare or common the application is.
    const char* index = "app_sessions_on_startTime";
    // INDEXED BY makes the statement fail when the index is absent, so the two-column index is
    // named only after hasObject() found it.
    if (filter.bundleID) {
        if (hasObject("index", "app_sessions_on_bundleID_startTime"))
            index = "app_sessions_on_bundleID_startTime";
        else if (m_busy)
            return; // the schema could not be read: the rows would wait as long again
        else if (filter.searchByApplication)
            index = "app_sessions_on_bundleID";
    }
    std::string sql = "SELECT id, bundleID, appName, startTime, endTime, duration FROM "
                      "app_sessions INDEXED BY ";
    sql += index;
    // The end is excluded, so adjoining ranges never share a row.
    sql += " WHERE startTime >= ? AND startTime < ?";
    if (filter.bundleID)
        sql += " AND bundleID = ?";
    if (!filter.endAfterText.empty())
        sql += " AND (endTime IS NULL OR endTime > ?)";
    sql += filter.newestFirst ? " ORDER BY startTime DESC" : " ORDER BY startTime";
    // The filter's default of -1 means no limit to SQLite.
    sql += " LIMIT ?";
    try {
        SQLite::Statement query(*m_db, sql);
        // Parameters are numbered in the order the text was built, so each optional one is bound
        // under the same test that added it. The limit is number 3 without options and 5 with
        // both.
        int index = 1;
        query.bind(index++, filter.beginText);
        query.bind(index++, filter.endText);
        if (filter.bundleID)
            query.bind(index++, *filter.bundleID);
        if (!filter.endAfterText.empty())
            query.bind(index++, filter.endAfterText);
        query.bind(index, filter.limit);
        // One row serves all steps. Every field is assigned again at each step, so visit may move
        // from it.
        SessionRow row;
        while (query.executeStep()) {
            row.id = query.getColumn(0).getInt64();
            row.bundleID = SqliteRead::textOf(query.getColumn(1));
            row.appName = SqliteRead::textOf(query.getColumn(2));
            row.startTime = SqliteRead::textOf(query.getColumn(3));
            row.endTime = SqliteRead::textOf(query.getColumn(4));
            row.duration = SqliteRead::realOf(query.getColumn(5));
            visit(row);
        }
        m_busy = false;
    } catch (const std::exception& error) {
        fail(error);
    }
}

void SessionSource::beginRead()
{
    // Only the step from 0 to 1 begins a transaction, and without a connection m_reads is not
    // raised.
    if (!m_db || m_reads++ > 0)
        return;
    try {
        m_db->exec("BEGIN DEFERRED");
    } catch (const std::exception& error) {
        fail(error);
    }
}

void SessionSource::endRead()
{
    // Counted down even when the connection was dropped meanwhile, so the depth returns to 0. Of
    // two nested pairs, the inner end goes from 2 to 1 and stops here.
    if (m_reads > 0 && --m_reads > 0)
        return;
    // Autocommit is on when no transaction is open, for example after BEGIN failed or SQLite
    // rolled back by itself; COMMIT would then be an error.
    if (!m_db || sqlite3_get_autocommit(m_db->getHandle()))
        return;
    try {
        m_db->exec("COMMIT");
    } catch (const std::exception& error) {
        fail(error);
    }
}
