// One LAN device search handle. Reports are copied and delivered on the
// search's own thread, none before the opening call has returned (the first
// waits the hold-off time after it), and the handle gets exactly one end
// report, the last: from the plug-in, at once when no plug-in serves the
// vendor, or from closing a search that has not ended.
#pragma once

#include "CallbackSlot.h"
#include "Route.h"
#include "TaskQueue.h"

#include <qd/QdClientSDK.h>

#include <memory>
#include <mutex>
#include <vector>

namespace qdsdk {

class DeviceSearch {
public:
    DeviceSearch(QdSdkResultCallback callback, void* user);
    ~DeviceSearch();
    DeviceSearch(const DeviceSearch&) = delete;
    DeviceSearch& operator=(const DeviceSearch&) = delete;

    void setRoute(Route route) { m_route = route; }
    Route route() const { return m_route; }
    // Called right before the opening call returns.
    void release(int holdOffMs);
    // One device found; ignored after the end.
    void found(const __tagQdDeviceNetParam& device);
    // The end; only the first counts.
    void end();
    // Ends the search (with its end report, if it had none) and returns once
    // nothing more is delivered.
    void close();

private:
    struct Report {
        int requestType;
        bool hasDevice;
        __tagQdDeviceNetParam device;
    };

    void queueLocked(const Report& report);
    void deliver(const Report& report);

    Route m_route = Route::None;
    CallbackSlot<QdSdkResultCallback> m_callback;
    TaskQueue m_queue;
    std::mutex m_mutex;
    bool m_released = false;
    TaskQueue::Clock::time_point m_releaseAt;
    std::vector<Report> m_held;
    bool m_ended = false;
    bool m_endDelivered = false;
};

} // namespace qdsdk
