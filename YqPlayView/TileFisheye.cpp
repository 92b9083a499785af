/*
 * Turns presses, drags, wheel steps and PTZ commands into look-at records for one fisheye view and
 * sends them to the SDK. A press picks the view that wheel and ptz act on, while a drag finds its
 * own view from the pointer. setMode drops the pick, so wheel and ptz do nothing until the next
 * press picks a view.
 */
#include "TileFisheye.h"

#include "FisheyeLayout.h"
#include "TileSoundPtz.h"

#include <qd/QdClientSDK.h>

#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>

void TileFisheye::setMode(int stream, int mode, int viewCount)
{
    if (stream < 0)
        return;
    _mode = mode;
    QdSdkSetFishEyeMode(stream, 0, mode);
    _viewCount = viewCount;
    _selectedView = -1;
}

void TileFisheye::ptz(int stream, const QD_PTZ_PARAM& ptz)
{
    if (_mode == 0 || _selectedView < 0)
        return;
    // A look-at is one step: the press makes it. The release that follows
    // carries the same command and must not step again.
    if (ptz.kind == TileSoundPtz::kPtzStop)
        return;
    lookAt(stream, _selectedView, FisheyeLayout::ptzLookAt(ptz.command));
}

void TileFisheye::lookAt(int stream, int subView, const QD_FISHEYE_LOOKAT_PARAM& lookAt)
{
    if (stream < 0)
        return;
    // The SDK gets the address of a local copy, so the caller's const record cannot change through
    // it.
    QD_FISHEYE_LOOKAT_PARAM record = lookAt;
    QdSdkSetFisheyeLookAt(stream, subView, &record);
}

void TileFisheye::paintShape(int stream, bool fisheye, const QSize& playWidget)
{
    if (stream < 0 || !fisheye || _selectedView == -1)
        return;
    QRect frame;
    if (!FisheyeLayout::frameRect(_mode, _viewCount, playWidget.width(), playWidget.height(), &frame))
        return;
    QD_PAINT_PARAM shape = FisheyeLayout::shapeRecord(_selectedView, frame);
    QdSdkPaintShape(stream, &shape, 1);
}

void TileFisheye::press(int stream, bool fisheye, const QPoint& pos, const QSize& tile, const QSize& playWidget)
{
    // The pick is updated even without a stream or on a channel that is no fisheye; paintShape
    // alone holds back the frame.
    _selectedView = FisheyeLayout::pressedView(_mode, pos, tile.width(), tile.height(), _selectedView);
    paintShape(stream, fisheye, playWidget);
}

void TileFisheye::drag(int stream, const QPoint& last, const QPoint& pos, const QSize& tile)
{
    const int W = tile.width();
    const int H = tile.height();
    // Last minus pos: a drag from x 100 to 130 gives dx = -30. The 64-bit step keeps extreme
    // coordinates from overflowing int.
    const float dx = static_cast<float>(int64_t(last.x()) - pos.x());
    const float dy = static_cast<float>(int64_t(last.y()) - pos.y());
    const int view = FisheyeLayout::draggedView(_mode, pos, W, H);
    // The cell is worked out for the log line only; view is already known.
    if (_mode == 2 || _mode == 3) {
        int column = -1;
        int row = -1;
        FisheyeLayout::cellAt(_mode == 3 ? 2 : 1, 2, pos, W, H, &column, &row);
        qDebug("%s", qPrintable(QStringLiteral("c:%1,r:%2,index:%3").arg(column).arg(row).arg(view)));
    }
    if (view >= 0)
        lookAt(stream, view, FisheyeLayout::lookAt(0, dy, dx));
}

void TileFisheye::wheel(int stream, bool forward)
{
    if (_mode != 0 && _selectedView >= 0)
        lookAt(stream, _selectedView, FisheyeLayout::lookAt(forward ? -0.8f : 0.8f, 0, 0));
}
