// One device command through the gateway: the transmit envelope (service 2,
// command 769) from the app to a device, registered in the request map and
// sent. Shared by sessions, streams and media connections.
#pragma once

#include <stdint.h>

#include <string>

#include "TransReqRsp.h"

class BasicObject;

class DeviceCommand {
public:
    // `owner` remembers the key (null: nobody withdraws the request but its
    // own end). 0, or -1 when the PDU cannot be serialized (logged; nothing
    // is registered). The message id used is written to `msg_id` when given.
    static int Send(uint32_t dev_loginid, const std::string& device_id, uint32_t cmd_id, const std::string* body,
                    TransReqCallback callback, void* user, unsigned timeout_us, BasicObject* owner,
                    unsigned* msg_id = nullptr);
};
