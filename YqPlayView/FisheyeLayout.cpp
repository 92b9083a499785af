/*
 * Translates mouse positions into sub-view numbers, sub-view numbers into frame records, and
 * command codes into look-at steps. Presses and drags share one grid lookup, so both agree on
 * which sub-view lies under a point. The functions keep no state; the current selection is passed
 * in and handed back.
 */
#include "FisheyeLayout.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr float kPtzStep = 5.0f;
constexpr float kZoomStep = 0.8f;

} // namespace

bool FisheyeLayout::cellAt(int columns, int rows, const QPoint& pos, int width, int height, int* column, int* row)
{
    if (columns < 1 || rows < 1 || width < 2 || height < 2)
        return false;
    if (pos.x() < 0 || pos.y() < 0 || pos.x() >= width || pos.y() >= height)
        return false;
    // Integer division can leave a remainder, which the clamp below gives to the last cell. A
    // width of 101 in 2 columns makes cells of 50; x = 100 divides to 2 and is held at column 1.
    const int cellWidth = width / columns;
    const int cellHeight = height / rows;
    if (cellWidth < 1 || cellHeight < 1)
        return false;
    *column = std::min(pos.x() / cellWidth, columns - 1);
    *row = std::min(pos.y() / cellHeight, rows - 1);
    return true;
}

// Modes 1, 4 and 7 select view 0 wherever the press lands. Modes 2 and 3 depend on the position,
// and other modes leave the selection alone.
int FisheyeLayout::pressedView(int mode, const QPoint& pos, int width, int height, int current)
{
    if (mode == 1 || mode == 4 || mode == 7)
        return 0;
    if (mode != 2 && mode != 3)
        return current;
    const int view = draggedView(mode, pos, width, height);
    // A point outside the grid gives -1, which must not replace a valid selection.
    return view >= 0 ? view : current;
}

int FisheyeLayout::draggedView(int mode, const QPoint& pos, int width, int height)
{
    int column = 0;
    int row = 0;
    switch (mode) {
    case 1:
        return 0;
    case 2:
        // Two views stacked in one column: the column is 0, so the row alone is the view number.
        return cellAt(1, 2, pos, width, height, &column, &row) ? column + row : -1;
    case 3:
        // Views are numbered row by row in a 2 x 2 grid: the lower left one, column 0 and row 1,
        // is view 2.
        return cellAt(2, 2, pos, width, height, &column, &row) ? column + 2 * row : -1;
    default:
        return -1;
    }
}

bool FisheyeLayout::frameRect(int mode, int viewCount, int playWidth, int playHeight, QRect* frame)
{
    // Tested before the view count, so this mode gets the half-height frame whatever the count is.
    if (mode == 4)
        *frame = QRect(0, 0, playWidth, playHeight / 2);
    else if (viewCount == 1)
        *frame = QRect(0, 0, playWidth, playHeight);
    else if (viewCount == 2)
        *frame = QRect(0, 0, playWidth, playHeight / 2);
    else if (viewCount == 4)
        *frame = QRect(0, 0, playWidth / 2, playHeight / 2);
    else
        return false;
    // A widget with no area has no frame whose corners mean anything.
    return !frame->isEmpty();
}

QD_PAINT_PARAM FisheyeLayout::shapeRecord(int subView, const QRect& frame)
{
    // QRect's right and bottom are the last pixels inside it, so a 100 x 50 frame at the origin
    // gets corners from (1, 1) to (100, 50).
    const QRect r = frame.translated(1, 1);
    QD_PAINT_PARAM shape;
    std::memset(&shape, 0, sizeof shape);
    shape.subView = subView;
    shape.corners[0] = {r.left(), r.top()};
    shape.corners[1] = {r.right(), r.top()};
    shape.corners[2] = {r.right(), r.bottom()};
    shape.corners[3] = {r.left(), r.bottom()};
    shape.colour[0] = 0;
    shape.colour[1] = 0;
    shape.colour[2] = 255;
    shape.colour[3] = 255;
    shape.value40 = 2;
    shape.value44 = 0;
    shape.value48 = 1;
    return shape;
}

QD_FISHEYE_LOOKAT_PARAM FisheyeLayout::lookAt(float zoomStep, float verticalStep, float horizontalStep)
{
    QD_FISHEYE_LOOKAT_PARAM record;
    // Clears the whole record first, so the entries not set below are zero.
    std::memset(&record, 0, sizeof record);
    record.value[2] = zoomStep;
    record.value[3] = verticalStep;
    record.value[4] = horizontalStep;
    return record;
}

// Codes 7 and 8 step the zoom, 13 to 16 move along one axis, and 17 to 20 combine two of those
// moves: 17 adds up 13 and 15, giving vertical +5 and horizontal -5.
QD_FISHEYE_LOOKAT_PARAM FisheyeLayout::ptzLookAt(int command)
{
    switch (command) {
    case 7:
        return lookAt(-kZoomStep, 0, 0);
    case 8:
        return lookAt(kZoomStep, 0, 0);
    case 13:
        return lookAt(0, kPtzStep, 0);
    case 14:
        return lookAt(0, -kPtzStep, 0);
    case 15:
        return lookAt(0, 0, -kPtzStep);
    case 16:
        return lookAt(0, 0, kPtzStep);
    case 17:
        return lookAt(0, kPtzStep, -kPtzStep);
    case 18:
        return lookAt(0, kPtzStep, kPtzStep);
    case 19:
        return lookAt(0, -kPtzStep, -kPtzStep);
    case 20:
        return lookAt(0, -kPtzStep, kPtzStep);
    default:
        return lookAt(0, 0, 0);
    }
}
