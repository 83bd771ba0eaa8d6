/*
 * Runs jobs on a fixed set of threads fed from one bounded queue. enqueue() sleeps on m_room while
 * the queue is full, work() sleeps on m_ready while it is empty, and each wakes the other after
 * changing the queue.
 */
#include "dashboard/http/BoundedPool.h"

BoundedPool::BoundedPool(std::size_t workers, std::size_t queued) : m_capacity(queued)
{
    for (std::size_t i = 0; i < workers; ++i)
        m_threads.emplace_back([this] { work(); });
}

BoundedPool::~BoundedPool()
{
    shutdown();
}

void BoundedPool::enqueue(std::function<void()> job)
{
    std::unique_lock lock(m_mutex);
    m_room.wait(lock, [this] { return m_jobs.size() < m_capacity || m_stopping; });
    m_jobs.push_back(std::move(job));
    lock.unlock();
    m_ready.notify_one();
}

void BoundedPool::shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping && m_threads.empty())
            return;
        // Set under the lock, so a worker between its check and its sleep cannot miss it.
        m_stopping = true;
    }
    m_ready.notify_all();
    m_room.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
    m_threads.clear();
}

void BoundedPool::work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [this] { return !m_jobs.empty() || m_stopping; });
            if (m_jobs.empty())
                return; // stopping, and every accepted connection served
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        m_room.notify_one();
        // Runs unlocked, so other workers can take jobs meanwhile.
        job();
    }
}
