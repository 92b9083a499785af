#include "TickMarksDrawer.h"

#include "NvrTimeline.h"

#include <ClockOffsets.h>

#include <QPainter>

TickMarksDrawer::TickMarksDrawer() = default;

TickMarksDrawer::~TickMarksDrawer() = default;

void TickMarksDrawer::draw(NvrTimeline* timeline, QPainter* painter)
{
    painter->save();
    painter->setPen(timeline->tickMaskColor());
    painter->setFont(NvrTimeline::textFont());
    const int b = _rect.bottom();
    painter->drawLine(0, b - 1, _rect.width(), b - 1);
    // One millisecond before the left edge, so that a tick right on it shows.
    int pos = NvrTimeline::kDataLeft;
    // The ticks walk in milliseconds and read the clock through offsets
    // asked once a day, not through two conversions per tick.
    ClockOffsets clock(timeline->leftEdgeDateTime());
    qint64 ms = timeline->leftEdgeDateTime().toMSecsSinceEpoch() - 1;
    QDateTime t = clock.at(ms);
    int dx = 0;
    long long dms = 0;
    // Bounded by the row's width: a precision kept from a wider scale may
    // leave the steps zero pixels wide.
    for (int n = 0; n <= _rect.width() && nextTickMarkPos(dx, dms, pos, t, timeline); ++n) {
        pos += dx;
        ms += dms;
        t = clock.at(ms);
        drawOneTickMark(painter, pos, t);
    }
    painter->restore();
    RowDrawer::draw(timeline, painter);
}

bool TickMarksDrawer::nextTickMarkPos(int& dx, long long& dms, const int& pos, const QDateTime& t,
                                      const NvrTimeline* timeline) const
{
    const int type = timeline->minTickMarksType();
    const QTime time = t.time();
    long long a = time.msecsSinceStartOfDay();
    if (type >= NvrTimeline::Minutes30)
        a = (time.minute() * 60LL + time.second()) * 1000 + time.msec();
    const long long step = NvrTimeline::kMinTickMarksMSec[type];
    dms = step - a % step;
    dx = static_cast<int>(dms / timeline->pixelPrecision());
    return pos + dx < _rect.width() - 25;
}

void TickMarksDrawer::drawOneTickMark(QPainter* painter, const int& pos, const QDateTime& t)
{
    const int b = _rect.bottom();
    if (_drawTickText) {
        painter->drawText(pos - 15, b - 15, t.toString("HH:mm"));
        painter->drawLine(pos, b - 13, pos, b - 1);
        return;
    }
    painter->drawLine(pos, b - 4, pos, b - 1);
}
