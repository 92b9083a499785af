/*
 * Wraps one IPv4 socket descriptor for stream and datagram use, together with address helpers that
 * need no object. CreateSocket comes first, and Connect then opens the stream within a time limit
 * and clears m_closed, which Recv and Send check before they touch the descriptor. SendTo and
 * RecvFrom need only the descriptor, so they work without Connect. The waiting calls all go
 * through Wait. Send and receive calls leave errno in a member for the caller, except RecvFrom,
 * and CloseSocket or the destructor gives the descriptor up.
 */
#include "CSocketObject.h"

#include <ThreadLib/ThreadMutex.h>

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace netaccess_zul {

namespace {

// gethostbyname answers in static storage: one lookup at a time.
ThreadLib::ThreadMutex& g_hostent_call_mutex()
{
    static ThreadLib::ThreadMutex mutex;
    return mutex;
}

// poll takes a signed int. A timeout such as 3000000000 would turn negative in the conversion, and
// Wait would then not wait at all, so it is capped at INT_MAX.
int pollTimeout(unsigned int timeoutMs)
{
    return timeoutMs > static_cast<unsigned int>(INT_MAX) ? INT_MAX : static_cast<int>(timeoutMs);
}

bool digitsAndDotsOnly(const char* name)
{
    if (*name == '\0')
        return false;
    for (const char* c = name; *c != '\0'; ++c) {
        if ((*c < '0' || *c > '9') && *c != '.')
            return false;
    }
    return true;
}

}  // namespace

// Sockets on this platform need no start-up call, so there is nothing to do and the answer is
// true.
bool initializeWinsockIfNecessary()
{
    return true;
}

CSocketObject::CSocketObject()
{
    initializeWinsockIfNecessary();
}

CSocketObject::~CSocketObject()
{
    CloseSocket();
}

// An empty protocol name leaves protocol at 0, which lets the system choose the usual one for the
// type.
bool CSocketObject::CreateSocket(int family, int type, const std::string& protocolName)
{
    int protocol = 0;
    if (!protocolName.empty()) {
        // getprotobyname_r: the plain form answers in static storage.
        protoent entry{};
        protoent* found = nullptr;
        char buffer[1024];
        if (getprotobyname_r(protocolName.c_str(), &entry, buffer, sizeof(buffer), &found) != 0 || found == nullptr)
            return false;
        protocol = found->p_proto;
    }
    m_socket = ::socket(family, type, protocol);
    return m_socket != -1;
}

// address is also an output: a host name is replaced by the dotted address it resolved to, even if
// the connection then fails. A failure after that leaves the descriptor open until CloseSocket.
int CSocketObject::Connect(std::string& address, int port, unsigned int timeoutMs)
{
    if (address.empty() || port <= 0)
        return -1;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    std::string service = std::to_string(port);
    if (getaddrinfo(address.c_str(), service.c_str(), &hints, &results) != 0 || results == nullptr) {
        std::printf("[%s:%d]getaddrinfo failed!\n", "Connect", 601);
        return -1;
    }
    char dotted[128] = {};
    const auto* peer = reinterpret_cast<const sockaddr_in*>(results->ai_addr);
    inet_ntop(AF_INET, &peer->sin_addr, dotted, sizeof(dotted));
    address = dotted;

    // Non-blocking, so that connect returns at once with EINPROGRESS and the wait below can bound
    // the time.
    SetNonBlock(true);
    int rc = ::connect(m_socket, results->ai_addr, results->ai_addrlen);
    // Saved before freeaddrinfo, which may change errno.
    int connectError = errno;
    freeaddrinfo(results);
    if (rc != 0 && connectError != EINPROGRESS)
        return -1;
    // Writable also means "failed": a refusal that comes after connect
    // returned shows only in the pending error, so that is read too.
    if (Wait(POLLOUT, pollTimeout(timeoutMs)) <= 0 || IsError())
        return -1;
    m_closed = false;
    m_remoteIp = dotted;
    m_remotePort = port;
    std::string local;
    int localPort = 0;
    if (GetSocketAddress(m_socket, local, localPort)) {
        m_localIp = local;
        m_localPort = localPort;
    }
    // Back to blocking, so that later Recv and Send calls wait for the peer instead of failing
    // with EAGAIN.
    SetNonBlock(false);
    return 0;
}

// Returns -1 when nothing was open. Resetting m_socket keeps a second call, or the destructor,
// from closing a number the system may have given to another descriptor by then.
int CSocketObject::CloseSocket()
{
    int result = -1;
    if (m_socket != -1)
        result = ::close(m_socket);
    m_socket = -1;
    m_closed = true;
    return result;
}

bool CSocketObject::SetNonBlock(bool on)
{
    if (m_socket == -1)
        return false;
    int flags = fcntl(m_socket, F_GETFL, 0);
    if (flags < 0)
        flags = 0;
    return fcntl(m_socket, F_SETFL, on ? (flags | O_NONBLOCK) : 0) == 0;
}

// Reading SO_ERROR also clears it, so a pending error is reported once and a second call may find
// none.
bool CSocketObject::IsError() const
{
    if (m_socket == -1)
        return true;
    int error = 0;
    socklen_t length = sizeof(error);
    if (getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return true;
    return error != 0;
}

// Returns 0 when the peer has closed the stream. errno is stored after a success too, so
// m_recvError has a meaning only when the count is negative.
int CSocketObject::Recv(char* buffer, int size)
{
    m_recvError = 0;
    if (m_closed || m_socket == -1)
        return -1;
    int count = static_cast<int>(::recv(m_socket, buffer, static_cast<size_t>(size < 0 ? 0 : size), 0));
    m_recvError = errno;
    return count;
}

// May send fewer bytes than length; the caller has to go on with the rest from the returned count.
int CSocketObject::Send(const char* data, int length)
{
    m_sendError = 0;
    if (m_closed || m_socket == -1)
        return -1;
    // MSG_NOSIGNAL: a peer that closed must not end the process.
    int count = static_cast<int>(::send(m_socket, data, static_cast<size_t>(length < 0 ? 0 : length), MSG_NOSIGNAL));
    m_sendError = errno;
    return count;
}

int CSocketObject::SetReadBufferSize(unsigned int bytes)
{
    if (m_socket == -1)
        return -1;
    return setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes));
}

