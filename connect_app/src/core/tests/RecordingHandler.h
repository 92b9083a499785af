// A ConnectionHandler for tests: keeps every push and counts the frames
// (with their payload bytes run together), and lets a test wait for them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ConnectionHandler.h"
#include "FramePacket.h"

namespace cloud_test {

class RecordingHandler : public ConnectionHandler {
public:
    int ProcessFrame(FramePacket* frame, const char* device_id, int channel) override;
    int NetworkHasChanged() override { return 0; }
    void LocalPushMessageOpt(const char* json) override;

    std::vector<std::string> Pushes();
    // Pushes that contain every one of the texts.
    int Count(const std::vector<std::string>& texts);
    bool WaitForPush(const std::vector<std::string>& texts, std::chrono::milliseconds limit, int times = 1);
    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit);

    size_t FrameCount();
    std::string Payload();
    std::vector<FramePacket> Frames();
    std::string LastDevice();
    void Clear();

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<std::string> _pushes;
    std::vector<FramePacket> _frames;  // pointers no longer valid
    std::string _payload;
    std::string _device;
};

}  // namespace cloud_test
