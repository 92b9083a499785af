// The notify request and the transparent device request the SDK entry
// sends for its user, and the hand-up of their answers.
#pragma once

#include <stdint.h>

#include <string>

#include "ByteBuffer.h"

class RqSmartdevAppDevProtocol {
public:
    // {"notify_type": int, "timestamp": u64}; the send's result (0 or -1).
    static int GetNotifyReq(const std::string& json);
    static int SmartdevSendAsyncReq(const std::string& device_id, uint32_t cmd_id, const std::string& text);
    static int SmartdevProcAsyncResp(const talk_base::ByteBuffer& in);
    static int SmartdevNotifyAsyncResp(const std::string& text);
};
