#include "store/TodayWorker.h"

#include "store/TodayReader.h"
#include "store/WriteQueue.h"

#include <condition_variable>
#include <mutex>
#include <thread>

// Shared with the thread, which may outlive the worker when a read is stuck.
struct TodayWorker::State {
    explicit State(std::string path) : reader(std::move(path)) {}

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    std::optional<Request> next;
    const WriteQueue* queue = nullptr; // null once the worker is gone
    bool stopping = false;
    bool done = false;
    TodayReader reader; // used on the thread only
};

TodayWorker::TodayWorker(std::string path, const WriteQueue& queue)
    : m_state(std::make_shared<State>(std::move(path)))
{
    m_state->queue = &queue;
    std::thread([state = m_state] { run(state); }).detach();
}

TodayWorker::~TodayWorker()
{
    std::unique_lock lock(m_state->mutex);
    m_state->stopping = true;
    m_state->queue = nullptr;
    m_state->next.reset();
    m_state->wake.notify_one();
    // A read of the local file ends in milliseconds; one that does not is
    // stuck in the file system, and quitting does not wait for it.
    m_state->finished.wait_for(lock, std::chrono::milliseconds(200),
                               [this] { return m_state->done; });
}

void TodayWorker::post(Request request)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->next = std::move(request);
    m_state->wake.notify_one();
}

void TodayWorker::run(const std::shared_ptr<State>& state)
{
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->wake.wait(lock, [&] { return state->stopping || state->next; });
        if (state->stopping)
            break;
        Request request = std::move(*state->next);
        state->next.reset();
        lock.unlock();

        // The queue is looked at under the lock, so that it is never touched
        // once the worker is gone; a read that outlived it answers nobody.
        bool gone = false;
        auto take = [&]() -> WriteQueue::Snapshot {
            const std::lock_guard guard(state->mutex);
            if (!state->queue) {
                gone = true;
                return {};
            }
            return state->queue->snapshotWithRows();
        };
        std::optional<QList<AppUsageSummary>> usage =
            state->reader.read(request.startOfToday, take, request.open);
        if (!usage)
            usage = TodayReader::queuedOnly(request.startOfToday, take(), request.open);

        lock.lock();
        if (state->stopping || gone)
            break;
        // Under the lock: the worker's owner cannot go away meanwhile.
        request.done(std::move(*usage));
    }
    state->done = true;
    state->finished.notify_all();
}
