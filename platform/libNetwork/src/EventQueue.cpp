#include "EventQueue.h"

#include <chrono>

namespace libnetwork {

void EventQueue::Push(std::unique_ptr<NetEvent> event)
{
    bool wasEmpty = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        wasEmpty = m_events.empty();
        m_events.push_back(std::move(event));
    }
    // A waiter sleeps only on an empty queue: later events of a batch need
    // no wake-up of their own.
    if (wasEmpty)
        m_cond.notify_one();
}

int EventQueue::Wait(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A look needs no timed wait: one whose limit has passed still sleeps
    // for the timer's slack (up to 50 us), and a loop that looks between
    // reads would give its core away each time.
    if (ms == 0)
        return m_events.empty() ? 0 : 1;
    auto ready = [this] { return !m_events.empty(); };
    if (ms < 0)
        m_cond.wait(lock, ready);
    else
        m_cond.wait_for(lock, std::chrono::milliseconds(ms), ready);
    return m_events.empty() ? 0 : 1;
}

std::unique_ptr<NetEvent> EventQueue::Take()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_events.empty())
        return nullptr;
    auto event = std::move(m_events.front());
    m_events.pop_front();
    return event;
}

void EventQueue::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.clear();
}

} // namespace libnetwork
