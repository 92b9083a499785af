// Opened once a media task has sent its answer (or was stopped). Frames and
// pictures of the connection wait on it, so none goes out before the answer;
// shared, so a waiter needs neither the task nor the task table's lock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace netservice_tarvel {

class AnswerGate {
public:
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_wake.notify_all();
    }

    // Returns once open, at the latest after ms milliseconds.
    void Wait(int ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_open = false;
};

} // namespace netservice_tarvel
