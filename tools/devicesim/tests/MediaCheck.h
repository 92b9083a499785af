// What the simulated device's tests read back from its media: H.264 frames
// decoded to RGB pixels (libavcodec, libswscale), G.711 sound decoded to PCM
// and its pitch measured.
#pragma once

#include <ChannelLook.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <memory>
#include <vector>

namespace devicesim_test {

// Rows lie one after another without padding, so pixel (x, y) starts at byte (y * width + x) * 3.
// At relies on this layout and Decoder::Picture produces it.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // packed, 3 bytes a pixel

    // The mean colour of a small square around a point given in fractions
    // of the picture.
    devicesim::Rgb At(double fx, double fy) const
    {
        int cx = static_cast<int>(fx * width);
        int cy = static_cast<int>(fy * height);
        long sum[3] = {0, 0, 0};
        int n = 0;
        // Four pixels to each side of the centre make a 9x9 square of at most 81 pixels.
        for (int y = cy - 4; y <= cy + 4; ++y) {
            for (int x = cx - 4; x <= cx + 4; ++x) {
                // Near an edge the square is cut off, and n counts only the pixels inside, so the
                // mean stays right.
                if (x < 0 || y < 0 || x >= width || y >= height)
                    continue;
                const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
                for (int i = 0; i < 3; ++i)
                    sum[i] += p[i];
                ++n;
            }
        }
        // No pixel was inside, as with an empty picture or a point far outside; this also avoids a
        // division by zero.
        if (n == 0)
            return {};
        return devicesim::Rgb{static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n), static_cast<int>(sum[2] / n)};
    }
};

// Wraps one libavcodec decoder that keeps its state between calls, so the units of a stream must
// go to the same object in order. If the codec is missing or does not open, m_context stays null:
// Ready is false, Picture returns false and Samples returns nothing.
class Decoder {
public:
    explicit Decoder(AVCodecID id)
    {
        const AVCodec* codec = avcodec_find_decoder(id);
        if (codec == nullptr)
            return;
        m_context.reset(avcodec_alloc_context3(codec));
        // Raw G.711 bytes carry neither rate nor channel count, so both must be set before
        // avcodec_open2.
        if (id == AV_CODEC_ID_PCM_ALAW || id == AV_CODEC_ID_PCM_MULAW) {
            m_context->sample_rate = 8000;
            av_channel_layout_default(&m_context->ch_layout, 1);
        }
        if (avcodec_open2(m_context.get(), codec, nullptr) < 0)
            m_context.reset();
    }

    bool Ready() const { return m_context != nullptr; }

    // Sends one access unit; the first picture that comes out, in RGB.
    bool Picture(const std::vector<char>& unit, devicesim_test::Picture& out)
    {
        FramePtr frame(av_frame_alloc());
        // A non-zero result can also mean that the decoder wants more input, so false is not
        // necessarily an error; firstPicture simply goes on with the next unit.
        if (!Send(unit) || avcodec_receive_frame(m_context.get(), frame.get()) != 0)
            return false;
        out.width = frame->width;
        out.height = frame->height;
        out.rgb.assign(static_cast<size_t>(out.width) * out.height * 3, 0);
        // Source and target have the same size, so only the pixel format changes and no pixels are
        // blended.
        SwsContext* scale = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                           frame->width, frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr,
                                           nullptr, nullptr);
        if (scale == nullptr)
            return false;
        uint8_t* planes[1] = {out.rgb.data()};
        int strides[1] = {out.width * 3};
        sws_scale(scale, frame->data, frame->linesize, 0, frame->height, planes, strides);
        sws_freeContext(scale);
        return true;
    }

    // G.711 bytes to 16-bit samples.
    std::vector<int16_t> Samples(const std::vector<char>& bytes)
    {
        std::vector<int16_t> samples;
        FramePtr frame(av_frame_alloc());
        if (!Send(bytes))
            return samples;
        // One packet may give several frames; the loop takes them until the decoder has no more to
        // hand out.
        while (avcodec_receive_frame(m_context.get(), frame.get()) == 0) {
            // The G.711 decoders give interleaved 16-bit samples, and with one channel the first
            // plane holds exactly nb_samples of them.
            auto* data = reinterpret_cast<const int16_t*>(frame->data[0]);
            samples.insert(samples.end(), data, data + frame->nb_samples);
        }
        return samples;
    }

private:
    // The libav free functions take the address of a pointer and null it; here that is the
    // deleter's own copy.
    struct ContextFree {
        void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
    };
    struct FrameFree {
        void operator()(AVFrame* frame) const { av_frame_free(&frame); }
    };
    struct PacketFree {
        void operator()(AVPacket* packet) const { av_packet_free(&packet); }
    };
    using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

    bool Send(const std::vector<char>& bytes)
    {
        if (!m_context || bytes.empty())
            return false;
        std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
        // av_new_packet allocates the padding that libavcodec needs after the data, which the
        // caller's vector does not have.
        if (av_new_packet(packet.get(), static_cast<int>(bytes.size())) < 0)
            return false;
        std::copy(bytes.begin(), bytes.end(), packet->data);
        return avcodec_send_packet(m_context.get(), packet.get()) == 0;
    }

    std::unique_ptr<AVCodecContext, ContextFree> m_context;
};

// Upward zero crossings per second: the pitch of a pure tone.
inline double Pitch(const std::vector<int16_t>& samples, int sampleRate)
{
    if (samples.size() < 2 || sampleRate <= 0)
        return 0.0;
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        // Strict on one side only, so a sample of exactly 0 counts once: -5, 0, 5 is one crossing.
        if (samples[i - 1] < 0 && samples[i] >= 0)
            ++crossings;
    }
    // A 400 Hz tone of 8000 samples crosses upward about 400 times: 400 * 8000 / 8000 = 400.
    return crossings * static_cast<double>(sampleRate) / static_cast<double>(samples.size());
}

}  // namespace devicesim_test
