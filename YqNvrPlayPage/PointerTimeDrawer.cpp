/*
 * Writes the time of the column under the mouse, and nothing while the mouse position is invalid,
 * a button is held or a time range is being selected.
 */
#include "PointerTimeDrawer.h"

#include "NvrTimeline.h"

#include <QPainter>

PointerTimeDrawer::PointerTimeDrawer()
{
    _drawPointedLine = false;
}

PointerTimeDrawer::~PointerTimeDrawer() = default;

void PointerTimeDrawer::draw(NvrTimeline* timeline, QPainter* painter)
{
    if (!timeline->isMousePosValid() || timeline->isMousePressed() || timeline->isTimeSelectMode())
        return;
    painter->save();
    painter->setPen(timeline->pointedTimeColor());
    painter->setFont(NvrTimeline::textFont());
    const int x = timeline->mousePos().x();
    // Starting 25 pixels left puts the text roughly around the pointer.
    painter->drawText(x - 25, _rect.top() + 10, timeline->dateTimeAtPos(x).toString("HH:mm:ss"));
    painter->restore();
}
