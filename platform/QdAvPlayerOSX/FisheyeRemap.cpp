#include "FisheyeRemap.h"

#include "FisheyeLens.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <immintrin.h>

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

// Samples of one plane mixed one by one; outside is the value outside the
// lens.
void mixRun(const uint8_t* plane, ptrdiff_t stride, const uint32_t* offsets, const uint8_t* rights,
            const uint8_t* downs, int count, uint8_t outside, uint8_t* out)
{
    for (int i = 0; i < count; ++i) {
        if (offsets[i] == FisheyeRemap::kOutsideOffset) {
            out[i] = outside;
            continue;
        }
        const uint8_t* upper = plane + offsets[i];
        const uint8_t* lower = upper + stride;
        // Both rows mixed across at once, one in each half of a word (each
        // at most 255 * 256).
        const uint32_t right = rights[i];
        const uint32_t across = (upper[0] | (static_cast<uint32_t>(lower[0]) << 16)) * (256 - right) +
                                (upper[1] | (static_cast<uint32_t>(lower[1]) << 16)) * right;
        const uint32_t down = downs[i];
        out[i] = static_cast<uint8_t>(((across & 0xffff) * (256 - down) + (across >> 16) * down + (1 << 15)) >> 16);
    }
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
}

// Eight samples of one plane mixed at once with AVX2 gathers. False (nothing
// written) when one of them is outside the lens or too near the plane's end
// for four-byte reads; those go one by one.
__attribute__((target("avx2"), always_inline)) inline bool mixEight(const uint8_t* plane, ptrdiff_t stride,
                                                                     const uint32_t* offsets, const uint8_t* rights,
                                                                     const uint8_t* downs, uint32_t limit, uint8_t* out)
{
    const __m256i offset = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets));
    // Unsigned offset > limit, the outside mark included.
    const __m256i bias = _mm256_set1_epi32(static_cast<int>(0x80000000u));
    const __m256i over = _mm256_cmpgt_epi32(_mm256_xor_si256(offset, bias),
                                            _mm256_set1_epi32(static_cast<int>(limit ^ 0x80000000u)));
    if (!_mm256_testz_si256(over, over))
        return false;
    const __m256i upper = _mm256_i32gather_epi32(reinterpret_cast<const int*>(plane), offset, 1);
    const __m256i lower = _mm256_i32gather_epi32(reinterpret_cast<const int*>(plane + stride), offset, 1);
    const __m256i byteMask = _mm256_set1_epi32(0xff);
    const __m256i full = _mm256_set1_epi32(256);
    const __m256i right = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rights)));
    const __m256i down = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(downs)));
    const __m256i left = _mm256_sub_epi32(full, right);
    const __m256i top = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(upper, byteMask), left),
                                         _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(upper, 8), byteMask), right));
    const __m256i bottom = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(lower, byteMask), left),
                                            _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(lower, 8), byteMask), right));
    __m256i mixed = _mm256_add_epi32(_mm256_mullo_epi32(top, _mm256_sub_epi32(full, down)), _mm256_mullo_epi32(bottom, down));
    mixed = _mm256_srli_epi32(_mm256_add_epi32(mixed, _mm256_set1_epi32(1 << 15)), 16);
    // Eight 32-bit values of 0..255 to eight bytes.
    const __m128i low = _mm256_castsi256_si128(mixed);
    const __m128i high = _mm256_extracti128_si256(mixed, 1);
    const __m128i words = _mm_packus_epi32(low, high);
    const __m128i bytes = _mm_packus_epi16(words, words);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
    return true;
}

// How many samples ahead the picture is fetched into the cache: a new
// picture comes from another core or memory, and a gather waits for the
// slowest of its eight reads.
constexpr int kPrefetchAhead = 48;

// A run of samples of one plane, eight at a time where they allow it;
// offsets up to end may be read for fetching ahead.
__attribute__((target("avx2"))) void mixRunWide(const uint8_t* plane, ptrdiff_t stride, const uint32_t* offsets,
                                                const uint8_t* rights, const uint8_t* downs, int count,
                                                uint32_t limit, uint8_t outside, uint8_t* out, const uint32_t* end)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        if (offsets + i + kPrefetchAhead < end && offsets[i + kPrefetchAhead] != FisheyeRemap::kOutsideOffset) {
            const uint8_t* ahead = plane + offsets[i + kPrefetchAhead];
            _mm_prefetch(reinterpret_cast<const char*>(ahead), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(ahead + stride), _MM_HINT_T0);
        }
        if (!mixEight(plane, stride, offsets + i, rights + i, downs + i, limit, out + i))
            mixRun(plane, stride, offsets + i, rights + i, downs + i, 8, outside, out + i);
    }
    mixRun(plane, stride, offsets + i, rights + i, downs + i, count - i, outside, out + i);
    // The compiler leaves the upper halves of the wide registers in use
    // here, which slows the SSE code of swscale that runs next to half speed.
    _mm256_zeroupper();
}

