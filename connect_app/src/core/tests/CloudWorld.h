// The simulated cloud and one device on a loopback address of their own
// (127.0.0.x, so that the fixed ports of parallel tests do not meet), the
// settings file the SDK reads, and the SDK started against them.
#pragma once

#include <stdint.h>

#include <chrono>
#include <memory>
#include <string>

#include "CloudDevice.h"
#include "RecordingHandler.h"
#include "SimCloud.h"
#include "SimLoop.h"
#include "TarvellSdkInterface.h"

namespace cloud_test {

// The relay operator's access text of the test world.
const char* const kRelayAccess = "482915736";

struct WorldOptions {
    unsigned divisor = 10;  // the SDK's delays run this much faster
    bool device = true;
    std::string device_id = "WDX0123456789";
    int gate_type = 2;
    std::string clip;      // empty: no media
    bool lan_search = false;
    std::string user = "admin";
    std::string password = "admin";
};

class CloudWorld {
public:
    explicit CloudWorld(WorldOptions options = WorldOptions());
    ~CloudWorld();
    CloudWorld(const CloudWorld&) = delete;
    CloudWorld& operator=(const CloudWorld&) = delete;

    // Cloud services (region service on port 9988) and the device.
    bool Start();
    // GetSdkImpl, SdkInit, LoginPlatform; waits for the login push.
    TarvellSdkInterface* StartSdk(bool wait_login = true);
    void StopSdk();
    // Sends the command until the SDK takes it (the first one only makes
    // the session). True once it returned 0.
    bool SendUntilAccepted(const std::string& json, std::chrono::milliseconds limit);

    // A command as the facade writes it.
    static std::string Command(const std::string& device_id, const std::string& cmd, const std::string& extra,
                               const std::string& user = "admin", const std::string& password = "admin");
    static std::string ClipPath(const std::string& name);

    WorldOptions options;
    std::string address;
    std::string settings_path;
    cloudsim::SimLoop loop;
    cloudsim::SimCloud cloud;
    std::unique_ptr<cloudsim::CloudDevice> device;
    RecordingHandler handler;
    TarvellSdkInterface* sdk = nullptr;
};

// Writes a settings file and points the SDK at it.
std::string WriteSettings(const std::string& user, const std::string& password, const std::string& broadcast);

}  // namespace cloud_test
