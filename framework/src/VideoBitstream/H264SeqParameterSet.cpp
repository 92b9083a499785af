// H.264 sequence parameter set: only as far as the picture size.
#include "H264SeqParameterSet.h"

#include "NalUnits.h"

#include <vector>

namespace {

// Exp-Golomb codes of more leading zeros do not fit 32 bits.
constexpr unsigned kMaxLeadingZeros = 31;

// True for the profiles whose parameter set carries chroma format, bit depths and scaling lists
// right after its id. A wrong answer here shifts every later read, so the size would come from the
// wrong bits.
bool highProfile(unsigned profile)
{
    switch (profile) {
    case 100: case 110: case 122: case 244: case 44: case 83: case 86:
    case 118: case 128: case 138: case 139: case 134: case 135: case 144:
        return true;
    default:
        return false;
    }
}

// Moves bit past one scaling list, whose coded length is known only by reading it. Once nextScale
// turns 0 the remaining entries take no bits: a first delta of -8 gives (8 - 8) % 256 = 0, and the
// whole list costs one code. The test on bit ends the loop after a read past the end.
void skipScalingList(const unsigned char* data, unsigned length, unsigned& bit, int size)
{
    int lastScale = 8;
    int nextScale = 8;
    for (int j = 0; j < size && bit <= length * 8; ++j) {
        if (nextScale != 0) {
            // A broken stream may carry any delta: wrap in 64 bits.
            long long scale = (static_cast<long long>(lastScale) + h264_Se(data, length, bit)) % 256;
            nextScale = static_cast<int>(scale < 0 ? scale + 256 : scale);
        }
        lastScale = nextScale == 0 ? lastScale : nextScale;
    }
}

}  // namespace

// startBit advances by bits even past the end, so callers can do a run of reads and test for
// truncation once afterwards. data is not touched beyond length.
unsigned h264_u(unsigned bits, const unsigned char* data, unsigned length, unsigned& startBit)
{
    unsigned value = 0;
    for (unsigned i = 0; i < bits; ++i) {
        value <<= 1;
        if (startBit < length * 8 && (data[startBit / 8] & (0x80 >> (startBit % 8))) != 0)
            value |= 1;
        ++startBit;
    }
    return value;
}

// Counts the zeros before the first 1, then reads that many bits behind it. For 00101 that is 2
// zeros and a tail of 01, giving 4 - 1 + 1 = 4.
unsigned h264_Ue(const unsigned char* data, unsigned length, unsigned& startBit)
{
    unsigned zeros = 0;
    while (startBit < length * 8 && (data[startBit / 8] & (0x80 >> (startBit % 8))) == 0) {
        ++zeros;
        ++startBit;
    }
    // Either no 1 bit is left or the code is too long. Both set the position just past the end, so
    // the truncation test of the callers catches them although 0 is also a valid value.
    if (startBit >= length * 8 || zeros > kMaxLeadingZeros) {
        startBit = length * 8 + 1;
        return 0;
    }
    ++startBit;
    unsigned tail = h264_u(zeros, data, length, startBit);
    // The 64-bit shift keeps the sum exact: 31 zeros give at most 2^32 - 2, which still fits the
    // result.
    return static_cast<unsigned>((1ull << zeros) - 1 + tail);
}

// Odd codes are positive and even ones negative: 1, 2, 3, 4 become 1, -1, 2, -2. The halving is
// done in 64 bits because k can exceed the range of int.
int h264_Se(const unsigned char* data, unsigned length, unsigned& startBit)
{
    unsigned k = h264_Ue(data, length, startBit);
    long long value = (k & 1u) ? (static_cast<long long>(k) + 1) / 2 : -static_cast<long long>(k) / 2;
    return static_cast<int>(value);
}

bool h264_decode_seq_parameter_set(const char* raw, unsigned rawLength, int& width, int& height)
{
    if (raw == nullptr || rawLength == 0)
        return false;
    // The emulation-prevention bytes go first, since one left in place would shift all bits behind
    // it.
    std::vector<uint8_t> bytes =
        videobitstream::withoutEmulationPrevention(reinterpret_cast<const uint8_t*>(raw), rawLength);
    const unsigned char* data = bytes.data();
    const unsigned length = static_cast<unsigned>(bytes.size());
    auto truncated = [&](unsigned bit) { return bit > length * 8; };

    unsigned bit = 0;
    h264_u(1, data, length, bit);
    h264_u(2, data, length, bit);
    if (h264_u(5, data, length, bit) != 7)
        return false;
    unsigned profile = h264_u(8, data, length, bit);
    h264_u(4, data, length, bit);  // constraint flags
    h264_u(4, data, length, bit);  // reserved
    h264_u(8, data, length, bit);  // level
    h264_Ue(data, length, bit);    // parameter set id
    if (highProfile(profile)) {
        if (h264_Ue(data, length, bit) == 3)
            h264_u(1, data, length, bit);
        h264_Ue(data, length, bit);
        h264_Ue(data, length, bit);
        h264_u(1, data, length, bit);
        if (h264_u(1, data, length, bit) != 0) {
            for (int i = 0; i < 8 && !truncated(bit); ++i) {
                if (h264_u(1, data, length, bit) != 0)
                    skipScalingList(data, length, bit, i < 6 ? 16 : 64);
            }
        }
    }
    if (truncated(bit))
        return false;
    h264_Ue(data, length, bit);  // frame number size
    // Type 0 is followed by one more code and type 1 by a variable run of them; other values add
    // nothing to skip.
    unsigned pocType = h264_Ue(data, length, bit);
    if (pocType == 0) {
        h264_Ue(data, length, bit);
    } else if (pocType == 1) {
        h264_u(1, data, length, bit);
        h264_Se(data, length, bit);
        h264_Se(data, length, bit);
        unsigned cycle = h264_Ue(data, length, bit);
        // The standard allows at most 255 entries.
        if (cycle > 255)
            return false;
        for (unsigned i = 0; i < cycle && !truncated(bit); ++i)
            h264_Se(data, length, bit);
    }
    h264_Ue(data, length, bit);  // reference frames
    h264_u(1, data, length, bit);
    unsigned widthInMbs = h264_Ue(data, length, bit);
    unsigned heightInMapUnits = h264_Ue(data, length, bit);
    // More than 65536 macroblocks per side is no real picture.
    if (truncated(bit) || widthInMbs > 65535 || heightInMapUnits > 65535)
        return false;
    // Both counts are stored less one: 119 gives 120 * 16 = 1920, and 67 gives 68 * 16 = 1088. The
    // outputs are written only here, after the last check.
    width = static_cast<int>((static_cast<unsigned long long>(widthInMbs) + 1) * 16);
    height = static_cast<int>((static_cast<unsigned long long>(heightInMapUnits) + 1) * 16);
    return true;
}

