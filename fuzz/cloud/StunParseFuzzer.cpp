// The STUN parser on raw datagrams; the record must stay within its fields.
#include <cstddef>
#include <cstdint>

#include "DebugMs.h"
#include "stun.h"

namespace {
void quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MsDebugSetHook(quiet, nullptr);
    StunMsg msg;
    if (stunParseMessage(reinterpret_cast<const char*>(data), static_cast<unsigned>(size), &msg)) {
        // What the hole-punching module reads of an answer.
        volatile uint32_t use = msg.hasMappedAddress ? msg.mappedAddress.ipv4.addr : msg.xorMappedAddress.ipv4.addr;
        (void)use;
        // Texts are cut within their fields and end with a zero byte.
        if (msg.username.sizeValue >= STUN_MAX_STRING || msg.username.value[msg.username.sizeValue] != '\0')
            __builtin_trap();
        if (msg.data.sizeValue >= STUN_MAX_DATA || msg.errorCode.sizeReason > 127)
            __builtin_trap();
    }
    return 0;
}
