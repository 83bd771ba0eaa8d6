/*
 * Reads session rows from an SQLite file over a read-only connection that is opened on demand and
 * kept between calls. refresh() has to run first: it opens the connection, or drops it when the
 * path leads to another file, and the row readers give nothing while none is open. Errors caught
 * while opening or reading go to fail(), which decides whether the connection survives them.
 */
#include "dashboard/SessionSource.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// The path as a file: URI, so that mode=ro can be asked for; everything but
// unreserved characters and '/' is escaped.
std::string readOnlyUri(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += char(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?mode=ro";
}

// The view points into SQLite's memory for the current row and ends with the next step, so copy
// what must last. NULL and other non-text values give an empty view.
std::string_view textOf(SQLite::Column column)
{
    if (column.getType() != SQLITE_TEXT)
        return {};
    return std::string_view(column.getText(), std::size_t(column.getBytes()));
}

// Text is not converted: SQLite itself would read "12abc" as 12, here it counts as 0.
double realOf(SQLite::Column column)
{
    const int type = column.getType();
    return type == SQLITE_FLOAT || type == SQLITE_INTEGER ? column.getDouble() : 0.0;
}

} // namespace

SessionSource::SessionSource(std::string path) : m_path(std::move(path)) {}

SessionSource::~SessionSource() = default;

SessionSource::State SessionSource::refresh()
{
    struct stat info {};
    if (stat(m_path.c_str(), &info) != 0) {
        m_db.reset();
        m_identity.clear();
        m_state = State::Missing;
        return m_state;
    }
    // Device and inode tell when another file was put in the old one's place under the same name;
    // the open connection would go on reading the old one.
    const std::string identity = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    if (identity != m_identity)
        m_db.reset();
    m_identity = identity;
    if (m_db)
        return m_state;
    try {
        // OPEN_URI makes SQLite read the name as a URI, mode=ro included. The 2000 is in
        // milliseconds: how long SQLite waits on a lock before it reports busy.
        m_db = std::make_unique<SQLite::Database>(readOnlyUri(m_path),
                                                  SQLite::OPEN_READONLY | SQLite::OPEN_URI, 2000);
        // Reading the schema is what tells a database from any other file.
        m_db->execAndGet("SELECT count(*) FROM sqlite_schema");
        m_state = State::Ready;
        m_detail.clear();
    } catch (const std::exception& error) {
        fail(error);
    }
    return m_state;
}

void SessionSource::fail(const std::exception& error)
{
    // Exceptions that are not SQLite's, such as one thrown by a visitor, are handled as a general
    // error.
    const auto* sql = dynamic_cast<const SQLite::Exception*>(&error);
    const int code = sql ? sql->getErrorCode() : SQLITE_ERROR;
    m_detail = error.what();
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return; // still usable; the next request tries again
    if (code == SQLITE_ERROR && m_detail.find("no such table") != std::string::npos)
        return; // a database without sessions yet: shown as empty
    m_db.reset();
    m_state =
        code == SQLITE_NOTADB || code == SQLITE_CORRUPT ? State::NotDatabase : State::Unreadable;
}

// Pages through the table by id: with ids 41, 43 and 50, after 41 and limit 1 visits 43 and
// returns 1. No connection gives 0; a failure gives -1 even when some rows were visited already.
int SessionSource::forEachAfter(std::int64_t after, int limit,
                                const std::function<void(const RawRow&)>& visit)
{
    if (!m_db)
        return 0;
    int count = 0;
    try {
        SQLite::Statement query(*m_db, "SELECT id, bundleID, appName, startTime, duration "
                                       "FROM app_sessions WHERE id > ? ORDER BY id LIMIT ?");
        query.bind(1, static_cast<int64_t>(after));
        query.bind(2, limit);
        while (query.executeStep()) {
            visit({query.getColumn(0).getInt64(), textOf(query.getColumn(1)),
                   textOf(query.getColumn(2)), textOf(query.getColumn(3)),
                   realOf(query.getColumn(4))});
            ++count;
        }
    } catch (const std::exception& error) {
        fail(error);
        return -1;
    }
    return count;
}

std::vector<SessionRow> SessionSource::between(const Filter& filter)
{
    std::vector<SessionRow> rows;
    forEachBetween(filter, [&rows](const SessionRow& row) { rows.push_back(row); });
    return rows;
}

void SessionSource::forEachBetween(const Filter& filter,
                                   const std::function<void(const SessionRow&)>& visit)
{
    if (!m_db)
        return;
    std::string sql = "SELECT id, bundleID, appName, startTime, endTime, duration FROM "
                      "app_sessions INDEXED BY ";
    // INDEXED BY is binding: if the index is missing or unusable, preparing the statement throws
    // and fail() takes over.
    sql += filter.searchByApplication && filter.bundleID ? "app_sessions_on_bundleID"
                                                         : "app_sessions_on_startTime";
    // Times are compared as text, so the stored form must sort like the instants it stands for.
    sql += " WHERE startTime >= ? AND startTime < ?";
    if (filter.bundleID)
        sql += " AND bundleID = ?";
    sql += filter.newestFirst ? " ORDER BY startTime DESC" : " ORDER BY startTime";
    sql += " LIMIT ?";
    try {
        SQLite::Statement query(*m_db, sql);
        int index = 1;
        query.bind(index++, filter.beginText);
        query.bind(index++, filter.endText);
        if (filter.bundleID)
            query.bind(index++, *filter.bundleID);
        query.bind(index, filter.limit);
        // One row object is refilled at each step, so a visitor that keeps rows has to copy them,
        // as between() does.
        SessionRow row;
        while (query.executeStep()) {
            row.id = query.getColumn(0).getInt64();
            row.bundleID = textOf(query.getColumn(1));
            row.appName = textOf(query.getColumn(2));
            row.startTime = textOf(query.getColumn(3));
            row.endTime = textOf(query.getColumn(4));
            row.duration = realOf(query.getColumn(5));
            visit(row);
        }
    } catch (const std::exception& error) {
        fail(error);
    }
}
