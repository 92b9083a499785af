// The server host: loads the forwarding service over the server SDK, serves
// until SIGINT or SIGTERM, then stops and cleans up. While it serves it holds
// the lock of its pid file; a second host on the same pid file waits a
// while for it to end, then ends.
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

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>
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

// A host that is still stopping holds the pid file for a moment after it
// was told to end: a host started meanwhile says so and waits for it,
// within a bound, instead of ending. A stop signal ends the wait.
bool WaitForHolder(const std::string& pidFile, int waitSeconds, const sigset_t& stopSignals)
{
    pid_t holder = serverhost::PidFile::Holder(pidFile);
    if (holder == 0)
        return true;
    std::fprintf(stderr, "serverhost: the server host with pid %d holds %s; waiting up to %d s for it to end\n",
                 static_cast<int>(holder), pidFile.c_str(), waitSeconds);
    const timespec pause{0, 100 * 1000 * 1000};
    for (int waited = 0; waited < waitSeconds * 1000; waited += 100) {
        if (sigtimedwait(&stopSignals, nullptr, &pause) > 0)
            return false;
        holder = serverhost::PidFile::Holder(pidFile);
        if (holder == 0) {
            std::fprintf(stderr, "serverhost: %s is free; starting\n", pidFile.c_str());
            return true;
        }
    }
    std::fprintf(stderr, "serverhost: a server host runs already with %s (pid %d); this one ends\n", pidFile.c_str(),
                 static_cast<int>(holder));
    return false;
}

// The orderly stop takes a fraction of a second, but a device connect the
// alarm service still waits on can hold it for up to half a minute, and a
// host restarted meanwhile would wait for the pid file. Past the budget the
// host ends without the rest: it serves nothing by then, and the pid
// file's lock goes with the process. The budget runs to the process's end.
constexpr std::chrono::milliseconds kStopBudget{1500};

class StopGuard {
public:
    StopGuard()
        : m_watch([this] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (m_changed.wait_for(lock, kStopBudget, [this] { return m_done; }))
                  return;
              std::fprintf(stderr, "serverhost: the stop took longer than %lld ms; ending now\n",
                           static_cast<long long>(kStopBudget.count()));
              std::fflush(stderr);
              std::fflush(stdout);
              _exit(0);
          })
    {
    }
    ~StopGuard() { Done(); }
    StopGuard(const StopGuard&) = delete;
    StopGuard& operator=(const StopGuard&) = delete;

    void Done()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        if (m_watch.joinable())
            m_watch.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    std::thread m_watch;
};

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
    if (!WaitForHolder(options.pidFile, options.holderWaitSeconds, stopSignals))
        return 1;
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
    std::fflush(stdout);
    StopGuard guard;
    // Each step's time is told, so a slow stop shows what it waited for.
    auto last = std::chrono::steady_clock::now();
    const auto told = [&last](const char* step) {
        const auto now = std::chrono::steady_clock::now();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
        std::printf("serverhost: %s after %lld ms\n", step, static_cast<long long>(ms));
        std::fflush(stdout);
        last = now;
    };
    service.Stop();
    told("the service stopped");
    alarms.Stop();
    told("the alarm service stopped");
    service.Cleanup();
    told("the service cleaned up");
    // The libraries' own clean-up at the process's end (static objects,
    // exit handlers) stays under the budget too: exit leaves the guard
    // standing on this stack while it runs, where a return would end the
    // guard first.
    std::exit(0);
}
