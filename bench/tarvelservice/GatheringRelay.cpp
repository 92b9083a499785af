/*
 * Relays one byte stream to many loopback clients from a single thread, sharing one queue of
 * pieces among them. Start builds the socket pairs and the thread; Feed pushes bytes into the
 * source, ReadSource queues them, and WriteClient sends each client as many queued pieces as fit
 * in one gathered call. Pieces are numbered from the start of the stream: m_base is the number of
 * the oldest one held, and a client's next and offset say where it has got to. Release drops what
 * the live clients have passed, and the source is left unread while too much is queued.
 */
#include "GatheringRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace {

// Both keys sit at the top of the range, clear of the client indexes that share the same epoll
// field.
constexpr uint64_t kWakeKey = UINT64_MAX;
constexpr uint64_t kSourceKey = UINT64_MAX - 1;
constexpr size_t kMaxPieces = IOV_MAX;
constexpr size_t kReadSize = 256 * 1024;

int Listen(int* port)
{
    // The port is left at 0, so the kernel picks a free one and getsockname reports it.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 64) != 0
        || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

// A connected pair over loopback: *outer the connecting end, the accepted
// end returned non-blocking; -1 on failure.
int Pair(int listener, int port, int* outer)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // The listener's backlog completes the connection, so one thread can connect first and accept
    // afterwards.
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    int inner = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (inner < 0) {
        close(fd);
        return -1;
    }
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    setsockopt(inner, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    *outer = fd;
    return inner;
}

} // namespace

GatheringRelay::~GatheringRelay()
{
    Stop();
}

bool GatheringRelay::Start(int n, std::vector<int>* clients)
{
    int port = 0;
    int listener = Listen(&port);
    if (listener < 0)
        return false;
    m_poller = epoll_create1(EPOLL_CLOEXEC);
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_sourceIn = Pair(listener, port, &m_sourceOut);
    for (int i = 0; i < n && m_poller >= 0 && m_wake >= 0 && m_sourceIn >= 0; ++i) {
        int client = -1;
        int relayEnd = Pair(listener, port, &client);
        if (relayEnd < 0)
            break;
        // The outer ends belong to the caller, even when Start fails later; the relay closes just
        // its own ends.
        clients->push_back(client);
        Client added;
        added.fd = relayEnd;
        m_clients.push_back(added);
    }
    close(listener);
    if (static_cast<int>(m_clients.size()) != n)
        return false;
    Watch(m_wake, kWakeKey, EPOLLIN);
    Watch(m_sourceIn, kSourceKey, EPOLLIN);
    // Registered with no events: a client is written to directly, and EPOLLOUT is asked for once
    // its socket is full.
    for (size_t i = 0; i < m_clients.size(); ++i)
        Watch(m_clients[i].fd, i, 0);
    m_buffer.resize(kReadSize);
    m_thread = std::thread([this] { Run(); });
    return true;
}

