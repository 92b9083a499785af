// What the tests through the host share: a simulated device on loopback,
// the records that name it, waits, and reading the device's requests.
#pragma once

#include <AccessPlugin.h>
#include <DataLog.h>
#include <DeviceSim.h>
#include <EventLog.h>
#include <HostContexts.h>
#include <HostDevice.h>
#include <RecordSink.h>
#include <TestPaths.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace zul_test {

using Clock = std::chrono::steady_clock;

inline zul_host::AccessPlugin& plugin()
{
    return zul_host::AccessPlugin::instance();
}

// Polls every 5 ms until pred() holds or timeoutMs have passed.
inline bool eventually(const std::function<bool()>& pred, int timeoutMs)
{
    auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (Clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

template <typename T>
T readAt(const std::vector<char>& body, size_t offset)
{
    T value{};
    if (offset + sizeof(T) <= body.size())
        std::memcpy(&value, body.data() + offset, sizeof(T));
    return value;
}

// The requests of one code the device received, in order.
inline std::vector<devicesim::ReceivedPacket> requests(const devicesim::DeviceSim& device, uint16_t code)
{
    std::vector<devicesim::ReceivedPacket> found;
    for (const devicesim::ReceivedPacket& packet : device.Received()) {
        if (packet.code == code)
            found.push_back(packet);
    }
    return found;
}

constexpr uint16_t kLiveRequest = 0x0102;
constexpr uint16_t kPlaybackRequest = 0x0051;
constexpr uint16_t kDownloadRequest = 0x0052;
constexpr uint16_t kRecordSearch = 0x0050;
constexpr uint16_t kPtzControl = 0x0020;
// Playback option types of a 0x0051 request (its first two bytes).
constexpr uint16_t kOptionStart = 0;
constexpr uint16_t kOptionSpeed = 3;
constexpr uint16_t kOptionSeek = 6;

// A simulated device with made-up frames of a set size, and the records
// that reach it.
class SimDevice {
public:
    explicit SimDevice(devicesim::DeviceSettings settings = Synthetic()) : device(std::move(settings))
    {
        started = device.Start();
    }
    static devicesim::DeviceSettings Synthetic()
    {
        devicesim::DeviceSettings settings;
        settings.syntheticFrameSize = 64;
        return settings;
    }
    __tagQdDeviceParam Record(const std::string& guid = "device-guid", int type = QD_DEVICE_TYPE_IPC) const
    {
        return zul_host::deviceRecord(guid, "127.0.0.1", device.Port(), "admin", "123456", type);
    }

    devicesim::DeviceSim device;
    bool started = false;
};

// Standard output written while fn runs.
inline std::string capturedStdout(const std::function<void()>& fn)
{
    ::testing::internal::CaptureStdout();
    fn();
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

// The login handle the plug-in got, from its login line.
inline int loginHandleOf(const std::string& out)
{
    const std::string mark = "ZULImplement::Login ";
    size_t at = out.find(mark);
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + mark.size());
}

}  // namespace zul_test