void mixRunAny(bool wide, const uint8_t* plane, ptrdiff_t stride, const uint32_t* offsets, const uint8_t* rights,
               const uint8_t* downs, int count, uint32_t limit, uint8_t outside, uint8_t* out, const uint32_t* end)
{
    if (wide)
        mixRunWide(plane, stride, offsets, rights, downs, count, limit, outside, out, end);
    else
        mixRun(plane, stride, offsets, rights, downs, count, outside, out);
}

// A band's brightness is mixed in tiles this wide, so the part of the
// picture a tile reads stays in the cache: a row of the view runs across
// many rows of the picture.
constexpr int kTileColumns = 64;
// swscale reads whole runs of pixels, past the last row's end too.
constexpr size_t kSlack = 64;

} // namespace

bool FisheyeRemap::build(int pictureWidth, int pictureHeight, int viewWidth, int viewHeight,
                         const FisheyeCamera& camera)
{
    m_taps.clear();
    m_blockColour.clear();
    m_bands.clear();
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
    m_chromaStride = -1;
    for (int top = 0; top < viewHeight; top += kBandRows) {
        Band band;
        band.top = top;
        band.rows = std::min(kBandRows, viewHeight - top);
        // An odd last band is converted with one more row.
        band.luma.resize(static_cast<size_t>((band.rows + 1) / 2 * 2) * viewWidth + kSlack);
        band.blue.resize(static_cast<size_t>((band.rows + 1) / 2) * blocksAcross + kSlack);
        band.red.resize(band.blue.size());
        m_bands.push_back(std::move(band));
    }
    return true;
}

void FisheyeRemap::pack(int lumaStride, int chromaStride)
{
    m_lumaStride = lumaStride;
    m_chromaStride = chromaStride;
    const int blocksAcross = (m_viewWidth + 1) / 2;
    for (Band& band : m_bands) {
        const size_t pixels = static_cast<size_t>(band.rows) * m_viewWidth;
        band.offsets.resize(pixels);
        band.rights.resize(pixels);
        band.downs.resize(pixels);
        size_t next = 0;
        for (int tileLeft = 0; tileLeft < m_viewWidth; tileLeft += kTileColumns) {
            const int tileRight = std::min(tileLeft + kTileColumns, m_viewWidth);
            for (int row = band.top; row < band.top + band.rows; ++row) {
                for (int column = tileLeft; column < tileRight; ++column, ++next) {
                    const Tap& tap = m_taps[static_cast<size_t>(row) * m_viewWidth + column];
                    band.offsets[next] = tap.x == kOutside ? kOutsideOffset
                                                           : static_cast<uint32_t>(tap.y) *
                                                                     static_cast<uint32_t>(lumaStride) +
                                                                 tap.x;
                    band.rights[next] = tap.right;
                    band.downs[next] = tap.down;
                }
            }
        }
        const size_t firstBlock = static_cast<size_t>(band.top / 2) * blocksAcross;
        const size_t blocks = static_cast<size_t>((band.rows + 1) / 2) * blocksAcross;
        band.blockOffsets.resize(blocks);
        band.blockRights.resize(blocks);
        band.blockDowns.resize(blocks);
        for (size_t i = 0; i < blocks; ++i) {
            const Tap& colour = m_blockColour[firstBlock + i];
            band.blockOffsets[i] = colour.x == kOutside ? kOutsideOffset
                                                        : static_cast<uint32_t>(colour.chromaY) *
                                                                  static_cast<uint32_t>(chromaStride) +
                                                              colour.chromaX;
            band.blockRights[i] = colour.chromaRight;
            band.blockDowns[i] = colour.chromaDown;
        }
    }
}

bool FisheyeRemap::matches(int pictureWidth, int pictureHeight, int viewWidth, int viewHeight,
                           const FisheyeCamera& camera) const
{
    return pictureWidth == m_pictureWidth && pictureHeight == m_pictureHeight && viewWidth == m_viewWidth &&
           viewHeight == m_viewHeight && camera == m_camera;
}

