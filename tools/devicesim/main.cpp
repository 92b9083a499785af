// The simulated device as a program: serves the device protocol on loopback
// until interrupted.
#include "DeviceSim.h"
#include "SearchResponder.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <thread>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

void usage()
{
    std::fprintf(stderr,
                 "usage: devicesim [--port P] [--search-port P] [--clip FILE] [--user U] [--password P]\n"
                 "                 [--frame-size BYTES] [--fps N]\n"
                 "                 [--device-type N] [--model-code N] [--model-text T] [--chip T] [--sensor T]\n"
                 "                 [--upgrade-reply accept|refuse|close|silent|short]\n"
                 "  --frame-size: live frames of this size stamped with their send time instead of the clip\n"
                 "  --device-type ... --sensor: the device information the device reports (0x2003)\n"
                 "  --upgrade-reply: how the firmware upload is answered\n");
}

bool upgradeReply(const char* text, devicesim::UpgradeReply& reply)
{
    const struct {
        const char* name;
        devicesim::UpgradeReply reply;
    } replies[] = {{"accept", devicesim::UpgradeReply::Accept}, {"refuse", devicesim::UpgradeReply::Refuse},
                   {"close", devicesim::UpgradeReply::Close},   {"silent", devicesim::UpgradeReply::Silent},
                   {"short", devicesim::UpgradeReply::Short}};
    for (const auto& r : replies) {
        if (std::strcmp(text, r.name) == 0) {
            reply = r.reply;
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    // Every client connection takes a descriptor.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    devicesim::DeviceSettings settings;
    int port = 0;
    int searchPort = -1;
    const char* clipPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--port") == 0 && hasValue)
            port = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--search-port") == 0 && hasValue)
            searchPort = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--clip") == 0 && hasValue)
            clipPath = argv[++i];
        else if (std::strcmp(argv[i], "--user") == 0 && hasValue)
            settings.user = argv[++i];
        else if (std::strcmp(argv[i], "--password") == 0 && hasValue)
            settings.password = argv[++i];
        else if (std::strcmp(argv[i], "--frame-size") == 0 && hasValue)
            settings.syntheticFrameSize = static_cast<uint32_t>(std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--fps") == 0 && hasValue)
            settings.liveFps = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--device-type") == 0 && hasValue)
            settings.deviceInfo.deviceType = static_cast<uint8_t>(std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--model-code") == 0 && hasValue)
            settings.deviceInfo.modelCode = static_cast<uint8_t>(std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--model-text") == 0 && hasValue)
            settings.deviceInfo.modelText = argv[++i];
        else if (std::strcmp(argv[i], "--chip") == 0 && hasValue)
            settings.deviceInfo.chipName = argv[++i];
        else if (std::strcmp(argv[i], "--sensor") == 0 && hasValue)
            settings.deviceInfo.sensorName = argv[++i];
        else if (std::strcmp(argv[i], "--upgrade-reply") == 0 && hasValue && upgradeReply(argv[i + 1], settings.upgradeReply))
            ++i;
        else {
            usage();
            return 2;
        }
    }
    devicesim::DeviceSim device(settings);
    if (clipPath != nullptr) {
        devicesim::H264Clip clip;
        if (!clip.Load(clipPath)) {
            std::fprintf(stderr, "devicesim: cannot read clip %s\n", clipPath);
            return 1;
        }
        device.SetClip(clip);
    }
    if (!device.Start(static_cast<uint16_t>(port))) {
        std::fprintf(stderr, "devicesim: cannot listen on port %d\n", port);
        return 1;
    }
    devicesim::SearchResponder responder;
    if (searchPort >= 0 && !responder.Start(static_cast<uint16_t>(searchPort))) {
        std::fprintf(stderr, "devicesim: cannot answer searches on port %d\n", searchPort);
        return 1;
    }
    std::printf("devicesim listening on 127.0.0.1:%u\n", device.Port());
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (g_stop == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    responder.Stop();
    device.Stop();
    return 0;
}
