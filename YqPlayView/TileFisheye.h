// The fisheye views of a video tile: the expansion mode the player shows,
// its number of views, the view picked by a press, and the look-at steps
// that a drag, the wheel or a PTZ command sends to the view through the
// client SDK. The view geometry is FisheyeLayout's. GUI thread only.
#pragma once

#include "YqPlayViewGlobal.h"

#include <qd/QdDisplayPlugin.h>
#include <qd/QdRecords.h>

#include <QPoint>
#include <QSize>

class YQPLAYVIEW_EXPORT TileFisheye
{
public:
    int mode() const { return _mode; }
    int viewCount() const { return _viewCount; }
    int selectedView() const { return _selectedView; }
    // Some expansion is shown (mode 0 is the whole circle).
    bool isExpanded() const { return _mode != 0; }

    // Switches the stream's player to the mode; nothing without a stream.
    void setMode(int stream, int mode, int viewCount);
    // The stream ended: the whole circle again.
    void reset() { _mode = 0; }

    // A press at pos of a tile of the size given picks the view under it
    // and frames it on the play widget of the size given.
    void press(int stream, bool fisheye, const QPoint& pos, const QSize& tile, const QSize& playWidget);
    // A drag from last to pos turns the view under the pointer.
    void drag(int stream, const QPoint& last, const QPoint& pos, const QSize& tile);
    // The wheel zooms the picked view.
    void wheel(int stream, bool forward);
    // A PTZ command turns the picked view one step, on its press only.
    void ptz(int stream, const QD_PTZ_PARAM& ptz);

private:
    void lookAt(int stream, int subView, const QD_FISHEYE_LOOKAT_PARAM& lookAt);
    void paintShape(int stream, bool fisheye, const QSize& playWidget);

    int _mode = 0;
    int _viewCount = 1;
    int _selectedView = -1;
};
