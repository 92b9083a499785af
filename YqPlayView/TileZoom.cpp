/*
 * Keeps the shown rectangle and its position fractions in step. Zooming and panning change the
 * rectangle first and then derive the fractions from it; a resize, or a part taken from elsewhere,
 * goes the other way, from the fractions to the rectangle. Both work in widget pixels, and
 * pictureRect carries the same fractions over to picture pixels. Sums on coordinates run in 64
 * bits and are cut back before they become int again.
 */
#include "TileZoom.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// Zoom steps multiply by 1.25 and 0.8, which do not cancel exactly in
// doubles: a factor this close to a bound is the bound.
constexpr double kSnap = 1e-9;

// Truncates toward zero as a cast would, without leaving int's range.
int truncated(double value)
{
    // Written as a negated comparison so that NaN lands here too; casting NaN or an out-of-range
    // double to int is undefined.
    if (!(value > INT_MIN))
        return INT_MIN;
    if (!(value < INT_MAX))
        return INT_MAX;
    return static_cast<int>(value);
}

int clampedInt(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

} // namespace

double TileZoom::clampZoom(double z)
{
    if (z < kMinZoom + kSnap)
        return kMinZoom;
    if (z > kMaxZoom - kSnap)
        return kMaxZoom;
    return z;
}

void TileZoom::resize(int width, int height)
{
    _width = std::clamp(width, 0, kMaxSide);
    _height = std::clamp(height, 0, kMaxSide);
    // A width of 400 at factor 2 with _xRatio 0.25 gives left 100 and width 200.
    _playRect = QRect(truncated(_xRatio * _width), truncated(_yRatio * _height), truncated(_width / _zoomTimes),
                      truncated(_height / _zoomTimes));
}

bool TileZoom::zoomTo(double z, const QPoint& centre)
{
    if (std::isnan(z))
        return false;
    z = clampZoom(z);
    // Only a repeat at a bound is refused; the same factor between the bounds still moves the part
    // to the new centre.
    if ((_zoomTimes == kMinZoom && z == kMinZoom) || (_zoomTimes == kMaxZoom && z == kMaxZoom))
        return false;
    _zoomTimes = z;
    const int w = truncated(_width / z);
    const int h = truncated(_height / z);
    int64_t x = int64_t(centre.x()) - w / 2;
    int64_t y = int64_t(centre.y()) - h / 2;
    // With width 400 and factor 2, centre x 10 gives 10 - 100 = -90, raised to 0; centre x 390
    // gives 290, cut back below to 200.
    x = std::max<int64_t>(x, 0);
    y = std::max<int64_t>(y, 0);
    if (x + w > _width)
        x = _width - w;
    if (y + h > _height)
        y = _height - h;
    _playRect = QRect(static_cast<int>(x), static_cast<int>(y), w, h);
    updateRatios();
    return true;
}

bool TileZoom::zoomStep(int type)
{
    const double z = _zoomTimes * (type == 0 ? 1.25 : 0.8);
    return zoomTo(clampZoom(z), _playRect.center());
}

void TileZoom::pan(int dx, int dy)
{
    const QRect r = _playRect;
    int64_t x = dx;
    int64_t y = dy;
    if (r.left() + x < 0)
        x = -int64_t(r.left());
    if (r.top() + y < 0)
        y = -int64_t(r.top());
    // QRect::right() is left + width - 1, so the exclusive edge needs the + 1.
    if (int64_t(r.right()) + 1 + x > _width)
        x = _width - (int64_t(r.right()) + 1);
    if (int64_t(r.bottom()) + 1 + y > _height)
        y = _height - (int64_t(r.bottom()) + 1);
    _playRect = r.translated(clampedInt(x), clampedInt(y));
    updateRatios();
}

bool TileZoom::dragPan(const QPoint& last, const QPoint& pos, int tileWidth, int tileHeight)
{
    if (tileWidth < kMinSide || tileHeight < kMinSide)
        return false;
    // Taken as last minus pos, so a drag to the right moves the shown part left. With a 200 pixel
    // part on a 400 pixel tile, a drag of 20 moves it by 10.
    const int64_t dx = int64_t(last.x()) - pos.x();
    const int64_t dy = int64_t(last.y()) - pos.y();
    if (dx == 0 && dy == 0)
        return false;
    // Pointer pixels to widget pixels; any step past the widget is cut
    // back by the pan anyway.
    const int64_t limit = kMaxSide;
    pan(static_cast<int>(std::clamp<int64_t>(dx * _playRect.width() / tileWidth, -limit, limit)),
        static_cast<int>(std::clamp<int64_t>(dy * _playRect.height() / tileHeight, -limit, limit)));
    return true;
}

bool TileZoom::setRatios(double xRatio, double yRatio, double z)
{
    if (!std::isfinite(xRatio) || !std::isfinite(yRatio) || std::isnan(z))
        return false;
    _zoomTimes = clampZoom(z);
    // The last start that keeps the part inside the widget: 0.75 at factor 4, 0 at factor 1.
    const double last = 1.0 - 1.0 / _zoomTimes;
    _xRatio = std::clamp(xRatio, 0.0, last);
    _yRatio = std::clamp(yRatio, 0.0, last);
    resize(_width, _height);
    // The fractions may point a pixel past the edge after truncation.
    pan(0, 0);
    return true;
}

void TileZoom::updateRatios()
{
    // The exact comparison works because clampZoom snaps near values to the constant itself.
    if (_zoomTimes == kMinZoom) {
        _xRatio = 0.0;
        _yRatio = 0.0;
        return;
    }
    if (!hasArea())
        return;
    _xRatio = static_cast<double>(_playRect.left()) / _width;
    _yRatio = static_cast<double>(_playRect.top()) / _height;
}

bool TileZoom::pictureRect(int pictureWidth, int pictureHeight, int* left, int* top, int* right, int* bottom) const
{
    if (pictureWidth <= 0 || pictureHeight <= 0 || !hasArea())
        return false;
    *left = truncated(pictureWidth * _xRatio);
    *top = truncated(pictureHeight * _yRatio);
    *right = truncated(*left + pictureWidth / _zoomTimes);
    *bottom = truncated(*top + pictureHeight / _zoomTimes);
    return true;
}
