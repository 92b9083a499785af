#include "VideoDecoder.h"

#include <cstring>
#include <thread>

namespace avplayer {

bool VideoDecoder::open(AVCodecID codec, const AVCodecParameters* parameters, bool frameThreads, bool markDamaged)
{
    const AVCodec* decoder = avcodec_find_decoder(codec);
    if (decoder == nullptr)
        return false;
    CodecContextPtr context(avcodec_alloc_context3(decoder));
    if (!context)
        return false;
    if (parameters != nullptr && avcodec_parameters_to_context(context.get(), parameters) < 0)
        return false;
    unsigned cores = std::thread::hardware_concurrency();
    if (frameThreads) {
        // As many threads as FFmpeg picks for the machine.
        context->thread_count = 0;
        context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    } else {
        context->thread_count = cores > 0 ? static_cast<int>(cores < 8 ? cores : 8) : 1;
        context->thread_type = FF_THREAD_SLICE;
    }
    context->pkt_timebase = AVRational{1, 1000};
    if (markDamaged)
        context->flags |= AV_CODEC_FLAG_OUTPUT_CORRUPT;
    if (avcodec_open2(context.get(), decoder, nullptr) < 0)
        return false;
    m_packet.reset(av_packet_alloc());
    m_frame.reset(av_frame_alloc());
    if (!m_packet || !m_frame)
        return false;
    m_context = std::move(context);
    return true;
}

int VideoDecoder::decode(const uint8_t* data, int size, int64_t pts, const FrameSink& sink)
{
    if (!m_context || data == nullptr || size <= 0)
        return AVERROR(EINVAL);
    av_packet_unref(m_packet.get());
    if (av_new_packet(m_packet.get(), size) < 0)
        return AVERROR(ENOMEM);
    std::memcpy(m_packet->data, data, static_cast<size_t>(size));
    m_packet->pts = pts;
    m_packet->dts = pts;
    return decode(m_packet.get(), sink);
}

int VideoDecoder::decode(AVPacket* packet, const FrameSink& sink)
{
    if (!m_context)
        return AVERROR(EINVAL);
    int sent = avcodec_send_packet(m_context.get(), packet);
    if (sent == AVERROR(EAGAIN)) {
        receiveAll(sink);
        sent = avcodec_send_packet(m_context.get(), packet);
    }
    int received = receiveAll(sink);
    if (sent < 0)
        return sent;
    return received;
}

int VideoDecoder::receiveAll(const FrameSink& sink)
{
    for (;;) {
        int result = avcodec_receive_frame(m_context.get(), m_frame.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return 0;
        if (result < 0)
            return result;
        if (sink)
            sink(m_frame.get());
        av_frame_unref(m_frame.get());
    }
}

void VideoDecoder::drain(const FrameSink& sink)
{
    if (!m_context)
        return;
    if (avcodec_send_packet(m_context.get(), nullptr) == 0)
        receiveAll(sink);
    // After the end of the stream the decoder takes packets again only
    // once flushed.
    avcodec_flush_buffers(m_context.get());
}

size_t VideoDecoder::heldPictures() const
{
    if (!m_context)
        return 0;
    int held = m_context->has_b_frames;
    if ((m_context->active_thread_type & FF_THREAD_FRAME) != 0 && m_context->thread_count > 1)
        held += m_context->thread_count - 1;
    return static_cast<size_t>(held);
}

void VideoDecoder::flush()
{
    if (m_context)
        avcodec_flush_buffers(m_context.get());
}

} // namespace avplayer
