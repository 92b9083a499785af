/*
 * Keeps one outgoing TCP connection on a libevent loop thread and reports received data and the
 * connection's end through an event queue. Connect opens the socket on the caller's thread, then
 * sets up the Connection on the loop. Received bytes take one of two paths, chosen at Connect: the
 * loop reads them into blocks and queues these as data events, or the owner calls Read on a
 * duplicate descriptor. On both paths a failed connection ends in CloseInLoop on the loop thread.
 * Send copies the shared pointer under m_mutex, so the Connection outlives a close that happens
 * meanwhile.
 */
#include "LibeventTcpClient.h"

#include "Connection.h"
#include "LibeventRuntime.h"

#include <event2/bufferevent.h>
#include <event2/event.h>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

namespace libnetwork {

namespace {

// The socket is closed by Connection::Shutdown, not on free.
constexpr int kBufferEventOptions = BEV_OPT_THREADSAFE | BEV_OPT_DEFER_CALLBACKS | BEV_OPT_UNLOCK_CALLBACKS;
// How long Disconnect waits for queued bytes to be written.
constexpr int kFlushLimitMs = 2000;
// Reads of one wake-up before the loop serves its other work.
constexpr int kReadsPerWake = 16;
// Blocks kept for reuse; the rest of what comes back is freed.
constexpr size_t kSpareBlocks = 16;

// Waits for a non-blocking connect to finish; true when it succeeded.
bool FinishConnect(int fd, int timeoutMs)
{
    // The deadline is fixed once, so a poll interrupted by a signal goes on with the time left,
    // not with the full timeout again.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd entry{fd, POLLOUT, 0};
        int ready = poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        // A refused connect makes the socket writable too; only SO_ERROR tells it from a
        // successful one.
        int error = 0;
        socklen_t length = sizeof(error);
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            return false;
        return error == 0;
    }
}

} // namespace

LibeventTcpClient::~LibeventTcpClient()
{
    Disconnect();
}

