// Turns the coded video units an older relay server delivers into frames:
// bare units (Annex B start code first) and units behind a 60-byte header,
// H.264 parameter sets and SEI collected until the next IDR slice, other
// units delivered one by one. Each stream has its own.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <vector>

#include "FramePacket.h"

class NimbrelUnits {
public:
    enum : size_t {
        HEAD_LENGTH = 60,
        INITIAL_CAPACITY = 262144,
        MAX_COLLECTED = 1048576,  // the media paths' frame cap
    };

    // (frame) → false when the receiver deleted the stream.
    using Deliver = std::function<bool(FramePacket&)>;

    NimbrelUnits();

    // Record streams stamp their direct deliveries from the play's start
    // time and count them; live streams pass null.
    struct Clock {
        uint64_t start_ms;
        uint32_t* frame_count;
    };

    // False when the receiver deleted the stream.
    bool OnBody(const char* body, size_t length, const Clock* clock, const Deliver& deliver);

    size_t Collected() const { return _unit_buffer.size(); }

private:
    bool Direct(const char* payload, size_t length, uint32_t type, uint32_t codec, uint32_t rate, const Clock* clock,
                const Deliver& deliver);
    void Collect(const char* payload, size_t length);

    std::vector<char> _unit_buffer;
};
