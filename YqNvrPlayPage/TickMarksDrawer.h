// The tick row of the recorder time line: a base line and ticks on whole
// steps of the scale, counted from midnight or from the full hour, with
// "HH:mm" labels; window rows draw the same ticks short and unlabelled.
#pragma once

#include "RowDrawer.h"

#include <QDateTime>

class TickMarksDrawer : public RowDrawer
{
public:
    TickMarksDrawer();
    ~TickMarksDrawer() override;

    void draw(NvrTimeline* timeline, QPainter* painter) override;

    // The distance to the next tick after t at pos, in pixels and
    // milliseconds; false when that tick no longer fits the row.
    bool nextTickMarkPos(int& dx, long long& dms, const int& pos, const QDateTime& t,
                         const NvrTimeline* timeline) const;
    void drawOneTickMark(QPainter* painter, const int& pos, const QDateTime& t);

protected:
    bool _drawTickText = true;
};
