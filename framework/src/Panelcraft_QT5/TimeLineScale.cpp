/*
 * Turns times into pixel columns and back, and lays out the ticks between them. walkTicks steps
 * outwards from the middle time twice, right then left: nextTick gives the distance to the next
 * round clock time, tickX the column, and the visitor gets both. The length and label of a tick
 * are asked for separately, by its time and the range index. The precision is a divisor here and
 * starts at 0, so it must be set before ticks or columns are worked out.
 */
#include "TimeLineScale.h"

#include "ClockOffsets.h"
#include "TimeLine.h"

#include <QCoreApplication>

namespace {
const qint64 kFarOutside = 1000000;
}  // namespace

void TimeLineScale::walkTicks(const QDateTime& middleTime, int width, int widgetWidth,
                              const TickVisitor& visit) const
{
    // When a tick step is narrower than a pixel the ticks stop advancing on
    // screen; a pass never needs more ticks than there are columns to fill.
    const int maxTicks = width + 20;
    const int half = width / 2;
    // The ticks walk in milliseconds since 1970 and read the middle time's
    // clock through offsets asked once per day, not twice per tick.
    ClockOffsets clock(middleTime);
    const qint64 middle = middleTime.toMSecsSinceEpoch();
    int dx = 0;
    qint64 dms = 0;
    qint64 ms = middle;
    QDateTime t = clock.at(ms);
    int x = half;
    for (int n = 0; n < maxTicks && nextTick(dx, dms, x, t, false, widgetWidth); ++n) {
        ms += dms;
        t = clock.at(ms);
        // Each tick stands on the column of its own time, as the grooves
        // and the handles do; adding up truncated steps would drift.
        x = tickX(half, ms - middle);
        visit(x, t);
    }
    // One millisecond late on purpose: a middle that is itself a tick is then found by the first
    // backward step (dms = -1). The forward pass cannot visit it, as it looks strictly later, so
    // the tick is visited exactly once.
    ms = middle + 1;
    t = clock.at(ms);
    x = half;
    for (int n = 0; n < maxTicks && nextTick(dx, dms, x, t, true, widgetWidth); ++n) {
        ms += dms;
        t = clock.at(ms);
        x = tickX(half, ms - middle);
        visit(x, t);
    }
}

bool TimeLineScale::nextTick(int& dx, qint64& dms, int x, const QDateTime& t, bool backward, int width) const
{
    const qint64 step = TimeLine::TimePrecision[_rangeIndex];
    const QTime tod = t.time();
    qint64 v = 0;
    // The offset counts from the start of the minute, the hour or the day, so ticks fall on round
    // clock times wherever the middle lies.
    if (_rangeIndex <= 2)
        v = tod.second() * 1000LL + tod.msec();
    else if (_rangeIndex <= 10)
        v = (tod.minute() * 60LL + tod.second()) * 1000LL + tod.msec();
    else
        v = tod.msecsSinceStartOfDay();
    if (!backward) {
        // With a step of 10000 and v = 12300 the next tick is 7700 ms ahead and the previous one
        // 2300 ms back. On a tick the remainder is 0, and both directions go a whole step, or the
        // walk would stand still.
        dms = step - (v % step);
        dx = static_cast<int>(dms / _precision);
        return x + dx < width + 10;
    }
    dms = -(v % step);
    if (dms == 0)
        dms = -step;
    dx = static_cast<int>(dms / _precision);
    return x + dx >= -9;
}

int TimeLineScale::tickLength(const QDateTime& dt, bool& labelled) const
{
    const QTime tod = dt.time();
    const int second = tod.second();
    const int minute = tod.minute();
    const int hour = tod.hour();
    bool longTick = false;
    labelled = false;
    switch (_rangeIndex) {
    case 0:
    case 1:
        labelled = second == 0;
        longTick = second == 30;
        break;
    case 2:
        labelled = second == 0 && minute % 2 == 0;
        longTick = second == 0 && minute % 2 == 1;
        break;
    case 3:
        labelled = minute % 10 == 0;
        break;
    case 4:
    case 5:
        labelled = minute % 30 == 0;
        longTick = minute % 15 == 0;
        break;
    case 6:
    case 7:
        labelled = minute == 0;
        longTick = minute == 30;
        break;
    case 8:
    case 9:
    case 10:
        labelled = minute == 0 && hour % 2 == 0;
        longTick = minute == 0 && hour % 2 == 1;
        break;
    case 11:
        labelled = hour % 4 == 0;
        longTick = hour % 2 == 0;
        break;
    case 12:
        labelled = hour % 8 == 0;
        longTick = hour % 4 == 0;
        break;
    case 13:
        labelled = hour % 12 == 0;
        break;
    // Labelled days share the parity of the month's length, so its last day has a label: 2, 4 to
    // 30 in April, 1, 3 to 31 in May. The other midnights get the long tick.
    default: {
        const int monthLength = dt.date().daysInMonth();
        const bool oddDay = dt.date().day() % 2 == 1;
        const bool oddLengthMonth = monthLength == 29 || monthLength == 31;
        labelled = hour == 0 && (oddLengthMonth ? oddDay : !oddDay);
        longTick = hour == 0;
        break;
    }
    }
    // The label wins when both flags are set, as at minute 30 in ranges 4 and 5.
    if (labelled)
        return 10;
    return longTick ? 20 : 5;
}

QString TimeLineScale::tickLabel(const QDateTime& dt) const
{
    // From two days on the scale spans several days: the midnight ticks
    // carry the date, or the scale would read "00:00 12:00 00:00".
    const QTime tod = dt.time();
    const bool midnight = tod.hour() == 0 && tod.minute() == 0;
    if (_rangeIndex >= 14 || (_rangeIndex >= 11 && midnight))
        return dt.toString(QCoreApplication::translate("TimeLine", "MM-dd"));
    return dt.toString("HH:mm");
}

// Below range 14 dates and times mix, and only the hyphen tells them apart, so a translated
// "MM-dd" format must keep it.
bool TimeLineScale::isDateLabel(const QString& text) const
{
    return _rangeIndex >= 14 || text.contains('-');
}

int TimeLineScale::tickX(int half, qint64 msecsFromMiddle) const
{
    return half + boundedPixel(msecsFromMiddle / _precision);
}

qint64 TimeLineScale::secondAtColumn(qint64 middleSecond, int half, int column) const
{
    const qint64 k = column - half;
    return k >= 0 ? middleSecond + (k * _precision) / 1000 : middleSecond - ((-k) * _precision) / 1000;
}

TimeLineScale::Seconds TimeLineScale::columnSeconds(qint64 middleSecond, int half, int column) const
{
    const qint64 begin = secondAtColumn(middleSecond, half, column);
    // At 200 ms per pixel five columns share one second, and begin and end would often be equal;
    // the minimum keeps the span from being empty.
    const qint64 end = qMax(secondAtColumn(middleSecond, half, column + 1), begin + 1);
    Seconds seconds;
    seconds.begin = static_cast<unsigned int>(begin);
    seconds.end = static_cast<unsigned int>(end);
    return seconds;
}

// Clamping comes before the cast, so a distance of 5000000000 becomes 1000000 instead of
// overflowing an int.
int TimeLineScale::boundedPixel(qint64 value)
{
    return static_cast<int>(qBound(-kFarOutside, value, kFarOutside));
}
