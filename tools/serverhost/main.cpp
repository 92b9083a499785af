// The server host: loads the forwarding service over the server SDK, serves
// until SIGINT or SIGTERM, then stops and cleans up. While it serves it holds
// the lock of its pid file; a second host on the same pid file ends.
#include "AlarmLink.h"
#include "HostOptions.h"
#include "PidFile.h"
#include "PortConflict.h"
#include "Seeder.h"
#include "ServiceLoader.h"

#include <Hostkit/HostkitSetup.h>

#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace {

// The listen runs on the network library's own thread and its errno does
// not come back through the service's entry points, so the host binds the
// same address itself once the start failed. Probing only after a failure
// means a marker never stands for a start that worked.
int StartFailed(const serverhost::HostOptions& options)
{
    const char* address = options.address.c_str();
    if (!serverhost::PortConflict::AddressInUse(options.address, options.port)) {
        std::fprintf(stderr, "serverhost: the service did not start on %s:%d\n", address, options.port);
        return 1;
    }
    std::string marker;
    if (serverhost::PortConflict::WriteMarker(options.address, options.port, &marker))
        std::fprintf(stderr, "serverhost: %s:%d is in use by another program; marker written to %s\n", address,
                     options.port, marker.c_str());
    else
        std::fprintf(stderr, "serverhost: %s:%d is in use by another program; no marker could be written\n",
                     address, options.port);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Blocked before any thread starts, so every thread inherits the mask
    // and the signals reach only the sigwait below: no service call ever
    // runs inside a signal handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    serverhost::HostOptions options;
    if (!serverhost::ParseOptions(argc, argv, &options))
        return 2;
    // Said before anything starts; the lock itself is taken once the host
    // listens, so that a held lock always means a host that serves.
    if (pid_t holder = serverhost::PidFile::Holder(options.pidFile); holder != 0) {
        std::fprintf(stderr, "serverhost: a server host runs already with %s (pid %d); this one ends\n",
                     options.pidFile.c_str(), static_cast<int>(holder));
        return 1;
    }
    hostkit::Settings settings;
    serverhost::IniResult ini = serverhost::ReadDatabaseIni(options.databaseIni, &settings);
    if (ini == serverhost::IniResult::BadNumber) {
        std::fprintf(stderr, "serverhost: the port in %s is no port number (1-65535)\n%s",
                     options.databaseIni.c_str(), serverhost::UsageText());
        return 2;
    }
    if (ini != serverhost::IniResult::Ok) {
        std::fprintf(stderr, "serverhost: no database settings in %s\n", options.databaseIni.c_str());
        return 1;
    }
    settings.reportInline = options.reportInline;
    settings.pictureFolder = options.pictureFolder;
    mkdir(options.pictureFolder.c_str(), 0700);
    hostkit::Configure(settings);

    // The display bridge the client SDK layer loads stays loaded for the
    // life of the process: the codec stack under it keeps static state
    // that an unload at the SDK's clean-up would leak.
    dlopen((serverhost::ProgramFolder() + "/libQDDisplay.so").c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);

    serverhost::ServiceLoader service;
    std::string error;
    if (!service.Load(serverhost::ProgramFolder() + "/libTarvelService.so", &error)) {
        std::fprintf(stderr, "serverhost: %s\n", error.c_str());
        return 1;
    }
    if (options.seed) {
        std::string message;
        bool seeded = serverhost::Seeder::SeedIfEmpty(options, &message);
        std::printf("serverhost: %s\n", message.c_str());
        if (!seeded)
            return 1;
    }
    // Alarms are stored by the alarm service and pushed through the server
    // SDK; without it the server still serves, without device alarms.
    serverhost::AlarmLink alarms;
    if (alarms.Start(settings) != 0)
        std::fprintf(stderr, "serverhost: the alarm service did not start; no device alarms\n");
    if (service.Start(options.address, options.port, options.maxUsers) != 0)
        return StartFailed(options);
    serverhost::PidFile pidFile;
    std::string why;
    if (!pidFile.Acquire(options.pidFile, &why)) {
        std::fprintf(stderr, "serverhost: %s; this one ends\n", why.c_str());
        service.Stop();
        alarms.Stop();
        service.Cleanup();
        return 1;
    }
    std::printf("serverhost: listening on %s:%d\n", options.address.c_str(), options.port);
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    std::printf("serverhost: stopping (signal %d)\n", received);
    service.Stop();
    alarms.Stop();
    service.Cleanup();
    return 0;
}
