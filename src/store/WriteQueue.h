#pragma once

#include "store/PendingSession.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

// The sessions handed to the store and not yet written, oldest first, shared
// by the GUI thread (which only appends and never waits on the disk) and the
// writer thread (which removes what it has committed). Also decides row ids,
// so that every save of one session names the same row.
class WriteQueue final {
public:
    using Deadline = std::chrono::steady_clock::time_point;
    // Weeks of use; past it the oldest sessions are dropped and counted.
    static constexpr std::size_t defaultCapacity = 100000;

    explicit WriteQueue(std::size_t capacity = defaultCapacity);

    // The key a save is queued under: the given row id, else the next row id
    // once the file's ids are known, else a negative handle.
    std::int64_t assignKey(std::optional<std::int64_t> id);
    // Returns how many of the oldest sessions this push pushed out.
    std::size_t push(PendingSession session);
    std::vector<PendingSession> snapshot() const;
    std::size_t size() const;

    // Up to max sessions from the front, left in place until removeThrough().
    std::vector<PendingSession> front(std::size_t max) const;
    void removeThrough(std::uint64_t sequence);
    // Drops the oldest session (one that can never be written).
    void dropFront();

    // Waits until something is queued, wake() is called or the deadline
    // passes.
    void waitForWork(Deadline deadline);
    // Waits until a retry is due, wake() is called or the deadline passes.
    void sleepUntil(Deadline deadline);
    void wake();
    bool waitUntilEmpty(Deadline deadline);

    // Writer side: the file's highest id so far; later ids come above it.
    void noteHighestId(std::int64_t highest);
    // The row id for a key (negative handles are mapped once, for good).
    std::int64_t rowIdFor(std::int64_t key);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<PendingSession> m_items;
    std::size_t m_capacity;
    std::uint64_t m_nextSequence = 1;
    bool m_woken = false;
    std::optional<std::int64_t> m_nextId;
    std::int64_t m_nextHandle = -1;
    std::unordered_map<std::int64_t, std::int64_t> m_handles;
};
