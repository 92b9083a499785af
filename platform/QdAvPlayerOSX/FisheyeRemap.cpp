#include "FisheyeRemap.h"

#include "FisheyeLens.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>

namespace avplayer {
namespace {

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
    right = static_cast<uint8_t>(std::min(255, static_cast<int>((x - column) * 256.0 + 0.5)));
    down = static_cast<uint8_t>(std::min(255, static_cast<int>((y - row) * 256.0 + 0.5)));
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

} // namespace

bool FisheyeRemap::build(int pictureWidth, int pictureHeight, int viewWidth, int viewHeight,
                         const FisheyeCamera& camera)
{
    m_taps.clear();
    m_blockColour.clear();
    m_packed.clear();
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
    const FisheyeLens::Rays rays(camera, viewWidth, viewHeight);
    const double centreX = (pictureWidth - 1) / 2.0;
    const double centreY = (pictureHeight - 1) / 2.0;
    const double chromaCentreX = (chromaWidth - 1) / 2.0;
    const double chromaCentreY = (chromaHeight - 1) / 2.0;
    for (int row = 0; row < viewHeight; ++row) {
        for (int column = 0; column < viewWidth; ++column) {
            Tap& tap = m_taps[static_cast<size_t>(row) * static_cast<size_t>(viewWidth) + static_cast<size_t>(column)];
            double ray[3];
            rays.ray(column, row, ray);
            double across = 0.0;
            double down = 0.0;
            // Each plane is its own picture of the lens.
            bool inside = FisheyeLens::toCircle(ray, across, down) &&
                          sampleAt(centreX + across * centreX, centreY + down * centreY, pictureWidth, pictureHeight,
                                   tap.x, tap.y, tap.right, tap.down) &&
                          sampleAt(chromaCentreX + across * chromaCentreX, chromaCentreY + down * chromaCentreY,
                                   chromaWidth, chromaHeight, tap.chromaX, tap.chromaY, tap.chromaRight,
                                   tap.chromaDown);
            if (!inside)
                tap = Tap{};
        }
    }
    const int blocksAcross = (viewWidth + 1) / 2;
    m_blockColour.assign(static_cast<size_t>(blocksAcross) * ((viewHeight + 1) / 2), Tap{});
    for (int row = 0; row < viewHeight; ++row) {
        for (int column = 0; column < viewWidth; ++column) {
            const Tap& tap = m_taps[static_cast<size_t>(row) * viewWidth + column];
            Tap& block = m_blockColour[static_cast<size_t>(row / 2) * blocksAcross + column / 2];
            if (tap.x != kOutside && block.x == kOutside)
                block = tap;
        }
    }
    m_lumaStride = -1;
    m_packed.clear();
    return true;
}

void FisheyeRemap::pack(int lumaStride)
{
    m_lumaStride = lumaStride;
    m_packed.resize(m_taps.size());
    for (size_t i = 0; i < m_taps.size(); ++i) {
        const Tap& tap = m_taps[i];
        Packed& packed = m_packed[i];
        packed.offset = tap.x == kOutside ? kOutsideOffset
                                          : static_cast<uint32_t>(tap.y) * static_cast<uint32_t>(lumaStride) + tap.x;
        packed.right = tap.right;
        packed.down = tap.down;
    }
}

bool FisheyeRemap::matches(int pictureWidth, int pictureHeight, int viewWidth, int viewHeight,
                           const FisheyeCamera& camera) const
{
    return pictureWidth == m_pictureWidth && pictureHeight == m_pictureHeight && viewWidth == m_viewWidth &&
           viewHeight == m_viewHeight && camera == m_camera;
}

bool FisheyeRemap::apply(const AVFrame* frame, uint32_t* target, int stride)
{
    if (frame == nullptr || target == nullptr || m_taps.empty() || frame->width != m_pictureWidth ||
        frame->height != m_pictureHeight)
        return false;
    if (frame->format != AV_PIX_FMT_YUV420P && frame->format != AV_PIX_FMT_YUVJ420P)
        return false;
    const int chromaWidth = (m_pictureWidth + 1) / 2;
    if (frame->linesize[0] < m_pictureWidth || frame->linesize[1] < chromaWidth || frame->linesize[2] < chromaWidth)
        return false;
    bool fullRange = frame->format == AV_PIX_FMT_YUVJ420P || frame->color_range == AVCOL_RANGE_JPEG;
    SwsContext* before = m_converter.get();
    m_converter.reset(sws_getCachedContext(m_converter.release(), m_viewWidth, m_viewHeight, AV_PIX_FMT_YUV420P,
                                           m_viewWidth, m_viewHeight, AV_PIX_FMT_BGR0, SWS_POINT, nullptr, nullptr,
                                           nullptr));
    if (!m_converter)
        return false;
    if (m_converter.get() != before || fullRange != m_fullRange) {
        const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
        sws_setColorspaceDetails(m_converter.get(), coefficients, fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16,
                                 1 << 16);
        m_fullRange = fullRange;
    }
    if (frame->linesize[0] != m_lumaStride)
        pack(frame->linesize[0]);

    // Black outside the lens.
    const uint8_t black = fullRange ? 0 : 16;
    const int blocksAcross = (m_viewWidth + 1) / 2;
    const int blocksDown = (m_viewHeight + 1) / 2;
    m_viewLuma.resize(m_taps.size());
    m_viewBlue.resize(static_cast<size_t>(blocksAcross) * blocksDown);
    m_viewRed.resize(m_viewBlue.size());

    const uint8_t* luma = frame->data[0];
    const ptrdiff_t lumaStride = frame->linesize[0];
    const Packed* sample = m_packed.data();
    uint8_t* out = m_viewLuma.data();
    for (size_t i = 0; i < m_packed.size(); ++i, ++sample) {
        if (sample->offset == kOutsideOffset) {
            out[i] = black;
            continue;
        }
        const uint8_t* upper = luma + sample->offset;
        const uint8_t* lower = upper + lumaStride;
        // Both rows mixed across at once, one in each half of a word (each
        // at most 255 * 256).
        const uint32_t right = sample->right;
        const uint32_t across = (upper[0] | (static_cast<uint32_t>(lower[0]) << 16)) * (256 - right) +
                                (upper[1] | (static_cast<uint32_t>(lower[1]) << 16)) * right;
        const uint32_t down = sample->down;
        out[i] = static_cast<uint8_t>(((across & 0xffff) * (256 - down) + (across >> 16) * down + (1 << 15)) >> 16);
    }
    for (size_t i = 0; i < m_blockColour.size(); ++i) {
        const Tap& block = m_blockColour[i];
        if (block.x == kOutside) {
            m_viewBlue[i] = 128;
            m_viewRed[i] = 128;
            continue;
        }
        m_viewBlue[i] = static_cast<uint8_t>(
            mix(frame->data[1], frame->linesize[1], block.chromaX, block.chromaY, block.chromaRight, block.chromaDown));
        m_viewRed[i] = static_cast<uint8_t>(
            mix(frame->data[2], frame->linesize[2], block.chromaX, block.chromaY, block.chromaRight, block.chromaDown));
    }

    const uint8_t* planes[4] = {m_viewLuma.data(), m_viewBlue.data(), m_viewRed.data(), nullptr};
    const int planeStrides[4] = {m_viewWidth, blocksAcross, blocksAcross, 0};
    // swscale may write a little past a row's end: it writes into rows of
    // its own, then the view's pixels go to the target.
    const int rgbStride = (m_viewWidth + 15) / 16 * 16 + 16;
    m_rgb.resize(static_cast<size_t>(rgbStride) * (m_viewHeight + 1));
    uint8_t* targets[4] = {reinterpret_cast<uint8_t*>(m_rgb.data()), nullptr, nullptr, nullptr};
    const int targetStrides[4] = {rgbStride * 4, 0, 0, 0};
    sws_scale(m_converter.get(), planes, planeStrides, 0, m_viewHeight, targets, targetStrides);
    for (int row = 0; row < m_viewHeight; ++row)
        std::copy_n(m_rgb.data() + static_cast<size_t>(row) * rgbStride, m_viewWidth,
                    target + static_cast<ptrdiff_t>(row) * stride);
    return true;
}

} // namespace avplayer
