// The gateway connection: logs in, keeps the connection alive with
// heartbeats, reconnects with pacing (re-running the region query when it
// failed) and dispatches every PDU the gateway sends. It is the slot of the
// request map's send signal: every PDU to the gateway leaves through it.
// Created, used and deleted on the cloud ground.
#pragma once

#include <atomic>
#include <string>

#include "ByteBuffer.h"
#include "PduHeader.h"
#include "asyn_connect_ms.h"
#include "sigslot/has_slots.h"

class RqCloudProtocol;
class RqnetConnection;
struct event;

enum ConnectProtocol { CONNECT_PROTOCOL_TCP = 0 };

class RqLongnetConnection : public sigslot::has_slots {
public:
    enum { STATUS_LOGGED_IN = 0, STATUS_CONNECTING = 1, STATUS_DOWN = 2 };

    RqLongnetConnection();
    ~RqLongnetConnection() override;

    int Init(const std::string& host, int port, ConnectProtocol protocol);
    void AsyncSendToCloud(const talk_base::ByteBuffer* pdu, int& result);
    void ConnectToGateway();
    // Read from any thread.
    int Status() const { return status.load(); }
    // One whole PDU from the gateway.
    void DispatchPdu(const PduHeader_t& header, talk_base::ByteBuffer& body);

private:
    static void AddHeartbeatCheck(int fd, short what, void* self);
    static void RecvHeadCallback(ClientMs* connection, void* self);
    static void CommonEventCallback(ClientMs* connection, short events, void* self);
    void Tick();
    void ReadHeader();
    void ReadBody();
    void ArmTick(unsigned seconds);
    void DropSessions();

    std::string region_host;
    int region_port = 0;
    RqnetConnection* region_conn = nullptr;
    int reconnect_times = 0;
    std::atomic<int> status{STATUS_DOWN};
    struct event* heartbeat_event = nullptr;
    int heartbeat_timeout_times = 0;
    ClientMs* client_ms = nullptr;
    RqCloudProtocol* cloud_protocol = nullptr;
    PduHeader_t pdu_header = {};
    bool reading_body = false;
};
