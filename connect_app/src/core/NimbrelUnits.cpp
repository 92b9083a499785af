/*
 * Sorts each body by the type in its NAL header byte. OnBody finds the payload, rate and type;
 * Direct delivers a unit at once, while Collect gathers headed H.264 units in _unit_buffer until
 * an IDR slice completes the frame. When the receiver returns false this object may be gone, so
 * the result is passed up without touching a member.
 */
#include "NimbrelUnits.h"

#include <string.h>

namespace {

const unsigned char kStartCode[4] = {0, 0, 0, 1};
const uint32_t kDefaultRate = 25;

}  // namespace

NimbrelUnits::NimbrelUnits() { _unit_buffer.reserve(INITIAL_CAPACITY); }

void NimbrelUnits::Collect(const char* payload, size_t length)
{
    // Units that pile up without an IDR slice are dropped with what was
    // collected, rather than grow without bound.
    if (_unit_buffer.size() + length > MAX_COLLECTED) {
        _unit_buffer.clear();
        return;
    }
    _unit_buffer.insert(_unit_buffer.end(), payload, payload + length);
}

bool NimbrelUnits::Direct(const char* payload, size_t length, uint32_t type, uint32_t codec, uint32_t rate,
                          const Clock* clock, const Deliver& deliver)
{
    FramePacket packet;
    memset(&packet, 0, sizeof packet);
    packet.frame_type = type;
    packet.frame_rate = rate;
    packet.codec = codec;
    packet.data_len = static_cast<uint32_t>(length);
    packet.data = payload;
    if (clock != nullptr) {
        // At rate 25 a frame lasts 1000 / 25 = 40 ms, so count 3 gives the start plus 120. OnBody
        // never passes a rate of 0. The count rises before delivery because the receiver may
        // delete its owner; type 4 units don't advance it.
        packet.time_stamp = static_cast<uint64_t>(1000 / rate) * *clock->frame_count + clock->start_ms;
        if (type != 4)
            ++*clock->frame_count;
    }
    return deliver(packet);
}

bool NimbrelUnits::OnBody(const char* body, size_t length, const Clock* clock, const Deliver& deliver)
{
    bool bare = length >= 4 && memcmp(body, kStartCode, 4) == 0;
    const char* payload;
    size_t payload_length;
    uint32_t rate = kDefaultRate;
    unsigned char nal;
    if (bare) {
        if (length < 5)
            return true;
        payload = body;
        payload_length = length;
        nal = static_cast<unsigned char>(body[4]);
    } else {
        // A headed unit needs its header, start code and NAL header byte.
        if (length < HEAD_LENGTH + 5)
            return true;
        uint16_t headed_rate;
        memcpy(&headed_rate, body + 16, sizeof headed_rate);
        rate = headed_rate != 0 ? headed_rate : kDefaultRate;
        payload = body + HEAD_LENGTH;
        payload_length = length - HEAD_LENGTH;
        nal = static_cast<unsigned char>(body[HEAD_LENGTH + 4]);
    }
    // H.264 keeps the type in the low five bits: 0x67 gives 7, a sequence parameter set, and 0x65
    // gives 5, an IDR slice.
    unsigned t = nal & 0x1F;
    if (bare && (t == 1 || t == 5 || t == 7 || t == 8)) {
        uint32_t type = t == 7 ? 4 : t == 5 ? 1 : 2;
        return Direct(payload, payload_length, type, 1, rate, clock, deliver);
    }
    if (!bare && (t == 1 || t == 5 || t == 6 || t == 7 || t == 8)) {
        if ((t == 7 || t == 8) && length >= 257)
            return Direct(payload, payload_length, 1, 1, rate, clock, deliver);
        if (t == 1)
            return Direct(payload, payload_length, 2, 1, rate, clock, deliver);
        Collect(payload, payload_length);
        // An empty buffer right after Collect means the limit dropped the IDR slice as well.
        if (t != 5 || _unit_buffer.empty())
            return true;
        FramePacket packet;
        memset(&packet, 0, sizeof packet);
        packet.frame_type = 1;
        packet.frame_rate = rate;
        packet.codec = 1;
        packet.data_len = static_cast<uint32_t>(_unit_buffer.size());
        packet.data = _unit_buffer.data();
        bool alive = deliver(packet);
        if (alive)
            _unit_buffer.clear();
        return alive;
    }
    // H.265 keeps the type in the six bits above the lowest: 0x40 gives 32, a video parameter set,
    // and 0x02 gives 1, a slice.
    unsigned h = (nal >> 1) & 0x3F;
    if (h == 32)
        return Direct(payload, payload_length, 1, 2, rate, clock, deliver);
    if (h == 1)
        return Direct(payload, payload_length, 2, 2, rate, clock, deliver);
    // Other bare units are consumed without a frame; headed ones go out as type 0.
    if (bare)
        return true;
    return Direct(payload, payload_length, 0, 2, rate, clock, deliver);
}
