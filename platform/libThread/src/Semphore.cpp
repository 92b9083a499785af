/*
 * Keeps a count under a mutex: Post adds one and wakes one waiter, TimeWait takes one or times
 * out.
 */
#include <ThreadLib/Semphore.h>

#include <chrono>

namespace ThreadLib {

Semphore::Semphore(int initialCount) : m_count(initialCount > 0 ? initialCount : 0) {}

void Semphore::Post()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_count;
    m_cond.notify_one();
}

int Semphore::TimeWait(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto available = [this] { return m_count > 0; };
    if (ms < 0)
        m_cond.wait(lock, available);
    else if (!m_cond.wait_for(lock, std::chrono::milliseconds(ms), available))
        return 0;
    // The lock is still held from the predicate's check, so the count cannot drop below zero.
    --m_count;
    return 1;
}

void Semphore::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_count = 0;
}

}  // namespace ThreadLib
