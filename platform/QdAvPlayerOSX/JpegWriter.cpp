/*
 * Turns one frame into a JPEG file in a single pass: convert() makes a scaled full-range 4:2:0
 * copy, the encoder makes one packet of it, and that packet is the whole file. Owning pointers
 * hold the FFmpeg objects and the file, so each early return releases them. The file is opened
 * only after encoding has succeeded, so a failed encode leaves an existing file as it was.
 */
#include "JpegWriter.h"

#include <cstdio>
#include <memory>

namespace avplayer {
namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

FramePtr convert(const AVFrame* frame, int width, int height)
{
    FramePtr out(av_frame_alloc());
    if (!out)
        return nullptr;
    out->format = AV_PIX_FMT_YUVJ420P;
    out->width = width;
    out->height = height;
    // The buffer is sized from the format, width and height, so these must be set before.
    if (av_frame_get_buffer(out.get(), 0) < 0)
        return nullptr;
    SwsPtr scaler(sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), width,
                                 height, AV_PIX_FMT_YUVJ420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler)
        return nullptr;
    sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, out->data, out->linesize);
    return out;
}

} // namespace

int JpegWriter::write(const AVFrame* frame, const std::string& path, int width, int height)
{
    if (frame == nullptr || frame->width <= 0 || frame->height <= 0 || path.empty())
        return -1;
    // One side without a size drops both: 640 by 0 gives the frame's own size, not a proportional
    // height.
    if (width <= 0 || height <= 0) {
        width = frame->width;
        height = frame->height;
    }
    FramePtr picture = convert(frame, width, height);
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!picture || encoder == nullptr)
        return -1;
    CodecContextPtr context(avcodec_alloc_context3(encoder));
    if (!context)
        return -1;
    context->width = width;
    context->height = height;
    context->pix_fmt = AV_PIX_FMT_YUVJ420P;
    context->color_range = AVCOL_RANGE_JPEG;
    // The encoder does not open without a time base; its value does not matter for a single
    // picture.
    context->time_base = AVRational{1, 25};
    // Asks for a fixed quantiser instead of a bit rate; a lower scale means a better and larger
    // picture.
    context->flags |= AV_CODEC_FLAG_QSCALE;
    context->global_quality = FF_QP2LAMBDA * 3;
    if (avcodec_open2(context.get(), encoder, nullptr) < 0)
        return -1;
    picture->quality = context->global_quality;
    picture->pts = 0;
    PacketPtr packet(av_packet_alloc());
    if (!packet || avcodec_send_frame(context.get(), picture.get()) < 0)
        return -1;
    if (avcodec_receive_packet(context.get(), packet.get()) < 0)
        return -1;
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return -1;
    if (std::fwrite(packet->data, 1, static_cast<size_t>(packet->size), file.get()) != static_cast<size_t>(packet->size))
        return -1;
    return 0;
}

} // namespace avplayer
