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
                 "  --frame-size: live frames of this size stamped with their send time instead of the clip\n");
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
