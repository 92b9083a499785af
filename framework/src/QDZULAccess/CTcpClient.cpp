/*
 * Opens a TCP connection within a bounded time. The text overload makes a fresh socket and a peer
 * address, then hands over to the sockaddr overload, which connects in non-blocking mode and waits
 * with poll. The limit passes between them in m_waitTime, so the sockaddr overload called alone
 * uses the value already held there.
 */
#include "CTcpClient.h"

#include <Logsmith/Logsmith.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

namespace netaccess_zul {

bool CTcpClient::Connect(const char* address, int port, unsigned waitMs)
{
    Close();
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_socket < 0) {
        Jw_Write_Log(600, "Connect", "socket failed!\n");
        return false;
    }
    // No SO_NOSIGPIPE here: every send passes MSG_NOSIGNAL instead.
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(port));
    if (address == nullptr || inet_pton(AF_INET, address, &peer.sin_addr) != 1)
        peer.sin_addr.s_addr = INADDR_NONE;
    m_waitTime = waitMs;
    return Connect(reinterpret_cast<const sockaddr*>(&peer), sizeof(peer));
}

bool CTcpClient::Connect(const sockaddr* address, int length)
{
    if (m_socket < 0) {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_socket < 0) {
            Jw_Write_Log(600, "Connect", "socket failed!\n");
            return false;
        }
    }
    SetNoBlock(true);
    int rc = ::connect(m_socket, address, static_cast<socklen_t>(length));
    if (rc != 0) {
        if (errno != EINPROGRESS)
            return false;
        // poll, not select: a descriptor of 1024 or more overruns an fd_set.
        pollfd writable{m_socket, POLLOUT, 0};
        // poll takes an int, and a negative one means no limit, so a wait of 3000000000 ms is cut
        // to INT32_MAX.
        int waitMs = m_waitTime > static_cast<uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(m_waitTime);
        int ready = ::poll(&writable, 1, waitMs);
        if (ready <= 0) {
            Jw_Write_Log(600, "Connect", "select timeout error!\n");
            return false;
        }
        // Writable also means "failed": a refused connection shows only in
        // the socket's pending error.
        int error = 0;
        socklen_t errorLength = sizeof(error);
        if (::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &errorLength) != 0 || error != 0)
            return false;
    }
    // Blocking mode comes back only on success.
    SetNoBlock(false);
    return true;
}

}  // namespace netaccess_zul
