/*
 * Runs a TCP server on loopback, with one thread that accepts connections and one reader thread
 * per connection. A reader gathers bytes until a whole packet is there, records it as a Request
 * under m_mutex, wakes WaitFor and then runs the current script. Scripts run under m_running but
 * without m_mutex, so they can call Send, Count and the other methods that lock m_mutex
 * themselves. Peers stay in m_peers until destruction, so a connection number keeps its meaning
 * after that connection ends. The free functions at the end build answers to pass to Send.
 */
#include "ScriptedServer.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

namespace tarvel_test {

// Held through unique_ptr, so its address stays the same when m_peers grows; the reader thread and
// PeerAt's callers keep raw pointers to it.
struct ScriptedServer::Peer {
    int fd = -1;
    int index = 0;
    std::thread reader;
    std::mutex sendMutex;
};

ScriptedServer::ScriptedServer()
{
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    // sin_port stays zero, so bind takes a free port from the kernel and getsockname reads back
    // which one it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    listen(m_listen, 16);
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

ScriptedServer::~ScriptedServer()
{
    // Joining the accept thread first means that m_peers can no longer grow, so the loop needs no
    // lock. For a peer, shutdown wakes a blocked recv, and the descriptor is closed only after its
    // reader has ended, so the reader never uses a reused number.
    m_stop = true;
    m_acceptThread.join();
    close(m_listen);
    for (auto& peer : m_peers) {
        shutdown(peer->fd, SHUT_RDWR);
        peer->reader.join();
        close(peer->fd);
    }
}

void ScriptedServer::SetScript(Script script)
{
    std::lock_guard<std::mutex> running(m_running);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_script = std::move(script);
}

void ScriptedServer::AcceptLoop()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        // The 20 ms timeout lets the loop see m_stop soon even if nobody connects; a plain
        // blocking accept would hang the destructor's join.
        if (poll(&p, 1, 20) <= 0)
            continue;
        int fd = accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        auto peer = std::make_unique<Peer>();
        peer->fd = fd;
        peer->index = static_cast<int>(m_peers.size());
        Peer* raw = peer.get();
        m_peers.push_back(std::move(peer));
        raw->reader = std::thread([this, raw] { ReadLoop(raw); });
        m_changed.notify_all();
    }
}

void ScriptedServer::ReadLoop(Peer* peer)
{
    std::string buffer;
    char chunk[65536];
    for (;;) {
        ssize_t n = recv(peer->fd, chunk, sizeof(chunk), 0);
        if (n <= 0)
            return;
        buffer.append(chunk, static_cast<size_t>(n));
        for (;;) {
            // TCP keeps no packet borders: one recv may bring half a packet or several. With 350
            // bytes holding packets of 150 and 200, this loop runs twice, then waits for more. If
            // header is 120 and whole is 150, the body is the 30 bytes from offset 120.
            int header = tarvelprotocol::GetHttpLength(buffer.data(), static_cast<int>(buffer.size()));
            int whole = tarvelprotocol::GetHttpPacketLength(buffer.data(), static_cast<int>(buffer.size()));
            if (header <= 0 || whole <= 0)
                break;
            Request request;
            request.connection = peer->index;
            request.contentType = tarvelprotocol::GetContentType(buffer.data(), whole);
            request.authorization = tarvelprotocol::GetAuthorization(buffer.data(), header);
            request.body = buffer.substr(static_cast<size_t>(header), static_cast<size_t>(whole - header));
            // A body that does not decode is still recorded, with an empty name and seq 0.
            if (TiXmlDocument* document = tarvelprotocol::Decode(request.body.c_str())) {
                request.name = tarvelprotocol::GetRequestNameDecode(document);
                request.seq = tarvelprotocol::GetSeqnumberDecode(document);
                request.token = tarvelprotocol::GetTokenDecode(document);
                tarvelprotocol::ReleaseTiXmlDocument(document);
            }
            buffer.erase(0, static_cast<size_t>(whole));
            Script script;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(request);
                script = m_script;
                m_changed.notify_all();
            }
            if (script) {
                // One script runs at a time, across all connections. A script must not call
                // SetScript, which would lock m_running again on the same thread.
                std::lock_guard<std::mutex> running(m_running);
                script(*this, request);
            }
        }
    }
}

ScriptedServer::Peer* ScriptedServer::PeerAt(int connection)
{
    // Any number out of range, not just -1, means the newest peer: with two peers, 5 gives the
    // second.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_peers.empty())
        return nullptr;
    if (connection < 0 || connection >= static_cast<int>(m_peers.size()))
        return m_peers.back().get();
    return m_peers[static_cast<size_t>(connection)].get();
}

void ScriptedServer::Send(const std::string& bytes, int connection)
{
    Peer* peer = PeerAt(connection);
    if (peer == nullptr)
        return;
    // Keeps packets sent by two threads from mixing, since one packet may take several send calls.
    std::lock_guard<std::mutex> lock(peer->sendMutex);
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(peer->fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

void ScriptedServer::CloseConnection(int connection)
{
    Peer* peer = PeerAt(connection);
    if (peer != nullptr)
        shutdown(peer->fd, SHUT_RDWR);
}

std::vector<Request> ScriptedServer::Requests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

int ScriptedServer::Count(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const Request& r : m_requests)
        n += r.name == name ? 1 : 0;
    return n;
}

int ScriptedServer::Connections()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_peers.size());
}

bool ScriptedServer::WaitFor(const std::string& name, int times, int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Counts from the server's start, so requests that came before the call count too; false means
    // the time ran out.
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] {
        int n = 0;
        for (const Request& r : m_requests)
            n += r.name == name ? 1 : 0;
        return n >= times;
    });
}

std::string Packet(const std::string& contentType, const std::string& body, int status)
{
    return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Error") + "\r\nContent-Type: "
        + contentType + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string XmlAnswer(const std::string& name, unsigned int seq, const std::string& inner)
{
    return Packet(tarvelprotocol::kContentTypeXml,
                  "<?xml version=\"1.0\" ?><servercommandservice><response><name>" + name + "</name><seq>"
                      + std::to_string(seq) + "</seq>" + inner + "</response></servercommandservice>");
}

std::string Encoded(const std::function<int(char*, int)>& encode, int size)
{
    std::vector<char> buffer(static_cast<size_t>(size));
    int length = encode(buffer.data(), size);
    return length > 0 ? std::string(buffer.data(), static_cast<size_t>(length)) : std::string();
}

std::string LoginAnswer(int result, const std::string& token, unsigned int seq)
{
    return Encoded([&](char* b, int s) { return tarvelprotocol::GetLoginRespEncode(result, token, seq, b, s); });
}

} // namespace tarvel_test
