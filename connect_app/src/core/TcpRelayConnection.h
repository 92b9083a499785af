// Media through the cloud's relay server: registers at the relay with a
// hello, learns its relay session, tells the device through the gateway to
// join it, asks the device (through the relay) to start the sub-session,
// keeps the path alive with a heartbeat every 10 s and hands every complete
// frame to the handler. Lives on the cloud ground; its stream deletes it.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>

#include "BasicConnection.h"
#include "MediaConnectionReader.h"
#include "MediaHeader.h"
#include "asyn_connect_ms.h"

struct event;

class TcpRelayConnection : public BasicConnection {
public:
    enum : uint32_t {
        RELAY_MAGIC = 0x12345678,
        RELAY_HELLO = 0x10000010,
        RELAY_SUB_SESSION = 0x10000014,
        RELAY_MESSAGE_LENGTH = 90,
        RELAY_ANSWER_LENGTH = 20,
        CMD_RELAY_SESSION = 0x20000019,
    };

    TcpRelayConnection(std::string device_id, uint32_t dev_loginid, uint32_t channel, std::string relay_ip,
                       int relay_port, AppSubSessionReq* request);
    ~TcpRelayConnection() override;

    // The messages as sent (90 bytes each), and the body of the relay
    // session request (18 bytes).
    static std::string Hello(const std::string& device_id, const std::string& access);
    static std::string SubSessionStart(const AppSubSessionReq& request);
    static std::string RelaySessionBody(uint32_t channel, const std::string& relay_ip, uint16_t relay_port,
                                        uint32_t session_id, uint32_t sockfd);

    bool Open() const { return client_ms != nullptr; }
    int HeartbeatsSent() const { return _heartbeats; }

private:
    int connect_to_server(const std::string& ip, int port);
    int CreateRelaySessionReqToDev();
    void Release();
    static void GetRelayConnection(ClientMs* connection, void* self);
    static void CommonEventCallback(ClientMs* connection, short events, void* self);
    static int CreateRelaySessionReqRsp(char timed_out, void* answer, unsigned long length, void* self);
    static void heartbeat_proc(int fd, short events, void* self);
    static void DevMediaStreamProcess(ClientMs* connection, void* self);

    std::string _devid;
    uint32_t _dev_loginid;
    uint32_t _channel;
    uint32_t _relay_msgid = 0;
    std::string _relay_ip;
    uint16_t _relay_port;
    uint32_t _relay_sockfd = 0;
    uint32_t _relay_session_id = 0;
    AppSubSessionReq _sub_session_req;
    ClientMs* client_ms = nullptr;
    MediaConnectionReader _reader;
    struct event* _checkNetworkEvent = nullptr;
    int _heartbeats = 0;
    // Expires when the connection is deleted (a frame's receiver may do so).
    std::shared_ptr<char> _alive;
};
