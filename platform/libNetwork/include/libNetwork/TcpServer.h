// TCP server object: listens on one address and port at a time, reports
// accepts, closes and received bytes as events in the order they happen, and
// sends to its connections from any thread.
//
// Connection ids start at 1 and are not handed out again while the close
// event of their earlier connection has not been taken. Every connection
// gets exactly one close event. Each Send call's bytes go out as one unit,
// never interleaved with another call's; a connection whose unsent output
// would pass its bound (16 MiB unless set), or has not drained for the set
// time, is dropped (closed) instead of blocking the sender. A connection
// that a paced send has reached is instead held to its reader's pace.
#pragma once

#include <libNetwork/NetEvent.h>

#include <memory>
#include <string>
#include <vector>

namespace libnetwork {

using SharedBytes = std::shared_ptr<const std::vector<char>>;

// An open connection, held by a sender that sends to it often: found once
// instead of by its id at every send. Holding it keeps no connection open;
// once the connection is closed, sends to it are refused.
class Connection;
using ConnectionHandle = std::shared_ptr<Connection>;

class TcpServer {
public:
    virtual ~TcpServer() = default;

    // Starts listening (the address may be empty for every local address).
    // 0 on success, negative when the address cannot be bound. Connections
    // kept from before a Stop are read again.
    virtual int Listen(const std::string& address, int port) = 0;
    virtual bool IsListening() const = 0;
    // Stops accepting. Open connections stay open; their input is not read
    // until the next Listen, and sending to them goes on.
    virtual void Stop() = 0;

    // Waits up to ms milliseconds (negative: no limit) for an event: > 0 an
    // event is ready, 0 none came.
    virtual int Wait(int ms) = 0;
    // The oldest event, or null.
    virtual std::unique_ptr<NetEvent> TakeEvent() = 0;

    // Queues the bytes for the connection: the length queued, 0 for an empty
    // send, -1 when the connection is not open or was dropped before, -2
    // when this send found its reader too far behind and dropped it.
    virtual int Send(int connectionId, const char* data, int length) = 0;
    // As Send, with bytes that are not copied: every connection they are
    // sent to holds the same buffer until it has written them. The bytes
    // must not change once handed over. Sent inside a worker's pass
    // (ThreadLib::PassEnd), sends wait for the pass's end (up to three
    // megabytes queued), where each connection's go out in one gathered
    // write, by the sending thread or by the loop.
    virtual int SendShared(int connectionId, const SharedBytes& bytes) = 0;
    // The handle of an open connection, null when it is not open.
    virtual ConnectionHandle Resolve(int connectionId) = 0;
    // As SendShared, to a resolved connection.
    virtual int SendShared(const ConnectionHandle& connection, const SharedBytes& bytes) = 0;
    // As Send, for a stream whose reader sets the pace (a download goes as
    // fast as its reader takes it): waits while the connection holds more
    // than kPacedPendingBytes unsent, and from the first such send on the
    // connection is no longer dropped for the bytes it holds, only once its
    // reader has taken none for the slow-reader time. The wait ends at
    // that drop and at the connection's close.
    virtual int SendPaced(int connectionId, const char* data, int length) = 0;
    // Bounds for a reader that falls behind: the most unsent bytes, and
    // how long its output may stay undrained (0: no time bound).
    virtual void SetSlowReaderLimits(int maxPendingBytes, int maxBehindMs) = 0;
    // Closes the connection; its close event follows. 0, also when it is
    // already closed.
    virtual int Close(int connectionId) = 0;
    // The numeric address of the connection's peer ("127.0.0.1"), "" when
    // the connection is not open.
    virtual std::string PeerAddress(int connectionId) = 0;
};

// Once per process before the first object (results may be ignored): makes
// libevent thread-aware and ignores SIGPIPE, which a write to a closed peer
// would raise.
int TcpServer_Initialize();
int TcpServer_Finalize();
// A server object, or null when the event loop cannot be set up. Destroying
// it closes every connection without further events.
std::unique_ptr<TcpServer> TcpServer_Create();

// The most unsent bytes a connection may hold.
constexpr int kMaxPendingOutput = 16 * 1024 * 1024;
// The unsent bytes above which a paced send waits for the reader.
constexpr int kPacedPendingBytes = 1024 * 1024;

} // namespace libnetwork
