#pragma once

#include "store/AppUsageSummary.h"
#include "store/PendingSession.h"

#include <QHash>
#include <QList>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

// Today's totals for the views, read on the GUI thread through a read-only
// connection of its own that waits at most 50 ms for another program's lock.
// Sessions still in the write queue are counted as if written, so a locked
// or full disk does not make time disappear from the menu.
class TodayReader final {
public:
    explicit TodayReader(std::string path);
    ~TodayReader();
    TodayReader(const TodayReader&) = delete;
    TodayReader& operator=(const TodayReader&) = delete;

    using Queued = std::map<std::int64_t, const PendingSession*>;
    using Written = QHash<std::int64_t, std::pair<QString, double>>; // id: bundle, duration

    // Longest first. When the file cannot be read right now, the last list
    // read with what is queued now; nothing when it was never read.
    std::optional<QList<AppUsageSummary>> read(TimePoint startOfToday,
                                               const std::vector<PendingSession>& pending);

    // Only what is queued, for when the file was never read.
    static QList<AppUsageSummary> queuedOnly(TimePoint startOfToday,
                                             const std::vector<PendingSession>& pending);

    // The query with and without the startTime index named; the first is
    // used only when the open file has that index.
    static const char* const hintedQuery;
    static const char* const plainQuery;

private:
    bool open();
    std::optional<QList<AppUsageSummary>> lastGood(const Queued& queued) const;

    std::string m_path;
    std::unique_ptr<SQLite::Database> m_db;
    bool m_hasIndex = false;
    std::optional<QList<AppUsageSummary>> m_lastBase; // the file's totals at the last good read
    Written m_lastWritten;
    unsigned long m_device = 0;
    unsigned long m_inode = 0;
};
