// The simulated device as a program: serves the device protocol on loopback
// for one or more devices until SIGINT or SIGTERM, steered by commands on
// standard input and a control socket.
#include "ClipMaker.h"
#include "CommandRunner.h"
#include "DayCatalogue.h"
#include "DeviceSim.h"
#include "LineServer.h"
#include "ProgramOptions.h"
#include "SearchResponder.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

constexpr uint8_t kFisheyeType = 208;
constexpr int kStartTries = 20;

// The handler does nothing but set this flag, as little else is allowed in a signal handler; main
// polls it and does the stopping.
volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

using Devices = std::vector<std::unique_ptr<devicesim::DeviceSim>>;

// Either common is filled, from a single clip path, or channels is, from a clips directory, or
// neither. makeDevices tells the cases apart by which of them is empty.
struct Clips {
    // [channel][stream type]
    std::vector<std::vector<devicesim::H264Clip>> channels;
    devicesim::H264Clip fisheye[2];
    devicesim::H264Clip common;
};

bool loadClip(const std::string& path, devicesim::H264Clip& clip)
{
    if (clip.Load(path))
        return true;
    std::fprintf(stderr, "devicesim: cannot read clip %s\n", path.c_str());
    return false;
}

// A single clip path wins over a directory. With neither given this succeeds and leaves the clips
// empty; the first file that cannot be read ends the program's start.
bool loadClips(const devicesim::ProgramOptions& o, Clips& clips)
{
    if (!o.clipPath.empty())
        return loadClip(o.clipPath, clips.common);
    if (o.clipsDir.empty())
        return true;
    clips.channels.resize(static_cast<size_t>(o.settings.channels));
    for (int channel = 0; channel < o.settings.channels; ++channel) {
        clips.channels[static_cast<size_t>(channel)].resize(2);
        for (int type = 0; type < 2; ++type) {
            if (!loadClip(o.clipsDir + "/" + devicesim::ClipMaker::ClipName(channel, type),
                          clips.channels[static_cast<size_t>(channel)][static_cast<size_t>(type)]))
                return false;
        }
    }
    // The device number is part of the loop condition, so the fisheye files need not exist when no
    // fisheye device is asked for.
    for (int type = 0; o.fisheyeDevice > 0 && type < 2; ++type) {
        if (!loadClip(o.clipsDir + "/" + devicesim::ClipMaker::FisheyeName(type), clips.fisheye[type]))
            return false;
    }
    return true;
}

// Device k (0-based) differs from the others in serial number and session id.
std::string spreadAddress(int k)
{
    return "127.1." + std::to_string(k / 250) + "." + std::to_string(k % 250 + 1);
}

devicesim::DeviceSettings settingsOf(const devicesim::ProgramOptions& o, int k)
{
    devicesim::DeviceSettings settings = o.settings;
    if (o.spreadAddresses)
        settings.listenAddress = spreadAddress(k);
    // The index is folded into the last two serial bytes, high byte first, which keeps serials
    // distinct for up to 65536 devices. Device 0 keeps the configured serial; k = 258 flips the
    // bytes by 1 and 2.
    settings.serial[6] = static_cast<uint8_t>(settings.serial[6] ^ (k >> 8));
    settings.serial[7] = static_cast<uint8_t>(settings.serial[7] ^ (k & 0xFF));
    settings.sessionId += static_cast<uint32_t>(k);
    // fisheyeDevice counts from 1, so 0 matches no device.
    if (k + 1 == o.fisheyeDevice)
        settings.deviceInfo.deviceType = kFisheyeType;
    return settings;
}

// Builds the devices without starting them. Clips and recordings are in place before startDevices
// opens a port, so the first client already finds them.
Devices makeDevices(const devicesim::ProgramOptions& o, const Clips& clips)
{
    Devices devices;
    for (int k = 0; k < o.devices; ++k) {
        auto device = std::make_unique<devicesim::DeviceSim>(settingsOf(o, k));
        if (!clips.common.Empty())
            device->SetClip(clips.common);
        for (size_t channel = 0; channel < clips.channels.size(); ++channel) {
            for (size_t type = 0; type < 2; ++type) {
                // Only the first channel of the fisheye device shows the fisheye picture; its
                // other channels use the ordinary clips.
                bool fisheye = k + 1 == o.fisheyeDevice && channel == 0;
                device->SetChannelClip(static_cast<uint8_t>(channel), static_cast<uint8_t>(type),
                                       fisheye ? clips.fisheye[type] : clips.channels[channel][type]);
            }
        }
        if (!clips.channels.empty())
            device->SetClip(clips.channels[0][0]);
        // Without a recordings date the loop does not run and the device lists no recordings.
        for (int channel = 0; !o.recordingsDate.empty() && channel < o.settings.channels; ++channel) {
            for (const devicesim::Recording& file :
                 devicesim::DayCatalogue::Files(o.recordingsDay, static_cast<uint8_t>(channel)))
                device->AddRecording(file);
        }
        devices.push_back(std::move(device));
    }
    return devices;
}

