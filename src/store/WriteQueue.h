#pragma once

#include "store/SessionRecord.h"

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
// writer thread (which removes what it has committed). Also hands out the
// keys that tie every save of one session together, and keeps, for each key,
// the row SQLite chose when the session was first inserted: ids are never
// predicted, only recorded.
class WriteQueue final {
public:
    using Deadline = std::chrono::steady_clock::time_point;
    // Weeks of use; past it the oldest sessions are dropped and counted.
    static constexpr std::size_t defaultCapacity = 100000;
    // How many of the newest keys keep their row: a save of a session older
    // than that many sessions is stored as a new row.
    static constexpr std::int64_t rememberedKeys = 16384;

    explicit WriteQueue(std::size_t capacity = defaultCapacity);

    // The key a save is queued under: the given one when this queue gave it
    // out, else a new one (1, 2, ...; never a row id).
    std::int64_t assignKey(std::optional<std::int64_t> key);
    // Whether this queue gave the key out.
    bool isKey(std::int64_t key) const;
    // Returns how many of the oldest sessions this push pushed out; sets
    // *sequence, when given, to the position the session was queued at.
    std::size_t push(SessionRecord session, std::uint64_t* sequence = nullptr);
    std::vector<SessionRecord> snapshot() const;
    std::size_t size() const;

    // The queued sessions and the row of each of their keys, taken at one
    // instant; lowestRow is the lowest row id any remembered key has (0 when
    // none has a row yet).
    struct Snapshot {
        std::vector<SessionRecord> items;
        std::unordered_map<std::int64_t, std::int64_t> rows; // key: row id
        std::int64_t lowestRow = 0;
    };
    Snapshot snapshotWithRows() const;

    // Up to max sessions from the front, left in place until removeThrough().
    std::vector<SessionRecord> front(std::size_t max) const;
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

    // The row a key's session was inserted as (0 for none yet), and the
    // writer's record of it: set as soon as the insert is made, before its
    // transaction commits, so that a commit reported as failed that did
    // happen still finds its row.
    std::int64_t rowOf(std::int64_t key) const;
    void setRow(std::int64_t key, std::int64_t row);

private:
    std::int64_t rowOfLocked(std::int64_t key) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<SessionRecord> m_items;
    std::size_t m_capacity;
    std::uint64_t m_nextSequence = 1;
    bool m_woken = false;
    std::int64_t m_nextKey = 1;
    // Row ids of the keys from m_firstKey on (0: none yet).
    std::deque<std::int64_t> m_rows;
    std::int64_t m_firstKey = 1;
};
