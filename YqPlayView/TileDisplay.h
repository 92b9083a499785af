// How a video tile shows its picture: stretched to the cell or kept to the
// cell's aspect, and the digital zoom (TileZoom's arithmetic) with the part
// of the picture it shows sent to the client SDK. GUI thread only.
#pragma once

#include "TileZoom.h"
#include "YqPlayViewGlobal.h"

#include <QPoint>
#include <QSize>

class YQPLAYVIEW_EXPORT TileDisplay
{
public:
    const TileZoom& zoom() const { return _zoom; }
    bool isZoomMode() const { return _zoomMode; }
    void setZoomMode(bool zoomMode) { _zoomMode = zoomMode; }
    // The aspect the picture is placed to: 1 while stretched, else the
    // cell's.
    double aspect(double cellAspect) const { return _stretch > 0 ? _stretch : cellAspect; }
    void setStretch(bool stretch) { _stretch = stretch ? 1.0 : -1.0; }

    // Each sends the shown part to the stream when it changed.
    void zoomTo(int stream, double zoomTimes, const QPoint& centre);
    void zoomStep(int stream, int type);
    void pan(int stream, int dx, int dy);
    void setRatios(int stream, double xRatio, double yRatio, double zoomTimes);
    // A drag over the zoomed picture in zoom mode pans it; false when
    // nothing moved.
    bool dragPan(int stream, const QPoint& last, const QPoint& pos, const QSize& tile);
    // The play widget's new size: the same part stays shown.
    void resize(const QSize& playWidget) { _zoom.resize(playWidget.width(), playWidget.height()); }
    // Tells the stream the shown part.
    void show(int stream);

private:
    TileZoom _zoom;
    bool _zoomMode = false;
    double _stretch = -1.0;
};