// Consecutive ports from the first; with port 0 the first is a free one, and
// the run is tried again from another when a later port is taken.
bool startDevices(Devices& devices, int port)
{
    for (int attempt = 0; attempt < kStartTries; ++attempt) {
        size_t started = 0;
        uint16_t first = 0;
        for (auto& device : devices) {
            // first is known only once device 0 has started, since port 0 lets the system choose.
            // If it chose 40000, the next devices ask for 40001, 40002 and so on.
            uint16_t wanted = started == 0 ? static_cast<uint16_t>(port) : static_cast<uint16_t>(first + started);
            // Past 65535 the cast above wraps, 65536 becoming port 0, so the run ends before Start
            // is given such a port.
            if (started > 0 && first + started > 65535)
                break;
            if (!device->Start(wanted))
                break;
            if (started == 0)
                first = device->Port();
            ++started;
        }
        if (started == devices.size())
            return true;
        // One failure gives up the whole run: the ports already taken are released before another
        // run is tried.
        for (auto& device : devices)
            device->Stop();
        // A fixed port would lead to the same run again, so only port 0 uses the remaining tries.
        if (port != 0)
            return false;
    }
    return false;
}

// Builds one search reply per device, in device order. The devices must be started first, because
// the reply carries the port each one really listens on.
std::vector<std::vector<char>> searchReplies(const devicesim::ProgramOptions& o, const Devices& devices)
{
    std::vector<std::vector<char>> replies;
    for (size_t k = 0; k < devices.size(); ++k) {
        devicesim::SearchIdentity identity;
        char mac[32];
        // The last two bytes make the address unique per device: k = 0 ends in 00:55, k = 171
        // wraps to 00:00, and k = 256 ends in 01:55.
        std::snprintf(mac, sizeof(mac), "00:11:22:33:%02X:%02X", static_cast<unsigned>((k >> 8) & 0xFF),
                      static_cast<unsigned>((0x55 + k) & 0xFF));
        identity.mac = mac;
        identity.name = devices.size() == 1 ? "SimCamera" : "SimCamera-" + std::to_string(k + 1);
        identity.port = devices[k]->Port();
        if (o.spreadAddresses)
            identity.address = spreadAddress(static_cast<int>(k));
        identity.channels = static_cast<uint8_t>(o.settings.channels);
        bool fisheye = static_cast<int>(k) + 1 == o.fisheyeDevice;
        identity.deviceClass = fisheye ? 501 : (o.settings.channels > 1 ? 700 : 500);
        identity.user = o.settings.user;
        identity.password = o.settings.password;
        replies.push_back(devicesim::SearchResponder::MakeReply(identity));
    }
    return replies;
}

}  // namespace

// Exit codes: 2 for bad options, 1 when clips, ports or the control socket fail, 0 after a normal
// stop. Making clips is a run of its own that ends before any device is built.
int main(int argc, char** argv)
{
    devicesim::ProgramOptions options;
    if (!devicesim::ProgramOptionsParser::Parse(argc, argv, options)) {
        std::fputs(devicesim::ProgramOptionsParser::Usage(), stderr);
        return 2;
    }
    if (!options.makeClipsDir.empty())
        return devicesim::ClipMaker::MakeMissing(options.makeClipsDir, options.settings.channels,
                                                 options.fisheyeDevice > 0)
                   ? 0
                   : 1;
    // Every client connection takes a descriptor.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        // A process may raise its soft limit up to the hard one without privileges. If that fails,
        // the program runs on with the old limit.
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    // Otherwise a write to a connection the client has closed would kill the whole program instead
    // of failing with an error.
    std::signal(SIGPIPE, SIG_IGN);
    Clips clips;
    if (!loadClips(options, clips))
        return 1;
    Devices devices = makeDevices(options, clips);
    if (!startDevices(devices, options.port)) {
        std::fprintf(stderr, "devicesim: cannot listen on %d consecutive ports from %d\n", options.devices,
                     options.port);
        return 1;
    }
    devicesim::SearchResponder responder;
    // A negative search port leaves the responder off.
    if (options.searchPort >= 0) {
        if (!responder.Start(static_cast<uint16_t>(options.searchPort))) {
            std::fprintf(stderr, "devicesim: cannot answer searches on port %d\n", options.searchPort);
            return 1;
        }
        responder.SetReplies(searchReplies(options, devices));
        std::printf("devicesim answers searches on 127.0.0.1:%u\n", responder.Port());
    }
    std::vector<devicesim::DeviceSim*> targets;
    // Plain pointers, still owned by devices. They stay valid for the runner because devices is
    // declared earlier and so destroyed later.
    for (auto& device : devices)
        targets.push_back(device.get());
    devicesim::CommandRunner runner(targets);
    devicesim::LineServer commands([&runner](const std::string& line) { return runner.Run(line); });
    if (!options.controlPath.empty() && !commands.Listen(options.controlPath))
        return 1;
    // Set only now, so a signal during start-up ends the program in the default way instead of
    // waiting for the loop below.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Ready once these lines are out: the control socket already listens.
    for (size_t k = 0; k < devices.size(); ++k)
        std::printf("devicesim listening on %s:%u\n",
                    options.spreadAddresses ? spreadAddress(static_cast<int>(k)).c_str() : "127.0.0.1",
                    devices[k]->Port());
    // Output to a pipe is held in a buffer, and a parent process waiting for these lines would not
    // see them without the flush.
    std::fflush(stdout);
    commands.ReadStandardInput();
    while (g_stop == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Command input is stopped before the devices the commands act on.
    commands.Stop();
    responder.Stop();
    for (auto& device : devices)
        device->Stop();
    return 0;
}
