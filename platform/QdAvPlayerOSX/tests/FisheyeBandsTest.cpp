// A dewarped view drawn band by band, on several converters in any order,
// and drawn whole, against the same view made the plain way from its table:
// each pixel mixed from its four samples, each 2 x 2 block's colour from its
// first pixel inside the lens, and the view converted by swscale at once.
// Sizes that cut tiles, bands, runs of 16 and 2 x 2 blocks short.
#include "BandConverter.h"
#include "FisheyeRemap.h"
#include "FisheyeViews.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using avplayer::BandConverter;
using avplayer::FisheyeCamera;
using avplayer::FisheyeRemap;
using avplayer::FisheyeViews;

namespace {

// A picture of noise, so a sample taken from anywhere else shows, in planes
// with spare bytes at the end of each row.
struct NoisePicture {
    std::vector<uint8_t> luma;
    std::vector<uint8_t> blue;
    std::vector<uint8_t> red;
    AVFrame frame{};

    NoisePicture(int width, int height, bool fullRange)
    {
        const int lumaStride = width + 24;
        const int chromaStride = (width + 1) / 2 + 8;
        uint32_t state = 12345;
        auto fill = [&state](std::vector<uint8_t>& plane, size_t size) {
            plane.resize(size);
            for (uint8_t& byte : plane) {
                state = state * 1664525u + 1013904223u;
                byte = static_cast<uint8_t>(state >> 24);
            }
        };
        fill(luma, static_cast<size_t>(lumaStride) * height);
        fill(blue, static_cast<size_t>(chromaStride) * ((height + 1) / 2));
        fill(red, blue.size());
        frame.format = fullRange ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
        frame.width = width;
        frame.height = height;
        frame.data[0] = luma.data();
        frame.data[1] = blue.data();
        frame.data[2] = red.data();
        frame.linesize[0] = lumaStride;
        frame.linesize[1] = chromaStride;
        frame.linesize[2] = chromaStride;
    }
};

uint8_t mix(const uint8_t* plane, int stride, int x, int y, int right, int down)
{
    const uint8_t* upper = plane + static_cast<ptrdiff_t>(y) * stride + x;
    const uint8_t* lower = upper + stride;
    const int top = upper[0] * (256 - right) + upper[1] * right;
    const int bottom = lower[0] * (256 - right) + lower[1] * right;
    return static_cast<uint8_t>((top * (256 - down) + bottom * down + (1 << 15)) >> 16);
}

// The view made the plain way; width x height pixels.
std::vector<uint32_t> plainView(const FisheyeRemap& remap, const AVFrame& frame, bool fullRange)
{
    const int width = remap.viewWidth();
    const int height = remap.viewHeight();
    // One swscale call over the whole view, in whole runs of 16 columns
    // and an even number of rows (its exact 4:2:0 conversion).
    const int paddedWidth = (width + 15) / 16 * 16;
    const int paddedHeight = (height + 1) / 2 * 2;
    const int blocksAcross = paddedWidth / 2;
    std::vector<uint8_t> luma(static_cast<size_t>(paddedWidth) * paddedHeight, 0);
    std::vector<uint8_t> blue(static_cast<size_t>(blocksAcross) * (paddedHeight / 2), 128);
    std::vector<uint8_t> red(blue.size(), 128);
    std::vector<bool> blockSet(blue.size(), false);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const FisheyeRemap::Tap& tap = remap.taps()[static_cast<size_t>(row) * width + column];
            uint8_t& out = luma[static_cast<size_t>(row) * paddedWidth + column];
            if (tap.x == FisheyeRemap::kOutside) {
                out = fullRange ? 0 : 16;
                continue;
            }
            out = mix(frame.data[0], frame.linesize[0], tap.x, tap.y, tap.right, tap.down);
            const size_t block = static_cast<size_t>(row / 2) * blocksAcross + column / 2;
            if (blockSet[block])
                continue;
            blockSet[block] = true;
            blue[block] = mix(frame.data[1], frame.linesize[1], tap.chromaX, tap.chromaY, tap.chromaRight,
                              tap.chromaDown);
            red[block] = mix(frame.data[2], frame.linesize[2], tap.chromaX, tap.chromaY, tap.chromaRight,
                             tap.chromaDown);
        }
    }
    SwsContext* context = sws_getContext(paddedWidth, paddedHeight, AV_PIX_FMT_YUV420P, paddedWidth, paddedHeight,
                                         AV_PIX_FMT_BGR0, SWS_POINT, nullptr, nullptr, nullptr);
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
    sws_setColorspaceDetails(context, coefficients, fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    std::vector<uint32_t> converted(static_cast<size_t>(paddedWidth) * paddedHeight);
    const uint8_t* planes[4] = {luma.data(), blue.data(), red.data(), nullptr};
    const int strides[4] = {paddedWidth, blocksAcross, blocksAcross, 0};
    uint8_t* targets[4] = {reinterpret_cast<uint8_t*>(converted.data()), nullptr, nullptr, nullptr};
    const int targetStrides[4] = {paddedWidth * 4, 0, 0, 0};
    sws_scale(context, planes, strides, 0, paddedHeight, targets, targetStrides);
    sws_freeContext(context);
    std::vector<uint32_t> view(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            view[static_cast<size_t>(row) * width + column] =
                converted[static_cast<size_t>(row) * paddedWidth + column] & 0xffffffu;
    return view;
}

constexpr uint32_t kUntouched = 0xdeadbeefu;
constexpr int kMargin = 5;   // target pixels right of the view and rows below it

// The view in a target with a margin that must stay untouched.
struct Target {
    int width;
    int height;
    std::vector<uint32_t> pixels;
    Target(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w + kMargin) * (h + kMargin), kUntouched) {}
    int stride() const { return width + kMargin; }
    void expectEqual(const std::vector<uint32_t>& view) const
    {
        int wrong = 0;
        int touched = 0;
        for (int row = 0; row < height + kMargin; ++row) {
            for (int column = 0; column < stride(); ++column) {
                uint32_t pixel = pixels[static_cast<size_t>(row) * stride() + column];
                if (row >= height || column >= width)
                    touched += pixel != kUntouched;
                else
                    wrong += (pixel & 0xffffffu) != view[static_cast<size_t>(row) * width + column];
            }
        }
        EXPECT_EQ(wrong, 0) << "pixels unlike the plain view";
        EXPECT_EQ(touched, 0) << "pixels written outside the view";
    }
};

} // namespace

