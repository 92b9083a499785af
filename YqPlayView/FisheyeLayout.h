// Where the sub-views of a fisheye expansion lie on a tile, the frame drawn
// around the selected one and the look-at steps sent to the client SDK.
// Pure arithmetic over the tile's sizes, which may be anything, 0 included.
#pragma once

#include "YqPlayViewGlobal.h"

#include <qd/QdDisplayPlugin.h>

#include <QPoint>
#include <QRect>

class YQPLAYVIEW_EXPORT FisheyeLayout
{
public:
    // The sub-view's column and row in a grid of columns x rows over a W x H
    // tile; false for a point outside the tile or a tile too small to split
    // (below 2 pixels a side). The last column and row take the odd pixel.
    static bool cellAt(int columns, int rows, const QPoint& pos, int width, int height, int* column, int* row);
    // The sub-view a press selects in the mode; current when it selects none.
    static int pressedView(int mode, const QPoint& pos, int width, int height, int current);
    // The sub-view a drag steers in the mode, -1 for none.
    static int draggedView(int mode, const QPoint& pos, int width, int height);
    // The frame of the selected sub-view in its own coordinates of a PW x PH
    // play widget; false when the mode draws none or the frame has no area.
    static bool frameRect(int mode, int viewCount, int playWidth, int playHeight, QRect* frame);
    // The shape record for the frame, moved one pixel right and down.
    static QD_PAINT_PARAM shapeRecord(int subView, const QRect& frame);
    static QD_FISHEYE_LOOKAT_PARAM lookAt(float zoomStep, float verticalStep, float horizontalStep);
    // The look-at steps of a PTZ command code; all zero for any other code.
    static QD_FISHEYE_LOOKAT_PARAM ptzLookAt(int command);
};
