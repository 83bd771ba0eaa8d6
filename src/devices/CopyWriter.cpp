/*
 * Fingerprints the rows of app_sessions per day or month and writes such a period out as a SQLite
 * file of its own. The reading methods all go through live(), which keeps one read-only connection
 * and reopens it when the data file is replaced. writeMonth instead opens the new file and
 * attaches the data file to it, so one INSERT can carry the rows across. Reading and writing share
 * the m_interrupted flag through SQLite's progress handler, and SQLite errors turn into CopyError.
 */
#include "devices/CopyWriter.h"

#include "store/Schema.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The tracker's writer holds its lock for milliseconds; a reader that holds
// one for longer only delays this copy to the next round.
constexpr int busyTimeoutMs = 2000;

// Percent-encodes a path for a file: URI, which ATTACH needs to open the
// live file read-only.
std::string fileUri(const std::string& path, const char* query)
{
    // The byte must be unsigned, because std::isalnum is undefined for negative values, which
    // bytes of UTF-8 text could otherwise have. A space becomes %20 and a single quote %27, so a
    // quote in the path cannot end the SQL string that writeMonth puts the URI into.
    std::string uri = "file:";
    char hex[4];
    for (const unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += char(c);
        } else {
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri + "?" + query;
}

// Owns one prepared statement and finalizes it at the end of its scope, also when a CopyError
// passes through. If preparing fails, the destructor does not run, but SQLite has then left the
// handle null, so nothing leaks.
struct Statement {
    sqlite3_stmt* handle = nullptr;
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &handle, nullptr) != SQLITE_OK)
            throw CopyWriter::CopyError(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(handle); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    void bind(int index, const std::string& text)
    {
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text. Callers pass temporaries
        // such as MonthFiles::start(month), which are gone before the statement is stepped.
        sqlite3_bind_text(handle, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }
};

void exec(sqlite3* db, const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied before sqlite3_free releases it.
        const std::string text = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw CopyWriter::CopyError(text);
    }
}

// Reads five columns beginning at `first`, in the order count, total duration, highest id, sum of
// ids, latest end. The SELECT lists in allPrints and printOf must keep that order. With no rows
// the latest end is NULL, and lastEnd keeps its initial value.
MonthFiles::Print printFrom(sqlite3_stmt* row, int first)
{
    MonthFiles::Print print;
    print.rows = sqlite3_column_int64(row, first);
    print.seconds = sqlite3_column_double(row, first + 1);
    print.highestId = sqlite3_column_int64(row, first + 2);
    print.idSum = sqlite3_column_int64(row, first + 3);
    if (const unsigned char* end = sqlite3_column_text(row, first + 4))
        print.lastEnd = reinterpret_cast<const char*>(end);
    return print;
}

// A non-zero result makes SQLite abandon the running statement, which then reaches the caller as a
// CopyError. Nothing in this class clears the flag, so an interrupt() also stops later statements.
int progress(void* flag)
{
    return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

} // namespace

CopyWriter::CopyWriter(std::string livePath, std::string deviceFolder)
    : m_livePath(std::move(livePath)), m_folder(std::move(deviceFolder))
{}

CopyWriter::~CopyWriter()
{
    closeLive();
}

