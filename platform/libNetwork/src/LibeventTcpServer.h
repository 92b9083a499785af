// TcpServer over one libevent base and its loop thread.
#pragma once

#include "EventLoop.h"
#include "EventQueue.h"

#include <libNetwork/TcpServer.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct bufferevent;
struct evconnlistener;
struct sockaddr;

namespace libnetwork {

class LibeventTcpServer : public TcpServer {
public:
    LibeventTcpServer() = default;
    ~LibeventTcpServer() override;

    bool Start();

    int Listen(const std::string& address, int port) override;
    bool IsListening() const override;
    void Stop() override;
    int Wait(int ms) override;
    std::unique_ptr<NetEvent> TakeEvent() override;
    int Send(int connectionId, const char* data, int length) override;
    int SendShared(int connectionId, const SharedBytes& bytes) override;
    ConnectionHandle Resolve(int connectionId) override;
    int SendShared(const ConnectionHandle& connection, const SharedBytes& bytes) override;
    int SendPaced(int connectionId, const char* data, int length) override;
    int Close(int connectionId) override;
    std::string PeerAddress(int connectionId) override;
    void SetSlowReaderLimits(int maxPendingBytes, int maxBehindMs) override;

private:
    static void OnAccept(evconnlistener* listener, int fd, sockaddr* address, int length, void* self);
    static void OnRead(bufferevent* bev, void* connection);
    static void OnEvent(bufferevent* bev, short what, void* connection);
    static void OnLingerWritten(bufferevent* bev, void* connection);
    static void OnLingerEvent(bufferevent* bev, short what, void* connection);
    static void OnWritable(int fd, short what, void* connection);

    // Send and SendPaced: the caller's bytes copied into one shared block.
    int SendCopy(int connectionId, const char* data, int length, bool paced);
    // hold: a send that would wake the loop is written by the sender at the
    // end of its pass instead, when it is inside one.
    int SendTo(const std::shared_ptr<Connection>& connection, SharedBytes bytes, bool paced = false,
               bool hold = false);
    // Has the loop flush the connection: one wake-up for all connections
    // asked before it runs.
    void AskFlush(std::shared_ptr<Connection> connection);

    // Loop thread.
    int ListenInLoop(const std::string& address, int port);
    void StopInLoop();
    void Accept(int fd, const std::string& peer);
    void ReadAll(Connection& connection);
    void FlushAsked();
    void FlushInLoop(Connection& connection);
    // flush: what was sent before the close is still written (bounded by
    // kLingerSeconds); a dropped connection is cut at once.
    void CloseInLoop(int connectionId, bool flush);
    void EndLinger(Connection* connection);
    void SetReading(bool on);

    int NextId();
    std::shared_ptr<Connection> Find(int connectionId);

    EventLoop m_loop;
    EventQueue m_events;
    evconnlistener* m_listener = nullptr; // loop thread
    bool m_reading = true;                // loop thread: input is read
    // Loop thread: closed connections still writing what was sent before.
    std::map<Connection*, std::shared_ptr<Connection>> m_lingering;
    std::atomic<bool> m_listening{false};
    std::atomic<int> m_maxPending{kMaxPendingOutput};
    std::atomic<int> m_maxBehindMs{0};

    std::mutex m_flushMutex; // guards m_toFlush
    std::vector<std::shared_ptr<Connection>> m_toFlush;

    std::mutex m_mutex; // guards the members below
    std::map<int, std::shared_ptr<Connection>> m_connections;
    std::map<int, std::string> m_peers; // of the open connections
    std::set<int> m_liveIds; // open, or closed with the close event not yet taken
    int m_lastId = 0;
};

} // namespace libnetwork
