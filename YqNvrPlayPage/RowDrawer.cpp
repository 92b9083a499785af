/*
 * Draws one row's segment of the vertical line at the mouse position. Each row decides for itself
 * between a solid, a dotted and no segment, so the line can change its look from row to row.
 */
#include "RowDrawer.h"

#include "NvrTimeline.h"

#include <QPainter>

namespace {

const int kTickRow = 1;

} // namespace

RowDrawer::RowDrawer() = default;

RowDrawer::~RowDrawer() = default;

void RowDrawer::draw(NvrTimeline* timeline, QPainter* painter)
{
    if (!_drawPointedLine || !timeline->isMousePosValid() || timeline->isMousePressed() ||
        timeline->isTimeSelectMode())
        return;
    const int pointed = timeline->pointedRowIndex();
    bool bold = false;
    if (timeline->syncControl()) {
        bold = _rowIndex != kTickRow;
    } else {
        // Rows under the pointed one stay clear; the pointed window row is bold.
        if (_rowIndex > pointed)
            return;
        // With row 3 pointed at, rows 0 to 2 are dotted, row 3 is solid and row 4 draws nothing.
        // The tick row stays dotted even when pointed at.
        bold = _rowIndex == pointed && _rowIndex != kTickRow;
    }
    painter->save();
    QPen pen(timeline->pointedTimeColor());
    pen.setStyle(bold ? Qt::SolidLine : Qt::DotLine);
    pen.setWidth(bold ? 2 : 1);
    painter->setPen(pen);
    const int x = timeline->mousePos().x();
    painter->drawLine(x, _rect.top(), x, _rect.bottom());
    painter->restore();
}