int LibeventTcpClient::ConnectSocket(const std::string& address, int port, int timeoutMs)
{
    if (port <= 0 || port > 65535 || address.empty())
        return -1;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    if (getaddrinfo(address.c_str(), service.c_str(), &hints, &found) != 0)
        return -1;
    // A name may give several addresses (::1 and 127.0.0.1): the first that
    // connects wins.
    int connected = -1;
    for (addrinfo* candidate = found; candidate != nullptr && connected < 0; candidate = candidate->ai_next) {
        // Non-blocking from the start, so that FinishConnect can bound the connect and later
        // writes do not stall the loop.
        int fd = socket(candidate->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        int result = connect(fd, candidate->ai_addr, candidate->ai_addrlen);
        // Each address gets the full timeout: two silent addresses with timeoutMs 3000 can take
        // about 6 seconds, name lookup not counted.
        if (result == 0 || (errno == EINPROGRESS && FinishConnect(fd, timeoutMs)))
            connected = fd;
        else
            close(fd);
    }
    freeaddrinfo(found);
    if (connected < 0)
        return -1;
    int on = 1;
    setsockopt(connected, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    return connected;
}

int LibeventTcpClient::Connect(const std::string& address, int port, int timeoutMs)
{
    // Ends the previous connection and its loop thread first, so the members set below are not
    // shared with a running loop.
    Disconnect();
    m_events.Clear();
    int fd = ConnectSocket(address, port, timeoutMs);
    if (fd < 0)
        return -1;
    if (m_ownerReads.load()) {
        // The owner reads from a descriptor of its own for the same socket. When the loop closes
        // fd, the number the owner is using stays valid and cannot be given to another file.
        m_readFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        m_readEnded = false;
        if (m_readFd < 0) {
            close(fd);
            return -1;
        }
    }
    if (!m_loop.Start()) {
        CloseReadFd();
        close(fd);
        return -1;
    }
    bool made = false;
    m_loop.Run([&] {
        bufferevent* bev = bufferevent_socket_new(m_loop.Base(), fd, kBufferEventOptions);
        if (bev == nullptr) {
            // No Connection owns the socket yet, so it is closed here; from the next step on,
            // Connection::Shutdown closes it.
            close(fd);
            return;
        }
        auto connection = std::make_shared<Connection>(0, bev, this, &LibeventTcpClient::OnWritable);
        // No read or write callback: bytes are read from the socket directly, by the loop's own
        // event or by the owner, and the bufferevent serves for output and errors.
        bufferevent_setcb(bev, nullptr, nullptr, &LibeventTcpClient::OnEvent, this);
        if (m_readFd < 0)
            m_readEvent = event_new(m_loop.Base(), fd, EV_READ | EV_PERSIST, &LibeventTcpClient::OnReadable, this);
        if (m_readFd < 0 && (m_readEvent == nullptr || event_add(m_readEvent, nullptr) != 0)) {
            if (m_readEvent != nullptr)
                event_free(m_readEvent);
            m_readEvent = nullptr;
            connection->Shutdown();
            return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connection = connection;
        made = true;
    });
    if (!made) {
        m_loop.Stop();
        CloseReadFd();
        return -1;
    }
    m_connected.store(true);
    return 0;
}

void LibeventTcpClient::Disconnect()
{
    if (m_loop.Base() == nullptr)
        return;
    FlushBeforeClose();
    // The owner asked for this close, so no close event is queued for it.
    m_loop.Run([this] { CloseInLoop(false); });
    // One more pass lets deferred callbacks of the freed bufferevent run and
    // release it before the loop ends.
    m_loop.Run([] {});
    m_loop.Stop();
    m_events.Clear();
    CloseReadFd();
}

void LibeventTcpClient::CloseReadFd()
{
    if (m_readFd >= 0)
        close(m_readFd);
    m_readFd = -1;
}

bool LibeventTcpClient::IsConnected() const
{
    return m_connected.load();
}

void LibeventTcpClient::FlushBeforeClose()
{
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        connection = m_connection;
    }
    if (!connection)
        return;
    // Moves queued bytes to the bufferevent's output, which the loop drains while this thread
    // polls PendingOutput. If the loop closes the connection meanwhile, the pending count is 0 and
    // the wait ends.
    connection->CloseForSending();
    // What was sent before (a logout, say) still goes out, for a bounded time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFlushLimitMs);
    for (;;) {
        size_t pending = 0;
        m_loop.Run([&] { pending = connection->PendingOutput(); });
        if (pending == 0 || std::chrono::steady_clock::now() >= deadline)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int LibeventTcpClient::Send(const char* data, int length)
{
    if (data == nullptr || length <= 0)
        return -1;
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        connection = m_connection;
    }
    if (!connection)
        return -1;
    // The data is copied, so the caller may reuse its buffer on return. The last 0 sets no time
    // bound: only the amount of unsent output can make the connection overflow.
    auto result = connection->Send(std::make_shared<const std::vector<char>>(data, data + length), kMaxPendingOutput, 0);
    if (result == Connection::SendResult::Queued)
        return length;
    // A client sends little: it writes at once rather than wake the loop.
    if (result == Connection::SendResult::Flush && connection->Flush())
        return length;
    // Posted because the connection may be shut down only on the loop thread, and Send can run on
    // another. CloseInLoop does nothing if the connection is gone by then.
    if (result == Connection::SendResult::Flush || result == Connection::SendResult::Failed)
        m_loop.Post([this] { CloseInLoop(true); });
    return -1;
}

void LibeventTcpClient::OnWritable(int, short, void* connection)
{
    auto* conn = static_cast<Connection*>(connection);
    if (!conn->Flush())
        static_cast<LibeventTcpClient*>(conn->Owner())->CloseInLoop(true);
}

void LibeventTcpClient::SetOwnerReads(bool on)
{
    // Connect reads the flag when it opens a socket; a connection already made keeps its way of
    // reading.
    m_ownerReads.store(on);
}

int LibeventTcpClient::Read(char* buffer, int size)
{
    if (m_readFd < 0 || m_readEnded || buffer == nullptr || size <= 0)
        return -1;
    // Returns the byte count, 0 when nothing is there yet, and -1 once the stream has ended;
    // recv's own 0 means the end and so falls through to the close below.
    ssize_t got = recv(m_readFd, buffer, static_cast<size_t>(size), MSG_DONTWAIT);
    if (got > 0)
        return static_cast<int>(got);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return 0;
    // The end of the stream, or a failed socket: the loop closes the
    // connection and reports it, unless it has done so already.
    m_readEnded = true;
    m_loop.Post([this] { CloseInLoop(true); });
    return -1;
}

int LibeventTcpClient::Wait(int ms)
{
    if (m_readFd < 0 || m_readEnded)
        return m_events.Wait(ms);
    // An event already queued, such as a close, is reported before any sleep on the socket.
    if (m_events.Wait(0) > 0)
        return 1;
    pollfd entry{m_readFd, POLLIN, 0};
    int ready = poll(&entry, 1, ms);
    if (ready < 0 && errno != EINTR)
        return -1;
    // A close from the loop thread that came meanwhile counts as well.
    return ready > 0 ? 1 : m_events.Wait(0);
}

std::unique_ptr<NetEvent> LibeventTcpClient::TakeEvent()
{
    return m_events.Take();
}

void LibeventTcpClient::Recycle(std::unique_ptr<NetEvent> event)
{
    // Blocks go back into the list with no size kept, and ReadAll fills them up to kReadBlock
    // bytes: only events that came from this client may be handed in.
    if (!event || event->Type() != NET_EVENT_DATA)
        return;
    std::unique_ptr<char[]> block = event->TakeData();
    if (!block)
        return;
    std::lock_guard<std::mutex> lock(m_spareMutex);
    m_spare.push_back(std::move(block));
}

std::unique_ptr<char[]> LibeventTcpClient::TakeBlock()
{
    std::unique_ptr<char[]> block;
    // Declared outside the lock's scope, so the extra blocks are freed after m_spareMutex is
    // released and Recycle is not held up by it.
    std::vector<std::unique_ptr<char[]>> surplus;
    {
        std::lock_guard<std::mutex> lock(m_spareMutex);
        if (!m_spare.empty()) {
            block = std::move(m_spare.back());
            m_spare.pop_back();
        }
        // With 20 spare blocks, one is taken for the caller, 3 go to surplus and 16 stay.
        while (m_spare.size() > kSpareBlocks) {
            surplus.push_back(std::move(m_spare.back()));
            m_spare.pop_back();
        }
    }
    if (!block)
        block.reset(new char[kReadBlock]);
    return block;
}

void LibeventTcpClient::OnReadable(int, short, void* self)
{
    auto* client = static_cast<LibeventTcpClient*>(self);
    if (!client->ReadAll())
        client->CloseInLoop(true);
}

void LibeventTcpClient::OnEvent(bufferevent*, short what, void* self)
{
    if ((what & (BEV_EVENT_EOF | BEV_EVENT_ERROR)) == 0)
        return;
    auto* client = static_cast<LibeventTcpClient*>(self);
    // Bytes that came before the end are queued first, so the owner finds their data events ahead
    // of the close event.
    client->ReadAll();
    client->CloseInLoop(true);
}

bool LibeventTcpClient::ReadAll()
{
    if (m_readEvent == nullptr)
        return false;
    evutil_socket_t fd = event_get_fd(m_readEvent);
    // After 16 full blocks the loop turns to its other work. The read event is persistent and
    // level-triggered, so it fires again for what is left in the socket.
    for (int i = 0; i < kReadsPerWake; ++i) {
        std::unique_ptr<char[]> block = TakeBlock();
        ssize_t got = recv(fd, block.get(), kReadBlock, MSG_DONTWAIT);
        if (got > 0) {
            // The block itself moves into the event, without a copy; Recycle brings it back once
            // the owner is done with it.
            m_events.Push(std::make_unique<NetEvent>(NET_EVENT_DATA, 0, std::move(block), static_cast<int>(got)));
            // A short read emptied the socket.
            if (got < kReadBlock)
                return true;
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(m_spareMutex);
            m_spare.push_back(std::move(block));
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return true;
        return false;
    }
    return true;
}

void LibeventTcpClient::CloseInLoop(bool report)
{
    // The event must leave the base before Shutdown closes the descriptor it watches.
    if (m_readEvent != nullptr) {
        event_free(m_readEvent);
        m_readEvent = nullptr;
    }
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Taking the pointer out makes the close happen once: a failed send and a failed read may
        // both ask for it, but the second finds no connection and reports nothing.
        connection.swap(m_connection);
    }
    if (!connection)
        return;
    connection->Shutdown();
    // Cleared before the event is queued, so an owner that takes the close event already sees
    // IsConnected return false.
    m_connected.store(false);
    if (report)
        m_events.Push(std::make_unique<NetEvent>(NET_EVENT_CLOSE, 0, nullptr, 0));
}

int TcpClient_Initialize()
{
    return LibeventRuntime::Prepare();
}

int TcpClient_Finalize()
{
    // Prepare's setup is process-wide and meant to last, so there is nothing to undo here.
    return 0;
}

std::unique_ptr<TcpClient> TcpClient_Create()
{
    // Prepare does its work once and then repeats its result, so a client can be created without
    // TcpClient_Initialize.
    if (LibeventRuntime::Prepare() != 0)
        return nullptr;
    return std::make_unique<LibeventTcpClient>();
}

} // namespace libnetwork
