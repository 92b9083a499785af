/*
 * Splits a job into numbered parts that the waiting threads and the caller take from one shared
 * counter. runOnThreads() publishes the job under the mutex, wakes the workers and joins in
 * through drain(), while work() keeps a worker asleep until the job number changes. There is room
 * for one job at a time, so calls must not overlap.
 */
#include "DrawWorkers.h"

namespace avplayer {

DrawWorkers::DrawWorkers(int threads)
{
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this, i] { work(i + 1); });
}

DrawWorkers::~DrawWorkers()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void DrawWorkers::run(int count, const std::function<void(int)>& part)
{
    runOnThreads(count, [&part](int index, int) { part(index); });
}

void DrawWorkers::runOnThreads(int count, const std::function<void(int, int)>& part)
{
    if (count <= 0)
        return;
    if (m_threads.empty() || count == 1) {
        for (int i = 0; i < count; ++i)
            part(i, 0);
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_part = &part;
    m_count = count;
    m_next = 0;
    m_running = 0;
    ++m_job;
    m_wake.notify_all();
    drain(lock, 0);
    // An exhausted counter is not enough: a worker may still be inside its last part, using the
    // caller's function object.
    m_finished.wait(lock, [this] { return m_next >= m_count && m_running == 0; });
    m_part = nullptr;
    m_count = 0;
}

void DrawWorkers::drain(std::unique_lock<std::mutex>& lock, int thread)
{
    while (m_part != nullptr && m_next < m_count) {
        const int index = m_next++;
        ++m_running;
        const std::function<void(int, int)>& part = *m_part;
        // Parts run unlocked so that other threads can take theirs; m_running, raised before,
        // keeps the job open meanwhile.
        lock.unlock();
        part(index, thread);
        lock.lock();
        --m_running;
        if (m_next >= m_count && m_running == 0)
            m_finished.notify_all();
    }
}

void DrawWorkers::work(int thread)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A thread that starts late still takes the jobs given since the start.
    unsigned seen = 0;
    for (;;) {
        m_wake.wait(lock, [this, seen] { return m_stop || m_job != seen; });
        if (m_stop)
            return;
        seen = m_job;
        drain(lock, thread);
    }
}

} // namespace avplayer
