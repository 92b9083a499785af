// One libavcodec video decoder. Live streams use slice threads only: frame
// threads hold pictures back, and a live tile shows what it was fed as soon
// as it can. Playback may use frame threads as well. The size of the
// picture is known as soon as its first slice has been decoded.
#pragma once

#include "FfmpegPtr.h"

#include <cstdint>
#include <functional>

namespace avplayer {

class VideoDecoder {
public:
    using FrameSink = std::function<void(AVFrame* frame)>;

    // Opens a decoder for codec; parameters (from a demuxer) may be null.
    // markDamaged gives out the pictures the decoder does not count as
    // recovered yet too, marked AV_FRAME_FLAG_CORRUPT, instead of holding
    // them back: the decoder then also recovers a stream joined at an intra
    // refresh point, which it otherwise never shows.
    bool open(AVCodecID codec, const AVCodecParameters* parameters = nullptr, bool frameThreads = false,
              bool markDamaged = false);
    bool isOpen() const { return m_context != nullptr; }
    // Decodes one packet and hands every finished picture to sink. Returns
    // 0, or a negative FFmpeg error when the packet could not be decoded.
    int decode(const uint8_t* data, int size, int64_t pts, const FrameSink& sink);
    int decode(AVPacket* packet, const FrameSink& sink);
    // Gives out the pictures the decoder still holds (the stream ended);
    // decoding may go on afterwards.
    void drain(const FrameSink& sink);
    // Drops decoder state; the next picture must be a key frame.
    void flush();
    // How many pictures the decoder may hold back before it gives one out:
    // for reordering, and one per further frame thread.
    size_t heldPictures() const;
    // The picture size of the stream once a slice has been decoded, else 0.
    int width() const { return m_context ? m_context->width : 0; }
    int height() const { return m_context ? m_context->height : 0; }

private:
    int receiveAll(const FrameSink& sink);

    CodecContextPtr m_context;
    PacketPtr m_packet;
    FramePtr m_frame;
};

} // namespace avplayer
