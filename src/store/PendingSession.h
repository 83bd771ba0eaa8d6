#pragma once

#include "store/StoredTime.h"

#include <cstdint>
#include <optional>
#include <string>

// A session waiting in the write queue, in plain types only: the writer
// thread and the exit hook handle it without touching Qt.
struct PendingSession {
    // The row id the session is stored under. Negative: a handle given out
    // before the file's ids were known; the writer maps it to a row id once
    // and keeps that mapping, so every save of the session lands on one row.
    std::int64_t key = 0;
    std::string bundleID;
    std::string appName;
    TimePoint startTime;
    std::optional<TimePoint> endTime;
    double duration = 0;
    std::uint64_t sequence = 0; // position in the queue, set by the queue
};
