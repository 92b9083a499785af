/*
 * Decodes chunks of coded sound with libavcodec and appends 16-bit mono samples at one output rate
 * to the caller's vector. open prepares the codec; decode cuts the input into packets, draws the
 * frames out of each and passes them through a resampler that is built from the first frame and
 * rebuilt when the frames change. Codec, parser and resampler carry state from call to call, so
 * the chunks of a stream must come in order, and nothing here locks.
 */
#include "AudioDecoder.h"

#include "CodecIds.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace avplayer {
namespace {

constexpr int kTelephoneRate = 8000;
// G.726 at 32 kbit/s: four bits a sample.
constexpr int kG726Bits = 4;

} // namespace

void AudioDecoder::ParserDeleter::operator()(AVCodecParserContext* parser) const
{
    av_parser_close(parser);
}

void AudioDecoder::ResamplerDeleter::operator()(SwrContext* resampler) const
{
    // swr_free takes the address of the pointer and nulls it; here that is just the local
    // parameter.
    swr_free(&resampler);
}

AudioDecoder::AudioDecoder() = default;

AudioDecoder::~AudioDecoder()
{
    close();
}

void AudioDecoder::close()
{
    m_parser.reset();
    m_resampler.reset();
    m_context.reset();
    m_packet.reset();
    m_frame.reset();
    // A plain struct that no smart pointer looks after, and a custom channel layout may own
    // memory.
    av_channel_layout_uninit(&m_inLayout);
    m_inRate = 0;
    m_inFormat = -1;
    m_codecNumber = 0;
    m_sampleRate = 0;
}

bool AudioDecoder::open(int codecNumber, int sampleRate, int outputRate)
{
    // The old decoder goes first, so a failed open leaves the object closed, not on its former
    // codec.
    close();
    AVCodecID id = avAudioCodecOf(codecNumber);
    const AVCodec* codec = id != AV_CODEC_ID_NONE ? avcodec_find_decoder(id) : nullptr;
    if (codec == nullptr || outputRate <= 0)
        return false;
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context)
        return false;
    int rate = sampleRate > 0 ? sampleRate : kTelephoneRate;
    // AAC brings its rate and channels in the stream. The other codecs are told here, before
    // avcodec_open2, that they are mono at the chosen rate.
    if (id != AV_CODEC_ID_AAC) {
        context->sample_rate = rate;
        av_channel_layout_default(&context->ch_layout, 1);
    }
    if (id == AV_CODEC_ID_ADPCM_G726)
        context->bits_per_coded_sample = kG726Bits;
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return false;
    m_packet.reset(av_packet_alloc());
    m_frame.reset(av_frame_alloc());
    if (!m_packet || !m_frame)
        return false;
    // A parser (where the codec has one) cuts frames that hold several
    // coded frames, or part of one.
    m_parser.reset(av_parser_init(id));
    // Set only after every step that can fail, because isOpen and decode go by this pointer.
    m_context = std::move(context);
    m_codecNumber = codecNumber;
    // Keeps the rate as it was given: after open with 0 the codec runs at 8000, but sampleRate()
    // still returns 0.
    m_sampleRate = sampleRate;
    m_outputRate = outputRate;
    return true;
}

bool AudioDecoder::decode(const uint8_t* data, int size, std::vector<int16_t>& out)
{
    if (!m_context || data == nullptr || size <= 0)
        return false;
    if (!m_parser) {
        // Without a parser the whole input is one packet. The packet only borrows the caller's
        // bytes; libavcodec copies data that has no reference count, and the pointer is cleared
        // afterwards so that it does not outlive the call.
        m_packet->data = const_cast<uint8_t*>(data);
        m_packet->size = size;
        bool ok = decodePacket(m_packet.get(), out);
        m_packet->data = nullptr;
        m_packet->size = 0;
        return ok;
    }
    bool ok = true;
    while (size > 0) {
        uint8_t* parsed = nullptr;
        int parsedSize = 0;
        // Returns how many bytes were taken. parsedSize stays 0 while a coded frame is incomplete;
        // the parser keeps that part for the next bytes, even those of a later decode call.
        int used = av_parser_parse2(m_parser.get(), m_context.get(), &parsed, &parsedSize, data, size,
                                    AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (used < 0)
            return false;
        data += used;
        size -= used;
        if (parsedSize > 0) {
            m_packet->data = parsed;
            m_packet->size = parsedSize;
            // The call stands before ok, so packets after a failed one are still decoded.
            ok = decodePacket(m_packet.get(), out) && ok;
            m_packet->data = nullptr;
            m_packet->size = 0;
        }
        // Nothing taken and nothing given out: another round would be the same for ever.
        if (used == 0 && parsedSize == 0)
            break;
    }
    return ok;
}

bool AudioDecoder::decodePacket(AVPacket* packet, std::vector<int16_t>& out)
{
    if (avcodec_send_packet(m_context.get(), packet) < 0)
        return false;
    bool ok = true;
    // One packet may give no frame or several. Drawing until the codec has no more lets it accept
    // the next packet.
    while (avcodec_receive_frame(m_context.get(), m_frame.get()) >= 0) {
        ok = convert(m_frame.get(), out) && ok;
        av_frame_unref(m_frame.get());
    }
    return ok;
}

bool AudioDecoder::convert(const AVFrame* frame, std::vector<int16_t>& out)
{
    if (frame->sample_rate <= 0 || frame->nb_samples <= 0)
        return false;
    bool changed = !m_resampler || frame->sample_rate != m_inRate || frame->format != m_inFormat ||
                   av_channel_layout_compare(&frame->ch_layout, &m_inLayout) != 0;
    if (changed) {
        // Dropped before the rebuild, so after any early return below the next frame finds no
        // resampler and tries again.
        m_resampler.reset();
        av_channel_layout_uninit(&m_inLayout);
        m_inRate = 0;
        if (av_channel_layout_copy(&m_inLayout, &frame->ch_layout) < 0)
            return false;
        SwrContext* resampler = nullptr;
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        if (swr_alloc_set_opts2(&resampler, &mono, AV_SAMPLE_FMT_S16, m_outputRate, &m_inLayout,
                                static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr) < 0)
            return false;
        // Owned before swr_init, so a failed start frees it.
        m_resampler.reset(resampler);
        if (swr_init(resampler) < 0) {
            m_resampler.reset();
            return false;
        }
        m_inRate = frame->sample_rate;
        m_inFormat = frame->format;
    }
    // An upper bound that includes samples held back inside the resampler. For 160 samples from
    // 8000 to 48000 about 960 come out; the surplus room is cut off below.
    int room = swr_get_out_samples(m_resampler.get(), frame->nb_samples);
    if (room <= 0)
        return true;
    size_t start = out.size();
    out.resize(start + static_cast<size_t>(room));
    // Taken after the resize, which may move the samples. Packed mono has a single plane, so one
    // pointer is enough.
    auto* target = reinterpret_cast<uint8_t*>(out.data() + start);
    int made = swr_convert(m_resampler.get(), &target, room, const_cast<const uint8_t**>(frame->extended_data),
                           frame->nb_samples);
    // A failed conversion cuts out back to its former length.
    out.resize(start + static_cast<size_t>(made > 0 ? made : 0));
    return made >= 0;
}

} // namespace avplayer
