/*
 * Turns the H.264 bytes of one key frame into a JPEG held in memory. Jpeg decodes the bytes to a
 * frame, converts it to the pixel format the MJPEG encoder is opened with, and encodes the result.
 * The libav objects sit in smart pointers, so an early return frees them. A failed step gives a
 * null pointer or an empty vector and no error code, so the caller tests the JPEG for emptiness.
 */
#include "KeyFramePicture.h"

#include <qd/QdRecords.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace hostkit {

namespace {

struct CodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScaleFree {
    void operator()(SwsContext* scale) const { sws_freeContext(scale); }
};
using ContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

ContextPtr OpenCodec(AVCodecID id, bool encoder, int width = 0, int height = 0)
{
    const AVCodec* codec = encoder ? avcodec_find_encoder(id) : avcodec_find_decoder(id);
    if (codec == nullptr)
        return nullptr;
    ContextPtr context(avcodec_alloc_context3(codec));
    if (!context)
        return nullptr;
    // An encoder must know its size, pixel format and time base before it is opened, while the
    // decoder takes its format from the stream. A single picture has no timing, so 1/25 only meets
    // the encoder's demand.
    if (encoder) {
        context->width = width;
        context->height = height;
        context->pix_fmt = AV_PIX_FMT_YUVJ420P;
        context->time_base = AVRational{1, 25};
    }
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return nullptr;
    return context;
}

FramePtr Decode(const std::vector<uint8_t>& annexB)
{
    ContextPtr decoder = OpenCodec(AV_CODEC_ID_H264, false);
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    // av_new_packet allocates the padding a decoder may read past the end of the data; the
    // vector's own buffer has none.
    if (!decoder || !packet || !frame || av_new_packet(packet.get(), static_cast<int>(annexB.size())) < 0)
        return nullptr;
    std::copy(annexB.begin(), annexB.end(), packet->data);
    if (avcodec_send_packet(decoder.get(), packet.get()) < 0)
        return nullptr;
    // The null packet starts draining: the decoder gives out the picture it holds instead of
    // waiting for further input.
    avcodec_send_packet(decoder.get(), nullptr);
    if (avcodec_receive_frame(decoder.get(), frame.get()) < 0)
        return nullptr;
    return frame;
}

// The picture in the JPEG encoder's pixel format.
FramePtr ToJpegPixels(const AVFrame* picture)
{
    FramePtr converted(av_frame_alloc());
    if (!converted)
        return nullptr;
    // Format and size must be set first, as av_frame_get_buffer works out the planes from them.
    converted->format = AV_PIX_FMT_YUVJ420P;
    converted->width = picture->width;
    converted->height = picture->height;
    if (av_frame_get_buffer(converted.get(), 0) < 0)
        return nullptr;
    std::unique_ptr<SwsContext, ScaleFree> scale(
        sws_getContext(picture->width, picture->height, static_cast<AVPixelFormat>(picture->format),
                       picture->width, picture->height, AV_PIX_FMT_YUVJ420P, SWS_BILINEAR, nullptr, nullptr,
                       nullptr));
    if (!scale)
        return nullptr;
    sws_scale(scale.get(), picture->data, picture->linesize, 0, picture->height, converted->data,
              converted->linesize);
    return converted;
}

} // namespace

bool KeyFramePicture::HoldsKeyFrame(const uint8_t* data, int length)
{
    return qd::holdsIdrSlice(data, length);
}

std::vector<uint8_t> KeyFramePicture::Jpeg(const std::vector<uint8_t>& annexB)
{
    std::vector<uint8_t> jpeg;
    if (annexB.empty())
        return jpeg;
    FramePtr picture = Decode(annexB);
    if (!picture)
        return jpeg;
    FramePtr pixels = ToJpegPixels(picture.get());
    ContextPtr encoder = pixels ? OpenCodec(AV_CODEC_ID_MJPEG, true, picture->width, picture->height) : nullptr;
    PacketPtr packet(av_packet_alloc());
    if (!encoder || !packet || avcodec_send_frame(encoder.get(), pixels.get()) < 0)
        return jpeg;
    // MJPEG codes each frame by itself, so one frame in gives one packet out without draining.
    if (avcodec_receive_packet(encoder.get(), packet.get()) < 0)
        return jpeg;
    jpeg.assign(packet->data, packet->data + packet->size);
    return jpeg;
}

} // namespace hostkit
