#include "H264Clip.h"

#include <fstream>
#include <iterator>

namespace devicesim {

namespace {

struct Nal {
    size_t start;  // of the start code
    size_t payload;
    size_t end;
};

std::vector<Nal> findNals(const std::vector<char>& s)
{
    std::vector<Nal> nals;
    size_t i = 0;
    const size_t n = s.size();
    while (i + 3 <= n) {
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
            size_t start = (i > 0 && s[i - 1] == 0) ? i - 1 : i;
            if (!nals.empty())
                nals.back().end = start;
            nals.push_back(Nal{start, i + 3, n});
            i += 3;
            continue;
        }
        ++i;
    }
    return nals;
}

}  // namespace

bool H264Clip::Load(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::vector<char> stream((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    m_units = Split(stream);
    return !m_units.empty();
}

void H264Clip::SetUnits(std::vector<AccessUnit> units)
{
    m_units = std::move(units);
}

std::vector<AccessUnit> H264Clip::Split(const std::vector<char>& stream)
{
    std::vector<AccessUnit> units;
    AccessUnit current;
    bool currentHasSlice = false;
    for (const Nal& nal : findNals(stream)) {
        if (nal.payload >= nal.end)
            continue;
        int type = stream[nal.payload] & 0x1F;
        bool slice = type == 1 || type == 5;
        // first_mb_in_slice == 0 (its first bit set) opens a new picture.
        bool firstSlice = slice && nal.payload + 1 < nal.end && (stream[nal.payload + 1] & 0x80) != 0;
        bool opensUnit = (!slice && currentHasSlice) || (firstSlice && currentHasSlice);
        if (opensUnit) {
            units.push_back(std::move(current));
            current = AccessUnit{};
            currentHasSlice = false;
        }
        current.bytes.insert(current.bytes.end(), stream.begin() + static_cast<long>(nal.start),
                             stream.begin() + static_cast<long>(nal.end));
        if (slice)
            currentHasSlice = true;
        if (type == 5)
            current.key = true;
    }
    if (currentHasSlice)
        units.push_back(std::move(current));
    return units;
}

std::vector<char> H264Clip::FirstSps() const
{
    for (const AccessUnit& unit : m_units) {
        for (const Nal& nal : findNals(unit.bytes)) {
            if (nal.payload < nal.end && (unit.bytes[nal.payload] & 0x1F) == 7)
                return std::vector<char>(unit.bytes.begin() + static_cast<long>(nal.payload),
                                         unit.bytes.begin() + static_cast<long>(nal.end));
        }
    }
    return {};
}

}  // namespace devicesim
