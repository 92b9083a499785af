/*
 * Spawns one socat child per client, its standard input a pipe from here and its output a
 * connection back to a listener opened here. Start fills the pipe and child lists in step, and
 * Feed writes through the pipes. Stop closes them, which gives the children their end of input,
 * and then reaps the children.
 */
#include "SocatRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

int Listen(int* port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // Port 0 lets the kernel pick a free port, which getsockname reads back.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 64) != 0
        || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

// The next connection within the time left; -1 when none came.
int AcceptWithin(int listener, int ms)
{
    pollfd waiting{listener, POLLIN, 0};
    if (poll(&waiting, 1, ms) != 1)
        return -1;
    return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

} // namespace

std::string SocatRelay::Program()
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        std::string candidate = folder + "/socat";
        // An empty PATH entry is skipped; it would otherwise yield "/socat".
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

SocatRelay::~SocatRelay()
{
    Stop();
}

// *clients must come in empty, as its size is compared with n. After a false return, the children
// and pipes made so far stay until Stop.
bool SocatRelay::Start(int n, std::vector<int>* clients)
{
    std::string program = Program();
    int port = 0;
    int listener = program.empty() ? -1 : Listen(&port);
    if (listener < 0)
        return false;
    std::string target = "TCP:127.0.0.1:" + std::to_string(port) + ",nodelay";
    for (int i = 0; i < n; ++i) {
        int ends[2];
        // Close-on-exec keeps later children from inheriting this write end, which would hold off
        // the end of input after Stop closes ours.
        if (pipe2(ends, O_CLOEXEC) != 0)
            break;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
        std::vector<std::string> args = {program, "-u", "-b", "262144", "STDIN", target};
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(ends[0]);
        if (spawned != 0) {
            close(ends[1]);
            break;
        }
        m_children.push_back(child);
        m_pipes.push_back(ends[1]);
    }
    // Connections are accepted in order of arrival, so clients[i] need not be fed by m_pipes[i].
    for (size_t i = 0; i < m_children.size(); ++i) {
        int client = AcceptWithin(listener, 5000);
        if (client < 0)
            break;
        clients->push_back(client);
    }
    close(listener);
    return static_cast<int>(clients->size()) == n;
}

bool SocatRelay::Feed(const char* data, size_t length)
{
    for (int pipe : m_pipes) {
        size_t sent = 0;
        // A pipe may take only part of a large packet. A full one blocks here, so the slowest
        // relay holds up the others.
        while (sent < length) {
            ssize_t wrote = write(pipe, data + sent, length - sent);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                return false;
            sent += static_cast<size_t>(wrote);
        }
    }
    return true;
}

void SocatRelay::Stop()
{
    for (int pipe : m_pipes)
        close(pipe);
    m_pipes.clear();
    // socat ends at the end of its input; one that does not is ended by its pid.
    for (pid_t child : m_children) {
        int status = 0;
        bool ended = false;
        // Up to 200 waits of 10 ms, about 2 seconds for each child.
        for (int i = 0; i < 200 && !ended; ++i) {
            ended = waitpid(child, &status, WNOHANG) == child;
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended) {
            kill(child, SIGKILL);
            // Reaps the killed child so that no zombie is left.
            waitpid(child, &status, 0);
        }
    }
    // With both lists empty, the destructor's Stop after an explicit one does nothing.
    m_children.clear();
}
