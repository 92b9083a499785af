// The frames a simulated device sends on one media connection: the 12-byte
// media header, the 36-byte frame information and the access unit, written
// byte by byte from the header and frame tables.
#pragma once

#include <stdint.h>

#include <string>

#include "ClipFrames.h"

namespace cloudsim {

// The sub-session start the app sends first (28 bytes).
struct MediaStart {
    uint32_t magic = 0;
    uint32_t cmd = 0;
    uint32_t size = 0;
    uint32_t app_login_id = 0;
    uint32_t stream_id = 0;
    uint32_t channel = 0;
    uint32_t type = 0;
};

class MediaSender {
public:
    enum : uint32_t { MAGIC = 0x2345abcd, START_CMD = 0x20000018, START_LENGTH = 28, INFO_LENGTH = 36 };

    // `repeat` rounds through the clip, 0 for ever.
    MediaSender(const ClipFrames* clip, int repeat) : _clip(clip), _repeat(repeat) {}

    // The next frame on the wire; false when the clip is through.
    bool Next(std::string& out);
    // `stamp_ms`: the frame's time stamp, milliseconds.
    static std::string EncodeFrame(const ClipFrame& frame, uint64_t stamp_ms, ClipFrames::Codec codec);
    static MediaStart ParseStart(const unsigned char* bytes);

private:
    const ClipFrames* _clip;
    int _repeat;
    size_t _next = 0;
    int _round = 0;
    uint32_t _index = 0;
};

}  // namespace cloudsim
