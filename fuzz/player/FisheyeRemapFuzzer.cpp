// Any picture and view size, any window mode and window shape, and any
// row of look-at steps (numbers or not, for views that exist or not): the
// views stay within their zoom range and the lens, every table built takes
// its samples from inside the picture's planes, and drawing a picture of
// exactly that size reads and writes nothing outside it.
#include "FisheyeRemap.h"
#include "FisheyeViews.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using avplayer::FisheyeCamera;
using avplayer::FisheyeRemap;
using avplayer::FisheyeViews;

namespace {

// The number is drawn as a float and widened to double. Once the input is used up ConsumeBool
// gives false and the range draw gives its lower end, so every later call returns -200.
double anyNumber(FuzzedDataProvider& input)
{
    // Raw bits now and then: NaN, infinities, huge values.
    if (input.ConsumeBool()) {
        float raw = 0.0f;
        uint32_t bits = input.ConsumeIntegral<uint32_t>();
        // Copying the bytes reinterprets them without breaking the aliasing rules: 0x7f800000
        // becomes infinity and 0x7fc00000 a NaN.
        std::memcpy(&raw, &bits, sizeof(raw));
        return raw;
    }
    return input.ConsumeFloatingPointInRange<float>(-200.0f, 200.0f);
}

// Unlike assert, this also works in builds with NDEBUG set, and the abort is what the fuzzer
// reports as a failure.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Yaw, pitch and latitude only have to be finite; the fields of view and the roll must also lie in
// a range. A horizontal field of exactly 360 passes, a vertical one of 180 does not.
void checkCamera(const FisheyeCamera& camera)
{
    check(std::isfinite(camera.horizontalFov) && std::isfinite(camera.verticalFov) && std::isfinite(camera.yaw) &&
          std::isfinite(camera.pitch) && std::isfinite(camera.roll) && std::isfinite(camera.latitude));
    check(camera.horizontalFov > 0.0 && camera.horizontalFov <= 360.0);
    check(camera.verticalFov > 0.0 && camera.verticalFov < 180.0);
    // The range is half open, so a half turn has one form only: 180 passes and -180 fails.
    check(camera.roll > -180.0 && camera.roll <= 180.0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // The inner flag is drawn first and picks the upper limit. The smaller limit keeps planes
    // cheap: 1500 x 1500 needs 2.25 million luma bytes, 9000 x 9000 would need 81 million.
    // Starting at -2 brings in zero and negative sizes.
    const int pictureWidth = input.ConsumeIntegralInRange<int>(-2, input.ConsumeBool() ? 9000 : 1500);
    const int pictureHeight = input.ConsumeIntegralInRange<int>(-2, input.ConsumeBool() ? 9000 : 1500);
    const int windowWidth = input.ConsumeIntegralInRange<int>(0, 300);
    const int windowHeight = input.ConsumeIntegralInRange<int>(0, 300);
    FisheyeViews views;
    views.setMode(input.ConsumeIntegralInRange<int>(-1, 9));
    // Only a zero height has to be kept out, because of the division; a zero width still hands
    // over an aspect of 0.
    if (windowHeight > 0)
        views.setAspect(static_cast<double>(windowWidth) / windowHeight);
    const int steps = input.ConsumeIntegralInRange<int>(0, 40);
    for (int i = 0; i < steps; ++i) {
        int view = input.ConsumeIntegralInRange<int>(-2, 5);
        double zoom = anyNumber(input);
        double vertical = anyNumber(input);
        double horizontal = anyNumber(input);
        bool taken = views.step(view, zoom, vertical, horizontal);
        // This holds one way only: a step that was taken must name an existing view, while a
        // refused step on an existing view is accepted.
        check(!taken || (view >= 0 && view < views.count()));
        // The aspect may drift away from the real window shape here, so the places read later need
        // not suit the window's own proportions.
        if (input.ConsumeBool() && windowHeight > 0)
            views.setAspect(input.ConsumeFloatingPointInRange<double>(0.01, 100.0));
    }

    // This states independently which picture sizes build must accept, and is compared with its
    // answer below.
    bool sizesFit = pictureWidth >= 4 && pictureHeight >= 4 && pictureWidth <= FisheyeRemap::kMaxSide &&
                    pictureHeight <= FisheyeRemap::kMaxSide;
    // Odd sizes round up, so a picture 5 pixels wide has 3 chroma samples in a row.
    const int chromaWidth = (pictureWidth + 1) / 2;
    const int chromaHeight = (pictureHeight + 1) / 2;
    // Planes of exactly the picture's size, so a stray read shows.
    std::vector<uint8_t> luma;
    std::vector<uint8_t> blue;
    std::vector<uint8_t> red;
    // The frame only borrows the three vectors, which are declared before it and outlive its use,
    // so there is nothing to free.
    AVFrame frame{};
    if (sizesFit) {
        luma.assign(static_cast<size_t>(pictureWidth) * pictureHeight, 0x80);
        blue.assign(static_cast<size_t>(chromaWidth) * chromaHeight, 0x40);
        red.assign(static_cast<size_t>(chromaWidth) * chromaHeight, 0xc0);
        frame.format = input.ConsumeBool() ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUVJ420P;
        frame.width = pictureWidth;
        frame.height = pictureHeight;
        frame.data[0] = luma.data();
        frame.data[1] = blue.data();
        frame.data[2] = red.data();
        // Rows follow each other without padding, so a read past the end of the last row leaves
        // the buffer.
        frame.linesize[0] = pictureWidth;
        frame.linesize[1] = chromaWidth;
        frame.linesize[2] = chromaWidth;
    }
    for (int view = 0; view < views.count(); ++view) {
        FisheyeCamera camera = views.camera(view);
        checkCamera(camera);
        FisheyeViews::Place place = views.place(view);
        // The view's share of the window is rounded to whole pixels: half of 301 gives 151. In a
        // very small window this can be 0, which build then has to refuse.
        int viewWidth = static_cast<int>(std::lround(place.width * windowWidth));
        int viewHeight = static_cast<int>(std::lround(place.height * windowHeight));
        FisheyeRemap remap;
        bool built = remap.build(pictureWidth, pictureHeight, viewWidth, viewHeight, camera);
        // Equality tests both directions: build may neither accept a bad size nor refuse a good
        // one.
        check(built == (sizesFit && viewWidth >= 1 && viewHeight >= 1));
        if (!built) {
            check(remap.taps().empty());
            continue;
        }
        check(remap.taps().size() == static_cast<size_t>(viewWidth) * viewHeight);
        check(remap.matches(pictureWidth, pictureHeight, viewWidth, viewHeight, camera));
        // An outside tap is marked in x alone, so its other fields are not looked at.
        for (const FisheyeRemap::Tap& tap : remap.taps()) {
            if (tap.x == FisheyeRemap::kOutside)
                continue;
            // Each tap must leave room for one more sample to the right and below: with 100
            // columns x may be at most 98.
            check(tap.x + 1 < pictureWidth && tap.y + 1 < pictureHeight);
            check(tap.chromaX + 1 < chromaWidth && tap.chromaY + 1 < chromaHeight);
        }
        // The target has exactly one pixel per tap, so a write beyond the view runs off the heap
        // block.
        std::vector<uint32_t> target(static_cast<size_t>(viewWidth) * viewHeight);
        check(remap.apply(&frame, target.data(), viewWidth));
    }
    return 0;
}
