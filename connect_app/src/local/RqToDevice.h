// The device link: the client side of a device's LAN command protocol over
// one TCP connection. A link-level login, a heartbeat every 10 s, transmit
// messages carrying device commands with sequence numbers so that answers
// find their requests, and per-request time-outs. Plain functions over one
// record; everything runs on the ground given at creation, and every
// callback may call the link's functions again (or destroy it).
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <sys/time.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "asyn_connect_ms.h"
#include "ground_event_ms.h"
#include "protocol_splitter.h"

struct event;
struct RqToDevice;

enum : uint32_t {
    LINK_MAGIC = 0x12345678,
    LINK_LOGIN = 0x10000004,
    LINK_LOGIN_ACK = 0x10000005,
    LINK_TRANSMIT = 0x10000006,
    LINK_HEARTBEAT = 0x10000009,
    LINK_HEARTBEAT_ACK = 0x1000000A,
    LINK_MAX_LENGTH = 4096,
    LINK_MAX_PAYLOAD = 4068,
    LINK_ADDRESS_FIELD = 32,
};

enum DownToDevFlags : uint16_t {
    DownToDevOther = 0xFFFF,
    DownToDevReadTimeout = 0xFFFE,
    DownToDevBadPacket = 0xFFFD,
    DownToDevEof = 0xFFFC,
    DownToDevSocketError = 0xFFFA,
};

typedef void (*ToDeviceConnectedCb)(RqToDevice* link, uint32_t login_id, void* user);
typedef void (*ToDeviceDisconnectedCb)(RqToDevice* link, DownToDevFlags reason, void* user);
// (link, timed out, payload, its length, command type, request number, user)
typedef void (*ToDeviceAnswerCb)(RqToDevice* link, char is_timeout, void* data, size_t length, int cmd,
                                 uint64_t number, void* user);
// (payload, length, registered user data, link)
typedef int (*ToDeviceTransmitCb)(void* payload, size_t length, void* user, RqToDevice* link);

struct ToDeviceReqRsp {
    uint64_t number = 0;
    uint8_t once = 0;
    uint32_t cmd = 0;
    void* user = nullptr;
    ToDeviceAnswerCb callback = nullptr;
    struct timeval timeout = {0, 0};
    bool has_timeout = false;
    struct event* timer = nullptr;
    RqToDevice* link = nullptr;
};

struct RqToDevice {
    ClientMs* connection = nullptr;
    GroundMs* ground = nullptr;
    PtcSplitter* link_splitter = nullptr;
    // Handlers of unsolicited transmit messages by command type.
    std::map<uint32_t, std::pair<ToDeviceTransmitCb, void*>> transmit_handlers;
    struct event* heartbeat = nullptr;
    std::map<uint64_t, ToDeviceReqRsp*> pending;
    char address[LINK_ADDRESS_FIELD] = {0};
    uint16_t port = 0;
    int32_t seq = 0;
    uint32_t login_id = 0;
    struct {
        uint32_t magic, type, length;
    } head = {0, 0, 0};
    bool in_body = false;
    std::string received;  // bytes not yet taken by the reader
    ToDeviceConnectedCb connected = nullptr;
    ToDeviceDisconnectedCb disconnected = nullptr;
    void* user = nullptr;
    // Expires when the link is destroyed (a callback may do so).
    std::shared_ptr<char> alive;
};

RqToDevice* ToDeviceCreate(GroundMs* ground);
void ToDeviceDestroy(RqToDevice* link);
int ConnectToDevice(RqToDevice* link, const char* address, uint16_t port, ToDeviceConnectedCb connected,
                    ToDeviceDisconnectedCb disconnected, void* user);
void DisconnectToDevice(RqToDevice* link);
int ToDeviceAddProtocol(RqToDevice* link, uint32_t cmd, ToDeviceTransmitCb handler, void* user);
int ToDeviceRemoveProtocol(RqToDevice* link, uint32_t cmd);
// The payload bytes queued, or 0 (not logged in, too long, write refused).
size_t SendToDevice(RqToDevice* link, uint32_t cmd, const void* data, size_t length);
// The request number (above 0), or 0.
uint64_t RequestToDevice(RqToDevice* link, uint32_t cmd, const void* data, size_t length, uint8_t once,
                         ToDeviceAnswerCb callback, const struct timeval* timeout, void* user);
int RequestToDeviceCancel(RqToDevice* link, uint64_t number);
// Takes the messages `received` completes (the read handler appends to it;
// tests and fuzzing fill it directly). False when the link was dropped or
// destroyed on the way.
bool ToDeviceProcessReceived(RqToDevice* link);
