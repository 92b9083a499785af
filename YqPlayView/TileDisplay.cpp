/*
 * Changes the TileZoom it holds and then, through show, hands the SDK the part of the stream's
 * picture to display. Zoom, step and ratio changes are sent when TileZoom answers true, a pan
 * without asking. The zoom state changes even without a stream, so a later show can still send it.
 */
#include "TileDisplay.h"

#include <qd/QdClientSDK.h>

void TileDisplay::zoomTo(int stream, double zoomTimes, const QPoint& centre)
{
    if (_zoom.zoomTo(zoomTimes, centre))
        show(stream);
}

void TileDisplay::zoomStep(int stream, int type)
{
    if (_zoom.zoomStep(type))
        show(stream);
}

void TileDisplay::pan(int stream, int dx, int dy)
{
    _zoom.pan(dx, dy);
    show(stream);
}

void TileDisplay::setRatios(int stream, double xRatio, double yRatio, double zoomTimes)
{
    if (_zoom.setRatios(xRatio, yRatio, zoomTimes))
        show(stream);
}

bool TileDisplay::dragPan(int stream, const QPoint& last, const QPoint& pos, const QSize& tile)
{
    // dragPan comes last because it moves the zoom state: outside zoom mode, or at kMinZoom, it
    // must not run.
    if (!_zoomMode || _zoom.zoomTimes() == TileZoom::kMinZoom || !_zoom.dragPan(last, pos, tile.width(), tile.height()))
        return false;
    show(stream);
    return true;
}

void TileDisplay::show(int stream)
{
    if (stream < 0)
        return;
    // The whole picture needs no size and no fractions: a zoom turned off
    // always reaches the SDK.
    if (_zoom.zoomTimes() == TileZoom::kMinZoom) {
        QdSdkShowRect(stream, nullptr);
        return;
    }
    int pictureWidth = 0;
    int pictureHeight = 0;
    if (QdSdkGetVideoSize(stream, &pictureWidth, &pictureHeight) < 0)
        return;
    QD_RECT rect;
    if (!_zoom.pictureRect(pictureWidth, pictureHeight, &rect.left, &rect.top, &rect.right, &rect.bottom))
        return;
    QdSdkShowRect(stream, &rect);
}
