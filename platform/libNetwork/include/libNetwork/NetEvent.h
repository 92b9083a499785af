// One event of a TCP server or client object: a connection accepted, a
// connection closed, or bytes received.
#pragma once

#include <memory>

namespace libnetwork {

enum NetEventType {
    NET_EVENT_NONE = 0,
    NET_EVENT_ACCEPT = 1, // server objects only
    NET_EVENT_CLOSE = 2,  // the peer closed, the connection failed or it was closed
    NET_EVENT_DATA = 3,
};

class NetEvent {
public:
    NetEvent(int type, int connectionId, std::unique_ptr<char[]> data, int length);
    NetEvent(const NetEvent&) = delete;
    NetEvent& operator=(const NetEvent&) = delete;

    int Type() const { return m_type; }
    // Non-zero on a server; 0 on a client.
    int ConnectionId() const { return m_connectionId; }
    // The received bytes of a data event; null otherwise.
    const char* Data() const { return m_data.get(); }
    int DataLength() const { return m_length; }
    // Hands the received bytes over to the caller; the event keeps none.
    std::unique_ptr<char[]> TakeData();

private:
    int m_type;
    int m_connectionId;
    std::unique_ptr<char[]> m_data;
    int m_length;
};

} // namespace libnetwork
