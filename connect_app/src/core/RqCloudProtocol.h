// The gateway login and heartbeat requests and the parsers of the gateway's
// answers. One object lives in the gateway connection and keeps the result
// of the last login answer.
#pragma once

#include <stdint.h>

#include <string>

#include "ByteBuffer.h"

class RqCloudProtocol {
public:
    bool logged_in = false;
    int result_code = 0;

    int GenerateLoginReqBuf(talk_base::ByteBuffer& out);
    static int GenerateHeartbeatReqBuf(talk_base::ByteBuffer& out);
    // Consumes the answer; its client_id becomes the app's login id.
    int ParseLoginResp(talk_base::ByteBuffer& in);
    static int ParseGetDevBasicInfoResp(talk_base::ByteBuffer& in, std::string& client_name, uint32_t& client_id,
                                        int& result_code, uint32_t& cookie);
    static int ParseTransmitHeader(talk_base::ByteBuffer& in, uint32_t& from_clientid);
};
