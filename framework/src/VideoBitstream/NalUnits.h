// Splitting of Annex B byte streams into NAL units, and the facts of them
// the player and the display bridge act on: pictures, key frames, resume
// points and parameter sets.
// Start codes of 3 and 4 bytes are both taken, and a NAL unit counts in any
// position of the buffer (behind an access unit delimiter, SEI, ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace videobitstream {

enum class Codec { None, H264, H265 };

struct NalUnit {
    const uint8_t* data;   // first byte of the NAL unit header, no start code
    size_t size;
    int type;
};

// Walks the NAL units of an Annex B buffer in order without copying. Bytes
// before the first start code, and NAL units of no more than a header, are
// skipped.
class NalScanner {
public:
    // With untilPicture the walk ends with the first coded picture unit,
    // whose size is then cut to its first bytes: what comes before it and
    // its header decide what a frame is, and a slice runs to most of the
    // frame's bytes.
    NalScanner(const uint8_t* data, size_t size, Codec codec, bool untilPicture = false);
    // The next NAL unit; false at the end.
    bool next(NalUnit& unit);

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_start;
    Codec m_codec;
    bool m_untilPicture;
};

// The bytes of a NAL unit, or of a stretch of one, without the emulation-
// prevention byte of every 00 00 03; at most limit bytes of the result.
std::vector<uint8_t> withoutEmulationPrevention(const uint8_t* data, size_t size, size_t limit = SIZE_MAX);

// The NAL units of an Annex B buffer, in order.
std::vector<NalUnit> splitAnnexB(const uint8_t* data, size_t size, Codec codec);

// True when the buffer holds a coded picture (a slice).
bool hasPicture(const uint8_t* data, size_t size, Codec codec);

// True when the buffer holds a picture decoding can start from without
// anything before it: an IDR slice (H.264) or an IRAP picture (H.265).
bool isKeyFrame(const uint8_t* data, size_t size, Codec codec);

// True when the buffer's picture is made of B slices (its first slice
// tells). Encoders put such a picture behind the reference picture it is
// shown before.
bool isBPicture(const uint8_t* data, size_t size, Codec codec);

// True when the buffer holds a picture that nothing before it refers to,
// not even its leading pictures: an IDR slice (H.264), an IDR or BLA
// picture (H.265). A CRA's leading pictures may refer to what came before.
bool isSequenceStart(const uint8_t* data, size_t size, Codec codec);

// What decoding can start from in a buffer, weakest first: parameter sets
// (senders that put SPS, PPS and IDR in separate frames start there), a
// recovery point (H.264 intra refresh: the picture heals over the next
// frames), an intra picture (H.264 open GOPs have no IDR after the first),
// a key frame.
enum class Resume { None, ParameterSets, RecoveryPoint, Intra, Key };
Resume resumeKind(const uint8_t* data, size_t size, Codec codec);

// True when the buffer holds a picture a decoder may start at: a recovery
// point, an intra picture or a key frame.
bool isRandomAccess(const uint8_t* data, size_t size, Codec codec);

// True when decoding can resume at the buffer: a random access point, or a
// parameter set.
bool isResumePoint(const uint8_t* data, size_t size, Codec codec);

// True for the NAL unit types of parameter sets (SPS, PPS; VPS for H.265).
bool isParameterSet(int type, Codec codec);

// The parameter sets of the buffer (SPS and PPS; VPS, SPS and PPS for
// H.265), each behind a 4-byte start code; empty when there are none.
std::vector<uint8_t> parameterSets(const uint8_t* data, size_t size, Codec codec);

// 96 H.264, 150 H.265; None for anything else.
Codec codecFromNumber(int number);

} // namespace videobitstream
