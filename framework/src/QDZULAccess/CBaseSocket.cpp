/*
 * Wraps one TCP descriptor: options, time-outs, sending, receiving and closing. m_socket is -1
 * while there is no connection, and the methods test for that before they touch the kernel, so
 * they can be called in either state. Time-outs are remembered in the object as well as applied to
 * an open socket.
 */
#include "CBaseSocket.h"

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace netaccess_zul {

namespace {

bool setTimeOut(int socket, int option, unsigned long ms)
{
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(ms / 1000);
    tv.tv_usec = 0;
    return setsockopt(socket, SOL_SOCKET, option, &tv, sizeof(tv)) == 0;
}

}  // namespace

CBaseSocket::~CBaseSocket()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

bool CBaseSocket::Close()
{
    if (m_socket >= 0) {
        ::close(m_socket);
        // Marks the descriptor as gone, so that the destructor does not close a number the system
        // may have given out again.
        m_socket = -1;
    }
    return true;
}

void CBaseSocket::Shutdown()
{
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
}

// Linux does not keep this option set for good, so it has to be requested again after later
// receives.
void CBaseSocket::AcknowledgeNow()
{
    int on = 1;
    if (m_socket >= 0)
        setsockopt(m_socket, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof(on));
}

bool CBaseSocket::SetSendBuff(int size)
{
    if (m_socket >= 0)
        setsockopt(m_socket, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
    return true;
}

bool CBaseSocket::SetRecvBuff(int size)
{
    if (m_socket >= 0)
        setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    return true;
}

bool CBaseSocket::SetRecvTimeOut(unsigned long ms)
{
    m_recvTimeOut = ms;
    if (m_socket >= 0)
        setTimeOut(m_socket, SO_RCVTIMEO, ms);
    return true;
}

bool CBaseSocket::SetSendTimeOut(unsigned long ms)
{
    m_sendTimeOut = ms;
    if (m_socket >= 0)
        setTimeOut(m_socket, SO_SNDTIMEO, ms);
    return true;
}

bool CBaseSocket::SetNoDelay(bool)
{
    return true;
}

bool CBaseSocket::SetNoBlock(bool on)
{
    if (m_socket < 0)
        return true;
    m_noBlock = on;
    // Reads the flags first so that the other status flags survive the change.
    int flags = fcntl(m_socket, F_GETFL, 0);
    if (flags < 0)
        return true;
    fcntl(m_socket, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK));
    return true;
}

bool CBaseSocket::Send(const char* data, int length)
{
    if (m_socket < 0 || length < 0)
        return false;
    // MSG_NOSIGNAL: a peer that has closed must give an error, not SIGPIPE.
    ssize_t sent = ::send(m_socket, data, static_cast<size_t>(length), MSG_NOSIGNAL);
    // A short send counts as failure; the rest is not sent from here.
    return sent == length;
}

// False covers both an orderly close by the peer (received is 0) and an error or time-out
// (received is -1, reason in errno).
bool CBaseSocket::Recv(char* buffer, int size, int& received)
{
    if (m_socket < 0) {
        received = -1;
        errno = EBADF;
        return false;
    }
    ssize_t n = ::recv(m_socket, buffer, static_cast<size_t>(size), 0);
    received = static_cast<int>(n);
    return n > 0;
}

// Loops because TCP may deliver ten bytes as four and then six. A failure part way returns -1, and
// the number of bytes already stored is lost to the caller.
int CBaseSocket::RecvFull(char* buffer, int size)
{
    int done = 0;
    while (done < size) {
        int received = 0;
        if (!Recv(buffer + done, size - done, received))
            return -1;
        done += received;
    }
    return size;
}

int CBaseSocket::SetReadBufferSize(unsigned size)
{
    if (m_socket < 0)
        return -1;
    int value = static_cast<int>(size);
    return setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &value, sizeof(value));
}

int CBaseSocket::SetWriteBufferSize(unsigned size)
{
    if (m_socket < 0)
        return -1;
    int value = static_cast<int>(size);
    return setsockopt(m_socket, SOL_SOCKET, SO_SNDBUF, &value, sizeof(value));
}

int CBaseSocket::GetReadBufferSize()
{
    if (m_socket < 0)
        return -1;
    int value = 0;
    socklen_t length = sizeof(value);
    if (getsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &value, &length) != 0)
        return -1;
    // Linux reports twice the size that was set, because it counts its own bookkeeping in.
    return value;
}

}  // namespace netaccess_zul
