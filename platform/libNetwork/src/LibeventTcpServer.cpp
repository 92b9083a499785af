/*
 * Accepts TCP connections on one loop thread and turns what happens on them into accept, data and
 * close events, which the owner collects through Wait and TakeEvent. Sends start on the caller's
 * thread: the connection is looked up under m_mutex, Connection::Send takes the bytes, and its
 * result decides whether a flush or a drop is posted to the loop. The listener, the reading flag
 * and the lingering connections belong to the loop thread, so public calls reach them through Run
 * or Post. The loop must be started before anything else, which TcpServer_Create does.
 */
#include "LibeventTcpServer.h"

#include "Connection.h"
#include "LibeventRuntime.h"
#include "PassWrites.h"

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <event2/listener.h>

#include <ThreadLib/PassEnd.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <climits>
#include <cstring>

namespace libnetwork {

namespace {

// The socket is closed by Connection::Shutdown, not on free.
constexpr int kBufferEventOptions = BEV_OPT_THREADSAFE | BEV_OPT_DEFER_CALLBACKS | BEV_OPT_UNLOCK_CALLBACKS;
// How long a closed connection may go on writing its last bytes.
constexpr int kLingerSeconds = 5;

} // namespace

LibeventTcpServer::~LibeventTcpServer()
{
    if (m_loop.Base() != nullptr) {
        m_loop.Run([this] {
            StopInLoop();
            std::map<int, std::shared_ptr<Connection>> connections;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Swapped out so that Shutdown runs without m_mutex held. No close events are
                // queued on this path.
                connections.swap(m_connections);
            }
            for (auto& entry : connections)
                entry.second->Shutdown();
            for (auto& entry : m_lingering)
                entry.second->Shutdown();
            m_lingering.clear();
            std::lock_guard<std::mutex> lock(m_flushMutex);
            m_toFlush.clear();
        });
    }
    m_loop.Stop();
}

bool LibeventTcpServer::Start()
{
    return m_loop.Start();
}

int LibeventTcpServer::Listen(const std::string& address, int port)
{
    int result = -1;
    // The lambda writes to a local by reference, so this relies on Run returning only after the
    // work is done.
    m_loop.Run([&] { result = ListenInLoop(address, port); });
    return result;
}

bool LibeventTcpServer::IsListening() const
{
    return m_listening.load();
}

void LibeventTcpServer::Stop()
{
    m_loop.Run([this] { StopInLoop(); });
}

int LibeventTcpServer::Wait(int ms)
{
    return m_events.Wait(ms);
}

std::unique_ptr<NetEvent> LibeventTcpServer::TakeEvent()
{
    auto event = m_events.Take();
    // An id becomes free only when its close event is taken. Until then NextId skips it, so events
    // still queued for a closed connection 7 cannot be mistaken for those of a new one.
    if (event && event->Type() == NET_EVENT_CLOSE) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_liveIds.erase(event->ConnectionId());
    }
    return event;
}

int LibeventTcpServer::Send(int connectionId, const char* data, int length)
{
    return SendCopy(connectionId, data, length, false);
}

int LibeventTcpServer::SendShared(int connectionId, const SharedBytes& bytes)
{
    return SendShared(Find(connectionId), bytes);
}

ConnectionHandle LibeventTcpServer::Resolve(int connectionId)
{
    return Find(connectionId);
}

int LibeventTcpServer::SendShared(const ConnectionHandle& connection, const SharedBytes& bytes)
{
    // A handle from another server is refused: a failed send drops the connection by id, and the
    // same number here may belong to a different connection.
    if (!bytes || !connection || connection->Owner() != this)
        return -1;
    if (bytes->empty())
        return 0;
    // Shared bytes are a stream's packets, sent one after the other from
    // the thread that read them: what a pass sends goes out in one write.
    return SendTo(connection, bytes, false, ThreadLib::PassEnd::InPass());
}

int LibeventTcpServer::SendPaced(int connectionId, const char* data, int length)
{
    return SendCopy(connectionId, data, length, true);
}

