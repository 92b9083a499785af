// Media over the reliable-UDP transport on the socket hole punching opened.
// A check fires when no media has arrived for 10 s: it reports the play as
// failed and clears the session's punched flag, so that later plays choose
// another path. Lives on the cloud ground; its stream deletes it.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>

#include "BasicConnection.h"
#include "MediaConnectionReader.h"
#include "MediaHeader.h"
#include "asyn_connect_ms.h"

class AppDevSubSession;
struct event;

class UdtConnection : public BasicConnection {
public:
    UdtConnection(std::string device_id, uint32_t device_login_id, uint32_t channel, std::string peer_ip,
                  uint16_t peer_port, int socket, AppSubSessionReq* req);
    ~UdtConnection() override;

    // The stream sets its sub-session after construction.
    void SetSubSession(AppDevSubSession* sub) { _sub = sub; }
    bool Open() const { return _client != nullptr; }
    // The frame buffer's size: 256,000 bytes, grown to the largest frame.
    size_t BufferCapacity() const { return _reader.Reader().Capacity(); }

private:
    int connect_to_server();
    static void RecvCallback(ClientMs* connection, void* self);
    static void CommonEventCallback(ClientMs* connection, short events, void* self);
    static void StreamCheckProc(int fd, short what, void* self);
    void Close();
    void ArmCheck();
    void PushFailure();

    AppDevSubSession* _sub = nullptr;
    std::string _device_id;
    uint32_t _device_login_id;
    uint32_t _channel;
    std::string _peer_ip;
    uint16_t _peer_port;
    int _socket;
    AppSubSessionReq _req;
    ClientMs* _client = nullptr;
    MediaConnectionReader _reader;
    struct event* _check_event = nullptr;
    std::shared_ptr<char> _alive;
};
