// One device's connection through the client SDK and its recorded state.
#include "ServiceObject.h"

#include "QdThreadPool.h"

#include <qd/QdClientSDK.h>

#include <cstring>

namespace alarm_service {

// Connects, logs in and starts the event stream. A failing step undoes the earlier ones in reverse
// order, and the record gets its handles only when all have succeeded.
int CServiceObject::StartEvent(_devic_connect_info* record)
{
    const int connection = QdSdkConnectDevice(record->device_param.get(), 1);
    if (connection < 0)
        return -1;
    const std::string guid = DeviceGuidOf(*record->device_param);
    _QD_USER_DATA_* userData = nullptr;
    {
        ThreadLib::MutexGuard lock(m_mutexUserData);
        // One entry per device GUID, reused when the device connects again. The map holds
        // pointers, so the entry keeps its address when others are added, and userData can be used
        // after the lock is released.
        std::unique_ptr<_QD_USER_DATA_>& slot = m_mapUserData[guid];
        if (!slot) {
            slot = std::make_unique<_QD_USER_DATA_>();
            slot->service = this;
            std::memcpy(slot->device_guid, record->device_param->guid, sizeof(slot->device_guid));
        }
        userData = slot.get();
    }
    // Set before the login, so that events from the login onwards have a receiver.
    QdSdkSetEventCallback(connection, &CServiceObject::SdkEventCallback, userData);
    if (QdSdkLoginDevice(connection) < 0) {
        QdSdkDisConnectDevice(connection);
        return -1;
    }
    QdSdkSetAutoConnect(connection, 1);
    const int event = QdSdkEvent(connection);
    if (event < 0) {
        QdSdkLogoutDevice(connection);
        QdSdkDisConnectDevice(connection);
        return -1;
    }
    if (QdSdkStartEvent(event) < 0) {
        QdSdkCloseEvent(event);
        QdSdkLogoutDevice(connection);
        QdSdkDisConnectDevice(connection);
        return -1;
    }
    record->connect_handle = connection;
    record->event_handle = event;
    return 0;
}

// Takes down what StartEvent built, in reverse order, and sets both handles to -1.
int CServiceObject::StopEvent(_devic_connect_info* record)
{
    QdSdkStopEvent(record->event_handle);
    QdSdkCloseEvent(record->event_handle);
    record->event_handle = -1;
    QdSdkLogoutDevice(record->connect_handle);
    QdSdkDisConnectDevice(record->connect_handle);
    record->connect_handle = -1;
    return 0;
}

// Returns 0 even when RecordConnected declines the connection.
int CServiceObject::ChangeDeviceStatus(_devic_connect_info* record, int status)
{
    if (status != 0)
        RecordConnected(record);
    else
        SetDeviceOffline(DeviceGuidOf(*record->device_param));
    return 0;
}

// Copies the connection into the watched record of the same GUID; false when the device is no
// longer watched or another connection holds it.
bool CServiceObject::RecordConnected(const _devic_connect_info* record)
{
    ThreadLib::MutexGuard lock(m_mutexDevice);
    auto found = m_mapDevice.find(DeviceGuidOf(*record->device_param));
    if (found == m_mapDevice.end())
        return false;
    _devic_connect_info& watched = *found->second;
    // With handle 5 recorded and status 1, a record with handle 7 is declined, while handle 5 may
    // be recorded again.
    if (watched.status == 1 && watched.connect_handle != record->connect_handle)
        return false;
    watched.status = 1;
    watched.task_status = 2;
    watched.connect_handle = record->connect_handle;
    watched.event_handle = record->event_handle;
    return true;
}

// A device marked offline gets a new task on the next pass; its channels
// go back to unsubscribed, so that the new connection subscribes them.
void CServiceObject::SetDeviceOffline(const std::string& deviceGuid)
{
    {
        ThreadLib::MutexGuard lock(m_mutexDevice);
        auto found = m_mapDevice.find(deviceGuid);
        // A device whose task_status is 1 is left alone, and its channels are not reset either.
        if (found == m_mapDevice.end() || found->second->task_status == 1)
            return;
        found->second->status = 0;
        found->second->task_status = 0;
    }
    // Called after the device lock is released, so the device and channel locks are not nested
    // here.
    ResetChannelStatus(deviceGuid);
}

int CServiceObject::ResetChannelStatus(const std::string& deviceGuid)
{
    ThreadLib::MutexGuard lock(m_mutexChannel);
    auto range = m_mapDeviceChannel.equal_range(deviceGuid);
    for (auto it = range.first; it != range.second; ++it) {
        // Only status 1 goes back to 0; channels with other values keep them.
        if (it->second->status == 1)
            it->second->status = 0;
    }
    return 0;
}

int CServiceObject::TaskCount()
{
    return m_pThreadPool->get_task_count();
}

} // namespace alarm_service
