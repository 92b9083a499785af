// An H.264 or H.265 Annex B clip cut into access units: what a simulated
// device sends as one media frame each.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace cloudsim {

struct ClipFrame {
    std::string bytes;  // with start codes, as in the file
    bool key = false;
};

class ClipFrames {
public:
    enum Codec { H264 = 1, H265 = 2 };

    // The codec follows the file name (".h265" or ".hevc", else H.264).
    bool Load(const std::string& path);
    void Split(const std::string& stream, Codec codec);
    const std::vector<ClipFrame>& Frames() const { return _frames; }
    Codec CodecOf() const { return _codec; }
    bool Empty() const { return _frames.empty(); }
    // The coded units of an Annex B text, each without its start code.
    static std::vector<std::string> NalUnits(const std::string& bytes);

private:
    std::vector<ClipFrame> _frames;
    Codec _codec = H264;
};

}  // namespace cloudsim
