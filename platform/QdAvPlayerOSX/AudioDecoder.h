// One libavcodec audio decoder for a player codec number (see CodecIds.h),
// giving out what it decodes as signed 16-bit mono samples at the sound
// output's rate, whatever the codec's own rate and channels.
#pragma once

#include "FfmpegPtr.h"

#include <cstdint>
#include <memory>
#include <vector>

struct SwrContext;
struct AVCodecParserContext;

namespace avplayer {

class AudioDecoder {
public:
    AudioDecoder();
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // sampleRate is the stream's (0: 8000, the rate of telephone sound);
    // codecs that carry their rate in the frames ignore it. False for a
    // number without a decoder.
    bool open(int codecNumber, int sampleRate, int outputRate);
    bool isOpen() const { return m_context != nullptr; }
    int codecNumber() const { return m_codecNumber; }
    int sampleRate() const { return m_sampleRate; }
    // Decodes the bytes of one audio frame and appends the samples to out.
    // False when some of it could not be decoded (what could is kept).
    bool decode(const uint8_t* data, int size, std::vector<int16_t>& out);
    void close();

private:
    bool decodePacket(AVPacket* packet, std::vector<int16_t>& out);
    bool convert(const AVFrame* frame, std::vector<int16_t>& out);

    struct ParserDeleter {
        void operator()(AVCodecParserContext* parser) const;
    };
    struct ResamplerDeleter {
        void operator()(SwrContext* resampler) const;
    };

    CodecContextPtr m_context;
    std::unique_ptr<AVCodecParserContext, ParserDeleter> m_parser;
    std::unique_ptr<SwrContext, ResamplerDeleter> m_resampler;
    PacketPtr m_packet;
    FramePtr m_frame;
    int m_codecNumber = 0;
    int m_sampleRate = 0;
    int m_outputRate = 0;
    // The input the resampler was set up for.
    int m_inRate = 0;
    int m_inFormat = -1;
    AVChannelLayout m_inLayout{};
};

} // namespace avplayer