int CSocketObject::SetWriteBufferSize(unsigned int bytes)
{
    if (m_socket == -1)
        return -1;
    return setsockopt(m_socket, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof(bytes));
}

int CSocketObject::Wait(short events, int timeoutMs) const
{
    if (m_socket == -1)
        return -1;
    // poll, not select: a descriptor of 1024 or more overruns an fd_set.
    pollfd waiting{m_socket, events, 0};
    // A negative timeout would make poll wait without end, so it becomes 0, a plain check.
    int ready = ::poll(&waiting, 1, timeoutMs < 0 ? 0 : timeoutMs);
    if (ready < 0)
        return -1;
    // revents is not looked at: 1 also stands for an error or hang-up on the socket, which the
    // following read or SO_ERROR query then shows.
    return ready == 0 ? 0 : 1;
}

int CSocketObject::SelectRead(int timeoutMs)
{
    return Wait(POLLIN, timeoutMs);
}

int CSocketObject::SelectWrite(int timeoutMs)
{
    return Wait(POLLOUT, timeoutMs);
}

// address must be in dotted form, as inet_addr looks up no names.
int CSocketObject::SendTo(const char* data, unsigned int length, const char* address, int port)
{
    m_sendError = 0;
    if (m_socket == -1)
        return -1;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = inet_addr(address != nullptr ? address : "");
    peer.sin_port = htons(static_cast<uint16_t>(port));
    int count = static_cast<int>(
        ::sendto(m_socket, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&peer), sizeof(peer)));
    m_sendError = errno;
    return count;
}

// Gives 0 for a failed receive as well as for an empty datagram, and then leaves address and port
// alone; -1 means there is no socket. The address stays in network byte order while the port is
// converted to host order.
int CSocketObject::RecvFrom(char* buffer, unsigned int size, unsigned long& address, unsigned short& port)
{
    if (m_socket == -1)
        return -1;
    sockaddr_in peer{};
    socklen_t length = sizeof(peer);
    ssize_t count = ::recvfrom(m_socket, buffer, size, 0, reinterpret_cast<sockaddr*>(&peer), &length);
    if (count <= 0)
        return 0;
    address = peer.sin_addr.s_addr;
    port = ntohs(peer.sin_port);
    return static_cast<int>(count);
}

bool CSocketObject::GetSocketAddress(int descriptor, unsigned long& address, int& port)
{
    sockaddr_in local{};
    socklen_t length = sizeof(local);
    if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET)
        return false;
    address = local.sin_addr.s_addr;
    port = ntohs(local.sin_port);
    return true;
}

bool CSocketObject::GetSocketAddress(int descriptor, std::string& address, int& port)
{
    unsigned long numeric = 0;
    bool found = GetSocketAddress(descriptor, numeric, port);
    in_addr in{};
    in.s_addr = static_cast<in_addr_t>(numeric);
    char dotted[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &in, dotted, sizeof(dotted));
    address = dotted;
    return found;
}

bool CSocketObject::GetSocketIpAndPort(int descriptor, unsigned long& address, int& port)
{
    sockaddr_in local{};
    socklen_t length = sizeof(local);
    if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return false;
    address = ntohl(local.sin_addr.s_addr);
    port = ntohs(local.sin_port);
    return true;
}

bool CSocketObject::GetHostIpByName(const char* name, std::string& address)
{
    if (name == nullptr)
        return false;
    // A name of digits and dots is copied as it is, without a lookup or a check of its numbers.
    if (digitsAndDotsOnly(name)) {
        address = name;
        return true;
    }
    // Held until the bytes are formatted, because host points into the static storage that the
    // next lookup overwrites.
    ThreadLib::MutexGuard guard(g_hostent_call_mutex());
    hostent* host = gethostbyname(name);
    if (host == nullptr || host->h_addr_list == nullptr || host->h_addr_list[0] == nullptr || host->h_length < 4)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(host->h_addr_list[0]);
    char dotted[16];
    std::snprintf(dotted, sizeof(dotted), "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
    address = dotted;
    return true;
}

}  // namespace netaccess_zul
