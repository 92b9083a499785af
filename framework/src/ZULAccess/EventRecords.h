// The records of the alarm tracker: a queued alarm report, a channel's
// subscription and an open alarm.
#pragma once

#include <qd/QdAccessPlugin.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

namespace netaccess_zul {

// One alarm report of a device; byte 0 of the body is the channel in alarm.
struct __EventInfo {
    static constexpr int kAlarmType = 4;
    static constexpr int kBodySize = 8;

    int type = 0;
    std::unique_ptr<uint8_t[]> body;  // kBodySize bytes, or null
    std::string device;
};

struct __EventDeviceData {
    std::string deviceGuid;
    std::string channelGuid;
    int channel = 0;
    QdEventCallback callback = nullptr;
    void* user = nullptr;
};

struct __EventAlarmExt {
    int type = 0;
    time_t lastReport = 0;
    std::string key;
};

}  // namespace netaccess_zul