bool FisheyeRemap::prepare(const AVFrame* frame)
{
    if (frame == nullptr || m_taps.empty() || frame->width != m_pictureWidth || frame->height != m_pictureHeight)
        return false;
    if (frame->format != AV_PIX_FMT_YUV420P && frame->format != AV_PIX_FMT_YUVJ420P)
        return false;
    const int chromaWidth = (m_pictureWidth + 1) / 2;
    if (frame->linesize[0] < m_pictureWidth || frame->linesize[1] < chromaWidth || frame->linesize[2] < chromaWidth)
        return false;
    // Both colour planes are read through the same offsets.
    if (frame->linesize[1] != frame->linesize[2])
        return false;
    m_fullRange = frame->format == AV_PIX_FMT_YUVJ420P || frame->color_range == AVCOL_RANGE_JPEG;
    if (frame->linesize[0] != m_lumaStride || frame->linesize[1] != m_chromaStride)
        pack(frame->linesize[0], frame->linesize[1]);
    return true;
}

void FisheyeRemap::mixBand(Band& band, const AVFrame* frame) const
{
    // Black outside the lens.
    const uint8_t black = m_fullRange ? 0 : 16;
    const uint8_t* luma = frame->data[0];
    const ptrdiff_t lumaStride = frame->linesize[0];
    // Offsets up to this one leave the four bytes from each of the two
    // rows inside the plane, as the wide path reads them.
    const size_t planeBytes = static_cast<size_t>(lumaStride) * static_cast<size_t>(m_pictureHeight);
    const uint32_t wideLimit = static_cast<uint32_t>(planeBytes - static_cast<size_t>(lumaStride) - 4);
    const bool wide = hasAvx2();
    size_t next = 0;
    for (int tileLeft = 0; tileLeft < m_viewWidth; tileLeft += kTileColumns) {
        const int tileWidth = std::min(kTileColumns, m_viewWidth - tileLeft);
        for (int row = 0; row < band.rows; ++row, next += static_cast<size_t>(tileWidth)) {
            mixRunAny(wide, luma, lumaStride, band.offsets.data() + next, band.rights.data() + next,
                      band.downs.data() + next, tileWidth, wideLimit, black,
                      band.luma.data() + static_cast<size_t>(row) * m_viewWidth + tileLeft,
                      band.offsets.data() + band.offsets.size());
        }
    }
    const int chromaStride = frame->linesize[1];
    const size_t chromaBytes = static_cast<size_t>(chromaStride) * static_cast<size_t>((m_pictureHeight + 1) / 2);
    // Tiny pictures leave no room for the wide reads.
    const bool chromaWide = wide && chromaBytes >= static_cast<size_t>(chromaStride) + 8;
    const uint32_t chromaLimit =
        chromaWide ? static_cast<uint32_t>(chromaBytes - static_cast<size_t>(chromaStride) - 4) : 0;
    const int blocks = static_cast<int>(band.blockOffsets.size());
    const uint32_t* blocksEnd = band.blockOffsets.data() + blocks;
    mixRunAny(chromaWide, frame->data[1], chromaStride, band.blockOffsets.data(), band.blockRights.data(),
              band.blockDowns.data(), blocks, chromaLimit, 128, band.blue.data(), blocksEnd);
    mixRunAny(chromaWide, frame->data[2], chromaStride, band.blockOffsets.data(), band.blockRights.data(),
              band.blockDowns.data(), blocks, chromaLimit, 128, band.red.data(), blocksEnd);
}

bool FisheyeRemap::applyBand(int index, const AVFrame* frame, uint32_t* target, int stride,
                             BandConverter& converter)
{
    if (index < 0 || index >= bands() || frame == nullptr || target == nullptr)
        return false;
    Band& band = m_bands[static_cast<size_t>(index)];
    mixBand(band, frame);
    const int blocksAcross = (m_viewWidth + 1) / 2;
    const uint8_t* planes[3] = {band.luma.data(), band.blue.data(), band.red.data()};
    const int strides[3] = {m_viewWidth, blocksAcross, blocksAcross};
    return converter.convert(planes, strides, m_viewWidth, band.rows, m_fullRange,
                             target + static_cast<ptrdiff_t>(band.top) * stride, stride);
}

bool FisheyeRemap::apply(const AVFrame* frame, uint32_t* target, int stride)
{
    if (target == nullptr || !prepare(frame))
        return false;
    bool drawn = true;
    for (int band = 0; band < bands(); ++band)
        drawn = applyBand(band, frame, target, stride, m_converter) && drawn;
    return drawn;
}

} // namespace avplayer
