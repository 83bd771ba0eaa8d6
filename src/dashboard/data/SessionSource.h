#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SQLite {
class Database;
}

// One stored session as the dashboard reads it; times are stored time text.
struct SessionRow {
    std::int64_t id = 0;
    std::string bundleID;
    std::string appName;
    std::string startTime;
    std::string endTime; // empty when the row has none
    double duration = 0;
    bool operator==(const SessionRow&) const = default;
};

// Read-only access to the tracker's data file. It is opened with mode=ro and
// a busy timeout of 2 s; each read is its own short statement, so the tracker
// never waits long for a commit. Nothing here creates, migrates or changes
// the file.
class SessionSource final {
public:
    enum class State { Ready, Missing, NotDatabase, Unreadable };

    explicit SessionSource(std::string path);
    ~SessionSource();
    SessionSource(const SessionSource&) = delete;
    SessionSource& operator=(const SessionSource&) = delete;

    // Opens the file when it has appeared and checks that it is readable.
    State refresh();
    State state() const { return m_state; }
    const std::string& path() const { return m_path; }
    const std::string& detail() const { return m_detail; }
    // Changes when the file is replaced, so cached totals start again.
    const std::string& identity() const { return m_identity; }
    // The file's size when last looked at: a file that shrinks was replaced
    // or rewritten, even when its name and inode stayed.
    std::int64_t size() const { return m_size; }
    // Counts the connections opened; a new one starts data_version afresh.
    std::uint64_t openings() const { return m_openings; }
    // True while the last read gave up waiting for a writer's lock.
    bool busy() const { return m_busy; }

    // SQLite's data_version: changes whenever another connection has
    // committed to the file since the last call on this connection.
    std::optional<std::int64_t> dataVersion();
    // Rows with an id above `above`, or all rows when it is negative.
    std::optional<std::int64_t> rowCount(std::int64_t above = -1);
    std::optional<std::int64_t> maxId();
    // How many rows were ever deleted, when the file counts them (a
    // trigger the tracker's store adds); nothing for a file without it.
    std::optional<std::int64_t> removals();

    // Rows with an id above `after`, in id order, at most `limit`; the views
    // point into SQLite's buffers and live only during the call.
    struct RawRow {
        std::int64_t id;
        std::string_view bundleID;
        std::string_view appName;
        std::string_view startTime;
        double duration;
    };
    int forEachAfter(std::int64_t after, int limit, const std::function<void(const RawRow&)>& visit,
                     std::int64_t upTo = std::numeric_limits<std::int64_t>::max());

    // Rows that started in [beginText, endText), optionally of one
    // application, in time order (or newest first), at most limit.
    struct Filter {
        std::string beginText;
        std::string endText;
        const std::string* bundleID = nullptr;
        bool newestFirst = false;
        // Without the index of (bundleID, startTime): walk the bundleID index
        // instead of the startTime one.
        bool searchByApplication = false;
        std::string endAfterText; // when set, only rows still running then (or without an end)
        int limit = -1;
    };
    std::vector<SessionRow> between(const Filter& filter);

    // The same rows handed over one at a time, each for visit to keep (move
    // from) or copy. The statement stays open during visit, so visit must
    // not wait on anything (a socket, a lock).
    void forEachBetween(const Filter& filter, const std::function<void(SessionRow&)>& visit);

    // Reads between these two calls see one state of the file: its shared
    // lock is taken by the first read and held to the end, so a second read
    // can neither see more than the first nor wait for a writer. Keep such
    // stretches short: a commit of the tracker waits for them. Nested pairs
    // are one read.
    void beginRead();
    void endRead();

private:
    void fail(const std::exception& error);
    bool hasObject(const char* type, const char* name);
    std::optional<std::int64_t> integer(const std::string& sql, std::int64_t parameter);

    std::string m_path;
    std::string m_detail;
    std::string m_identity;
    State m_state = State::Missing;
    std::int64_t m_size = 0;
    std::uint64_t m_openings = 0;
    bool m_busy = false;
    int m_reads = 0;
    std::unique_ptr<SQLite::Database> m_db;
};
