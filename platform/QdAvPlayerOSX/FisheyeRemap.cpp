#include "FisheyeRemap.h"

#include "FisheyeLens.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <array>
#include <cmath>

namespace avplayer {
namespace {

// BT.601 conversion tables in 1/256 steps, for studio (16..235) or full
// range samples.
struct Conversion {
    std::array<int, 256> luma;
    std::array<int, 256> redFromV;
    std::array<int, 256> greenFromU;
    std::array<int, 256> greenFromV;
    std::array<int, 256> blueFromU;

    explicit Conversion(bool fullRange)
    {
        double lumaScale = fullRange ? 1.0 : 255.0 / 219.0;
        double chromaScale = fullRange ? 1.0 : 255.0 / 224.0;
        int lumaOffset = fullRange ? 0 : 16;
        for (int i = 0; i < 256; ++i) {
            double c = (i - 128) * chromaScale;
            luma[i] = static_cast<int>(std::lround((i - lumaOffset) * lumaScale * 256.0)) + 128;
            redFromV[i] = static_cast<int>(std::lround(1.402 * c * 256.0));
            greenFromU[i] = static_cast<int>(std::lround(-0.344136 * c * 256.0));
            greenFromV[i] = static_cast<int>(std::lround(-0.714136 * c * 256.0));
            blueFromU[i] = static_cast<int>(std::lround(1.772 * c * 256.0));
        }
    }
};

const Conversion& conversion(bool fullRange)
{
    static const Conversion studio(false);
    static const Conversion full(true);
    return fullRange ? full : studio;
}

// The upper-left sample and the fractions for the point (x, y) of a plane
// of width x height; false outside it.
bool sampleAt(double x, double y, int width, int height, uint16_t& left, uint16_t& top, uint8_t& right,
              uint8_t& down)
{
    if (!(x >= 0.0 && x <= width - 1.0) || !(y >= 0.0 && y <= height - 1.0))
        return false;
    // The upper-left sample leaves one to its right and below.
    int column = std::min(static_cast<int>(x), width - 2);
    int row = std::min(static_cast<int>(y), height - 2);
    left = static_cast<uint16_t>(column);
    top = static_cast<uint16_t>(row);
    right = static_cast<uint8_t>(std::min(255L, std::lround((x - column) * 256.0)));
    down = static_cast<uint8_t>(std::min(255L, std::lround((y - row) * 256.0)));
    return true;
}

inline int mix(const uint8_t* plane, ptrdiff_t stride, int x, int y, int right, int down)
{
    const uint8_t* upper = plane + y * stride + x;
    const uint8_t* lower = upper + stride;
    int top = (upper[0] * (256 - right) + upper[1] * right) * (256 - down);
    int bottom = (lower[0] * (256 - right) + lower[1] * right) * down;
    return (top + bottom + (1 << 15)) >> 16;
}

inline uint32_t channel(int value)
{
    return static_cast<uint32_t>(std::clamp(value >> 8, 0, 255));
}

} // namespace

bool FisheyeRemap::build(int pictureWidth, int pictureHeight, int viewWidth, int viewHeight,
                         const FisheyeCamera& camera)
{
    m_taps.clear();
    m_pictureWidth = pictureWidth;
    m_pictureHeight = pictureHeight;
    m_viewWidth = viewWidth;
    m_viewHeight = viewHeight;
    m_camera = camera;
    bool sizesFit = pictureWidth >= 4 && pictureHeight >= 4 && viewWidth >= 1 && viewHeight >= 1 &&
                    pictureWidth <= kMaxSide && pictureHeight <= kMaxSide && viewWidth <= kMaxSide &&
                    viewHeight <= kMaxSide;
    if (!sizesFit) {
        m_viewWidth = 0;
        m_viewHeight = 0;
        return false;
    }
    const int chromaWidth = (pictureWidth + 1) / 2;
    const int chromaHeight = (pictureHeight + 1) / 2;
    m_taps.resize(static_cast<size_t>(viewWidth) * static_cast<size_t>(viewHeight));
    for (int row = 0; row < viewHeight; ++row) {
        for (int column = 0; column < viewWidth; ++column) {
            Tap& tap = m_taps[static_cast<size_t>(row) * static_cast<size_t>(viewWidth) + static_cast<size_t>(column)];
            double ray[3];
            FisheyeLens::ray(camera, column, row, viewWidth, viewHeight, ray);
            double x = 0.0;
            double y = 0.0;
            double chromaX = 0.0;
            double chromaY = 0.0;
            // Each plane is its own picture of the lens.
            bool inside = FisheyeLens::toPicture(ray, pictureWidth, pictureHeight, x, y) &&
                          FisheyeLens::toPicture(ray, chromaWidth, chromaHeight, chromaX, chromaY) &&
                          sampleAt(x, y, pictureWidth, pictureHeight, tap.x, tap.y, tap.right, tap.down) &&
                          sampleAt(chromaX, chromaY, chromaWidth, chromaHeight, tap.chromaX, tap.chromaY,
                                   tap.chromaRight, tap.chromaDown);
            if (!inside)
                tap = Tap{};
        }
    }
    return true;
}

bool FisheyeRemap::matches(int pictureWidth, int pictureHeight, int viewWidth, int viewHeight,
                           const FisheyeCamera& camera) const
{
    return pictureWidth == m_pictureWidth && pictureHeight == m_pictureHeight && viewWidth == m_viewWidth &&
           viewHeight == m_viewHeight && camera == m_camera;
}

bool FisheyeRemap::apply(const AVFrame* frame, uint32_t* target, int stride) const
{
    if (frame == nullptr || target == nullptr || m_taps.empty() || frame->width != m_pictureWidth ||
        frame->height != m_pictureHeight)
        return false;
    bool fullRange = frame->format == AV_PIX_FMT_YUVJ420P || frame->color_range == AVCOL_RANGE_JPEG;
    if (frame->format != AV_PIX_FMT_YUV420P && frame->format != AV_PIX_FMT_YUVJ420P)
        return false;
    const Conversion& convert = conversion(fullRange);
    const uint8_t* luma = frame->data[0];
    const uint8_t* blue = frame->data[1];
    const uint8_t* red = frame->data[2];
    const ptrdiff_t lumaStride = frame->linesize[0];
    const ptrdiff_t blueStride = frame->linesize[1];
    const ptrdiff_t redStride = frame->linesize[2];
    const Tap* tap = m_taps.data();
    for (int row = 0; row < m_viewHeight; ++row) {
        uint32_t* out = target + static_cast<ptrdiff_t>(row) * stride;
        for (int column = 0; column < m_viewWidth; ++column, ++tap) {
            if (tap->x == kOutside) {
                out[column] = 0;
                continue;
            }
            int y = mix(luma, lumaStride, tap->x, tap->y, tap->right, tap->down);
            int u = mix(blue, blueStride, tap->chromaX, tap->chromaY, tap->chromaRight, tap->chromaDown);
            int v = mix(red, redStride, tap->chromaX, tap->chromaY, tap->chromaRight, tap->chromaDown);
            int base = convert.luma[y];
            out[column] = (channel(base + convert.redFromV[v]) << 16) |
                          (channel(base + convert.greenFromU[u] + convert.greenFromV[v]) << 8) |
                          channel(base + convert.blueFromU[u]);
        }
    }
    return true;
}

} // namespace avplayer
