/*
 * Turns a raw H.264 or H.265 byte stream into pictures that can be sent one at a time, and reads
 * the picture size and rate out of an H.264 parameter set. Load picks the codec and hands the
 * bytes to Split or SplitH265, which group the units found by findNals into access units. Format
 * runs the other way, from the stored units through FirstSps to ParseSps. The units sit in a
 * shared constant vector that is replaced as a whole, never edited in place.
 */
#include "H264Clip.h"

#include <H264SeqParameterSet.h>
#include <NalUnits.h>

#include <fstream>
#include <iterator>

namespace devicesim {

namespace {

// Offsets into the scanned buffer. start to end covers the start code too, so copying that range
// keeps the stream format; payload is the first header byte.
struct Nal {
    size_t start;  // of the start code
    size_t payload;
    size_t end;
};

// Bytes ahead of the first start code belong to no unit. For 00 00 00 01 67 the match comes at i =
// 1, giving start 0 and payload 4.
std::vector<Nal> findNals(const std::vector<char>& s)
{
    std::vector<Nal> nals;
    size_t i = 0;
    const size_t n = s.size();
    while (i + 3 <= n) {
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
            // One zero before the three-byte code is counted as part of a four-byte code, so it
            // does not stay on the tail of the previous unit.
            size_t start = (i > 0 && s[i - 1] == 0) ? i - 1 : i;
            if (!nals.empty())
                nals.back().end = start;
            // The end is provisional: the next start code pulls it back, and the last unit keeps
            // the end of the buffer.
            nals.push_back(Nal{start, i + 3, n});
            i += 3;
            continue;
        }
        ++i;
    }
    return nals;
}

// The bits of an RBSP through the shared fixed-width and Exp-Golomb reads;
// past the end they yield zeros and leave the reader spent.
struct BitReader {
    std::vector<uint8_t> bytes;
    unsigned bit = 0;

