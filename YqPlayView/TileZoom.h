// The digital zoom of a video tile: a factor of 1 to 10 and the part of the
// play widget it shows, kept also as fractions of the widget's size so that
// the same part of the picture stays shown when the widget is resized. Pure
// arithmetic; the tile tells the client SDK what this computes.
#pragma once

#include "YqPlayViewGlobal.h"

#include <QPoint>
#include <QRect>

class YQPLAYVIEW_EXPORT TileZoom
{
public:
    static constexpr double kMinZoom = 1.0;
    static constexpr double kMaxZoom = 10.0;
    // Below this many pixels a side gives no usable fraction.
    static constexpr int kMinSide = 2;
    // Qt's largest widget side.
    static constexpr int kMaxSide = 16777215;

    double zoomTimes() const { return _zoomTimes; }
    double xRatio() const { return _xRatio; }
    double yRatio() const { return _yRatio; }
    QRect playRect() const { return _playRect; }
    QSize widgetSize() const { return QSize(_width, _height); }
    // The widget is big enough for the fractions to mean anything.
    bool hasArea() const { return _width >= kMinSide && _height >= kMinSide; }

    // A new play widget size: the shown part re-derived from the fractions.
    void resize(int width, int height);
    // Zoom to z (clamped) around a point of the widget; false when the zoom
    // already sits at the bound asked for and nothing changed.
    bool zoomTo(double z, const QPoint& centre);
    // One step in (type 0, x 1.25) or out (type 1, x 0.8) around the shown
    // part's centre; false as zoomTo.
    bool zoomStep(int type);
    // Moves the shown part by (dx, dy) widget pixels, kept inside the widget.
    void pan(int dx, int dy);
    // A drag of the pointer from last to pos over a tile of the size given:
    // the picture follows the pointer. False, with nothing moved, when the
    // pointer did not move or the tile is below kMinSide a side.
    bool dragPan(const QPoint& last, const QPoint& pos, int tileWidth, int tileHeight);
    // Takes a shown part given as fractions and a factor from elsewhere;
    // false for values that are no numbers.
    bool setRatios(double xRatio, double yRatio, double z);
    // Picture pixels of the shown part of a VW x VH picture, right and bottom
    // exclusive as the SDK takes them; false when there is nothing to send:
    // no picture size, or a widget too small for the fractions.
    bool pictureRect(int pictureWidth, int pictureHeight, int* left, int* top, int* right, int* bottom) const;

private:
    static double clampZoom(double z);
    // Recomputes the fractions; a widget below kMinSide keeps the old ones.
    void updateRatios();

    double _zoomTimes = kMinZoom;
    double _xRatio = 0.0;
    double _yRatio = 0.0;
    QRect _playRect;
    int _width = 0;
    int _height = 0;
};
