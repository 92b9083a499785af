// One answer awaited from the server: filled by the result callback on the
// server plug-in's thread, waited for by the loader.
#pragma once

#include <qd/QdRecords.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace sharedata {

class ServerReply {
public:
    using Take = std::function<void(const __tagQdDeviceOperResult&, const __tagQdCallbackData*)>;

    explicit ServerReply(Take take) : m_take(std::move(take)) {}

    static int callback(__tagQdDeviceOperResult result, __tagQdCallbackData* data, void* user)
    {
        static_cast<ServerReply*>(user)->answer(result, data);
        return 0;
    }

    void answer(const __tagQdDeviceOperResult& result, const __tagQdCallbackData* data)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_done || m_cancelled)
            return;
        m_ok = result.result == 0;
        if (m_ok)
            m_take(result, data);
        m_done = true;
        m_changed.notify_all();
    }

    void cancel()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cancelled = true;
        m_changed.notify_all();
    }

    // True when a successful answer came in time.
    bool wait(std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, timeout, [&] { return m_done || m_cancelled; });
        return m_done && m_ok && !m_cancelled;
    }

private:
    Take m_take;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    bool m_ok = false;
    bool m_cancelled = false;
};

} // namespace sharedata
