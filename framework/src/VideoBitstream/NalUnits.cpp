/*
 * Finds NAL units in an Annex B buffer and decides from their types and first header bits what a
 * frame is. The public functions run a NalScanner over the buffer, which locates start codes with
 * findStartCode and hands out units pointing into the caller's memory. Those that classify a frame
 * let the walk end at the first picture, so the bulk of the slice data is not searched. Where the
 * type is not enough, payloadOf copies a short unescaped piece, and slice headers are then read
 * with the Exp-Golomb readers of the parameter set code. No state outlives a call, apart from a
 * scanner's own position.
 */
#include "NalUnits.h"

#include "H264SeqParameterSet.h"

#include <algorithm>
#include <cstring>

namespace videobitstream {
namespace {

constexpr int kH264SliceFirst = 1;
constexpr int kH264Idr = 5;
constexpr int kH264Sei = 6;
constexpr int kH264Sps = 7;
constexpr int kH264Pps = 8;
constexpr int kH264SeiRecoveryPoint = 6;
constexpr int kHevcIrapFirst = 16;
constexpr int kHevcIrapLast = 23;
// Within the IRAP range 16 to 18 are BLA and 19 and 20 are IDR pictures; CRA is 21, so it lies
// beyond this limit.
constexpr int kHevcIdrLast = 20;
constexpr int kHevcVclLast = 31;
constexpr int kHevcVps = 32;
constexpr int kHevcSps = 33;
constexpr int kHevcPps = 34;
// An SEI is read this far for its message types; recovery points come first
// in practice and user data can be long.
constexpr size_t kSeiReadLimit = 1024;
// What a walk that ends at the first picture keeps of it.
constexpr size_t kPictureHeadBytes = 64;

// Offset of the next 00 00 01 at or after from, or size.
size_t findStartCode(const uint8_t* data, size_t size, size_t from)
{
    // Searches for the 1 with memchr and then looks back for the two zeros, which passes over long
    // stretches of slice data quickly. The 1 can be no earlier than from + 2, so the look back
    // stays inside the buffer.
    size_t i = from;
    while (i + 2 < size) {
        const void* one = std::memchr(data + i + 2, 1, size - i - 2);
        if (one == nullptr)
            return size;
        size_t at = static_cast<size_t>(static_cast<const uint8_t*>(one) - data);
        if (data[at - 1] == 0 && data[at - 2] == 0)
            return at - 2;
        // The next search begins at i + 2, which is the byte right after the 1 just rejected.
        i = at - 1;
    }
    return size;
}

size_t headerSize(Codec codec)
{
    return codec == Codec::H265 ? 2 : 1;
}

// Reads the first header byte, so nal must hold at least one. H.265 keeps the type in the six bits
// above the lowest: 0x40 gives 32, a VPS. H.264 uses the low five: 0x67 gives 7, an SPS.
int nalType(const uint8_t* nal, Codec codec)
{
    if (codec == Codec::H265)
        return (nal[0] >> 1) & 0x3F;
    return nal[0] & 0x1F;
}

// The payload of a NAL unit behind skip bytes, without its emulation-
// prevention bytes, at most limit bytes of it.
std::vector<uint8_t> payloadOf(const NalUnit& unit, size_t skip, size_t limit)
{
    if (skip >= unit.size)
        return {};
    return withoutEmulationPrevention(unit.data + skip, unit.size - skip, limit);
}

// An H.264 slice whose slice_type is I or SI.
bool isIntraSlice(const NalUnit& unit)
{
    // 16 bytes are enough: two Exp-Golomb codes of at most 63 bits each make 126 bits.
    std::vector<uint8_t> header = payloadOf(unit, 1, 16);
    unsigned bit = 0;
    unsigned length = static_cast<unsigned>(header.size());
    h264_Ue(header.data(), length, bit);   // first_mb_in_slice
    unsigned sliceType = h264_Ue(header.data(), length, bit);
    if (bit > length * 8)
        return false;
    return sliceType % 5 == 2 || sliceType % 5 == 4;
}

// The slice_type of a picture's first slice: H.264 0 P, 1 B, 2 I (modulo
// 5); H.265 0 B, 1 P, 2 I. -1 when it cannot be read. An H.265 stream whose
// picture parameter sets announce extra slice header bits is not read.
int sliceTypeOf(const NalUnit& unit, Codec codec)
{
    std::vector<uint8_t> header = payloadOf(unit, headerSize(codec), 16);
    unsigned bit = 0;
    unsigned length = static_cast<unsigned>(header.size());
    if (codec == Codec::H264) {
        h264_Ue(header.data(), length, bit);   // first_mb_in_slice
        unsigned sliceType = h264_Ue(header.data(), length, bit);
        return bit > length * 8 ? -1 : static_cast<int>(sliceType % 5);
    }
    // A later slice segment has its address ahead of the slice type, so reading on at these
    // positions would give a wrong type.
    if (h264_u(1, header.data(), length, bit) == 0)
        return -1;   // not the first slice of the picture
    // Only IRAP pictures carry this flag; reading it for others, or leaving it out here, would
    // move the codes that follow by one bit.
    if (unit.type >= kHevcIrapFirst && unit.type <= kHevcIrapLast)
        h264_u(1, header.data(), length, bit);   // no_output_of_prior_pics_flag
    h264_Ue(header.data(), length, bit);        // slice_pic_parameter_set_id
    unsigned sliceType = h264_Ue(header.data(), length, bit);
    return bit > length * 8 ? -1 : static_cast<int>(sliceType);
}

// An H.264 SEI carrying a recovery point message.
bool hasRecoveryPoint(const NalUnit& unit)
{
    std::vector<uint8_t> sei = payloadOf(unit, 1, kSeiReadLimit);
    size_t pos = 0;
    while (pos < sei.size()) {
        // Only the stop bit and its padding are left.
        if (sei[pos] == 0x80 && pos + 1 == sei.size())
            return false;
        // Type and size are each coded as a run of FF bytes worth 255 apiece plus a last byte
        // below FF: FF 05 is 260.
        unsigned type = 0;
        while (pos < sei.size() && sei[pos] == 0xFF)
            type += sei[pos++];
        if (pos >= sei.size())
            return false;
        type += sei[pos++];
        size_t size = 0;
        while (pos < sei.size() && sei[pos] == 0xFF)
            size += sei[pos++];
        if (pos >= sei.size())
            return false;
        size += sei[pos++];
        if (type == kH264SeiRecoveryPoint)
            return true;
        // A size that reaches past the data read simply ends the loop, and the answer is false.
        pos += size;
    }
    return false;
}

bool isPictureType(int type, Codec codec)
{
    if (codec == Codec::H265)
        return type <= kHevcVclLast;
    return type >= kH264SliceFirst && type <= kH264Idr;
}

bool isKeyType(int type, Codec codec)
{
    if (codec == Codec::H265)
        return type >= kHevcIrapFirst && type <= kHevcIrapLast;
    return codec == Codec::H264 && type == kH264Idr;
}

} // namespace

// Counts zeros in the input and starts again after a dropped 3, so 00 00 03 00 00 03 01 becomes 00
// 00 00 00 01. The limit counts bytes kept, not bytes read.
std::vector<uint8_t> withoutEmulationPrevention(const uint8_t* data, size_t size, size_t limit)
{
    std::vector<uint8_t> bytes;
    size_t zeros = 0;
    for (size_t i = 0; i < size && bytes.size() < limit; ++i) {
        uint8_t byte = data[i];
        if (zeros >= 2 && byte == 3) {
            zeros = 0;
            continue;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        bytes.push_back(byte);
    }
    return bytes;
}

// A null buffer gets size 0, so next() returns false at once. Otherwise m_start holds the offset
// of a start code, or m_size when none is left.
NalScanner::NalScanner(const uint8_t* data, size_t size, Codec codec, bool untilPicture)
    : m_data(data), m_size(data != nullptr ? size : 0), m_start(0), m_codec(codec), m_untilPicture(untilPicture)
{
    m_start = m_size > 0 ? findStartCode(m_data, m_size, 0) : 0;
}

bool NalScanner::next(NalUnit& unit)
{
    while (m_start < m_size) {
        size_t begin = m_start + 3;
        // The first picture is returned without looking for its end, which saves searching the
        // slice. Its size is therefore a cap of 64 bytes and not the unit's length. Setting
        // m_start to m_size makes the following call return false. The size test comes first so
        // that the type is read only from bytes that exist.
        if (m_untilPicture && begin + headerSize(m_codec) < m_size &&
            isPictureType(nalType(m_data + begin, m_codec), m_codec)) {
            size_t size = std::min(kPictureHeadBytes, m_size - begin);
            m_start = m_size;
            unit = NalUnit{m_data + begin, size, nalType(m_data + begin, m_codec)};
            return true;
        }
        size_t next = findStartCode(m_data, m_size, begin);
        size_t end = next;
        // A 4-byte start code's leading zero, and trailing zero bytes, belong
        // to no NAL unit.
        while (end > begin && m_data[end - 1] == 0)
            --end;
        // Moves on before the unit is judged, so that a skipped one cannot be met again.
        m_start = next;
        // A NAL unit header alone carries nothing to act on.
        if (end - begin > headerSize(m_codec)) {
            unit = NalUnit{m_data + begin, end - begin, nalType(m_data + begin, m_codec)};
            return true;
        }
    }
    return false;
}

// The units point into data, so the buffer must outlive the returned list.
std::vector<NalUnit> splitAnnexB(const uint8_t* data, size_t size, Codec codec)
{
    std::vector<NalUnit> units;
    NalScanner scanner(data, size, codec);
    NalUnit unit;
    while (scanner.next(unit))
        units.push_back(unit);
    return units;
}

bool hasPicture(const uint8_t* data, size_t size, Codec codec)
{
    NalScanner scanner(data, size, codec, true);
    NalUnit unit;
    while (scanner.next(unit)) {
        if (isPictureType(unit.type, codec))
            return true;
    }
    return false;
}

bool isKeyFrame(const uint8_t* data, size_t size, Codec codec)
{
    NalScanner scanner(data, size, codec, true);
    NalUnit unit;
    while (scanner.next(unit)) {
        if (isKeyType(unit.type, codec))
            return true;
    }
    return false;
}

// Judges the first picture unit only. B is 1 in H.264 but 0 in H.265, and an unreadable slice type
// of -1 matches neither, so the answer is then false.
bool isBPicture(const uint8_t* data, size_t size, Codec codec)
{
    NalScanner scanner(data, size, codec, true);
    NalUnit unit;
    while (scanner.next(unit)) {
        if (!isPictureType(unit.type, codec))
            continue;
        int type = sliceTypeOf(unit, codec);
        return codec == Codec::H264 ? type == 1 : type == 0;
    }
    return false;
}

bool isSequenceStart(const uint8_t* data, size_t size, Codec codec)
{
    NalScanner scanner(data, size, codec, true);
    NalUnit unit;
    while (scanner.next(unit)) {
        if (codec == Codec::H265 && unit.type >= kHevcIrapFirst && unit.type <= kHevcIdrLast)
            return true;
        if (codec == Codec::H264 && unit.type == kH264Idr)
            return true;
    }
    return false;
}

Resume resumeKind(const uint8_t* data, size_t size, Codec codec)
{
    Resume kind = Resume::None;
    NalScanner scanner(data, size, codec, true);
    NalUnit unit;
    while (scanner.next(unit)) {
        if (isKeyType(unit.type, codec))
            return Resume::Key;
        // Only None is raised here, so a parameter set behind a recovery point does not lower the
        // result.
        if (isParameterSet(unit.type, codec) && kind == Resume::None)
            kind = Resume::ParameterSets;
        if (codec != Codec::H264)
            continue;
        if (unit.type == kH264Sei && hasRecoveryPoint(unit))
            kind = Resume::RecoveryPoint;
        // The first slice tells the picture's kind.
        if (isPictureType(unit.type, codec))
            return isIntraSlice(unit) ? Resume::Intra : kind;
    }
    return kind;
}

// Depends on the order of the Resume values: a new one must be placed by strength, or this
// comparison changes its meaning.
bool isRandomAccess(const uint8_t* data, size_t size, Codec codec)
{
    return resumeKind(data, size, codec) >= Resume::RecoveryPoint;
}

bool isResumePoint(const uint8_t* data, size_t size, Codec codec)
{
    return resumeKind(data, size, codec) != Resume::None;
}

bool isParameterSet(int type, Codec codec)
{
    if (codec == Codec::H265)
        return type == kHevcVps || type == kHevcSps || type == kHevcPps;
    return codec == Codec::H264 && (type == kH264Sps || type == kH264Pps);
}

// Walks the whole buffer, unlike the frame tests, so sets behind a picture are found as well.
// Repeated sets are kept, in stream order.
std::vector<uint8_t> parameterSets(const uint8_t* data, size_t size, Codec codec)
{
    static const uint8_t kStartCode[4] = {0, 0, 0, 1};
    std::vector<uint8_t> sets;
    NalScanner scanner(data, size, codec);
    NalUnit unit;
    while (scanner.next(unit)) {
        if (!isParameterSet(unit.type, codec))
            continue;
        sets.insert(sets.end(), kStartCode, kStartCode + 4);
        sets.insert(sets.end(), unit.data, unit.data + unit.size);
    }
    return sets;
}

Codec codecFromNumber(int number)
{
    if (number == 96)
        return Codec::H264;
    if (number == 150)
        return Codec::H265;
    return Codec::None;
}

} // namespace videobitstream
