// The end of the client's load of its server's records, as the client
// delivers it on its own thread.
#pragma once

#include <qd/QdEvents.h>
#include <sharedata/CClient.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

class LoadEnd {
public:
    static int callback(__tagQdEventInfo* event, int, int, void* user)
    {
        auto* self = static_cast<LoadEnd*>(user);
        if (event == nullptr)
            return 0;
        if (event->type != qd::data_event::LoadFinished && event->type != qd::data_event::LoadFailed)
            return 0;
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_type = event->type;
        self->m_changed.notify_all();
        return 0;
    }

    // 201, 202, or 0 when neither came in time.
    int wait(std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, timeout, [this] { return m_type != 0; });
        return m_type;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_type = 0;
};
