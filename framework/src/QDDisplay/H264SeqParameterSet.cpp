/*
 * Gets the coded picture size out of an H.264 sequence parameter set by stepping through its
 * fields in bit order. Most fields vary in length, so those ahead of the size are read even where
 * their value is not used; leaving one out would shift all that follow. The readers share one
 * BitReader whose failed flag stays set, so the decoder can test it once before it writes width
 * and height.
 */
#include "H264SeqParameterSet.h"

#include <cstdint>

namespace {

constexpr int kNalTypeSps = 7;

// Reads bits most significant first and never past the end; a read that
// would go beyond it marks the reader as failed.
struct BitReader {
    const uint8_t* data;
    unsigned bits;
    unsigned position = 0;
    bool failed = false;
};

unsigned u(BitReader& reader, int count)
{
    unsigned value = 0;
    for (int i = 0; i < count; ++i) {
        if (reader.position >= reader.bits) {
            reader.failed = true;
            return 0;
        }
        unsigned bit = (reader.data[reader.position >> 3] >> (7 - (reader.position & 7))) & 1u;
        ++reader.position;
        value = (value << 1) | bit;
    }
    return value;
}

// Exp-Golomb code: as many bits follow the first 1 as zeros stood before it. 00101 has two zeros,
// then 01, so the value is 4 - 1 + 1 = 4.
unsigned Ue(BitReader& reader)
{
    int zeros = 0;
    while (!reader.failed && u(reader, 1) == 0) {
        // 31 zeros still give at most 4294967294; one more could overflow 32 bits.
        if (++zeros > 31) {
            reader.failed = true;
            return 0;
        }
    }
    if (reader.failed)
        return 0;
    uint64_t value = (uint64_t{1} << zeros) - 1 + u(reader, zeros);
    return static_cast<unsigned>(value);
}

// Codes 1, 2, 3, 4 stand for 1, -1, 2, -2.
int Se(BitReader& reader)
{
    unsigned k = Ue(reader);
    if (k & 1u)
        return static_cast<int>((k + 1) / 2);
    return -static_cast<int>(k / 2);
}

// The lists themselves are read past so that the fields after them are read
// from the right place.
void skipScalingList(BitReader& reader, int size)
{
    int64_t lastScale = 8;
    int64_t nextScale = 8;
    for (int j = 0; j < size && !reader.failed; ++j) {
        // After a 0 the rest of the list takes no bits. The second modulo keeps a negative sum in
        // 0 to 255: 8 - 10 = -2 becomes 254.
        if (nextScale != 0)
            nextScale = ((lastScale + Se(reader)) % 256 + 256) % 256;
        lastScale = nextScale == 0 ? lastScale : nextScale;
    }
}

} // namespace

bool h264_decode_seq_parameter_set(const char* nal, unsigned length, int& width, int& height)
{
    if (nal == nullptr || length < 1 || (static_cast<uint8_t>(nal[0]) & 0x1F) != kNalTypeSps)
        return false;
    BitReader reader{reinterpret_cast<const uint8_t*>(nal) + 1, (length - 1) * 8};
    unsigned profile = u(reader, 8);
    u(reader, 4);    // constraint flags
    u(reader, 4);    // reserved bits
    u(reader, 8);    // level_idc
    Ue(reader);      // seq_parameter_set_id
    if (profile == 100 || profile == 110 || profile == 122 || profile == 144) {
        unsigned chroma = Ue(reader);
        if (chroma == 3)
            u(reader, 1);
        Ue(reader);
        Ue(reader);
        u(reader, 1);
        if (u(reader, 1)) {
            for (int i = 0; i < 8 && !reader.failed; ++i) {
                if (u(reader, 1))
                    skipScalingList(reader, i < 6 ? 16 : 64);
            }
        }
    }
    Ue(reader);      // log2_max_frame_num_minus4
    unsigned pocType = Ue(reader);
    if (pocType == 0) {
        Ue(reader);
    } else if (pocType == 1) {
        u(reader, 1);
        Se(reader);
        Se(reader);
        unsigned cycle = Ue(reader);
        for (unsigned i = 0; i < cycle && !reader.failed; ++i)
            Se(reader);
    }
    Ue(reader);      // max_num_ref_frames
    u(reader, 1);    // gaps_in_frame_num_value_allowed_flag
    unsigned widthMbs = Ue(reader);
    unsigned heightUnits = Ue(reader);
    // Counts whose size does not fit an int describe no picture.
    constexpr unsigned kMaxUnits = 0x7FFFFFFFu / 16 - 1;
    // kMaxUnits is 134217726, and (134217726 + 1) * 16 = 2147483632 still fits.
    if (reader.failed || widthMbs > kMaxUnits || heightUnits > kMaxUnits)
        return false;
    // The stream holds each count less one: 119 gives 1920, 67 gives 1088.
    width = static_cast<int>((widthMbs + 1) * 16);
    height = static_cast<int>((heightUnits + 1) * 16);
    return true;
}
