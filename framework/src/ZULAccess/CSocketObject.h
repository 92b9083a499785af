// One IPv4 socket descriptor and a small socket toolkit. The plug-in uses it
// to test, before a login, that a device answers on its port within the
// wait time.
#pragma once

#include <string>

namespace netaccess_zul {

// Nothing to initialise on this platform; true.
bool initializeWinsockIfNecessary();

class CSocketObject {
public:
    CSocketObject();
    virtual ~CSocketObject();
    CSocketObject(const CSocketObject&) = delete;
    CSocketObject& operator=(const CSocketObject&) = delete;

    // A protocol name that is not empty is looked up first; one that is not
    // found makes no socket. True when a descriptor was made.
    bool CreateSocket(int family, int type, const std::string& protocolName);
    // Non-blocking connect waited for up to timeoutMs: 0 when the peer
    // accepted, -1 otherwise. A resolved name is written back into address
    // as dotted numbers. The socket stays open in every case.
    int Connect(std::string& address, int port, unsigned int timeoutMs);
    // Closes the descriptor: the result of close, -1 without one.
    int CloseSocket();

    void SetSocket(int descriptor) { m_socket = descriptor; }
    int GetSocketFD() const { return m_socket; }
    bool IsClosed() const { return m_closed; }
    bool SetNonBlock(bool on);
    // True without a socket or with a pending socket error.
    bool IsError() const;

    int Recv(char* buffer, int size);
    int Send(const char* data, int length);
    int SetReadBufferSize(unsigned int bytes);
    int SetWriteBufferSize(unsigned int bytes);
    int GetRecvLastError() const { return m_recvError; }
    int GetSendLastError() const { return m_sendError; }
    // 1 ready, 0 time-out, -1 failure or no socket.
    int SelectRead(int timeoutMs);
    int SelectWrite(int timeoutMs);
    int SendTo(const char* data, unsigned int length, const char* address, int port);
    // The sender's address in network byte order, its port in host order;
    // 0 for an empty datagram or a receive error.
    int RecvFrom(char* buffer, unsigned int size, unsigned long& address, unsigned short& port);

    std::string GetRemoteIP() const { return m_remoteIp; }
    std::string GetLocalIP() const { return m_localIp; }
    void SetRemoteIP(const std::string& address) { m_remoteIp = address; }
    void SetLocalIP(const std::string& address) { m_localIp = address; }
    int GetRemotePort() const { return m_remotePort; }
    int GetLocalPort() const { return m_localPort; }
    void SetRemotePort(int port) { m_remotePort = port; }
    void SetLocalPort(int port) { m_localPort = port; }

    // The descriptor's local IPv4 name: address in network order, port in
    // host order; false when it has none or it is not IPv4.
    bool GetSocketAddress(int descriptor, unsigned long& address, int& port);
    bool GetSocketAddress(int descriptor, std::string& address, int& port);
    // As above without the family test, the address in host order.
    static bool GetSocketIpAndPort(int descriptor, unsigned long& address, int& port);
    // Dotted text of a name; a name of digits and dots is taken as it is.
    static bool GetHostIpByName(const char* name, std::string& address);

private:
    int Wait(short events, int timeoutMs) const;

    int m_socket = -1;
    bool m_closed = false;
    std::string m_remoteIp;
    std::string m_localIp;
    int m_remotePort = 0;
    int m_localPort = 0;
    int m_recvError = 0;
    int m_sendError = 0;
};

}  // namespace netaccess_zul
