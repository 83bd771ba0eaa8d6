#pragma once

#include "store/AppUsageSummary.h"
#include "store/SessionRecord.h"
#include "store/StoredTime.h"

#include <QList>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class WriteQueue;

// Reads today's totals on a thread of its own, so that whoever asks never
// waits on the file: another program's lock, a slow disk, or a data file
// replaced by something that blocks (a FIFO) hold up only this thread, and
// the views keep their last figures meanwhile.
//
// One read runs at a time; a request made while another waits to start
// replaces it (only the newest answer matters), and its `done` is not
// called. `done` runs on the reading thread.
class TodayWorker final {
public:
    struct Request {
        TimePoint startOfToday;
        // Counted as the newest save of its key, as TodayReader::read takes it.
        std::optional<SessionRecord> open;
        std::function<void(QList<AppUsageSummary>)> done;
    };

    TodayWorker(std::string path, const WriteQueue& queue);
    // Waits briefly for a read in progress; one stuck on the file is left to
    // end on its own, and touches neither the queue nor any caller then.
    ~TodayWorker();
    TodayWorker(const TodayWorker&) = delete;
    TodayWorker& operator=(const TodayWorker&) = delete;

    void post(Request request);

private:
    struct State;
    static void run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> m_state;
};
