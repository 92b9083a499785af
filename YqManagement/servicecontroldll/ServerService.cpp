#include "ServerService.h"

#include <QCoreApplication>
#include <QDebug>
#include <QString>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

namespace {

constexpr const char* kProgram = "serverhost";
constexpr const char* kPidFile = "serverhost.pid";
constexpr const char* kLog = "serverhost.log";
constexpr const char* kServerIni = "server-database.ini";
constexpr const char* kServerIniVariable = "WARDEX_SERVER_DB_INI";
constexpr const char* kDeletedSuffix = " (deleted)";
constexpr std::chrono::milliseconds kPoll{50};
// A host writes its pid just after it took the lock: a held file without a
// whole first line is read again for this long before it counts as foreign.
constexpr int kPidReadTries = 20;
constexpr std::chrono::milliseconds kPidReadPause{10};

std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string linkTarget(const std::string& link)
{
    char target[PATH_MAX] = {};
    ssize_t length = readlink(link.c_str(), target, sizeof(target) - 1);
    return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}

// The pid on the file's first whole line; 0 while there is none yet, -1
// for anything else.
pid_t readPid(int fd)
{
    char text[32] = {};
    ssize_t length = pread(fd, text, sizeof(text) - 1, 0);
    if (length <= 0)
        return 0;
    const char* end = static_cast<const char*>(std::memchr(text, '\n', static_cast<size_t>(length)));
    if (end == nullptr)
        return length == static_cast<ssize_t>(sizeof(text) - 1) ? -1 : 0;
    long pid = 0;
    for (const char* c = text; c < end; ++c) {
        if (*c < '0' || *c > '9' || pid > 100000000)
            return -1;
        pid = pid * 10 + (*c - '0');
    }
    return pid > 0 ? static_cast<pid_t>(pid) : -1;
}

// Whether the process is there and not a zombie waiting for its parent.
bool alive(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return false;
    char state = stat[close + 2];
    return state != 'Z' && state != 'X';
}

} // namespace

ServerService::ServerService(std::string folder) : _folder(std::move(folder)) {}

std::string ServerService::clientFolder()
{
    if (QCoreApplication::instance() != nullptr)
        return QCoreApplication::applicationDirPath().toStdString();
    return folderOf(linkTarget("/proc/self/exe"));
}

std::string ServerService::programPath() const
{
    return _folder + "/" + kProgram;
}

std::string ServerService::pidFilePath() const
{
    return _folder + "/" + kPidFile;
}

std::string ServerService::databaseIniPath() const
{
    const char* given = std::getenv(kServerIniVariable);
    if (given != nullptr && given[0] != '\0')
        return given;
    return _folder + "/" + kServerIni;
}

std::string ServerService::logPath() const
{
    return _folder + "/" + kLog;
}

void ServerService::setWaits(int startMs, int stopMs)
{
    _startWaitMs = startMs;
    _stopWaitMs = stopMs;
}

ServerService::Status ServerService::status() const
{
    pid_t holder = 0;
    return statusOf(&holder);
}

ServerService::Status ServerService::statusOf(pid_t* holder) const
{
    *holder = 0;
    if (access(programPath().c_str(), X_OK) != 0)
        return NotInstalled;
    int fd = open(pidFilePath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Stopped : Error;
    Status result = holderStatus(fd, holder);
    close(fd);
    return result;
}

// Testing a flock takes it: a shared lock, let go at once.
ServerService::Status ServerService::holderStatus(int fd, pid_t* holder) const
{
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
        flock(fd, LOCK_UN);
        return Stopped;
    }
    if (errno != EWOULDBLOCK)
        return Error;
    pid_t pid = readPid(fd);
    for (int i = 1; i < kPidReadTries && pid == 0; ++i) {
        std::this_thread::sleep_for(kPidReadPause);
        pid = readPid(fd);
    }
    if (pid <= 0 || !isProgram(pid))
        return Error;
    *holder = pid;
    return Running;
}

