// A steady tone coded as a device sends sound: FFmpeg's encoder for each
// audio codec the player decodes, cut into frames of about kChunkMs (AAC
// in whole ADTS frames), for tests that feed a player or a display.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace wardex_testing {

constexpr int kChunkMs = 40;
constexpr double kTonePi = 3.14159265358979323846;

// Samples of a sine at a third of full scale.

inline std::vector<int16_t> toneSamples(double frequency, int rate, int ms)
{
    std::vector<int16_t> samples(static_cast<size_t>(rate) * ms / 1000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(std::lround(12000.0 * std::sin(2.0 * kTonePi * frequency * i / rate)));
    return samples;
}

// ADTS header of one AAC-LC frame, mono.
inline std::vector<uint8_t> adtsHeader(int rateIndex, size_t payload)
{
    size_t length = payload + 7;
    return {0xFF,
            0xF1,
            static_cast<uint8_t>((1 << 6) | (rateIndex << 2)),
            static_cast<uint8_t>((1 << 6) | ((length >> 11) & 0x03)),
            static_cast<uint8_t>((length >> 3) & 0xFF),
            static_cast<uint8_t>(((length & 0x07) << 5) | 0x1F),
            0xFC};
}

struct EncoderDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};

// One audio frame as a device sends it, and how long it sounds.
struct CodedFrame {
    std::vector<uint8_t> bytes;
    int ms = 0;
};

// A tone coded with FFmpeg's encoder, cut into frames of kChunkMs the way
// a device sends them (AAC: as many whole ADTS frames as fall due).
inline std::vector<CodedFrame> encodeTone(AVCodecID id, int rate, double frequency, int ms)
{
    av_log_set_level(AV_LOG_ERROR);
    std::vector<CodedFrame> frames;
    const AVCodec* codec = avcodec_find_encoder(id);
    if (codec == nullptr)
        return frames;
    std::unique_ptr<AVCodecContext, EncoderDeleter> context(avcodec_alloc_context3(codec));
    context->sample_rate = rate;
    av_channel_layout_default(&context->ch_layout, 1);
    const bool aac = id == AV_CODEC_ID_AAC;
    context->sample_fmt = aac ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
    const int bitsPerSample = id == AV_CODEC_ID_ADPCM_G726 ? 4 : 8;
    if (id == AV_CODEC_ID_ADPCM_G726) {
        context->bit_rate = rate * bitsPerSample;
        context->bits_per_coded_sample = bitsPerSample;
    }
    if (aac)
        context->bit_rate = 32000;
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return frames;
    std::vector<int16_t> samples = toneSamples(frequency, rate, ms);
    const int frameSize = context->frame_size > 0 ? context->frame_size : rate * kChunkMs / 1000;
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    std::vector<std::vector<uint8_t>> packets;
    auto drain = [&] {
        while (avcodec_receive_packet(context.get(), packet.get()) >= 0) {
            std::vector<uint8_t> bytes(packet->data, packet->data + packet->size);
            if (aac) {
                std::vector<uint8_t> header = adtsHeader(rate == 16000 ? 8 : 11, bytes.size());
                bytes.insert(bytes.begin(), header.begin(), header.end());
            }
            packets.push_back(std::move(bytes));
            av_packet_unref(packet.get());
        }
    };
    for (size_t at = 0; at + static_cast<size_t>(frameSize) <= samples.size(); at += static_cast<size_t>(frameSize)) {
        frame->nb_samples = frameSize;
        frame->format = context->sample_fmt;
        frame->sample_rate = rate;
        av_channel_layout_default(&frame->ch_layout, 1);
        av_frame_get_buffer(frame.get(), 0);
        for (int i = 0; i < frameSize; ++i) {
            int16_t value = samples[at + static_cast<size_t>(i)];
            if (aac)
                reinterpret_cast<float*>(frame->data[0])[i] = value / 32768.0f;
            else
                reinterpret_cast<int16_t*>(frame->data[0])[i] = value;
        }
        avcodec_send_frame(context.get(), frame.get());
        av_frame_unref(frame.get());
        drain();
    }
    avcodec_send_frame(context.get(), nullptr);
    drain();
    if (aac) {
        const int frameMs = frameSize * 1000 / rate;
        CodedFrame chunk;
        for (const std::vector<uint8_t>& bytes : packets) {
            chunk.bytes.insert(chunk.bytes.end(), bytes.begin(), bytes.end());
            chunk.ms += frameMs;
            if (chunk.ms >= kChunkMs) {
                frames.push_back(chunk);
                chunk = CodedFrame();
            }
        }
        return frames;
    }
    std::vector<uint8_t> all;
    for (const std::vector<uint8_t>& bytes : packets)
        all.insert(all.end(), bytes.begin(), bytes.end());
    const size_t perChunk = static_cast<size_t>(rate) * kChunkMs / 1000 * bitsPerSample / 8;
    for (size_t at = 0; at + perChunk <= all.size(); at += perChunk)
        frames.push_back({std::vector<uint8_t>(all.begin() + static_cast<std::ptrdiff_t>(at),
                                               all.begin() + static_cast<std::ptrdiff_t>(at + perChunk)),
                          kChunkMs});
    return frames;
}

} // namespace wardex_testing
