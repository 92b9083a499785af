// The player's codec numbers as FFmpeg and the byte stream reader name
// them: video 96 H.264 and 150 H.265; audio the numbers the device plug-ins
// report (device codec byte 0x10 gives 1, 0x11 gives 2, 0x13 gives 20 and
// 0x14 gives 19).
#pragma once

#include <NalUnits.h>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace avplayer {

inline AVCodecID avCodecOf(videobitstream::Codec codec)
{
    if (codec == videobitstream::Codec::H264)
        return AV_CODEC_ID_H264;
    if (codec == videobitstream::Codec::H265)
        return AV_CODEC_ID_HEVC;
    return AV_CODEC_ID_NONE;
}

// The audio decoders:
//   1  G.711 u-law, 8 bits a sample (pcm_mulaw)
//   2  G.711 A-law, 8 bits a sample (pcm_alaw)
//   19 AAC in ADTS frames, which carry their own rate and channels (aac)
//   20 G.726 at 32 kbit/s, 4 bits a sample in the ITU's bit order (adpcm_g726)
// Any other number has no decoder: its sound is not played.
inline AVCodecID avAudioCodecOf(int number)
{
    switch (number) {
    case 1:
        return AV_CODEC_ID_PCM_MULAW;
    case 2:
        return AV_CODEC_ID_PCM_ALAW;
    case 19:
        return AV_CODEC_ID_AAC;
    case 20:
        return AV_CODEC_ID_ADPCM_G726;
    default:
        return AV_CODEC_ID_NONE;
    }
}

} // namespace avplayer