bool GatheringRelay::Feed(const char* data, size_t length)
{
    size_t sent = 0;
    while (sent < length) {
        // This end is blocking, so once the relay stops reading and the socket buffers fill, Feed
        // waits here. MSG_NOSIGNAL turns a broken connection into an error return instead of
        // SIGPIPE.
        ssize_t wrote = send(m_sourceOut, data + sent, length - sent, MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        sent += static_cast<size_t>(wrote);
    }
    return true;
}

void GatheringRelay::EndFeed()
{
    if (m_sourceOut >= 0)
        shutdown(m_sourceOut, SHUT_RDWR);
}

void GatheringRelay::Stop()
{
    m_stop = true;
    if (m_thread.joinable()) {
        uint64_t one = 1;
        // Wakes the thread from epoll_wait at once rather than after its timeout. The flag is set
        // first so that the woken loop sees it, and the join comes before the closes because the
        // thread uses these descriptors.
        ssize_t ignored = write(m_wake, &one, sizeof(one));
        (void)ignored;
        m_thread.join();
    }
    for (Client& client : m_clients)
        close(client.fd);
    m_clients.clear();
    for (int* fd : {&m_poller, &m_wake, &m_sourceIn, &m_sourceOut}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
    m_pieces.clear();
    m_queuedBytes = 0;
}

void GatheringRelay::Run()
{
    epoll_event events[64];
    while (!m_stop.load()) {
        int ready = epoll_wait(m_poller, events, 64, 100);
        for (int e = 0; e < ready; ++e) {
            uint64_t key = events[e].data.u64;
            if (key == kWakeKey)
                continue;
            if (key == kSourceKey) {
                m_sourceEnded = !ReadSource();
                continue;
            }
            Client& client = m_clients[key];
            client.blocked = false;
            // Interest goes off again, since a writable socket would otherwise end every wait at
            // once. The write itself happens in the pass below, after the source has been read, so
            // fresh pieces go out in the same round.
            Watch(client.fd, key, 0);
        }
        for (Client& client : m_clients) {
            if (!client.blocked && !client.failed)
                WriteClient(client);
        }
        // Comes before the limit is tested, so that bytes just written to all clients no longer
        // count against it.
        Release();
        // The source waits while the slowest client is too far behind.
        bool read = !m_sourceEnded && m_queuedBytes <= kMaxBehindBytes;
        if (read != m_reading)
            Watch(m_sourceIn, kSourceKey, read ? static_cast<uint32_t>(EPOLLIN) : 0u);
        m_reading = read;
    }
}

bool GatheringRelay::ReadSource()
{
    // False means the source ended or failed. The limit is tested before each read, so the queue
    // can pass it by up to one buffer.
    while (m_queuedBytes <= kMaxBehindBytes) {
        ssize_t got = recv(m_sourceIn, m_buffer.data(), m_buffer.size(), MSG_DONTWAIT);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (got <= 0)
            return false;
        m_pieces.emplace_back(m_buffer.data(), static_cast<size_t>(got));
        m_queuedBytes += static_cast<size_t>(got);
    }
    return true;
}

void GatheringRelay::WriteClient(Client& client)
{
    iovec pieces[kMaxPieces];
    uint64_t end = m_base + m_pieces.size();
    while (client.next < end) {
        size_t count = 0;
        size_t total = 0;
        size_t offset = client.offset;
        // Only the first piece starts part way in. With m_base 10, next 12 and offset 100, a
        // 500-byte piece at index 2 gives its last 400 bytes, and later pieces go whole.
        for (uint64_t s = client.next; s < end && count < kMaxPieces; ++s, ++count) {
            const std::string& piece = m_pieces[static_cast<size_t>(s - m_base)];
            pieces[count].iov_base = const_cast<char*>(piece.data()) + offset;
            pieces[count].iov_len = piece.size() - offset;
            total += pieces[count].iov_len;
            offset = 0;
        }
        msghdr message{};
        message.msg_iov = pieces;
        message.msg_iovlen = count;
        ssize_t written = sendmsg(client.fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written < 0 && errno == EINTR)
            continue;
        // The key is the client's index in m_clients, so that vector must not change while the
        // thread runs.
        uint64_t key = static_cast<uint64_t>(&client - m_clients.data());
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            client.blocked = true;
            Watch(client.fd, key, EPOLLOUT);
            return;
        }
        if (written < 0) {
            client.failed = true;
            epoll_ctl(m_poller, EPOLL_CTL_DEL, client.fd, nullptr);
            return;
        }
        // Moves past what the socket took.
        size_t left = static_cast<size_t>(written);
        // With pieces of 300 and 500 bytes, offset 100 and 350 written, the first piece takes 200
        // and the client ends at offset 150 of the second. A piece written exactly to its end
        // moves next on, so offset stays below the piece's size.
        while (left > 0) {
            size_t rest = m_pieces[static_cast<size_t>(client.next - m_base)].size() - client.offset;
            if (left < rest) {
                client.offset += left;
                break;
            }
            left -= rest;
            client.offset = 0;
            ++client.next;
        }
        // A short write means the socket is full, so wait for room. After a full one the loop goes
        // on with pieces beyond kMaxPieces.
        if (static_cast<size_t>(written) < total) {
            client.blocked = true;
            Watch(client.fd, key, EPOLLOUT);
            return;
        }
    }
}

void GatheringRelay::Watch(int fd, uint64_t key, uint32_t events)
{
    epoll_event event{};
    event.events = events;
    event.data.u64 = key;
    // A descriptor not yet registered makes the change fail, and is then added.
    if (epoll_ctl(m_poller, EPOLL_CTL_MOD, fd, &event) != 0)
        epoll_ctl(m_poller, EPOLL_CTL_ADD, fd, &event);
}

void GatheringRelay::Release()
{
    // Clients at 7, 9 and 12 with m_base 5 let pieces 5 and 6 go. Failed clients hold nothing
    // back, and with no live client the whole queue is dropped.
    uint64_t written = UINT64_MAX;
    for (const Client& client : m_clients) {
        if (!client.failed)
            written = std::min(written, client.next);
    }
    while (!m_pieces.empty() && m_base < written) {
        m_queuedBytes -= m_pieces.front().size();
        m_pieces.pop_front();
        ++m_base;
    }
}
