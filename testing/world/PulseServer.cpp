/*
 * Runs a private PulseAudio daemon with one null sink inside a temporary folder, and gives clients
 * the variables that lead them to it. The constructor blocks until the sink is listed or the start
 * has failed. m_folder ties the parts together: it holds the socket, the settings and the log, and
 * its unique name in the daemon's arguments and environment lets stop count the processes left
 * behind. An empty m_folder means there is nothing to clean up.
 */
#include "PulseServer.h"

#include "XvfbServer.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace wardex_testing {

namespace {

// kStartTime bounds the wait for the sink and kQueryTime a single pactl run, so a query begun just
// before the deadline can carry the wait past it.
constexpr std::chrono::seconds kStartTime{120};
constexpr std::chrono::seconds kQueryTime{60};

// With read(2): a process that ends while /proc is read makes the read
// fail with ESRCH, which the stream library would throw.
std::string readWhole(const std::string& path)
{
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char bytes[4096];
    for (;;) {
        // Files under /proc do not tell their size beforehand, so reading goes on to the end or an
        // error, and what came before an error is kept. Arguments and variables are parted by zero
        // bytes, which append with a length preserves.
        const ssize_t n = read(fd, bytes, sizeof(bytes));
        if (n <= 0)
            break;
        text.append(bytes, static_cast<size_t>(n));
    }
    close(fd);
    return text;
}

} // namespace

PulseServer::PulseServer(std::string sinkName) : m_sinkName(std::move(sinkName))
{
    // Under /tmp: a socket path must stay short.
    char folder[] = "/tmp/wardex-pulse-XXXXXX";
    // mkdtemp writes the chosen name into the array. On failure m_folder stays empty, and stop
    // then does nothing.
    if (mkdtemp(folder) == nullptr)
        return;
    m_folder = folder;
    // Without autospawn a client that finds no daemon fails instead of starting one of its own.
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // daemon starts.
    std::ofstream(m_folder + "/client.conf") << "autospawn = no\n";

    // The bare names closing the list below remove those variables. Programs the daemon starts
    // inherit the folder's name with the others, and so can be found by it.
    ProgramOptions options;
    options.errorFile = m_folder + "/daemon.log";
    // Its own home and runtime folders; no X display and no session bus,
    // so that it starts no bus of its own either.
    options.environment = {"HOME=" + m_folder,
                           "XDG_RUNTIME_DIR=" + m_folder,
                           "XDG_CONFIG_HOME=" + m_folder + "/config",
                           "PULSE_RUNTIME_PATH=" + m_folder,
                           "PULSE_STATE_PATH=" + m_folder + "/state",
                           "PULSE_CLIENTCONFIG=" + m_folder + "/client.conf",
                           "DBUS_SESSION_BUS_ADDRESS=unix:path=" + m_folder + "/no-bus",
                           "DISPLAY",
                           "PULSE_SERVER"};
    // "-n" skips the default script, so just the two modules named here are loaded. Staying in the
    // foreground keeps the daemon the direct child that m_daemon can stop, and the idle time of -1
    // keeps it alive without clients.
    bool spawned = m_daemon.start({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                                   "--disable-shm=yes", "--log-target=stderr", "--log-level=error", "-L",
                                   "module-native-protocol-unix socket=" + m_folder + "/native auth-anonymous=1", "-L",
                                   "module-null-sink sink_name=" + m_sinkName + " rate=48000 channels=2"},
                                  options);
    // A spawned process does not yet mean a usable server: the socket and the sink come later.
    m_started = spawned && waitForSink();
    if (!m_started)
        std::fprintf(stderr, "PulseServer: the daemon did not start:\n%s\n", readWhole(options.errorFile).c_str());
}

PulseServer::~PulseServer()
{
    stop();
}

std::string PulseServer::serverAddress() const
{
    return "unix:" + m_folder + "/native";
}

std::vector<std::string> PulseServer::clientEnvironment() const
{
    return {"PULSE_SERVER=" + serverAddress(), "PULSE_CLIENTCONFIG=" + m_folder + "/client.conf"};
}

bool PulseServer::waitForSink()
{
    ProgramOptions options;
    options.environment = clientEnvironment();
    options.errorFile = "/dev/null";
    auto deadline = std::chrono::steady_clock::now() + kStartTime;
    // A daemon that has died ends the wait at once instead of using up the whole start time.
    while (std::chrono::steady_clock::now() < deadline && m_daemon.running()) {
        std::string sinks;
        if (ProgramRun::run({"pactl", "list", "short", "sinks"}, kQueryTime, options, &sinks) == 0 &&
            sinks.find(m_sinkName) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The order matters: the daemon ends before its folder is removed, and the count needs the name
// before m_folder is cleared. A second call finds it empty and returns true.
bool PulseServer::stop()
{
    if (m_folder.empty())
        return true;
    bool reaped = m_daemon.stop();
    std::error_code error;
    // With an error code a failed removal does not throw, which matters because the destructor
    // comes through here.
    std::filesystem::remove_all(m_folder, error);
    bool nothingLeft = reaped && processesNaming(m_folder) == 0;
    m_folder.clear();
    m_started = false;
    return nothingLeft;
}

int PulseServer::processesNaming(const std::string& text)
{
    std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
    if (!proc)
        return 0;
    const std::string self = std::to_string(getpid());
    int count = 0;
    while (dirent* entry = readdir(proc.get())) {
        std::string pid = entry->d_name;
        // Only the all-digit names in /proc are processes. The test's own is left out, so that it
        // never counts itself.
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid == self)
            continue;
        std::string base = "/proc/" + pid;
        // The environment also finds a helper whose arguments do not name the folder. A process
        // that has ended or may not be read gives an empty text and is not counted.
        if (readWhole(base + "/cmdline").find(text) != std::string::npos ||
            readWhole(base + "/environ").find(text) != std::string::npos)
            ++count;
    }
    return count;
}

bool PulseServer::installed()
{
    return !findProgram("pulseaudio").empty() && !findProgram("parec").empty() && !findProgram("pactl").empty();
}

} // namespace wardex_testing