int LibeventTcpServer::SendCopy(int connectionId, const char* data, int length, bool paced)
{
    if (length < 0 || (length > 0 && data == nullptr))
        return -1;
    auto connection = Find(connectionId);
    // Looked up before the zero-length test, so an empty send to an unknown id gives -1, while one
    // to an open connection gives 0.
    if (!connection)
        return -1;
    if (length == 0)
        return 0;
    return SendTo(connection, std::make_shared<const std::vector<char>>(data, data + length), paced);
}

int LibeventTcpServer::SendTo(const std::shared_ptr<Connection>& connection, SharedBytes bytes, bool paced,
                              bool hold)
{
    // Size and id are read first because bytes is moved into Send below.
    int length = static_cast<int>(bytes->size());
    int connectionId = connection->Id();
    size_t pacedBound = paced ? static_cast<size_t>(kPacedPendingBytes) : 0;
    switch (connection->Send(std::move(bytes), static_cast<size_t>(m_maxPending.load()), m_maxBehindMs.load(),
                             pacedBound, hold)) {
    // A returned length means the connection accepted the bytes, not that they have been written.
    case Connection::SendResult::Queued:
        return length;
    case Connection::SendResult::Held:
        // The connection, not the server, is held: the pass may end after
        // the server has gone, and a shut-down connection writes nothing.
        if (!PassWrites::Hold(connection))
            connection->WriteHeld();
        return length;
    case Connection::SendResult::Flush:
        AskFlush(connection);
        return length;
    case Connection::SendResult::Overflow:
        // The peer stopped reading: drop it rather than hold the sender.
        m_loop.Post([this, connectionId] { CloseInLoop(connectionId, false); });
        return -2;
    // Both drops post the id, not the connection. If several sends fail before the loop runs, the
    // first CloseInLoop removes the entry and the rest find nothing, so a single close event
    // results.
    case Connection::SendResult::Failed:
        m_loop.Post([this, connectionId] { CloseInLoop(connectionId, false); });
        return -1;
    case Connection::SendResult::Closed:
        break;
    }
    return -1;
}

void LibeventTcpServer::AskFlush(std::shared_ptr<Connection> connection)
{
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(m_flushMutex);
        // A non-empty list means a FlushAsked is already on its way. If three connections ask
        // before the loop runs, only the first posts, and that one run takes all three.
        first = m_toFlush.empty();
        m_toFlush.push_back(std::move(connection));
    }
    if (first)
        m_loop.Post([this] { FlushAsked(); });
}

void LibeventTcpServer::FlushAsked()
{
    std::vector<std::shared_ptr<Connection>> batch;
    {
        std::lock_guard<std::mutex> lock(m_flushMutex);
        // Emptied under the lock, so a request arriving during the flushes below finds an empty
        // list and posts a new run.
        batch.swap(m_toFlush);
    }
    for (auto& connection : batch)
        FlushInLoop(*connection);
}

void LibeventTcpServer::FlushInLoop(Connection& connection)
{
    if (!connection.Flush())
        CloseInLoop(connection.Id(), false);
}

void LibeventTcpServer::OnWritable(int, short, void* connection)
{
    auto* conn = static_cast<Connection*>(connection);
    static_cast<LibeventTcpServer*>(conn->Owner())->FlushInLoop(*conn);
}

int LibeventTcpServer::Close(int connectionId)
{
    // The lookup happens later on the loop, so an unknown id also returns 0 and is then ignored.
    // For an open connection the owner still gets a close event.
    m_loop.Post([this, connectionId] { CloseInLoop(connectionId, true); });
    return 0;
}

void LibeventTcpServer::SetSlowReaderLimits(int maxPendingBytes, int maxBehindMs)
{
    // Values of zero or below restore the default byte limit and set the time limit to 0. SendTo
    // loads both on each call, so a change applies from the next send.
    m_maxPending.store(maxPendingBytes > 0 ? maxPendingBytes : kMaxPendingOutput);
    m_maxBehindMs.store(maxBehindMs > 0 ? maxBehindMs : 0);
}

