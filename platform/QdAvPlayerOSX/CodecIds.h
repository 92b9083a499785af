// The player's codec numbers (96 H.264, 150 H.265) as FFmpeg and the byte
// stream reader name them.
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

} // namespace avplayer
