// Any sequence of play widget sizes, zooms, zoom steps, pans, drags, shown
// parts given as fractions and picture sizes, and of fisheye presses, drags
// and frames at any tile size: no crash, no undefined behaviour, and the
// zoom's invariants hold after every step. The factor stays within 1 .. 10;
// at 1 the whole widget is shown with fractions of 0; otherwise the shown
// part has the widget's size over the factor (truncated) and, after a zoom
// or pan, lies inside the widget; fractions stay within 0 .. 1; the picture
// rectangle is ordered and starts inside the picture. A sub-view index is
// within the mode's views, and a frame lies within the play widget.
#include "FuzzInput.h"
#include "FisheyeLayout.h"
#include "TileZoom.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using fuzz_input::check;
using Input = fuzz_input::FuzzInput;

// Mostly small values, where the arithmetic turns; now and then any.
int side(Input& in)
{
    const uint8_t kind = in.take<uint8_t>();
    if (kind < 200)
        return kind % 8 == 0 ? kind % 3 : in.take<uint16_t>() % 2000;
    return in.take<int32_t>();
}

int viewsOf(int mode)
{
    return mode == 2 ? 2 : mode == 3 ? 4 : 1;
}

void checkZoom(const TileZoom& zoom, bool insideExpected)
{
    const double z = zoom.zoomTimes();
    check(z >= TileZoom::kMinZoom && z <= TileZoom::kMaxZoom);
    check(std::isfinite(zoom.xRatio()) && std::isfinite(zoom.yRatio()));
    check(zoom.xRatio() >= 0.0 && zoom.xRatio() <= 1.0 && zoom.yRatio() >= 0.0 && zoom.yRatio() <= 1.0);
    const QSize widget = zoom.widgetSize();
    check(widget.width() >= 0 && widget.width() <= TileZoom::kMaxSide);
    check(widget.height() >= 0 && widget.height() <= TileZoom::kMaxSide);
    const QRect r = zoom.playRect();
    if (z == TileZoom::kMinZoom) {
        check(r == QRect(0, 0, widget.width(), widget.height()));
        check(zoom.xRatio() == 0.0 && zoom.yRatio() == 0.0);
        return;
    }
    check(r.width() == static_cast<int>(widget.width() / z));
    check(r.height() == static_cast<int>(widget.height() / z));
    if (insideExpected) {
        check(r.left() >= 0 && r.top() >= 0);
        check(int64_t(r.left()) + r.width() <= widget.width());
        check(int64_t(r.top()) + r.height() <= widget.height());
    }
}

void checkPicture(const TileZoom& zoom, int width, int height)
{
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!zoom.pictureRect(width, height, &left, &top, &right, &bottom)) {
        check(width <= 0 || height <= 0 || !zoom.hasArea());
        return;
    }
    check(width > 0 && height > 0 && zoom.hasArea());
    check(left >= 0 && left <= width && top >= 0 && top <= height);
    check(right >= left && bottom >= top);
}

void fisheyeStep(Input& in)
{
    const int mode = in.take<uint8_t>() % 9;
    const int width = side(in);
    const int height = side(in);
    const QPoint pos(in.take<int16_t>(), in.take<int16_t>());
    const int current = in.take<int8_t>() % 5;
    const int pressed = FisheyeLayout::pressedView(mode, pos, width, height, current);
    check(pressed == current || (pressed >= 0 && pressed < viewsOf(mode)));
    const int dragged = FisheyeLayout::draggedView(mode, pos, width, height);
    check(dragged == -1 || (dragged >= 0 && dragged < viewsOf(mode)));
    if (dragged >= 0 && mode != 1)
        check(pos.x() >= 0 && pos.x() < width && pos.y() >= 0 && pos.y() < height);
    // Below 2 pixels a side a split tile selects nothing.
    if ((mode == 2 || mode == 3) && (width < 2 || height < 2))
        check(pressed == current && dragged == -1);

    const int playWidth = std::max(0, side(in));
    const int playHeight = std::max(0, side(in));
    const int viewCount = in.take<uint8_t>() % 6;
    QRect frame;
    if (FisheyeLayout::frameRect(mode, viewCount, playWidth, playHeight, &frame)) {
        check(!frame.isEmpty() && frame.left() == 0 && frame.top() == 0);
        check(frame.width() <= playWidth && frame.height() <= playHeight);
        const QD_PAINT_PARAM shape = FisheyeLayout::shapeRecord(pressed, frame);
        check(shape.subView == pressed);
        check(shape.corners[0].x == 1 && shape.corners[0].y == 1);
        check(shape.corners[2].x == frame.width() && shape.corners[2].y == frame.height());
        check(shape.colour[2] == 255 && shape.colour[3] == 255 && shape.value40 == 2 && shape.value48 == 1);
    }
    const QD_FISHEYE_LOOKAT_PARAM lookAt = FisheyeLayout::ptzLookAt(in.take<int32_t>());
    check(lookAt.value[0] == 0.0f && lookAt.value[1] == 0.0f);
    for (float v : lookAt.value)
        check(std::isfinite(v) && std::fabs(v) <= 5.0f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    TileZoom zoom;
    checkZoom(zoom, true);
    // Whether the last change of the shown part was a zoom or a pan, which
    // keep it inside, rather than a resize, which does not clamp.
    bool inside = true;
    for (int step = 0; step < 256 && !in.empty(); ++step) {
        const uint8_t op = in.take<uint8_t>() % 8;
        switch (op) {
        case 0: {
            const int width = side(in);
            zoom.resize(width, side(in));
            inside = false;
            break;
        }
        case 1: {
            const double z = in.take<uint8_t>() < 128 ? in.take<uint8_t>() / 16.0 : in.take<double>();
            const QPoint centre(in.take<int32_t>(), in.take<int32_t>());
            const double before = zoom.zoomTimes();
            if (zoom.zoomTo(z, centre))
                inside = true;
            else
                check(zoom.zoomTimes() == before);
            break;
        }
        case 2:
            if (zoom.zoomStep(in.take<uint8_t>() % 2))
                inside = true;
            break;
        case 3: {
            const int dx = in.take<int32_t>();
            zoom.pan(dx, in.take<int32_t>());
            inside = true;
            break;
        }
        case 4: {
            const QPoint last(in.take<int32_t>(), in.take<int32_t>());
            const QPoint pos(in.take<int32_t>(), in.take<int32_t>());
            const int width = side(in);
            const QRect before = zoom.playRect();
            if (zoom.dragPan(last, pos, width, side(in)))
                inside = true;
            else
                check(zoom.playRect() == before);
            break;
        }
        case 5: {
            const double x = in.take<double>();
            const double y = in.take<double>();
            if (zoom.setRatios(x, y, in.take<double>()))
                inside = true;
            break;
        }
        case 6: {
            const int width = in.take<int32_t>();
            checkPicture(zoom, width, in.take<int32_t>());
            break;
        }
        default:
            fisheyeStep(in);
            break;
        }
        // After a resize the shown part follows the fractions, unclamped.
        checkZoom(zoom, inside);
        checkPicture(zoom, 640, 480);
    }
    return 0;
}
