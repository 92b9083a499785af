/*
 * Drains a set of sockets with a few threads, each polling its own share, and times packets as
 * they complete. Run empties a ready socket, adds to its byte count and, when there is a book,
 * passes the new bytes to Parse, which cuts them into packets and looks video frames up by
 * timestamp and size. Latencies gather in a vector local to the thread and are merged under a
 * mutex as it ends, so Stop joins before returning them.
 */
#include "FanOutReaders.h"

#include <TarvelProtocol/TarvelProtocol.h>

#include <fcntl.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr size_t kReadSize = 256 * 1024;
constexpr size_t kStreamHeader = 32;

} // namespace

FanOutReaders::FanOutReaders(std::vector<int> sockets, HandOverBook* book, int threads)
    : m_connections(new Connection[sockets.size()]), m_count(sockets.size()), m_book(book)
{
    for (size_t i = 0; i < m_count; ++i) {
        m_connections[i].fd = sockets[i];
        // Run reads a socket until EAGAIN; a blocking one would hold its thread there and starve
        // the others in its share.
        fcntl(sockets[i], F_SETFL, fcntl(sockets[i], F_GETFL) | O_NONBLOCK);
    }
    // At least one thread, at most one per socket: 8 threads for 3 sockets become 3, and no
    // sockets means no threads.
    int parts = threads < 1 ? 1 : threads;
    if (static_cast<size_t>(parts) > m_count)
        parts = static_cast<int>(m_count);
    for (int part = 0; part < parts; ++part)
        m_threads.emplace_back([this, part, parts] { Run(part, parts); });
}

FanOutReaders::~FanOutReaders()
{
    Stop();
    for (size_t i = 0; i < m_count; ++i)
        close(m_connections[i].fd);
}

std::vector<uint64_t> FanOutReaders::Bytes() const
{
    std::vector<uint64_t> bytes(m_count);
    for (size_t i = 0; i < m_count; ++i)
        bytes[i] = m_connections[i].bytes.load();
    return bytes;
}

int FanOutReaders::Closed() const
{
    int closed = 0;
    for (size_t i = 0; i < m_count; ++i)
        closed += m_connections[i].closed.load() ? 1 : 0;
    return closed;
}

void FanOutReaders::CountFromNow()
{
    m_countFrom.store(HandOverBook::Clock::now().time_since_epoch().count());
}

std::vector<double> FanOutReaders::Stop()
{
    // A second call, such as the destructor's after an explicit Stop, finds no threads to join and
    // returns the same latencies.
    m_stop = true;
    for (auto& thread : m_threads)
        thread.join();
    m_threads.clear();
    std::lock_guard<std::mutex> lock(m_latencyMutex);
    return m_latencies;
}

void FanOutReaders::Run(int part, int parts)
{
    int poller = epoll_create1(EPOLL_CLOEXEC);
    // With 3 parts, part 1 takes sockets 1, 4, 7 and so on. No socket is in two shares, so pending
    // and unfollowable need no lock.
    for (size_t i = static_cast<size_t>(part); i < m_count; i += static_cast<size_t>(parts)) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = i;
        epoll_ctl(poller, EPOLL_CTL_ADD, m_connections[i].fd, &event);
    }
    std::vector<char> buffer(kReadSize);
    std::vector<double> latencies;
    epoll_event events[64];
    while (!m_stop.load()) {
        int ready = epoll_wait(poller, events, 64, 20);
        for (int e = 0; e < ready; ++e) {
            Connection& connection = m_connections[events[e].data.u64];
            for (;;) {
                ssize_t got = read(connection.fd, buffer.data(), buffer.size());
                if (got > 0) {
                    // Taken before parsing, so the cost of Parse on these bytes stays out of their
                    // latency.
                    auto at = HandOverBook::Clock::now();
                    connection.bytes += static_cast<uint64_t>(got);
                    if (m_book != nullptr && !connection.unfollowable) {
                        connection.pending.append(buffer.data(), static_cast<size_t>(got));
                        Parse(connection, at, &latencies);
                    }
                    continue;
                }
                if (got < 0 && errno == EINTR)
                    continue;
                if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                    connection.closed = true;
                    // An ended socket stays readable and would keep waking the poller. The
                    // descriptor stays open until the destructor.
                    epoll_ctl(poller, EPOLL_CTL_DEL, connection.fd, nullptr);
                }
                break;
            }
        }
    }
    close(poller);
    std::lock_guard<std::mutex> lock(m_latencyMutex);
    m_latencies.insert(m_latencies.end(), latencies.begin(), latencies.end());
}

// Every whole packet of the connection: a video packet whose frame the book
// knows gives one latency, ending at the read that completed it.
void FanOutReaders::Parse(Connection& connection, HandOverBook::Clock::time_point at, std::vector<double>* latencies)
{
    std::string& pending = connection.pending;
    size_t offset = 0;
    while (offset < pending.size()) {
        const char* packet = pending.data() + offset;
        int available = static_cast<int>(pending.size() - offset);
        int length = tarvelprotocol::GetHttpPacketLength(packet, available);
        if (length < 0) {
            // Not a stream we can follow: count its bytes only.
            pending.clear();
            connection.unfollowable = true;
            return;
        }
        // The packet is incomplete: its bytes stay in pending until a later read brings the rest.
        if (length == 0)
            break;
        int head = tarvelprotocol::GetHttpLength(packet, available);
        size_t body = static_cast<size_t>(length - head);
        std::string header(packet, static_cast<size_t>(head));
        // The size test covers the read at body offset 16 and the subtraction below, which would
        // wrap for a shorter body.
        if (header.find("video/h264") != std::string::npos && body >= kStreamHeader) {
            uint32_t timeStamp = 0;
            std::memcpy(&timeStamp, packet + head + 16, sizeof(timeStamp));
            HandOverBook::Clock::time_point handed;
            // A body of 1032 bytes is looked up with size 1000.
            auto key = HandOverBook::Key(timeStamp, static_cast<uint32_t>(body - kStreamHeader));
            auto from = HandOverBook::Clock::time_point(HandOverBook::Clock::duration(m_countFrom.load()));
            if (m_book->Find(key, &handed) && handed >= from)
                latencies->push_back(std::chrono::duration<double, std::micro>(at - handed).count());
        }
        offset += static_cast<size_t>(length);
    }
    pending.erase(0, offset);
}
