// Cuts a device file's stream down to a time range. A device downloads the
// whole files that overlap the range, a cloud camera plays from the key
// frame at or before its start; what leaves is the frames from the
// key frame at or before the range's start through the last frame of its
// stop second, so the pieces of one range lose no frame and each can be
// decoded from its first frame. Blocks come stamped in seconds, by their
// count in decode order: the B-pictures decoded right after the stop second
// are shown within it (see takeTail) and leave too, so the range ends with
// the last picture its stop second shows.
#pragma once

#include <qd/QdRecords.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace qdsdk {

class RangeCut {
public:
    using Deliver = std::function<void(__tagQdDataParam&)>;

    RangeCut(uint32_t start, uint32_t stop) : m_start(start), m_stop(stop) {}

    // Hands on what of the block belongs to the range: before the first
    // block of the start second, what was held back since the last key
    // frame comes first.
    void take(const __tagQdDataParam& block, const Deliver& deliver);
    // A video frame after the stop second came: nothing more belongs.
    bool passed() const { return m_passed; }

private:
    struct Held {
        __tagQdDataParam param;
        std::vector<uint8_t> bytes;
    };

    // The most B-pictures taken after the stop second.
    static constexpr int kTailLimit = 16;

    // A picture stamped after the stop second.
    void takeTail(const __tagQdDataParam& block, const Deliver& deliver);
    void hold(const __tagQdDataParam& block);
    // Drops the frames held before a key frame, keeping the run of frames
    // without a picture right before it (parameter sets) and stream headers.
    void dropBeforeKey();
    void flush(const Deliver& deliver);

    uint32_t m_start;
    uint32_t m_stop;
    bool m_inRange = false;
    bool m_passed = false;
    bool m_keyHeld = false;
    std::vector<Held> m_held;
    bool m_inTail = false;
    int m_tailPictures = 0;
};

} // namespace qdsdk
