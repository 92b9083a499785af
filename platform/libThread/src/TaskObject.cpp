#include <ThreadLib/TaskObject.h>

#include <chrono>

namespace ThreadLib {

TaskObject::~TaskObject()
{
    // A waiter may delete the task the moment it sees it finished; taking
    // the lock once makes sure the pool thread has left SetState first.
    std::lock_guard<std::mutex> lock(m_mutex);
}

int TaskObject::WaitTaskFinish(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto settled = [this] { return m_state == State::Finished || m_state == State::Idle; };
    if (ms < 0) {
        m_cond.wait(lock, settled);
        return 1;
    }
    return m_cond.wait_for(lock, std::chrono::milliseconds(ms), settled) ? 1 : 0;
}

void TaskObject::SetState(State state)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_state = state;
    // Notified under the lock: after it is released the pool never touches
    // the task again, so a waiter may destroy it at once.
    m_cond.notify_all();
}

}  // namespace ThreadLib
