// An H.264 or H.265 Annex B clip split into access units, the unit a
// simulated device sends as one media packet. A clip is H.265 when its file
// is named .h265, .hevc or .265, or begins with an H.265 parameter set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace devicesim {

struct AccessUnit {
    std::vector<char> bytes;  // with start codes, as in the file
    bool key = false;         // holds an IDR slice (H.265: an IRAP picture)
};

// What a clip's sequence parameter set says of its pictures.
struct ClipFormat {
    int width = 0;      // after cropping
    int height = 0;
    int frameRate = 0;  // 0: the stream carries no timing
};

enum class ClipCodec { H264, H265 };

class H264Clip {
public:
    bool Load(const std::string& path);
    ClipCodec Codec() const { return m_codec; }
    // The device protocol's codec byte: 0 H.264, 1 H.265.
    uint8_t DeviceCodec() const { return m_codec == ClipCodec::H265 ? 1 : 0; }
    // A clip made in memory (tests that need no file).
    void SetUnits(std::vector<AccessUnit> units);
    const std::vector<AccessUnit>& Units() const { return *m_units; }
    bool Empty() const { return m_units->empty(); }
    // The first sequence parameter set, NAL header first, start code removed.
    std::vector<char> FirstSps() const;
    // Size and rate from the first sequence parameter set; false when the
    // clip has none or it cannot be read.
    bool Format(ClipFormat& format) const;

    static std::vector<AccessUnit> Split(const std::vector<char>& stream);
    static std::vector<AccessUnit> SplitH265(const std::vector<char>& stream);
    static bool ParseSps(const std::vector<char>& sps, ClipFormat& format);

private:
    // Shared between copies: every channel of every device may hold the same clip.
    std::shared_ptr<const std::vector<AccessUnit>> m_units = std::make_shared<const std::vector<AccessUnit>>();
    ClipCodec m_codec = ClipCodec::H264;
};

}  // namespace devicesim
