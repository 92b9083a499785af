// A listening socket on 127.0.0.1 that accepts one connection, so a test can
// play the far end of a channel byte by byte.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace qdzul_test {

class LoopbackPeer {
public:
    LoopbackPeer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(m_listen, 4);
        socklen_t length = sizeof(address);
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~LoopbackPeer()
    {
        Close();
        ::close(m_listen);
    }

    int Port() const { return m_port; }

    bool Accept(int timeoutMs = 60000)
    {
        pollfd waiting{m_listen, POLLIN, 0};
        if (::poll(&waiting, 1, timeoutMs) <= 0)
            return false;
        m_peer = ::accept(m_listen, nullptr, nullptr);
        return m_peer >= 0;
    }

    // Reads what the near end has sent, once something came: a device
    // answers a request only after it has it.
    bool ReceiveRequest(int timeoutMs = 60000)
    {
        pollfd waiting{m_peer, POLLIN, 0};
        if (::poll(&waiting, 1, timeoutMs) <= 0)
            return false;
        char bytes[4096];
        return ::recv(m_peer, bytes, sizeof(bytes), 0) > 0;
    }

    void Send(const std::vector<char>& bytes)
    {
        ::send(m_peer, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    void Close()
    {
        if (m_peer >= 0)
            ::close(m_peer);
        m_peer = -1;
    }

private:
    int m_listen = -1;
    int m_peer = -1;
    int m_port = 0;
};

}  // namespace qdzul_test
