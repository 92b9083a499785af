// The 12-byte header before every message on a media connection, and the
// sub-session start the app sends first. Little-endian.
#pragma once

#include <stdint.h>

enum : uint32_t {
    MEDIA_MAGIC = 0x2345abcd,
    MEDIA_CMD_SUB_SESSION = 0x20000018,
    MEDIA_MAX_FRAME = 1048576,
};

struct MediaHeader {
    uint32_t magic;
    uint32_t cmd;
    uint32_t size;  // bytes that follow
};
static_assert(sizeof(MediaHeader) == 12, "the media header is 12 bytes");

// What the stream names in the sub-session start.
struct AppSubSessionReq {
    uint32_t app_login_id;
    uint32_t stream_id;
    uint32_t channel;
    uint32_t type;  // 1 live, 3 record
};
static_assert(sizeof(AppSubSessionReq) == 16, "the sub-session request is 16 bytes");

struct SubSessionStart {
    MediaHeader header;
    AppSubSessionReq request;
};
static_assert(sizeof(SubSessionStart) == 28, "the sub-session start is 28 bytes");
