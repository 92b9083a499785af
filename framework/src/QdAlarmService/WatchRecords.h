// The watch records of the alarm service: one per watched device, one per
// watched channel, and the user data the client SDK hands back with every
// event of a device.
#pragma once

#include <qd/QdRecords.h>

#include <memory>
#include <string>

namespace alarm_service {

class CServiceObject;

struct _devic_connect_info {
    std::unique_ptr<__tagQdDeviceParam> device_param;  // own copy of the host's record
    int connect_handle = -1;
    int event_handle = -1;
    int status = 0;       // 0 not connected, 1 connected
    int task_status = 0;  // 0 no task, 1 a task started, 2 connected by the task
    int last_connect_time = 0;
};

struct _channel_connect_info {
    std::unique_ptr<__tagQdChannelParam> channel_param;  // own copy of the host's record
    int status = 0;  // 0 not subscribed, 1 subscribed, 2 waiting to stop, 3 waiting to be deleted
};

struct _QD_USER_DATA_ {
    CServiceObject* service = nullptr;
    char device_guid[48] = {};
};

// The GUID texts that key the maps, read within their 48-byte fields.
inline std::string DeviceGuidOf(const __tagQdDeviceParam& device)
{
    return qd::readText(device.guid);
}

inline std::string ChannelGuidOf(const __tagQdChannelParam& channel)
{
    return qd::readText(channel.guid);
}

inline std::string ChannelDeviceGuidOf(const __tagQdChannelParam& channel)
{
    return qd::readText(channel.deviceGuid);
}

// A record with all fields of `record` and a copy of its parameters.
inline std::unique_ptr<_devic_connect_info> CopyDeviceRecord(const _devic_connect_info& record)
{
    auto copy = std::make_unique<_devic_connect_info>();
    copy->device_param = std::make_unique<__tagQdDeviceParam>(*record.device_param);
    copy->connect_handle = record.connect_handle;
    copy->event_handle = record.event_handle;
    copy->status = record.status;
    copy->task_status = record.task_status;
    copy->last_connect_time = record.last_connect_time;
    return copy;
}

} // namespace alarm_service
