/*
 * Passes search results to the caller's callback through a queue, holding them back until release
 * sets the time from which they may go out. m_mutex guards the state; m_ended stops new reports,
 * while m_endDelivered keeps the end report from going out twice.
 */
#include "DeviceSearch.h"

#include <chrono>

namespace qdsdk {

DeviceSearch::DeviceSearch(QdSdkResultCallback callback, void* user)
{
    m_callback.set(callback, user);
}

DeviceSearch::~DeviceSearch()
{
    close();
}

void DeviceSearch::release(int holdOffMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_released)
        return;
    // Set before the loop, or queueLocked would push the reports back into m_held while it is
    // being walked.
    m_released = true;
    // With a hold-off of 200 ms, a report found 50 ms after release waits another 150 ms; one
    // found after 300 ms is already due.
    m_releaseAt = TaskQueue::Clock::now() + std::chrono::milliseconds(holdOffMs);
    for (const Report& report : m_held)
        queueLocked(report);
    m_held.clear();
}

void DeviceSearch::found(const __tagQdDeviceNetParam& device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_ended)
        return;
    queueLocked(Report{dev_req_search_device_found, true, device});
}

void DeviceSearch::end()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_ended)
        return;
    m_ended = true;
    queueLocked(Report{dev_req_search_device_end, false, __tagQdDeviceNetParam{}});
}

// The caller must hold m_mutex.
void DeviceSearch::queueLocked(const Report& report)
{
    if (!m_released) {
        m_held.push_back(report);
        return;
    }
    m_queue.post([this, report] { deliver(report); }, 0, m_releaseAt);
}

void DeviceSearch::close()
{
    end();
    release(0);
    if (m_queue.onQueueThread()) {
        // Closed from one of its own reports: the end report goes out now.
        bool pending;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            pending = !m_endDelivered;
        }
        if (pending)
            deliver(Report{dev_req_search_device_end, false, __tagQdDeviceNetParam{}});
    } else {
        m_queue.drain();
    }
    m_callback.clear();
    m_queue.stop();
}

void DeviceSearch::deliver(const Report& report)
{
    if (report.requestType == dev_req_search_device_end) {
        // The lock ends with this block, so a callback that closes the search can take it again.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_endDelivered)
            return;
        m_endDelivered = true;
    }
    __tagQdDeviceOperResult result{};
    result.result = 0;
    result.requestType = static_cast<__enumQdDeviceReqType>(report.requestType);
    __tagQdDeviceNetParam copy = report.device;
    __tagQdCallbackData data{};
    if (report.hasDevice) {
        data.records = &copy;
        data.count = 1;
    }
    int ignored = 0;
    m_callback.call(ignored, result, &data);
}

} // namespace qdsdk