// The process's program, as the kernel names it, is this folder's host. A
// link names its target there, and a program file replaced by a rebuild
// gains a suffix.
bool ServerService::isProgram(pid_t pid) const
{
    std::string running = linkTarget("/proc/" + std::to_string(pid) + "/exe");
    const size_t suffix = std::strlen(kDeletedSuffix);
    if (running.size() > suffix && running.compare(running.size() - suffix, suffix, kDeletedSuffix) == 0)
        running.resize(running.size() - suffix);
    char installed[PATH_MAX] = {};
    if (running.empty() || realpath(programPath().c_str(), installed) == nullptr)
        return false;
    return running == installed;
}

bool ServerService::start() const
{
    pid_t holder = 0;
    Status before = statusOf(&holder);
    if (before == Running)
        return true;
    if (before != Stopped)
        return false;
    pid_t host = spawn();
    if (host <= 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(_startWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (statusOf(&holder) == Running && holder == host)
            return true;
        if (!alive(host)) {
            qDebug() << "the server host ended before it served; its output is in" << logPath().c_str();
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
    // A host that serves after the start was reported failed would run
    // unseen by whoever was told so.
    qDebug() << "the server host did not serve in time and is stopped";
    if (isProgram(host))
        kill(host, SIGTERM);
    return false;
}

// Two forks: the host runs in a session of its own, and is nobody's child in
// the client, so no one has to reap it. Everything the child needs is made
// before the fork; after it only calls that are safe there run.
pid_t ServerService::spawn() const
{
    const std::string program = programPath();
    const std::string pidFile = pidFilePath();
    const std::string ini = databaseIniPath();
    const char* argv[] = {program.c_str(), "--pid-file", pidFile.c_str(), "--database-ini", ini.c_str(), nullptr};
    int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int output = open(logPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    int channel[2] = {-1, -1};
    if (input < 0 || output < 0 || pipe2(channel, O_CLOEXEC) != 0) {
        for (int fd : {input, output, channel[0], channel[1]}) {
            if (fd >= 0)
                close(fd);
        }
        return -1;
    }
    pid_t child = fork();
    if (child == 0) {
        pid_t host = fork();
        if (host == 0) {
            setsid();
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            struct sigaction standard {};
            standard.sa_handler = SIG_DFL;
            for (int number : {SIGPIPE, SIGINT, SIGTERM, SIGCHLD, SIGHUP})
                sigaction(number, &standard, nullptr);
            // Moved above the standard descriptors first: a client started
            // without them got one of those numbers for its own files.
            int in = fcntl(input, F_DUPFD_CLOEXEC, 10);
            int out = fcntl(output, F_DUPFD_CLOEXEC, 10);
            dup2(in, STDIN_FILENO);
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            syscall(SYS_close_range, 3U, ~0U, 0U);
            execv(argv[0], const_cast<char* const*>(argv));
            _exit(127);
        }
        ssize_t written = write(channel[1], &host, sizeof(host));
        _exit(written == static_cast<ssize_t>(sizeof(host)) && host > 0 ? 0 : 1);
    }
    close(input);
    close(output);
    close(channel[1]);
    pid_t host = -1;
    if (child > 0) {
        if (read(channel[0], &host, sizeof(host)) != static_cast<ssize_t>(sizeof(host)))
            host = -1;
        int ignored = 0;
        while (waitpid(child, &ignored, 0) < 0 && errno == EINTR) {
        }
    }
    close(channel[0]);
    return host;
}

bool ServerService::stop() const
{
    pid_t holder = 0;
    Status before = statusOf(&holder);
    if (before == Stopped)
        return true;
    if (before != Running)
        return false;
    if (kill(holder, SIGTERM) != 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(_stopWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (statusOf(&holder) == Stopped)
            return true;
        std::this_thread::sleep_for(kPoll);
    }
    return false;
}
