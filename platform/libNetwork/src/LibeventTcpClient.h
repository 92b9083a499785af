// TcpClient over a libevent base of its own, run while connected.
#pragma once

#include "EventLoop.h"
#include "EventQueue.h"

#include <libNetwork/TcpClient.h>
#include <libNetwork/TcpServer.h>

#include <atomic>
#include <memory>
#include <mutex>

struct bufferevent;

namespace libnetwork {

class Connection;

class LibeventTcpClient : public TcpClient {
public:
    LibeventTcpClient() = default;
    ~LibeventTcpClient() override;

    int Connect(const std::string& address, int port, int timeoutMs) override;
    void Disconnect() override;
    bool IsConnected() const override;
    int Send(const char* data, int length) override;
    int Wait(int ms) override;
    std::unique_ptr<NetEvent> TakeEvent() override;

private:
    static int ConnectSocket(const std::string& address, int port, int timeoutMs);
    static void OnRead(bufferevent* bev, void* self);
    static void OnEvent(bufferevent* bev, short what, void* self);
    static void OnWritable(int fd, short what, void* connection);
    void ReadAll();
    void FlushBeforeClose();
    void CloseInLoop(bool report);

    EventLoop m_loop;
    EventQueue m_events;
    std::mutex m_mutex; // guards m_connection
    std::shared_ptr<Connection> m_connection;
    std::atomic<bool> m_connected{false};
};

} // namespace libnetwork
