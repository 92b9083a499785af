/*
 * Reads commands from standard input and from clients of a Unix stream socket, with one thread for
 * each input, and writes the handler's answer back to where the command came from. Every input
 * runs the same read loop; the accept loop adds a thread for each connection to a list guarded by
 * the mutex. All waits are short polls, so each loop notices the stop flag, and Stop joins the
 * threads before it closes the listening socket. The handler is called without a lock, so it must
 * bear calls from several threads at once.
 */
#include "LineServer.h"

#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace devicesim {

namespace {

constexpr int kWakeMs = 100;
constexpr size_t kMaxLine = 4096;

// One write may take only part of the text, so this goes on from where the last one ended.
bool writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

LineServer::LineServer(Handler handler) : m_handler(std::move(handler)) {}

LineServer::~LineServer()
{
    Stop();
}

void LineServer::ReadStandardInput()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_threads.emplace_back([this] { Serve(0, 1); });
}

bool LineServer::Listen(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its ending zero, which the copy below includes.
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        std::fprintf(stderr, "devicesim: control socket path too long: %s\n", path.c_str());
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ::unlink(path.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 16) != 0) {
        std::fprintf(stderr, "devicesim: cannot listen on %s: %s\n", path.c_str(), std::strerror(errno));
        ::close(fd);
        return false;
    }
    // Both members are set before the thread starts, because the accept loop reads the socket
    // without the mutex.
    m_path = path;
    m_listen = fd;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_threads.emplace_back([this] { AcceptLoop(); });
    return true;
}

void LineServer::Stop()
{
    m_stop.store(true);
    // Connection threads may be added while the accept loop runs to its end.
    for (;;) {
        std::list<std::thread> threads;
        {
            // The list is swapped out so that the joins run without the mutex: the accept loop may
            // need it to add a last connection before it can end.
            std::lock_guard<std::mutex> lock(m_mutex);
            threads.swap(m_threads);
        }
        if (threads.empty())
            break;
        for (std::thread& thread : threads)
            thread.join();
    }
    if (m_listen >= 0) {
        ::close(m_listen);
        ::unlink(m_path.c_str());
        m_listen = -1;
    }
}

void LineServer::AcceptLoop()
{
    while (!m_stop.load()) {
        pollfd waiting{m_listen, POLLIN, 0};
        if (::poll(&waiting, 1, kWakeMs) <= 0)
            continue;
        int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_threads.emplace_back([this, fd] {
            Serve(fd, fd);
            ::close(fd);
        });
    }
}

void LineServer::Serve(int in, int out)
{
    std::string pending;
    char chunk[512];
    while (!m_stop.load()) {
        pollfd waiting{in, POLLIN, 0};
        int ready = ::poll(&waiting, 1, kWakeMs);
        if (ready < 0)
            return;
        if (ready == 0)
            continue;
        ssize_t n = ::read(in, chunk, sizeof(chunk));
        if (n <= 0)
            return;
        pending.append(chunk, static_cast<size_t>(n));
        size_t end;
        // One read may bring several lines or part of one; the unfinished rest stays in pending
        // for the next read.
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty())
                continue;
            if (!writeAll(out, m_handler(line) + "\n"))
                return;
        }
        if (pending.size() > kMaxLine && !writeAll(out, "error: line too long\n"))
            return;
        if (pending.size() > kMaxLine)
            pending.clear();
    }
}

}  // namespace devicesim
