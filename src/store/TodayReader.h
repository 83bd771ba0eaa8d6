#pragma once

#include "store/AppUsageSummary.h"
#include "store/SessionRecord.h"
#include "store/WriteQueue.h"

#include <QList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace SQLite {
class Database;
}

// Today's totals for the views, read on the GUI thread through a read-only
// connection of its own that waits at most 50 ms for another program's lock.
// Sessions still in the write queue are counted as if written, so a locked
// or full disk does not make time disappear from the menu; each counts once:
// its newest save stands in for its row in the file, found by the row id the
// writer recorded (or, before one is known, by its bundleID and startTime).
class TodayReader final {
public:
    explicit TodayReader(std::string path);
    ~TodayReader();
    TodayReader(const TodayReader&) = delete;
    TodayReader& operator=(const TodayReader&) = delete;

    using Snapshot = WriteQueue::Snapshot;
    using TakeSnapshot = std::function<Snapshot()>;

    // Longest first. `take` gives the queue and its rows; it is called while
    // the read holds the file's shared lock, so that no commit falls between
    // the queue and the rows read. `open`, when given, counts as the newest
    // save of its key (a session still open; key 0 when it has no row yet).
    // When the file cannot be read right now, the last list read today with
    // what is queued now; nothing when there is none.
    std::optional<QList<AppUsageSummary>> read(TimePoint startOfToday, const TakeSnapshot& take,
                                               const std::optional<SessionRecord>& open);

    // Only what is queued, for when the file was never read.
    static QList<AppUsageSummary> queuedOnly(TimePoint startOfToday, const Snapshot& snapshot,
                                             const std::optional<SessionRecord>& open);

    // The query with and without the startTime index named; the first is
    // used only when the open file has that index.
    static const char* const hintedQuery;
    static const char* const plainQuery;

    // A row of today that this run may have written, by id.
    struct Row {
        std::string bundleID;
        std::string startTime;
        double duration = 0;
    };
    using Written = std::unordered_map<std::int64_t, Row>;

private:
    bool open();

    std::string m_path;
    std::unique_ptr<SQLite::Database> m_db;
    bool m_hasIndex = false;
    std::optional<QList<AppUsageSummary>> m_lastBase; // the file's totals at the last good read
    Written m_lastWritten;
    TimePoint m_lastStart{};
    unsigned long m_device = 0;
    unsigned long m_inode = 0;
};
