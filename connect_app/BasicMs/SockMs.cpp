/*
 * Wraps the socket calls for IPv4 and Unix domain sockets, from opening and binding to transfer
 * and address conversion. Addresses and ports passed as integers are in host byte order and are
 * converted on the way into and out of sockaddr_in. Result conventions differ: openers return 0 on
 * failure, the bind helpers return 1 or 0, and the accept helpers return -1 on failure. An
 * outgoing TCP connection starts in TcpConnect or TcpConnectByInt and is confirmed with
 * TcpConnectCheck.
 */
#include "SockMs.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/un.h>
#include <unistd.h>

#include "DebugMs.h"

namespace {

// Zero means failure here, so a socket that happens to get descriptor 0 is closed and reported as
// failed too.
int openSocket(const char* name, int domain, int type)
{
    int s = socket(domain, type, 0);
    if (s > 0)
        return s;
    MsDebugLine("%s:%d: %s failed! error(%s)\n", name, __LINE__, name, strerror(errno));
    if (s == 0)
        close(s);
    return 0;
}

int bindTo(int sock, uint32_t addressNetOrder, int port)
{
    struct sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = addressNetOrder;
    return bind(sock, reinterpret_cast<struct sockaddr*>(&a), sizeof a) == 0 ? 1 : 0;
}

int setFlag(int fd, bool nonBlocking)
{
    // The current flags are read first so that only O_NONBLOCK changes and the others survive.
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) < 0) {
        MsDebugLine("%s:%d: error:%s\n", nonBlocking ? "SetSockNoBlock" : "SetSockBlock", __LINE__, strerror(errno));
        return 0;
    }
    return 1;
}

void makeAddress(struct sockaddr_in* a, uint32_t ipHostOrder, uint16_t port)
{
    memset(a, 0, sizeof *a);
    a->sin_family = AF_INET;
    a->sin_port = htons(port);
    a->sin_addr.s_addr = htonl(ipHostOrder);
}

}  // namespace

extern "C" {

int UDPOpen(void) { return openSocket("UDPOpen", AF_INET, SOCK_DGRAM); }

int TCPOpen(void) { return openSocket("TCPOpen", AF_INET, SOCK_STREAM); }

int LocalDgramOpen(void) { return openSocket("LocalDgramOpen", AF_UNIX, SOCK_DGRAM); }

int LocalStreamOpen(void) { return openSocket("LocalStreamOpen", AF_UNIX, SOCK_STREAM); }

int BindPort(int sock, int port) { return bindTo(sock, htonl(INADDR_ANY), port); }

int BindPortAndAddr(int sock, int port, const char* address)
{
    struct in_addr in;
    if (address == nullptr || inet_pton(AF_INET, address, &in) != 1)
        return 0;
    return bindTo(sock, in.s_addr, port);
}

int BindPath(int sock, const char* path, struct sockaddr_un* record)
{
    // Refusing a path as long as sun_path leaves room for the terminator, so the strcpy below
    // fits.
    if (path == nullptr || record == nullptr || strlen(path) >= sizeof record->sun_path)
        return 0;
    // bind fails when the path already exists, for example from an earlier run, so the old entry
    // is removed first.
    unlink(path);
    memset(record, 0, sizeof *record);
    record->sun_family = AF_UNIX;
    strcpy(record->sun_path, path);
    return bind(sock, reinterpret_cast<struct sockaddr*>(record), sizeof *record) == 0 ? 1 : 0;
}

int SetSockBroadcast(int sock, int on)
{
    int v = on ? 1 : 0;
    return setsockopt(sock, SOL_SOCKET, SO_BROADCAST, &v, sizeof v) == 0 ? 1 : 0;
}

int SetSockNoBlock(int fd) { return setFlag(fd, true); }

int SetSockBlock(int fd) { return setFlag(fd, false); }

int SetSockReuse(int sock)
{
    int v = 1;
    return setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &v, sizeof v) == 0 ? 1 : 0;
}

