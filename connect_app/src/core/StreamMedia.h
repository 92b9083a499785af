// What the live and record streams share once a device has accepted a play:
// the media connection of the chosen path.
#pragma once

#include <stdint.h>

#include <string>

#include "MediaHeader.h"

class AppDevSubSession;
class BasicConnection;

class StreamMedia {
public:
    // The connection of kind 1, 4 or 6 for the request (null for another
    // kind, or when the path's details are gone).
    static BasicConnection* Open(uint32_t conn_type, const std::string& device_id, uint32_t dev_loginid,
                                 uint32_t channel, AppSubSessionReq* request, AppDevSubSession* subsession);
};