    unsigned size() const { return static_cast<unsigned>(bytes.size()); }
    // Reading exactly up to the last bit is still good; only a read beyond it counts.
    bool spent() const { return bit > size() * 8; }
    uint32_t u(unsigned count) { return h264_u(count, bytes.data(), size(), bit); }
    uint32_t ue() { return h264_Ue(bytes.data(), size(), bit); }
    int32_t se() { return h264_Se(bytes.data(), size(), bit); }
};

// The values are dropped, but the deltas must be decoded to know how many there are. Once next
// becomes 0 (last 8, delta -8: 256 % 256) the remaining entries take no bits.
void skipScalingList(BitReader& r, int size)
{
    int last = 8;
    int next = 8;
    for (int j = 0; j < size; ++j) {
        if (next != 0)
            next = (last + r.se() + 256) % 256;
        last = next == 0 ? last : next;
    }
}

// These profiles carry extra chroma, bit depth and scaling fields in the parameter set. A wrong
// answer here shifts every field read after them.
bool highProfile(uint32_t profile)
{
    const uint32_t profiles[] = {100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135};
    for (uint32_t p : profiles) {
        if (p == profile)
            return true;
    }
    return false;
}

// Walks the optional fields ahead of the timing data, since their presence flags decide where it
// starts. Returns 0 when no usable rate is given.
int readTimingRate(BitReader& r)
{
    if (r.u(1) != 0 && r.u(8) == 255)  // aspect ratio, extended
        r.u(32);
    if (r.u(1) != 0)  // overscan
        r.u(1);
    if (r.u(1) != 0) {  // video signal type
        r.u(4);
        if (r.u(1) != 0)
            r.u(24);
    }
    if (r.u(1) != 0) {  // chroma location
        r.ue();
        r.ue();
    }
    if (r.u(1) == 0)
        return 0;
    uint32_t unitsInTick = r.u(32);
    uint32_t timeScale = r.u(32);
    if (r.spent() || unitsInTick == 0)
        return 0;
    // A tick is one field, so two make a frame: 50 / (2 * 1) is 25. The division truncates, so
    // 60000 / (2 * 1001) gives 29.
    return static_cast<int>(timeScale / (2 * unitsInTick));
}

constexpr int kHevcVclLast = 31;
constexpr int kHevcIrapFirst = 16;
constexpr int kHevcIrapLast = 23;
constexpr int kHevcVps = 32;
constexpr int kHevcSuffixSei = 40;

bool endsWith(const std::string& text, const char* suffix)
{
    std::string tail(suffix);
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The file name decides first, with case-sensitive suffixes. Otherwise the first unit must be a
// video parameter set: header byte 0x40 shifted right by one is 32.
bool isH265(const std::string& path, const std::vector<char>& stream)
{
    if (endsWith(path, ".h265") || endsWith(path, ".hevc") || endsWith(path, ".265"))
        return true;
    std::vector<Nal> nals = findNals(stream);
    return !nals.empty() && nals[0].payload < nals[0].end &&
           ((static_cast<uint8_t>(stream[nals[0].payload]) >> 1) & 0x3F) == kHevcVps;
}

}  // namespace

// Expects the unit from its header byte on, without a start code. format is written only after all
// checks pass, so a false return leaves it as it was.
bool H264Clip::ParseSps(const std::vector<char>& sps, ClipFormat& format)
{
    if (sps.empty() || (sps[0] & 0x1F) != 7)
        return false;
    BitReader r;
    // Escape bytes must go before any bit is read, or the fields behind them would be misaligned.
    r.bytes = videobitstream::withoutEmulationPrevention(reinterpret_cast<const uint8_t*>(sps.data()) + 1,
                                                         sps.size() - 1);
    uint32_t profile = r.u(8);
    r.u(16);  // constraint flags, level
    r.ue();   // parameter set id
    // Profiles without the field are 4:2:0, which is what 1 means.
    uint32_t chroma = 1;
    if (highProfile(profile)) {
        chroma = r.ue();
        if (chroma == 3)
            r.u(1);
        r.ue();
        r.ue();
        r.u(1);
        if (r.u(1) != 0) {
            // Six 4x4 lists come first, then the 8x8 ones: two, or six for 4:4:4.
            for (int i = 0; i < (chroma != 3 ? 8 : 12); ++i) {
                if (r.u(1) != 0)
                    skipScalingList(r, i < 6 ? 16 : 64);
            }
        }
    }
    r.ue();  // log2 of the largest frame number
    uint32_t pocType = r.ue();
    if (pocType == 0) {
        r.ue();
    } else if (pocType == 1) {
        r.u(1);
        r.se();
        r.se();
        uint32_t cycle = r.ue();
        // The count comes from the stream, so a damaged value ends the loop when the bits run out.
        for (uint32_t i = 0; i < cycle && !r.spent(); ++i)
            r.se();
    }
    r.ue();  // reference frames
    r.u(1);
    uint32_t widthMbs = r.ue() + 1;
    uint32_t heightUnits = r.ue() + 1;
    uint32_t frameMbsOnly = r.u(1);
    if (frameMbsOnly == 0)
        r.u(1);
    r.u(1);
    uint32_t cropLeft = 0, cropRight = 0, cropTop = 0, cropBottom = 0;
    if (r.u(1) != 0) {
        cropLeft = r.ue();
        cropRight = r.ue();
        cropTop = r.ue();
        cropBottom = r.ue();
    }
    int frameRate = r.u(1) != 0 ? readTimingRate(r) : 0;
    // Reads past the end yield zeros that look like real values, so a truncated set is rejected as
    // a whole.
    if (r.spent())
        return false;
    // Cropping is counted in chroma samples, and doubled vertically when fields are allowed. For
    // 1080 lines: 68 units * 16 = 1088, less 2 * 4 = 1080; with fields, 2 * 34 * 16 = 1088, less 4
    // * 2.
    uint32_t cropX = chroma == 0 || chroma == 3 ? 1 : 2;
    uint32_t cropY = (chroma == 1 ? 2 : 1) * (2 - frameMbsOnly);
    long width = static_cast<long>(widthMbs * 16) - static_cast<long>(cropX * (cropLeft + cropRight));
    long height = static_cast<long>((2 - frameMbsOnly) * heightUnits * 16) -
                  static_cast<long>(cropY * (cropTop + cropBottom));
    if (width <= 0 || height <= 0)
        return false;
    format.width = static_cast<int>(width);
    format.height = static_cast<int>(height);
    format.frameRate = frameRate;
    return true;
}

bool H264Clip::Format(ClipFormat& format) const
{
    // An H.265 clip plays at the size and rate the settings describe.
    return m_codec == ClipCodec::H264 && ParseSps(FirstSps(), format);
}

// A file that cannot be opened leaves the clip unchanged. One that opens but holds no picture
// replaces the old units with none and also returns false.
bool H264Clip::Load(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::vector<char> stream((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    m_codec = isH265(path, stream) ? ClipCodec::H265 : ClipCodec::H264;
    m_units = std::make_shared<const std::vector<AccessUnit>>(m_codec == ClipCodec::H265 ? SplitH265(stream)
                                                                                          : Split(stream));
    return !m_units->empty();
}

std::vector<AccessUnit> H264Clip::SplitH265(const std::vector<char>& stream)
{
    std::vector<AccessUnit> units;
    AccessUnit current;
    bool currentHasSlice = false;
    for (const Nal& nal : findNals(stream)) {
        // The two header bytes and the first slice byte are needed below, so shorter units are
        // left out.
        if (nal.payload + 2 >= nal.end)
            continue;
        int type = (static_cast<uint8_t>(stream[nal.payload]) >> 1) & 0x3F;
        bool slice = type <= kHevcVclLast;
        // first_slice_segment_in_pic_flag opens a new picture; parameter
        // sets, delimiters and prefix SEI come before the picture they go
        // with, a suffix SEI after it.
        bool firstSlice = slice && (stream[nal.payload + 2] & 0x80) != 0;
        bool opensUnit = currentHasSlice && (firstSlice || (!slice && type != kHevcSuffixSei));
        if (opensUnit) {
            units.push_back(std::move(current));
            current = AccessUnit{};
            currentHasSlice = false;
        }
        current.bytes.insert(current.bytes.end(), stream.begin() + static_cast<long>(nal.start),
                             stream.begin() + static_cast<long>(nal.end));
        if (slice)
            currentHasSlice = true;
        if (type >= kHevcIrapFirst && type <= kHevcIrapLast)
            current.key = true;
    }
    // Units gathered after the last picture without a slice of their own are dropped.
    if (currentHasSlice)
        units.push_back(std::move(current));
    return units;
}

// The codec stays as it was, and Format still looks for a parameter set in the new units.
void H264Clip::SetUnits(std::vector<AccessUnit> units)
{
    m_units = std::make_shared<const std::vector<AccessUnit>>(std::move(units));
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
        // Parameter sets thus travel with the picture after them: 67 68 65 41, both slices being
        // first ones, gives a key unit of three and then a unit of one. Further slices of a
        // picture join its unit.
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

// Returns the set without its start code, as ParseSps wants it; an empty result makes ParseSps
// fail.
std::vector<char> H264Clip::FirstSps() const
{
    for (const AccessUnit& unit : *m_units) {
        for (const Nal& nal : findNals(unit.bytes)) {
            if (nal.payload < nal.end && (unit.bytes[nal.payload] & 0x1F) == 7)
                return std::vector<char>(unit.bytes.begin() + static_cast<long>(nal.payload),
                                         unit.bytes.begin() + static_cast<long>(nal.end));
        }
    }
    return {};
}

}  // namespace devicesim
