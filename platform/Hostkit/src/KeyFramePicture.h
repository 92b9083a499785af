// A JPEG picture of one H.264 key frame: the stream's parameter sets and
// the frame go through libavcodec, the picture out through its JPEG encoder.
#pragma once

#include <cstdint>
#include <vector>

namespace hostkit {

class KeyFramePicture {
public:
    // True when the Annex B bytes hold an IDR slice.
    static bool HoldsKeyFrame(const uint8_t* data, int length);
    // The JPEG of the first picture the bytes decode to; empty when none.
    static std::vector<uint8_t> Jpeg(const std::vector<uint8_t>& annexB);
};

} // namespace hostkit
