#pragma once

#include <condition_variable>
#include <deque>
#include <httplib.h>
#include <mutex>
#include <thread>
#include <vector>

// The server's workers with a bounded queue of accepted connections. When
// the queue is full the accepting thread waits, so further clients wait in
// the kernel's listen backlog instead of in memory. Workers sleep on a
// condition variable: nothing wakes while nobody asks.
class BoundedPool final : public httplib::TaskQueue {
public:
    BoundedPool(std::size_t workers, std::size_t queued);
    ~BoundedPool() override;

    void enqueue(std::function<void()> job) override;
    void shutdown() override;

private:
    void work();

    std::size_t m_capacity;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_room;
    bool m_stopping = false;
};