TEST(FisheyeBands, BandsInAnyOrderAndTheWholeViewMatchThePlainView)
{
    FisheyeViews quad;
    quad.setMode(3);
    FisheyeViews wall;
    wall.setMode(7);
    FisheyeCamera wide = wall.camera(0);
    wide.horizontalFov = 270.0;   // wider than the lens: its sides are black
    struct Case {
        int pictureWidth, pictureHeight;
        int viewWidth, viewHeight;
        FisheyeCamera camera;
        bool fullRange;
    } cases[] = {
        {200, 150, 130, 50, quad.camera(1), false},   // 3 tiles, bands 16 16 16 2, 2 edge columns
        {200, 150, 48, 33, quad.camera(2), true},     // an odd last band of one row
        {201, 151, 17, 9, quad.camera(0), false},     // one odd band, odd picture, 1 edge column
        {64, 48, 7, 1, quad.camera(3), false},        // less than a run, one row
        {320, 240, 160, 64, wide, false},             // whole bands, whole runs, black sides
        {320, 240, 97, 31, wide, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.viewWidth << " x " << c.viewHeight << " from " << c.pictureWidth << " x "
                                        << c.pictureHeight << (c.fullRange ? " full range" : ""));
        NoisePicture picture(c.pictureWidth, c.pictureHeight, c.fullRange);
        FisheyeRemap remap;
        ASSERT_TRUE(remap.build(c.pictureWidth, c.pictureHeight, c.viewWidth, c.viewHeight, c.camera));
        const std::vector<uint32_t> plain = plainView(remap, picture.frame, c.fullRange);

        Target whole(c.viewWidth, c.viewHeight);
        ASSERT_TRUE(remap.apply(&picture.frame, whole.pixels.data(), whole.stride()));
        whole.expectEqual(plain);

        // Last band first, on two converters in turn, as threads take them.
        Target banded(c.viewWidth, c.viewHeight);
        BandConverter converters[2];
        ASSERT_TRUE(remap.prepare(&picture.frame));
        ASSERT_EQ(remap.bands(), (c.viewHeight + FisheyeRemap::kBandRows - 1) / FisheyeRemap::kBandRows);
        for (int band = remap.bands() - 1; band >= 0; --band)
            ASSERT_TRUE(remap.applyBand(band, &picture.frame, banded.pixels.data(), banded.stride(),
                                        converters[band % 2]));
        banded.expectEqual(plain);
    }
}
