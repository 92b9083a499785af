// An H.264 Annex B clip split into access units, the unit a simulated
// device sends as one media packet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devicesim {

struct AccessUnit {
    std::vector<char> bytes;  // with start codes, as in the file
    bool key = false;         // holds an IDR slice
};

class H264Clip {
public:
    bool Load(const std::string& path);
    // A clip made in memory (tests that need no file).
    void SetUnits(std::vector<AccessUnit> units);
    const std::vector<AccessUnit>& Units() const { return m_units; }
    bool Empty() const { return m_units.empty(); }
    // The first sequence parameter set, NAL header first, start code removed.
    std::vector<char> FirstSps() const;

    static std::vector<AccessUnit> Split(const std::vector<char>& stream);

private:
    std::vector<AccessUnit> m_units;
};

}  // namespace devicesim
