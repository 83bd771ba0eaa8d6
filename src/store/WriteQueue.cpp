/*
 * Holds sessions in a deque between the thread that pushes them and the one that writes them, with
 * one mutex over all state. The writer copies a batch with front(), then removes it by sequence
 * number, so a failed write loses nothing. A second deque maps keys to rows by position: entry i
 * belongs to key m_firstKey + i, and m_firstKey plus its size equals m_nextKey. All waits share
 * one condition variable, so every change notifies all waiters.
 */
#include "store/WriteQueue.h"

#include <algorithm>
#include <limits>

WriteQueue::WriteQueue(std::size_t capacity) : m_capacity(std::max<std::size_t>(capacity, 1)) {}

std::int64_t WriteQueue::assignKey(std::optional<std::int64_t> key)
{
    const std::lock_guard lock(m_mutex);
    // A key handed out long ago is still returned even if its row is forgotten: after 16385 new
    // keys m_firstKey is 2, and key 1 stays valid while rowOf(1) gives 0.
    if (key && *key > 0 && *key < m_nextKey)
        return *key;
    m_rows.push_back(0);
    while (m_rows.size() > std::size_t(rememberedKeys)) {
        m_rows.pop_front();
        ++m_firstKey;
    }
    return m_nextKey++;
}

bool WriteQueue::isKey(std::int64_t key) const
{
    const std::lock_guard lock(m_mutex);
    return key > 0 && key < m_nextKey;
}

std::size_t WriteQueue::push(SessionRecord session, std::uint64_t* sequence)
{
    std::size_t dropped = 0;
    {
        const std::lock_guard lock(m_mutex);
        // Numbered under the same lock as the append, which keeps the deque in ascending sequence
        // order; removeThrough() relies on that.
        session.sequence = m_nextSequence++;
        if (sequence)
            *sequence = session.sequence;
        m_items.push_back(std::move(session));
        while (m_items.size() > m_capacity) {
            m_items.pop_front();
            ++dropped;
        }
    }
    m_changed.notify_all();
    return dropped;
}

std::vector<SessionRecord> WriteQueue::snapshot() const
{
    const std::lock_guard lock(m_mutex);
    return {m_items.begin(), m_items.end()};
}

WriteQueue::Snapshot WriteQueue::snapshotWithRows() const
{
    const std::lock_guard lock(m_mutex);
    Snapshot out;
    out.items.assign(m_items.begin(), m_items.end());
    for (const SessionRecord& item : m_items) {
        // rowOf() would lock the mutex a second time and deadlock. Keys without a row are left
        // out, and TodayReader then matches by identity instead.
        if (const std::int64_t row = rowOfLocked(item.key); row > 0)
            out.rows.emplace(item.key, row);
    }
    std::int64_t lowest = std::numeric_limits<std::int64_t>::max();
    // Covers every remembered key, not just the queued ones.
    for (const std::int64_t row : m_rows) {
        if (row > 0)
            lowest = std::min(lowest, row);
    }
    out.lowestRow = lowest == std::numeric_limits<std::int64_t>::max() ? 0 : lowest;
    return out;
}

std::size_t WriteQueue::size() const
{
    const std::lock_guard lock(m_mutex);
    return m_items.size();
}

std::vector<SessionRecord> WriteQueue::front(std::size_t max) const
{
    const std::lock_guard lock(m_mutex);
    const std::size_t n = std::min(max, m_items.size());
    return {m_items.begin(), m_items.begin() + std::ptrdiff_t(n)};
}

void WriteQueue::removeThrough(std::uint64_t sequence)
{
    {
        const std::lock_guard lock(m_mutex);
        // Goes by sequence, not by count, because a push may have dropped sessions since front():
        // with 1 to 3 copied and 1 dropped meanwhile, removing through 3 takes 2 and 3 and leaves
        // 4.
        while (!m_items.empty() && m_items.front().sequence <= sequence)
            m_items.pop_front();
    }
    m_changed.notify_all();
}

void WriteQueue::dropFront()
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_items.empty())
            m_items.pop_front();
    }
    m_changed.notify_all();
}

void WriteQueue::waitForWork(Deadline deadline)
{
    std::unique_lock lock(m_mutex);
    // m_woken stays set until a wait clears it, so a wake() made before the wait begins is not
    // lost.
    m_changed.wait_until(lock, deadline, [this] { return m_woken || !m_items.empty(); });
    m_woken = false;
}

void WriteQueue::sleepUntil(Deadline deadline)
{
    std::unique_lock lock(m_mutex);
    // Queued sessions are ignored here, so a push does not cut a retry delay short.
    m_changed.wait_until(lock, deadline, [this] { return m_woken; });
    m_woken = false;
}

void WriteQueue::wake()
{
    {
        const std::lock_guard lock(m_mutex);
        m_woken = true;
    }
    m_changed.notify_all();
}

bool WriteQueue::waitUntilEmpty(Deadline deadline)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_until(lock, deadline, [this] { return m_items.empty(); });
}

std::int64_t WriteQueue::rowOfLocked(std::int64_t key) const
{
    if (key < m_firstKey || key >= m_firstKey + std::int64_t(m_rows.size()))
        return 0;
    return m_rows[std::size_t(key - m_firstKey)];
}

std::int64_t WriteQueue::rowOf(std::int64_t key) const
{
    const std::lock_guard lock(m_mutex);
    return rowOfLocked(key);
}

void WriteQueue::setRow(std::int64_t key, std::int64_t row)
{
    const std::lock_guard lock(m_mutex);
    if (key >= m_firstKey && key < m_firstKey + std::int64_t(m_rows.size()))
        m_rows[std::size_t(key - m_firstKey)] = row;
}
