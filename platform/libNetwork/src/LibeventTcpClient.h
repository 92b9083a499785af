// TcpClient over a libevent base of its own, run while connected.
#pragma once

#include "EventLoop.h"
#include "EventQueue.h"

#include <libNetwork/TcpClient.h>
#include <libNetwork/TcpServer.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

struct bufferevent;
struct event;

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
    void SetOwnerReads(bool on) override;
    int Read(char* buffer, int size) override;
    int Wait(int ms) override;
    std::unique_ptr<NetEvent> TakeEvent() override;
    void Recycle(std::unique_ptr<NetEvent> event) override;

    // Received bytes are handed on in blocks of this size.
    static constexpr int kReadBlock = 64 * 1024;

private:
    static int ConnectSocket(const std::string& address, int port, int timeoutMs);
    static void OnReadable(int fd, short what, void* self);
    static void OnEvent(bufferevent* bev, short what, void* self);
    static void OnWritable(int fd, short what, void* connection);
    // Loop thread: reads what the socket holds; false once the connection
    // ended (the close is reported).
    bool ReadAll();
    std::unique_ptr<char[]> TakeBlock();
    void FlushBeforeClose();
    void CloseReadFd();
    void CloseInLoop(bool report);

    EventLoop m_loop;
    EventQueue m_events;
    std::mutex m_mutex; // guards m_connection
    std::shared_ptr<Connection> m_connection;
    std::atomic<bool> m_connected{false};
    // The socket is read here, not through the bufferevent (whose reads
    // stop at 4 KiB): one read and one event per block. Loop thread only.
    event* m_readEvent = nullptr;
    // Blocks handed back by the owner; the loop thread reuses them and frees
    // any beyond what it keeps, so they are not freed across threads.
    std::mutex m_spareMutex;
    std::vector<std::unique_ptr<char[]>> m_spare;
    // Owner-read mode: the owner's own descriptor of the socket, closed only
    // by Disconnect, so that a close on the loop thread (a failed send)
    // never leaves the owner reading a number the process gives out again.
    std::atomic<bool> m_ownerReads{false};
    int m_readFd = -1;
    bool m_readEnded = false; // owner's thread
};

} // namespace libnetwork