// Returns the size read back from the kernel, which can differ from the request; Linux doubles the
// value and caps it, so asking for 65536 may report 131072.
int SetSockSendbuf(int sock, int size)
{
    setsockopt(sock, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    int got = 0;
    socklen_t len = sizeof got;
    getsockopt(sock, SOL_SOCKET, SO_SNDBUF, &got, &len);
    MsDebugText("%d set %d bytes\n", sock, got);
    return got;
}

int SetSockRecvbuf(int sock, int size)
{
    setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    int got = 0;
    socklen_t len = sizeof got;
    getsockopt(sock, SOL_SOCKET, SO_RCVBUF, &got, &len);
    MsDebugText("%d set %d bytes\n", sock, got);
    return got;
}

int SetSockBindToDevice(int, const char*) { return -1; }

int SetTcpSockNoDelay(int) { return 0; }

int GetSockAddr(int sock, struct sockaddr_in* address)
{
    socklen_t len = sizeof *address;
    memset(address, 0, sizeof *address);
    return getsockname(sock, reinterpret_cast<struct sockaddr*>(address), &len);
}

// Reports the local end of the socket, which tells the port the system picked after binding to
// port 0. On failure the outputs stay untouched.
int GetInfoByUsedSocket(int sock, uint32_t* ip, uint16_t* port)
{
    struct sockaddr_in a;
    int r = GetSockAddr(sock, &a);
    if (r != 0)
        return r;
    if (ip != nullptr)
        *ip = ntohl(a.sin_addr.s_addr);
    if (port != nullptr)
        *port = ntohs(a.sin_port);
    return 0;
}

int GetSockType(int sock)
{
    int type = -1;
    socklen_t len = sizeof type;
    getsockopt(sock, SOL_SOCKET, SO_TYPE, &type, &len);
    return type;
}

int GetSockSendBuf(int sock)
{
    int size = -1;
    socklen_t len = sizeof size;
    getsockopt(sock, SOL_SOCKET, SO_SNDBUF, &size, &len);
    return size;
}

int RecvfromMs(int sock, void* buffer, int size, struct sockaddr_in* from)
{
    socklen_t len = sizeof *from;
    memset(from, 0, sizeof *from);
    return static_cast<int>(recvfrom(sock, buffer, static_cast<size_t>(size), 0,
                                     reinterpret_cast<struct sockaddr*>(from), &len));
}

// The outputs are written only when at least one byte arrived; after an empty datagram or an error
// they keep their old values.
int Recvfrom2Ms(int sock, void* buffer, int size, uint32_t* ip, uint16_t* port)
{
    struct sockaddr_in from;
    int n = RecvfromMs(sock, buffer, size, &from);
    if (n > 0) {
        if (ip != nullptr)
            *ip = ntohl(from.sin_addr.s_addr);
        if (port != nullptr)
            *port = ntohs(from.sin_port);
    }
    return n;
}

int SendtoMs(int sock, const void* data, int length, const struct sockaddr_in* to)
{
    return static_cast<int>(sendto(sock, data, static_cast<size_t>(length), MSG_NOSIGNAL,
                                   reinterpret_cast<const struct sockaddr*>(to), sizeof *to));
}

int Sendto2Ms(int sock, const void* data, int length, uint32_t ip, uint16_t port)
{
    struct sockaddr_in to;
    makeAddress(&to, ip, port);
    return SendtoMs(sock, data, length, &to);
}

int Sendto3Ms(int sock, const void* data, int length, const char* address, uint16_t port)
{
    struct sockaddr_in to;
    if (IPPortToAddr(address, port, &to) != 1)
        return -1;
    return SendtoMs(sock, data, length, &to);
}

// MSG_NOSIGNAL makes a broken connection show up as an EPIPE error instead of a SIGPIPE, which by
// default ends the process.
int SendMs(int sock, const void* data, int length, int flags)
{
    return static_cast<int>(send(sock, data, static_cast<size_t>(length), flags | MSG_NOSIGNAL));
}

int RecvMs(int sock, void* buffer, int size, int flags)
{
    return static_cast<int>(recv(sock, buffer, static_cast<size_t>(size), flags));
}

int RecvMsgMs(int sock, struct iovec* vector, int count, struct sockaddr_in* from)
{
    struct msghdr msg;
    memset(&msg, 0, sizeof msg);
    memset(from, 0, sizeof *from);
    msg.msg_name = from;
    msg.msg_namelen = sizeof *from;
    msg.msg_iov = vector;
    msg.msg_iovlen = static_cast<size_t>(count);
    // With MSG_TRUNC the result is the datagram's full length even when the buffers are shorter:
    // 1500 bytes arriving into 1400 bytes of buffers return 1500 with 1400 stored. Compare the
    // result with the buffer total before using the data.
    ssize_t n = recvmsg(sock, &msg, MSG_TRUNC);
    if (n >= 0)
        return static_cast<int>(n);
    // -1 stands for nothing to read now or an interrupted call, so the caller may try again. Other
    // errors are logged and return 0, the same value an empty datagram gives.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return -1;
    MsDebugHere(__func__, __LINE__);
    perror("RecvMsgMs");
    return 0;
}

int SendMsgMs(int sock, const struct iovec* vector, int count, const struct sockaddr_in* to)
{
    struct msghdr msg;
    memset(&msg, 0, sizeof msg);
    msg.msg_name = const_cast<struct sockaddr_in*>(to);
    msg.msg_namelen = sizeof *to;
    msg.msg_iov = const_cast<struct iovec*>(vector);
    msg.msg_iovlen = static_cast<size_t>(count);
    return static_cast<int>(sendmsg(sock, &msg, MSG_NOSIGNAL));
}

void SocketCloseMs(int sock)
{
    // shutdown acts on the connection itself, even when the descriptor has duplicates, whereas
    // close only drops this one reference.
    shutdown(sock, SHUT_RDWR);
    close(sock);
}

void PairCloseMs(int pair[2])
{
    SocketCloseMs(pair[0]);
    SocketCloseMs(pair[1]);
    pair[0] = 0;
    pair[1] = 0;
}

// Returns 0 when connected at once, 1 while in progress and -1 on failure. The socket stays
// non-blocking afterwards. After 1, wait until the socket is writable and then call
// TcpConnectCheck.
int TcpConnectByInt(int sock, uint32_t ip, uint16_t port)
{
    struct sockaddr_in to;
    makeAddress(&to, ip, port);
    SetSockNoBlock(sock);
    if (connect(sock, reinterpret_cast<struct sockaddr*>(&to), sizeof to) == 0)
        return 0;
    return errno == EINPROGRESS ? 1 : -1;
}

int TcpConnect(int sock, const char* address, uint16_t port)
{
    struct in_addr in;
    if (address == nullptr || inet_pton(AF_INET, address, &in) != 1)
        return -1;
    return TcpConnectByInt(sock, ntohl(in.s_addr), port);
}

int TcpConnectCheck(int sock)
{
    int error = 0;
    socklen_t len = sizeof error;
    if (getsockopt(sock, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0)
        return 0;
    struct sockaddr_in peer;
    socklen_t plen = sizeof peer;
    // No pending error does not prove a connection: during the handshake SO_ERROR is 0 but
    // getpeername fails. A result of 0 therefore covers both pending and failed attempts.
    return getpeername(sock, reinterpret_cast<struct sockaddr*>(&peer), &plen) == 0 ? 1 : 0;
}

int TcpListenMs(int sock, int backlog) { return listen(sock, backlog) == 0 ? 1 : 0; }

int TcpAcceptMs(int sock) { return accept(sock, nullptr, nullptr); }

int TcpAccept2Ms(int sock, struct sockaddr_in* from)
{
    socklen_t len = sizeof *from;
    return accept(sock, reinterpret_cast<struct sockaddr*>(from), &len);
}

int TcpAccept3Ms(int sock, uint32_t* ip, uint16_t* port)
{
    struct sockaddr_in from;
    int s = TcpAccept2Ms(sock, &from);
    if (s >= 0) {
        if (ip != nullptr)
            *ip = ntohl(from.sin_addr.s_addr);
        if (port != nullptr)
            *port = ntohs(from.sin_port);
    }
    return s;
}

// The result is that of poll: positive when readable or in error, 0 on timeout, -1 on failure. The
// time is cut to whole milliseconds, so 1500 waits 1 ms and 999 does not wait at all.
int SocketRecvTimeout(int sock, int64_t microseconds)
{
    struct pollfd p;
    p.fd = sock;
    p.events = POLLIN;
    p.revents = 0;
    return poll(&p, 1, static_cast<int>(microseconds / 1000));
}

// A stream may accept only part of the data, so the count can be less than the sum of the buffers
// and the caller has to send the rest.
int TcpSendv(int sock, const struct iovec* vector, int count)
{
    struct msghdr msg;
    memset(&msg, 0, sizeof msg);
    msg.msg_iov = const_cast<struct iovec*>(vector);
    msg.msg_iovlen = static_cast<size_t>(count);
    return static_cast<int>(sendmsg(sock, &msg, MSG_NOSIGNAL));
}

void TcpCloseMs(int sock) { SocketCloseMs(sock); }

uint32_t GetLocalIP(const char* interfaceName)
{
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return 0;
    uint32_t ip = 0;
    for (struct ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET)
            continue;
        if (interfaceName != nullptr && strcmp(i->ifa_name, interfaceName) != 0)
            continue;
        ip = ntohl(reinterpret_cast<struct sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        break;
    }
    freeifaddrs(list);
    return ip;
}

// Family and port are filled in even when the address does not parse, so only the result tells
// whether the record is usable.
int IPPortToAddr(const char* address, uint16_t port, struct sockaddr_in* record)
{
    memset(record, 0, sizeof *record);
    record->sin_family = AF_INET;
    record->sin_port = htons(port);
    return (address != nullptr && inet_pton(AF_INET, address, &record->sin_addr) == 1) ? 1 : 0;
}

// The buffer needs 16 bytes for the longest address with its terminator; if it is too small, the
// result is 0 and port stays unwritten.
int AddrToIPPort(const struct sockaddr_in* record, char* address, int size, uint16_t* port)
{
    if (inet_ntop(AF_INET, &record->sin_addr, address, static_cast<socklen_t>(size)) == nullptr)
        return 0;
    if (port != nullptr)
        *port = ntohs(record->sin_port);
    return 1;
}

}
