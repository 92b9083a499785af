// Media straight from a device on the LAN over TCP. Connects at once,
// sends the sub-session start when connected, then hands every complete
// frame to the handler. Lives on the cloud ground; its stream deletes it.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>

#include "BasicConnection.h"
#include "MediaConnectionReader.h"
#include "MediaHeader.h"
#include "asyn_connect_ms.h"

class LocalTcpConnection : public BasicConnection {
public:
    LocalTcpConnection(std::string device_id, uint32_t channel, std::string lan_ip, uint16_t port,
                       AppSubSessionReq* req);
    ~LocalTcpConnection() override;

    // True while the TCP connection stands.
    bool Open() const { return _client != nullptr; }
    // The frame buffer's size: 256,000 bytes, grown to the largest frame.
    size_t BufferCapacity() const { return _reader.Reader().Capacity(); }

private:
    int connect_to_server();
    static void RecvCallback(ClientMs* connection, void* self);
    static void CommonEventCallback(ClientMs* connection, short events, void* self);
    void Close();

    std::string _device_id;
    uint32_t _channel;
    std::string _lan_ip;
    uint16_t _port;
    AppSubSessionReq _req;
    ClientMs* _client = nullptr;
    MediaConnectionReader _reader;
    // Expires when the connection is deleted (a frame's receiver may do so).
    std::shared_ptr<char> _alive;
};
