/*
 * Converts one band of a 4:2:0 picture into 32-bit pixels with swscale, without changing its size.
 * convert splits the width at the last multiple of 16, gets a swscale context for each part and
 * sends the pixels straight to the target or, where swscale would write too much, through a
 * scratch buffer. Contexts and scratch rows are kept between calls and used without a lock, so one
 * object serves one thread at a time.
 */
#include "BandConverter.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace avplayer {

SwsContext* BandConverter::context(int width, int height, bool fullRange)
{
    for (Entry& entry : m_entries) {
        if (entry.width == width && entry.height == height && entry.fullRange == fullRange)
            return entry.context.get();
    }
    // Source and target sizes are equal, so only the pixel format changes.
    SwsPtr made(sws_getContext(width, height, AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_BGR0, SWS_POINT, nullptr,
                               nullptr, nullptr));
    if (!made)
        return nullptr;
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
    // ITU-R BT.601 on both sides. The source range follows the flag and the output is full range;
    // 1 << 16 is 1.0 in 16.16 fixed point, which leaves contrast and saturation as they are.
    sws_setColorspaceDetails(made.get(), coefficients, fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    Entry entry;
    entry.width = width;
    entry.height = height;
    entry.fullRange = fullRange;
    entry.context = std::move(made);
    SwsContext* context = entry.context.get();
    if (m_entries.size() < kContexts) {
        m_entries.push_back(std::move(entry));
    } else {
        m_entries[m_replace] = std::move(entry);
        m_replace = (m_replace + 1) % kContexts;
    }
    return context;
}

bool BandConverter::convert(const uint8_t* const planes[3], const int strides[3], int width, int height,
                            bool fullRange, uint32_t* target, int stride)
{
    if (width <= 0 || height <= 0)
        return true;
    // swscale's exact 4:2:0 conversion takes an even number of rows; an odd
    // band is converted a row taller and its last row left out.
    const int rows = (height + 1) / 2 * 2;
    // swscale writes whole runs of 16 pixels: the columns up to the last
    // whole run go straight to the target, the rest through rows of their
    // own.
    const int runWidth = width / 16 * 16;
    // A band of 100 x 45 has a run of 96 columns, an edge of 4 and 46 rows. At width 10 there is
    // no run and the edge does it all.
    const int edgeWidth = width - runWidth;
    SwsContext* run = runWidth > 0 ? context(runWidth, rows, fullRange) : nullptr;
    SwsContext* edge = edgeWidth > 0 ? context(edgeWidth, rows, fullRange) : nullptr;
    // Checked before the first pixel is written, so a refused size leaves the target untouched.
    if ((runWidth > 0 && run == nullptr) || (edgeWidth > 0 && edge == nullptr))
        return false;
    // With an odd height the extra row would land in the target below this band, so the run then
    // takes the way through the scratch rows.
    if (run != nullptr && rows == height)
        scale(run, planes, strides, 0, rows, target, stride);
    else if (run != nullptr)
        scaleThrough(run, planes, strides, 0, runWidth, rows, height, target, stride);
    if (edge != nullptr)
        scaleThrough(edge, planes, strides, runWidth, edgeWidth, rows, height, target, stride);
    return true;
}

void BandConverter::scale(SwsContext* context, const uint8_t* const planes[3], const int strides[3], int left,
                          int rows, uint32_t* target, int stride)
{
    // left moves the source only. It is 0 or a multiple of 16, so its half is exact for the colour
    // planes: 96 columns there are 48 here.
    const uint8_t* source[4] = {planes[0] + left, planes[1] + left / 2, planes[2] + left / 2, nullptr};
    const int sourceStrides[4] = {strides[0], strides[1], strides[2], 0};
    uint8_t* targets[4] = {reinterpret_cast<uint8_t*>(target), nullptr, nullptr, nullptr};
    // The target stride counts pixels, swscale wants bytes.
    const int targetStrides[4] = {stride * 4, 0, 0, 0};
    sws_scale(context, source, sourceStrides, 0, rows, targets, targetStrides);
}

void BandConverter::scaleThrough(SwsContext* context, const uint8_t* const planes[3], const int strides[3],
                                 int left, int width, int rows, int height, uint32_t* target, int stride)
{
    // Rounded up so that a whole run of 16 stays inside its own row: an edge of 4 gets rows of 16.
    const int scratchStride = (width + 15) / 16 * 16;
    m_scratch.resize(static_cast<size_t>(scratchStride) * static_cast<size_t>(rows));
    scale(context, planes, strides, left, rows, m_scratch.data(), scratchStride);
    // Takes just the band's own rows and columns; the padding and the extra row stay behind. left
    // is added here because target is the band's left border for both parts.
    for (int row = 0; row < height; ++row)
        std::copy_n(m_scratch.data() + static_cast<size_t>(row) * scratchStride, width,
                    target + static_cast<ptrdiff_t>(row) * stride + left);
}

} // namespace avplayer
