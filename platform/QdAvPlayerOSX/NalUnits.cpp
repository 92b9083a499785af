/*
 * Cuts a byte stream at its start codes and reads each unit's type from its header. The key frame,
 * resume point and parameter set functions each walk the list splitAnnexB() returns. Its units
 * point into the caller's buffer, which must outlive them; only parameterSets() copies bytes.
 */
#include "NalUnits.h"

namespace avplayer {
namespace {

constexpr int kH264Idr = 5;
constexpr int kH264Sps = 7;
constexpr int kH264Pps = 8;
constexpr int kHevcIrapFirst = 16;
constexpr int kHevcIrapLast = 23;
constexpr int kHevcVps = 32;
constexpr int kHevcSps = 33;
constexpr int kHevcPps = 34;

// Offset of the next 00 00 01 at or after from, or size.
size_t findStartCode(const uint8_t* data, size_t size, size_t from)
{
    // Written as a sum because size - 2 would wrap around for a buffer shorter than two bytes.
    for (size_t i = from; i + 2 < size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1)
            return i;
    }
    return size;
}

// Reads the first byte, so the unit must not be empty. H.265 keeps the type in the six bits below
// the top one (0x40 is 32, a VPS), H.264 in the low five (0x67 is 7, an SPS).
int nalType(const uint8_t* nal, AVCodecID codec)
{
    if (codec == AV_CODEC_ID_HEVC)
        return (nal[0] >> 1) & 0x3F;
    return nal[0] & 0x1F;
}

bool isParameterSet(int type, AVCodecID codec)
{
    if (codec == AV_CODEC_ID_HEVC)
        return type == kHevcVps || type == kHevcSps || type == kHevcPps;
    return type == kH264Sps || type == kH264Pps;
}

} // namespace

std::vector<NalUnit> splitAnnexB(const uint8_t* data, size_t size, AVCodecID codec)
{
    std::vector<NalUnit> units;
    if (data == nullptr)
        return units;
    size_t start = findStartCode(data, size, 0);
    // In 00 00 00 01 67 AA 00 00 00 01 68 the first code is found at offset 1, so the unit begins
    // at 4; the next is found at 7, and stripping the zero at 6 leaves 67 AA.
    while (start < size) {
        size_t begin = start + 3;
        size_t next = findStartCode(data, size, begin);
        size_t end = next;
        // A 4-byte start code's leading zero, and trailing zero bytes, belong
        // to no NAL unit.
        while (end > begin && data[end - 1] == 0)
            --end;
        // Two start codes with nothing but zeros between them give no unit, so nalType() has a
        // byte to read.
        if (end > begin)
            units.push_back({data + begin, end - begin, nalType(data + begin, codec)});
        start = next;
    }
    return units;
}

bool isKeyFrame(const uint8_t* data, size_t size, AVCodecID codec)
{
    for (const NalUnit& unit : splitAnnexB(data, size, codec)) {
        if (codec == AV_CODEC_ID_HEVC && unit.type >= kHevcIrapFirst && unit.type <= kHevcIrapLast)
            return true;
        if (codec == AV_CODEC_ID_H264 && unit.type == kH264Idr)
            return true;
    }
    return false;
}

bool isResumePoint(const uint8_t* data, size_t size, AVCodecID codec)
{
    for (const NalUnit& unit : splitAnnexB(data, size, codec)) {
        if (isParameterSet(unit.type, codec))
            return true;
    }
    // Reached only when the buffer has no parameter set; a bare key frame will do as well.
    return isKeyFrame(data, size, codec);
}

std::vector<uint8_t> parameterSets(const uint8_t* data, size_t size, AVCodecID codec)
{
    static const uint8_t kStartCode[4] = {0, 0, 0, 1};
    std::vector<uint8_t> sets;
    for (const NalUnit& unit : splitAnnexB(data, size, codec)) {
        if (!isParameterSet(unit.type, codec))
            continue;
        // Start codes of three bytes come out as four; the sets keep the order of the buffer,
        // repeats included.
        sets.insert(sets.end(), kStartCode, kStartCode + 4);
        sets.insert(sets.end(), unit.data, unit.data + unit.size);
    }
    return sets;
}

AVCodecID codecFromNumber(int number)
{
    if (number == 96)
        return AV_CODEC_ID_H264;
    if (number == 150)
        return AV_CODEC_ID_HEVC;
    return AV_CODEC_ID_NONE;
}

} // namespace avplayer