int LibeventTcpServer::ListenInLoop(const std::string& address, int port)
{
    // The old listener goes before the new address is checked, so a failed call leaves the server
    // not listening and its open connections unread until a later Listen succeeds.
    StopInLoop();
    if (port < 0 || port > 65535)
        return -1;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Only numeric addresses are accepted, so no name lookup can block the loop thread. An empty
    // address becomes null, which together with AI_PASSIVE means the wildcard address.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    if (getaddrinfo(address.empty() ? nullptr : address.c_str(), service.c_str(), &hints, &found) != 0)
        return -1;
    m_listener = evconnlistener_new_bind(m_loop.Base(), &LibeventTcpServer::OnAccept, this,
                                         LEV_OPT_REUSEABLE | LEV_OPT_CLOSE_ON_FREE, -1, found->ai_addr,
                                         static_cast<int>(found->ai_addrlen));
    freeaddrinfo(found);
    if (m_listener == nullptr)
        return -1;
    SetReading(true);
    m_listening.store(true);
    return 0;
}

// Open connections stay open and can still be sent to; only accepting and reading stop.
// SetReading(true) resumes them after the next successful Listen.
void LibeventTcpServer::StopInLoop()
{
    if (m_listener != nullptr) {
        evconnlistener_free(m_listener);
        m_listener = nullptr;
    }
    m_listening.store(false);
    SetReading(false);
}

void LibeventTcpServer::SetReading(bool on)
{
    if (m_reading == on)
        return;
    m_reading = on;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& entry : m_connections) {
        if (on)
            bufferevent_enable(entry.second->Bev(), EV_READ);
        else
            bufferevent_disable(entry.second->Bev(), EV_READ);
    }
}

std::string LibeventTcpServer::PeerAddress(int connectionId)
{
    // The entry goes when the loop closes the connection, which is before the owner takes the
    // close event. An owner that needs the address at that point must have asked earlier.
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_peers.find(connectionId);
    return found == m_peers.end() ? std::string() : found->second;
}

namespace {

std::string NumericAddress(const sockaddr* address)
{
    char text[INET6_ADDRSTRLEN] = {};
    const void* bytes = nullptr;
    if (address != nullptr && address->sa_family == AF_INET)
        bytes = &reinterpret_cast<const sockaddr_in*>(address)->sin_addr;
    else if (address != nullptr && address->sa_family == AF_INET6)
        bytes = &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    // Gives the address without its port. An address that is null or neither IPv4 nor IPv6 yields
    // an empty string.
    if (bytes == nullptr || inet_ntop(address->sa_family, bytes, text, sizeof(text)) == nullptr)
        return {};
    return text;
}

} // namespace

void LibeventTcpServer::OnAccept(evconnlistener*, int fd, sockaddr* address, int, void* self)
{
    static_cast<LibeventTcpServer*>(self)->Accept(fd, NumericAddress(address));
}

void LibeventTcpServer::Accept(int fd, const std::string& peer)
{
    int on = 1;
    // Turns off Nagle's algorithm, so small writes do not wait for earlier ones to be
    // acknowledged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    bufferevent* bev = bufferevent_socket_new(m_loop.Base(), fd, kBufferEventOptions);
    if (bev == nullptr) {
        // No bufferevent has taken the descriptor, so it must be closed here or it would leak.
        evutil_closesocket(fd);
        return;
    }
    int id = NextId();
    auto connection = std::make_shared<Connection>(id, bev, this, &LibeventTcpServer::OnWritable);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connections[id] = connection;
        m_peers[id] = peer;
    }
    // Queued after the connection is in the map, so the owner can send as soon as it sees the
    // event, and before reading is enabled, so accept precedes any data.
    m_events.Push(std::make_unique<NetEvent>(NET_EVENT_ACCEPT, id, nullptr, 0));
    bufferevent_setcb(bev, &LibeventTcpServer::OnRead, nullptr, &LibeventTcpServer::OnEvent, connection.get());
    if (m_reading)
        bufferevent_enable(bev, EV_READ);
}

void LibeventTcpServer::OnRead(bufferevent*, void* connection)
{
    auto* conn = static_cast<Connection*>(connection);
    static_cast<LibeventTcpServer*>(conn->Owner())->ReadAll(*conn);
}

