#include "VideoDecoder.h"

#include "ParameterSetStore.h"

#include <NalUnits.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <thread>

namespace avplayer {
namespace {

// The kept packets are given up beyond these (a stream without intra
// pictures): decoding then resumes cleanly only at the next one.
constexpr size_t kKeptPacketLimit = 1000;
constexpr size_t kKeptByteLimit = 64u << 20;

videobitstream::Codec bitstreamCodecOf(AVCodecID codec)
{
    if (codec == AV_CODEC_ID_H264)
        return videobitstream::Codec::H264;
    if (codec == AV_CODEC_ID_HEVC)
        return videobitstream::Codec::H265;
    return videobitstream::Codec::None;
}

int64_t timeOf(const AVFrame* frame)
{
    return frame->pts != AV_NOPTS_VALUE ? frame->pts : frame->best_effort_timestamp;
}

} // namespace

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::open(AVCodecID codec, const AVCodecParameters* parameters, bool frameThreads, bool markDamaged)
{
    m_codecId = codec;
    m_codec = bitstreamCodecOf(codec);
    m_wantFrameThreads = frameThreads;
    m_withParameters = parameters != nullptr;
    m_sliceStart = false;
    m_markDamaged = markDamaged;
    m_parameterSets = std::make_unique<ParameterSetStore>(m_codec);
    forgetKept();
    m_keptComplete = true;
    m_packet.reset(av_packet_alloc());
    m_frame.reset(av_frame_alloc());
    if (!m_packet || !m_frame)
        return false;
    return openContext(frameThreads, parameters);
}

bool VideoDecoder::openContext(bool frameThreads, const AVCodecParameters* parameters)
{
    m_context.reset();
    const AVCodec* decoder = avcodec_find_decoder(m_codecId);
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
    if (m_markDamaged)
        context->flags |= AV_CODEC_FLAG_OUTPUT_CORRUPT;
    if (avcodec_open2(context.get(), decoder, nullptr) < 0)
        return false;
    m_context = std::move(context);
    m_frameThreads = frameThreads;
    return true;
}

int VideoDecoder::decode(const uint8_t* data, int size, int64_t pts, const FrameSink& sink)
{
    if (!m_context || data == nullptr || size <= 0)
        return AVERROR(EINVAL);
    size_t bytes = static_cast<size_t>(size);
    // Only frame threads hold pictures back for long: others keep nothing.
    bool intra =
        m_wantFrameThreads && videobitstream::resumeKind(data, bytes, m_codec) >= videobitstream::Resume::Intra;
    if (m_wantFrameThreads)
        m_parameterSets->learn(data, bytes);
    if (intra) {
        bool start = videobitstream::isSequenceStart(data, bytes, m_codec);
        keepFromLastIntra(start);
        m_replayPending = false;
        if (!m_sliceStart && !m_frameThreads) {
            // A new context starting at a CRA or an open GOP's intra picture
            // would drop its leading pictures: it is given the packets they
            // refer to first.
            drainInto(sink);
            if (!openContext(true))
                return AVERROR(EINVAL);
            m_replayPending = !start && m_keptComplete && !m_kept.empty();
        }
    } else if (m_sliceStart) {
        // Past the intra pictures the decoder was flushed to (more than one
        // when a seek followed another whose first picture was still on its
        // way): frame threads come back at the next.
        m_sliceStart = false;
    }
    if (m_replayPending)
        replayKept();
    av_packet_unref(m_packet.get());
    if (av_new_packet(m_packet.get(), size) < 0)
        return AVERROR(ENOMEM);
    std::memcpy(m_packet->data, data, bytes);
    m_packet->pts = pts;
    m_packet->dts = pts;
    if (m_wantFrameThreads)
        keep(m_packet.get(), intra);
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
        auto again = m_shownAlready.find(timeOf(m_frame.get()));
        if (again != m_shownAlready.end())
            m_shownAlready.erase(again);
        else if (sink)
            sink(m_frame.get());
        av_frame_unref(m_frame.get());
    }
}

