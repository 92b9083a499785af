// One libavcodec video decoder. Live streams use slice threads only: frame
// threads hold pictures back, and a live tile shows what it was fed as soon
// as it can. Playback may use frame threads as well. The size of the
// picture is known as soon as its first slice has been decoded.
//
// Fed by coded bytes with frame threads, the decoder keeps the packets since
// the intra picture before the last one, so that it can give out the pictures it holds
// back and still go on where it was (see drainAndContinue).
#pragma once

#include "FfmpegPtr.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>

namespace videobitstream {
enum class Codec;
}

namespace avplayer {

class ParameterSetStore;

class VideoDecoder {
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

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
    // Gives out the pictures the decoder still holds, and decoding goes on
    // after them with the next packet fed as bytes: the decoder starts anew
    // with slice threads only and is given the kept packets again, their
    // pictures not given out a second time. Frame threads come back at the
    // next intra picture, where nothing before it is needed.
    void drainAndContinue(const FrameSink& sink);
    // Drops decoder state; the next picture must be a key frame. Its
    // pictures, and those up to the first intra picture after a picture
    // that is not one, are given out as they are decoded (no frame threads).
    void flush();
    // How many pictures the decoder may hold back before it gives one out:
    // for reordering, and one per further frame thread.
    size_t heldPictures() const;
    // The picture size of the stream once a slice has been decoded, else 0.
    int width() const { return m_context ? m_context->width : 0; }
    int height() const { return m_context ? m_context->height : 0; }

private:
    bool openContext(bool frameThreads, const AVCodecParameters* parameters = nullptr);
    int receiveAll(const FrameSink& sink);
    void drainInto(const FrameSink& sink);
    void keepFromLastIntra(bool sequenceStart);
    void keep(const AVPacket* packet, bool intra);
    void forgetKept();
    void replayKept();

    AVCodecID m_codecId = AV_CODEC_ID_NONE;
    videobitstream::Codec m_codec{};
    bool m_wantFrameThreads = false;   // as opened
    bool m_frameThreads = false;       // as the context runs now
    bool m_markDamaged = false;
    bool m_withParameters = false;     // opened from a demuxer's parameters
    bool m_sliceStart = false;         // flushed: slice threads up to the first picture that is not intra
    CodecContextPtr m_context;
    PacketPtr m_packet;
    FramePtr m_frame;
    struct Kept {
        PacketPtr packet;
        bool intra;
    };
    // Packets since the intra picture before the last one (since the last
    // sequence start, or since the decoder was opened or flushed), and the
    // parameter sets they may rely on.
    std::deque<Kept> m_kept;
    size_t m_keptBytes = 0;
    bool m_keptComplete = true;        // false once the limit cut them off
    std::unique_ptr<ParameterSetStore> m_parameterSets;
    bool m_replayPending = false;
    std::multiset<int64_t> m_shownAlready;   // times of replayed pictures
};

} // namespace avplayer
