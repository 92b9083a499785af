/*
 * Sets up and takes down a simulated cloud for the tests. Start sets the clock divisor, finds a
 * free loopback address, writes the settings file for it and then, if options ask for one, brings
 * up the device against the ports the cloud has opened. StartSdk comes after that, because it logs
 * in to the address Start found. The destructor undoes it in reverse: SDK, device, cloud, clock
 * divisor, settings file.
 */
#include "CloudWorld.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "CloudClock.h"
#include "CloudSettings.h"
#include "TestPaths.h"

namespace cloud_test {

// The path depends on the process id alone, so a second call in the same process replaces the
// first file. The inner block closes the stream, so the text is on disk before Reload runs.
std::string WriteSettings(const std::string& user, const std::string& password, const std::string& broadcast)
{
    std::string path = testing_support::workDir() + "/cloud-" + std::to_string(getpid()) + ".ini";
    {
        std::ofstream file(path, std::ios::trunc);
        file << "[cloud]\ndevice_user=" << user << "\ndevice_password=" << password << "\nlan_broadcast=" << broadcast
             << "\nrelay_access=" << kRelayAccess << "\n";
    }
    chmod(path.c_str(), 0600);
    setenv("WARDEX_CLOUD_INI", path.c_str(), 1);
    CloudSettings::Reload();
    return path;
}

CloudWorld::CloudWorld(WorldOptions o) : options(std::move(o)), cloud(loop) {}

// The SDK goes first, while the services it is connected to still run. The divisor is
// process-wide, so it is set back to 1 for whatever runs next.
CloudWorld::~CloudWorld()
{
    StopSdk();
    if (device)
        device->Stop();
    cloud.Stop();
    CloudClock::SetDivisor(1);
    if (!settings_path.empty())
        unlink(settings_path.c_str());
}

bool CloudWorld::Start()
{
    CloudClock::SetDivisor(options.divisor);
    // One loopback address per test process: the region service's port is
    // fixed.
    unsigned first = 2 + static_cast<unsigned>(getpid()) % 200;
    for (unsigned i = 0; i < 250 && address.empty(); ++i) {
        std::string candidate = "127.0.0." + std::to_string(2 + (first + i) % 250);
        if (cloud.Start(candidate, 9988))
            address = candidate;
        else
            cloud.Stop();
    }
    if (address.empty())
        return false;
    settings_path = WriteSettings(options.user, options.password, address);
    cloud.relay.SetAccess(kRelayAccess);
    if (!options.device)
        return true;
    cloudsim::DeviceConfig config;
    config.id = options.device_id;
    config.user = options.user;
    config.password = options.password;
    config.gate_type = options.gate_type;
    config.address = address;
    config.gateway_host = address;
    config.gateway_port = cloud.gateway.Port();
    config.stun_host = address;
    config.stun_port = cloud.stun.Port();
    config.clip = options.clip;
    config.lan_search = options.lan_search;
    device.reset(new cloudsim::CloudDevice(loop, config));
    if (!device->Start())
        return false;
    // Waits at most 2 s for login and mapping together. A device that logged in but is not mapped
    // by then still counts as started.
    for (int i = 0; i < 200 && !(device->LoggedIn() && device->Mapped()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return device->LoggedIn();
}

TarvellSdkInterface* CloudWorld::StartSdk(bool wait_login)
{
    sdk = TarvellSdkInterface::GetSdkImpl();
    sdk->SdkInit(&handler);
    sdk->LoginPlatform("wardex", address.c_str(), 9988);
    // On a missing login push sdk stays set, so the destructor still destroys the instance.
    if (wait_login && !handler.WaitForPush({"\"type\":\"login\",\"code\":0"}, std::chrono::milliseconds(10000)))
        return nullptr;
    return sdk;
}

void CloudWorld::StopSdk()
{
    if (sdk == nullptr)
        return;
    TarvellSdkInterface::DestroySdkImpl();
    sdk = nullptr;
}

bool CloudWorld::SendUntilAccepted(const std::string& json, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (sdk->SendCommAsyncRequest(options.device_id.c_str(), json.c_str()) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::string CloudWorld::Command(const std::string& device_id, const std::string& cmd, const std::string& extra,
                                const std::string& user, const std::string& password)
{
    std::string text = "{\"device_id\":\"" + device_id + "\", \"dev_username\": \"" + user + "\",\"dev_passwd\":\"" +
                       password + "\",\"cmd\":\"" + cmd + "\"";
    if (!extra.empty())
        text += ", " + extra;
    return text + "}";
}

std::string CloudWorld::ClipPath(const std::string& name) { return testing_support::workDir() + "/media/" + name; }

}  // namespace cloud_test