void VideoDecoder::drainInto(const FrameSink& sink)
{
    if (avcodec_send_packet(m_context.get(), nullptr) == 0)
        receiveAll(sink);
    m_shownAlready.clear();
}

void VideoDecoder::drain(const FrameSink& sink)
{
    if (!m_context)
        return;
    drainInto(sink);
    // After the end of the stream the decoder takes packets again only
    // once flushed.
    avcodec_flush_buffers(m_context.get());
    forgetKept();
    m_keptComplete = true;
    m_replayPending = false;
}

void VideoDecoder::drainAndContinue(const FrameSink& sink)
{
    if (!m_context)
        return;
    drainInto(sink);
    // A drained decoder takes packets again only once flushed, and a flush
    // drops its references: a new one is given the kept packets before the
    // next. Slice threads only from here on, or the next pause would find
    // pictures held back again.
    if (!openContext(false))
        return;
    m_replayPending = m_keptComplete && !m_kept.empty();
}

void VideoDecoder::keepFromLastIntra(bool sequenceStart)
{
    // Nothing before a sequence start is needed again. The leading pictures
    // of any other intra picture may refer to the pictures since the intra
    // picture before it.
    if (sequenceStart || !m_keptComplete) {
        forgetKept();
        m_keptComplete = true;
        return;
    }
    auto last = std::find_if(m_kept.rbegin(), m_kept.rend(), [](const Kept& kept) { return kept.intra; });
    if (last == m_kept.rend())
        return;
    auto first = std::prev(last.base());
    for (auto it = m_kept.begin(); it != first; ++it)
        m_keptBytes -= static_cast<size_t>(it->packet->size);
    m_kept.erase(m_kept.begin(), first);
}

void VideoDecoder::keep(const AVPacket* packet, bool intra)
{
    if (!m_keptComplete)
        return;
    if (m_kept.size() >= kKeptPacketLimit || m_keptBytes + static_cast<size_t>(packet->size) > kKeptByteLimit) {
        forgetKept();
        m_keptComplete = false;
        return;
    }
    // A new reference to the same bytes, not a copy.
    PacketPtr copy(av_packet_clone(packet));
    if (!copy) {
        forgetKept();
        m_keptComplete = false;
        return;
    }
    m_keptBytes += static_cast<size_t>(packet->size);
    m_kept.push_back(Kept{std::move(copy), intra});
}

void VideoDecoder::forgetKept()
{
    m_kept.clear();
    m_keptBytes = 0;
}

void VideoDecoder::replayKept()
{
    m_replayPending = false;
    std::vector<uint8_t> sets = m_parameterSets->bytes();
    if (!sets.empty()) {
        PacketPtr setsPacket(av_packet_alloc());
        if (setsPacket && av_new_packet(setsPacket.get(), static_cast<int>(sets.size())) == 0) {
            std::memcpy(setsPacket->data, sets.data(), sets.size());
            decode(setsPacket.get(), FrameSink());
        }
    }
    // Their pictures were given out before the drain: those the decoder
    // gives now or later are passed over.
    for (const Kept& kept : m_kept)
        m_shownAlready.insert(kept.packet->pts);
    for (const Kept& kept : m_kept)
        decode(kept.packet.get(), FrameSink());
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
    if (!m_context)
        return;
    m_shownAlready.clear();
    forgetKept();
    m_keptComplete = true;
    m_replayPending = false;
    // After a seek frame threads would hold the first pictures back until
    // as many more packets came, at the pace of the playback: slice threads
    // give each out as it is decoded, from the key frame the decoder starts
    // at up to the next intra picture after a picture that is not one. A
    // decoder opened from a demuxer's parameters keeps its context.
    if (m_wantFrameThreads && !m_withParameters) {
        m_sliceStart = openContext(false);
        if (!m_sliceStart)
            openContext(true);
        return;
    }
    avcodec_flush_buffers(m_context.get());
}

} // namespace avplayer
