#include "store/WriteQueue.h"

#include <algorithm>

WriteQueue::WriteQueue(std::size_t capacity) : m_capacity(std::max<std::size_t>(capacity, 1)) {}

std::int64_t WriteQueue::assignKey(std::optional<std::int64_t> id)
{
    const std::lock_guard lock(m_mutex);
    if (id) {
        if (*id > 0 && m_nextId)
            m_nextId = std::max(*m_nextId, *id + 1);
        return *id;
    }
    if (m_nextId)
        return (*m_nextId)++;
    return m_nextHandle--;
}

std::size_t WriteQueue::push(PendingSession session)
{
    std::size_t dropped = 0;
    {
        const std::lock_guard lock(m_mutex);
        session.sequence = m_nextSequence++;
        m_items.push_back(std::move(session));
        while (m_items.size() > m_capacity) {
            m_items.pop_front();
            ++dropped;
        }
    }
    m_changed.notify_all();
    return dropped;
}

std::vector<PendingSession> WriteQueue::snapshot() const
{
    const std::lock_guard lock(m_mutex);
    return {m_items.begin(), m_items.end()};
}

std::size_t WriteQueue::size() const
{
    const std::lock_guard lock(m_mutex);
    return m_items.size();
}

std::vector<PendingSession> WriteQueue::front(std::size_t max) const
{
    const std::lock_guard lock(m_mutex);
    const std::size_t n = std::min(max, m_items.size());
    return {m_items.begin(), m_items.begin() + std::ptrdiff_t(n)};
}

void WriteQueue::removeThrough(std::uint64_t sequence)
{
    {
        const std::lock_guard lock(m_mutex);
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
    m_changed.wait_until(lock, deadline, [this] { return m_woken || !m_items.empty(); });
    m_woken = false;
}

void WriteQueue::sleepUntil(Deadline deadline)
{
    std::unique_lock lock(m_mutex);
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

void WriteQueue::noteHighestId(std::int64_t highest)
{
    const std::lock_guard lock(m_mutex);
    // Ids a caller chose while the file was unknown are taken too.
    for (const PendingSession& item : m_items)
        highest = std::max(highest, item.key);
    m_nextId = std::max(m_nextId.value_or(1), highest + 1);
}

std::int64_t WriteQueue::rowIdFor(std::int64_t key)
{
    if (key > 0)
        return key;
    const std::lock_guard lock(m_mutex);
    const auto it = m_handles.find(key);
    if (it != m_handles.end())
        return it->second;
    const std::int64_t id = m_nextId.value_or(1);
    m_nextId = id + 1;
    m_handles.emplace(key, id);
    return id;
}