void LibeventTcpServer::OnEvent(bufferevent*, short what, void* connection)
{
    if ((what & (BEV_EVENT_EOF | BEV_EVENT_ERROR)) == 0)
        return;
    auto* conn = static_cast<Connection*>(connection);
    auto* server = static_cast<LibeventTcpServer*>(conn->Owner());
    // Bytes that came before the end are reported before the close.
    server->ReadAll(*conn);
    server->CloseInLoop(conn->Id(), false);
}

void LibeventTcpServer::ReadAll(Connection& connection)
{
    // Must drain the input: libevent calls back when new bytes arrive, so anything left here would
    // wait for the peer to send more.
    for (;;) {
        int length = 0;
        auto bytes = connection.Read(kReadPiece, &length);
        if (!bytes)
            return;
        m_events.Push(std::make_unique<NetEvent>(NET_EVENT_DATA, connection.Id(), std::move(bytes), length));
    }
}

void LibeventTcpServer::CloseInLoop(int connectionId, bool flush)
{
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_connections.find(connectionId);
        if (found == m_connections.end())
            return;
        // This copy keeps the connection alive once the map's reference is erased; OnEvent, for
        // one, passes in only an id and holds a raw pointer.
        connection = found->second;
        m_connections.erase(found);
        m_peers.erase(connectionId);
    }
    if (flush)
        connection->CloseForSending();
    if (flush && connection->PendingOutput() > 0) {
        bufferevent* bev = connection->Bev();
        bufferevent_disable(bev, EV_READ);
        // With a low mark of 0 the write callback comes only when the output buffer is empty, so
        // EndLinger does not cut off bytes still in it.
        bufferevent_setwatermark(bev, EV_WRITE, 0, 0);
        timeval limit{kLingerSeconds, 0};
        bufferevent_set_timeouts(bev, nullptr, &limit);
        bufferevent_setcb(bev, nullptr, &LibeventTcpServer::OnLingerWritten, &LibeventTcpServer::OnLingerEvent,
                          connection.get());
        // The connection has left m_connections, so this entry keeps it alive for the callbacks.
        // The key is the pointer because the id may be given out again while the old connection is
        // still writing.
        m_lingering[connection.get()] = connection;
    } else {
        connection->Shutdown();
    }
    m_events.Push(std::make_unique<NetEvent>(NET_EVENT_CLOSE, connectionId, nullptr, 0));
}

void LibeventTcpServer::OnLingerWritten(bufferevent*, void* connection)
{
    auto* conn = static_cast<Connection*>(connection);
    static_cast<LibeventTcpServer*>(conn->Owner())->EndLinger(conn);
}

// Any event ends the linger, be it the write timeout, an error or the peer's close, so what is not
// tested.
void LibeventTcpServer::OnLingerEvent(bufferevent*, short, void* connection)
{
    auto* conn = static_cast<Connection*>(connection);
    static_cast<LibeventTcpServer*>(conn->Owner())->EndLinger(conn);
}

void LibeventTcpServer::EndLinger(Connection* connection)
{
    auto found = m_lingering.find(connection);
    if (found == m_lingering.end())
        return;
    // Holds the object through Shutdown, since erasing the entry may drop the last other
    // reference.
    auto keep = found->second;
    m_lingering.erase(found);
    keep->Shutdown();
}

int LibeventTcpServer::NextId()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    do {
        // Ids stay positive: after INT_MAX comes 1. With m_lastId at 5 and 6 and 7 still live, the
        // result is 8.
        m_lastId = m_lastId == INT_MAX ? 1 : m_lastId + 1;
    } while (m_liveIds.count(m_lastId) != 0);
    m_liveIds.insert(m_lastId);
    return m_lastId;
}

std::shared_ptr<Connection> LibeventTcpServer::Find(int connectionId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_connections.find(connectionId);
    // The shared pointer lets a sender go on using the connection after the lock is released, even
    // if the loop closes it meanwhile.
    return found == m_connections.end() ? nullptr : found->second;
}

int TcpServer_Initialize()
{
    return LibeventRuntime::Prepare();
}

int TcpServer_Finalize()
{
    return 0;
}

std::unique_ptr<TcpServer> TcpServer_Create()
{
    auto server = std::make_unique<LibeventTcpServer>();
    if (!server->Start())
        return nullptr;
    return server;
}

} // namespace libnetwork
