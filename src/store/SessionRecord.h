#pragma once

#include "store/StoredTime.h"

#include <cstdint>
#include <optional>
#include <string>

// One session on its way from the tracker to the file, in plain types only:
// the write queue, the writer thread, the pending file and the exit path all
// carry this one record, without touching Qt.
struct SessionRecord {
    // The store's handle for the session's row, given out at its first save
    // (1, 2, ...) and never a row id: SQLite chooses the row id when the
    // session is first inserted, and the queue keeps which row that was, so
    // every later save of the session lands on that row.
    std::int64_t key = 0;
    std::string bundleID;
    std::string appName;
    TimePoint startTime;
    std::optional<TimePoint> endTime;
    double duration = 0;
    std::uint64_t sequence = 0; // position in the queue, set by the queue
    // Not a save: the session's row, if it has one, is deleted (a session
    // cut back to under a second after a checkpoint stored it).
    bool remove = false;
};
