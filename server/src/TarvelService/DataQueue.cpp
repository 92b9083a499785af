/*
 * Passes events between threads through a mutex-guarded deque, with a condition variable to wake a
 * waiting reader.
 */
#include "DataQueue.h"

#include <Logsmith/Logsmith.h>

#include <chrono>

namespace netservice_tarvel {

int DataQueue::PushBack(__NET_DATA& data)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Tested before the push and with >, so a data event arriving at 5000 waiting still gets
        // in, and the next, at 5001, is refused.
        if (data.event == NET_DATA_RECEIVED && m_events.size() > kMaxWaiting) {
            Jw_Write_Log(600, "DataQueue::PushBack", "DataQueue is too many(>5000),throw");
            return -1;
        }
        m_events.push_back(std::move(data));
    }
    // Notified after unlocking, so the woken reader doesn't block on a mutex still held here.
    m_cond.notify_one();
    return 0;
}

std::unique_ptr<__NET_DATA> DataQueue::GetData(int waitMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate guards against spurious wakeups; a waitMs of 0 skips the wait.
    if (m_events.empty() && waitMs > 0)
        m_cond.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return !m_events.empty(); });
    if (m_events.empty())
        return nullptr;
    auto data = std::make_unique<__NET_DATA>(std::move(m_events.front()));
    m_events.pop_front();
    return data;
}

size_t DataQueue::Size()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events.size();
}

} // namespace netservice_tarvel