sqlite3* CopyWriter::live()
{
    struct stat info = {};
    if (::stat(m_livePath.c_str(), &info) != 0)
        throw CopyError("the data file is missing");
    // An open connection would go on reading the old file after another was put in its place, so
    // device and inode are compared on every call.
    if (m_live && (info.st_dev != m_device || info.st_ino != m_inode))
        closeLive();
    if (!m_live) {
        if (sqlite3_open_v2(m_livePath.c_str(), &m_live, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK) {
            // SQLite may hand out a connection even when opening fails. Its message has to be
            // copied before closeLive() frees it.
            const std::string error = m_live ? sqlite3_errmsg(m_live) : "cannot open the data file";
            closeLive();
            throw CopyError(error);
        }
        sqlite3_busy_timeout(m_live, busyTimeoutMs);
        sqlite3_progress_handler(m_live, 1000, progress, &m_interrupted);
        // These come from the stat made before opening. Should the file be swapped in between, the
        // next call sees a different inode and opens again.
        m_device = info.st_dev;
        m_inode = info.st_ino;
        // data_version values can only be compared within one connection, so a new connection
        // starts over and the next liveChanged() returns true.
        m_dataVersion = -1;
    }
    return m_live;
}

void CopyWriter::closeLive()
{
    sqlite3_close_v2(m_live);
    m_live = nullptr;
}

bool CopyWriter::liveChanged()
{
    sqlite3* db = live();
    Statement version(db, "PRAGMA data_version");
    if (sqlite3_step(version.handle) != SQLITE_ROW)
        throw CopyError(sqlite3_errmsg(db));
    const long long now = sqlite3_column_int64(version.handle, 0);
    const bool changed = now != m_dataVersion;
    m_dataVersion = now;
    return changed;
}

MonthFiles::Prints CopyWriter::allPrints(const std::string& currentMonth)
{
    sqlite3* db = live();
    // The CASE picks the key by comparing text. With currentMonth "2025-03", a start on 2025-03-14
    // is grouped under "2025-03-14" and one on 2025-02-27 under "2025-02". Months after the
    // current one are kept by day as well.
    Statement query(db, "SELECT CASE WHEN substr(\"startTime\", 1, 7) >= ?1 THEN "
                        "substr(\"startTime\", 1, 10) ELSE substr(\"startTime\", 1, 7) END AS "
                        "piece, count(*), total(\"duration\"), coalesce(max(\"id\"), 0), "
                        "coalesce(sum(\"id\"), 0), max(\"endTime\") FROM \"app_sessions\" "
                        "GROUP BY piece");
    query.bind(1, currentMonth);
    MonthFiles::Prints prints;
    int rc;
    while ((rc = sqlite3_step(query.handle)) == SQLITE_ROW) {
        // A start that is no stored time text has no file to go to.
        const unsigned char* key = sqlite3_column_text(query.handle, 0);
        if (key && MonthFiles::keyOf(MonthFiles::fileName(reinterpret_cast<const char*>(key))))
            prints[reinterpret_cast<const char*>(key)] = printFrom(query.handle, 1);
    }
    // The loop also ends on an error. Returning what was read so far would make the remaining
    // periods look empty, and a full round in DeviceCopier removes the files of keys that are not
    // in the result.
    if (rc != SQLITE_DONE)
        throw CopyError(sqlite3_errmsg(db));
    return prints;
}

std::pair<std::int64_t, std::int64_t> CopyWriter::countAndHighestId()
{
    sqlite3* db = live();
    Statement query(db, "SELECT count(*), coalesce(max(\"id\"), 0) FROM \"app_sessions\"");
    // An aggregate without GROUP BY gives one row even for an empty table, so anything else is an
    // error. An empty table yields {0, 0}.
    if (sqlite3_step(query.handle) != SQLITE_ROW)
        throw CopyError(sqlite3_errmsg(db));
    return {sqlite3_column_int64(query.handle, 0), sqlite3_column_int64(query.handle, 1)};
}

std::vector<std::string> CopyWriter::keysAbove(std::int64_t id, const std::string& currentMonth)
{
    sqlite3* db = live();
    // The key expression has to stay the same as in allPrints, or the two would assign a row to
    // different files. The row with exactly `id` is excluded.
    Statement query(db, "SELECT DISTINCT CASE WHEN substr(\"startTime\", 1, 7) >= ?1 THEN "
                        "substr(\"startTime\", 1, 10) ELSE substr(\"startTime\", 1, 7) END "
                        "FROM \"app_sessions\" WHERE \"id\" > ?2");
    query.bind(1, currentMonth);
    sqlite3_bind_int64(query.handle, 2, id);
    std::vector<std::string> keys;
    int rc;
    while ((rc = sqlite3_step(query.handle)) == SQLITE_ROW) {
        const unsigned char* key = sqlite3_column_text(query.handle, 0);
        if (key && MonthFiles::keyOf(MonthFiles::fileName(reinterpret_cast<const char*>(key))))
            keys.emplace_back(reinterpret_cast<const char*>(key));
    }
    if (rc != SQLITE_DONE)
        throw CopyError(sqlite3_errmsg(db));
    return keys;
}

MonthFiles::Print CopyWriter::printOf(const std::string& month)
{
    sqlite3* db = live();
    // The range includes its start and excludes its end, so neighbouring periods never share a
    // row. writeMonth selects with the same bounds, which is what lets a print stand for a file's
    // contents. A period without rows gives a print with rows == 0.
    Statement query(db, "SELECT count(*), total(\"duration\"), coalesce(max(\"id\"), 0), "
                        "coalesce(sum(\"id\"), 0), max(\"endTime\") FROM \"app_sessions\" "
                        "WHERE \"startTime\" >= ? AND \"startTime\" < ?");
    query.bind(1, MonthFiles::start(month));
    query.bind(2, MonthFiles::end(month));
    if (sqlite3_step(query.handle) != SQLITE_ROW)
        throw CopyError(sqlite3_errmsg(db));
    return printFrom(query.handle, 0);
}

std::int64_t CopyWriter::writeMonth(const std::string& month)
{
    const std::string final = m_folder + "/" + MonthFiles::fileName(month);
    const std::string temporary =
        m_folder + "/.tmp-" + MonthFiles::fileName(month) + "-" + std::to_string(::getpid());
    std::filesystem::remove(temporary);
    sqlite3* db = nullptr;
    // Takes db by reference, so it closes whatever is open at that moment; closing null does
    // nothing. Errors while removing are ignored so that they do not replace the one being
    // reported.
    const auto cleanUp = [&] {
        sqlite3_close_v2(db);
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        std::filesystem::remove(temporary + "-journal", ignored);
    };
    std::int64_t rows = 0;
    try {
        if (sqlite3_open_v2(temporary.c_str(), &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI,
                            nullptr) != SQLITE_OK)
            throw CopyError(db ? sqlite3_errmsg(db) : "cannot create a file in the folder");
        ::chmod(temporary.c_str(), 0600);
        sqlite3_busy_timeout(db, busyTimeoutMs);
        sqlite3_progress_handler(db, 1000, progress, &m_interrupted);
        // SQLITE_OPEN_URI above is what makes ATTACH read this as a URI and honour mode=ro.
        exec(db, "ATTACH DATABASE '" + fileUri(m_livePath, "mode=ro") + "' AS live");
        exec(db, "BEGIN IMMEDIATE");
        exec(db, Schema::createSessionsTable);
        exec(db, Schema::createBundleIndex);
        exec(db, Schema::createStartTimeIndex);
        exec(db, std::string("CREATE TABLE \"") + Schema::bookkeepingTable +
                     "\" (\"identifier\" TEXT NOT NULL PRIMARY KEY)");
        exec(db, std::string("INSERT INTO \"") + Schema::bookkeepingTable + "\" VALUES ('" +
                     Schema::v1Name + "')");
        {
            // The INSERT names no columns, so this SELECT must follow the column order of
            // Schema::createSessionsTable. The enclosing block finalizes the statement before the
            // connection is closed.
            Statement copy(db,
                           "INSERT INTO main.\"app_sessions\" SELECT \"id\", \"bundleID\", "
                           "\"appName\", \"startTime\", \"endTime\", \"duration\" FROM "
                           "live.\"app_sessions\" WHERE \"startTime\" >= ? AND \"startTime\" < ? "
                           "ORDER BY \"id\"");
            copy.bind(1, MonthFiles::start(month));
            copy.bind(2, MonthFiles::end(month));
            if (sqlite3_step(copy.handle) != SQLITE_DONE)
                throw CopyError(sqlite3_errmsg(db));
            // Counts the rows of the latest INSERT, so it is read before any other statement
            // changes data.
            rows = sqlite3_changes64(db);
        }
        exec(db, "COMMIT");
        exec(db, "DETACH DATABASE live");
        // Unlike sqlite3_close_v2, this call fails if a statement is still open instead of putting
        // the close off, so the rename only happens once the file is really closed.
        if (sqlite3_close(db) != SQLITE_OK)
            throw CopyError(sqlite3_errmsg(db));
        // Keeps cleanUp from closing the connection a second time if the rename fails.
        db = nullptr;
        std::filesystem::rename(temporary, final);
    } catch (const std::filesystem::filesystem_error& error) {
        cleanUp();
        // DeviceCopier::round catches only CopyError, so file system errors are converted.
        throw CopyError(error.what());
    } catch (...) {
        cleanUp();
        throw;
    }
    return rows;
}

void CopyWriter::removeMonth(const std::string& month)
{
    std::error_code error;
    // A file that is already gone is not an error here, so removing twice does no harm.
    std::filesystem::remove(m_folder + "/" + MonthFiles::fileName(month), error);
    if (error)
        throw CopyError(error.message());
}

void CopyWriter::removeLeftovers()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, error)) {
        const std::string name = entry.path().filename().string();
        // Must match the start of the temporary name that writeMonth builds from ".tmp-" and
        // MonthFiles::fileName.
        if (name.rfind(".tmp-sessions-", 0) == 0)
            std::filesystem::remove(entry.path(), error);
    }
}
