// Splitting of Annex B byte streams into NAL units, and the facts of them the
// player needs: key frames and parameter sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace avplayer {

struct NalUnit {
    const uint8_t* data;   // first byte of the NAL unit header, no start code
    size_t size;
    int type;
};

// The NAL units of an Annex B buffer, in order. Bytes before the first start
// code are skipped.
std::vector<NalUnit> splitAnnexB(const uint8_t* data, size_t size, AVCodecID codec);

// True when the buffer holds a picture decoding can start from: an IDR
// slice (H.264) or an IRAP picture (H.265).
bool isKeyFrame(const uint8_t* data, size_t size, AVCodecID codec);

// True when decoding can resume at the buffer: a key frame, or parameter
// sets (senders that put SPS, PPS and IDR in separate frames start there).
bool isResumePoint(const uint8_t* data, size_t size, AVCodecID codec);

// The parameter sets of the buffer (SPS and PPS; VPS, SPS and PPS for
// H.265), each behind a 4-byte start code; empty when there are none.
std::vector<uint8_t> parameterSets(const uint8_t* data, size_t size, AVCodecID codec);

// 96 H.264, 150 H.265; AV_CODEC_ID_NONE for anything else.
AVCodecID codecFromNumber(int number);

} // namespace avplayer
