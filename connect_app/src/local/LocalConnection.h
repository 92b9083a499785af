// Media of a LAN-only channel over TCP to the device's own address and
// port (media and commands share the port; the device tells them apart by
// their first word). Sends the sub-session start when connected and hands
// every frame to the LAN-only handler; a failure only closes it.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>

#include "MediaConnectionReader.h"
#include "MediaHeader.h"
#include "asyn_connect_ms.h"

class LocalConnection {
public:
    LocalConnection(std::string device_id, uint32_t channel, std::string lan_ip, uint16_t port,
                    AppSubSessionReq* request);
    virtual ~LocalConnection();
    LocalConnection(const LocalConnection&) = delete;
    LocalConnection& operator=(const LocalConnection&) = delete;

    bool Open() const { return _client != nullptr; }

private:
    static void RecvCallback(ClientMs* connection, void* self);
    static void CommonEventCallback(ClientMs* connection, short events, void* self);
    void Close();

    uint8_t _flag = 0;
    std::string _devid;
    uint32_t _channel;
    std::string _lan_ip;
    uint16_t _port;
    AppSubSessionReq _request;
    ClientMs* _client = nullptr;
    MediaConnectionReader _reader;
    std::shared_ptr<char> _alive;
};
