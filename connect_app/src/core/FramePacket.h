// A complete media frame as handed to ConnectionHandler::ProcessFrame: the
// 36 bytes of frame information as they came, then the payload and the frame
// start. Both pointers point into the connection's frame buffer and are
// valid only during the call.
#pragma once

#include <stddef.h>
#include <stdint.h>

#pragma pack(push, 4)
struct FramePacket {
    uint32_t head_len;  // the payload starts head_len + 8 bytes into the frame
    uint32_t frame_type;
    uint32_t reserved8;
    uint64_t time_stamp;  // milliseconds
    uint32_t frame_rate;
    uint32_t reserved24;
    uint32_t codec;
    uint32_t data_len;
    const char* data;
    const char* frame;
};
#pragma pack(pop)

enum { FRAME_INFO_LENGTH = 36 };
static_assert(offsetof(FramePacket, time_stamp) == 12 && offsetof(FramePacket, data_len) == 32 &&
                  offsetof(FramePacket, data) == FRAME_INFO_LENGTH,
              "the frame information is copied as it came");
