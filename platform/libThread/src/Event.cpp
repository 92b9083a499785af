#include <ThreadLib/Event.h>

#include <chrono>

namespace ThreadLib {

Event::Event(bool /*manualReset*/, bool initialState) : m_set(initialState) {}

void Event::SignalEvent()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = true;
    m_cond.notify_all();
}

void Event::ResetEvent()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = false;
}

int Event::TimeWaitEvent(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto isSet = [this] { return m_set; };
    if (ms < 0) {
        m_cond.wait(lock, isSet);
        return 1;
    }
    // wait_for measures on the steady clock: a change of the wall clock does
    // not stretch or cut the wait.
    return m_cond.wait_for(lock, std::chrono::milliseconds(ms), isSet) ? 1 : 0;
}

}  // namespace ThreadLib
