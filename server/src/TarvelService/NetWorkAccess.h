// The listener: a thread over the TCP server object that turns its accept,
// close and data events into queue records for the server thread, keeps the
// set of open connections, and is the only way bytes reach a client.
#pragma once

#include "DataQueue.h"

#include <ThreadLib/ReadWriteMutex.h>
#include <ThreadLib/Thread.h>
#include <libNetwork/TcpServer.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace netservice_tarvel {

class NetWorkAccess : public ThreadLib::Thread {
public:
    // A reader this far behind (unsent bytes, or time its output has not
    // drained) is dropped as a slow reader.
    static constexpr int kSlowReaderBytes = 4 * 1024 * 1024;
    static constexpr int kSlowReaderMs = 5000;

    explicit NetWorkAccess(DataQueue* queue);
    ~NetWorkAccess() override;

    int ServerStart(const std::string& address, int port);
    int ServerStop();
    bool ExistConnid(int connid);
    // Sends when the connection is open (the TCP server's result), else 0.
    // Called from any thread; each call's bytes go out as one unit.
    int SendData(int connid, const char* data, int length);
    // The connection's handle for a sender that sends to it often, null
    // when it is not open.
    libnetwork::ConnectionHandle Resolve(int connid);
    // As SendData, to a resolved connection (connid names it in the log),
    // with bytes shared by every connection they go to.
    int SendShared(const libnetwork::ConnectionHandle& connection, int connid, const libnetwork::SharedBytes& bytes);
    // As SendData, for a recorded stream its client paces: the call waits
    // while the client is behind instead of dropping it, and the client is
    // dropped only once it takes nothing for the slow-reader time.
    int SendPaced(int connid, const char* data, int length);
    void SetSlowReaderLimits(int maxBytes, int maxBehindMs);
    // Closes a connection whose byte stream cannot be read on; its close
    // event follows as for any other.
    int CloseConnection(int connid);
    // The numeric address of the connection's peer, "" when it is not open.
    std::string PeerAddress(int connid);

    void Repetition() override;

private:
    void HandleData(libnetwork::NetEvent& event);
    void HandleAccept(int connid);
    void HandleClose(int connid);

    std::string m_address;
    int m_port = 0;
    std::map<int, int> m_open;
    ThreadLib::ReadWriteMutex m_openLock;
    DataQueue* m_queue;
    std::unique_ptr<libnetwork::TcpServer> m_server;
    bool m_started = false;
    int64_t m_lastRunningLine;
    // Listener thread: connections whose data the queue refused; the rest
    // of their stream is dropped until their close.
    std::set<int> m_dropping;
};

} // namespace netservice_tarvel
