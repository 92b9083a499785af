#include "ClockOffsets.h"

#include <limits>

namespace {

const qint64 kDayMs = 86400000;
const qint64 kWeekMs = 7 * kDayMs;

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

qint64 floorMod(qint64 a, qint64 b)
{
    return a - floorDiv(a, b) * b;
}

}  // namespace

ClockOffsets::ClockOffsets(const QDateTime& reference)
    : _spec(reference.timeSpec())
{
    if (_spec == Qt::TimeZone)
        _zone = reference.timeZone();
    if (_spec == Qt::UTC || _spec == Qt::OffsetFromUTC) {
        // A fixed clock: one stretch for all time.
        _fixed = reference.offsetFromUtc();
        _known = true;
        _from = std::numeric_limits<qint64>::min();
        _until = std::numeric_limits<qint64>::max();
        _offset = _fixed;
    }
}

int ClockOffsets::systemOffsetAt(qint64 msecs)
{
    ++_questions;
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    if (_spec == Qt::TimeZone)
        return _zone.offsetFromUtc(utc);
    // The local clock's reading taken as UTC, less the instant: one
    // conversion, where offsetFromUtc() would convert back as well.
    const QDateTime local = utc.toLocalTime();
    const QDateTime reading(local.date(), local.time(), Qt::UTC);
    return static_cast<int>(floorDiv(reading.toMSecsSinceEpoch() - msecs, 1000));
}

qint64 ClockOffsets::firstChange(qint64 before, qint64 after, int offsetBefore)
{
    // Clock changes fall on whole seconds.
    qint64 low = floorDiv(before, 1000);
    qint64 high = floorDiv(after, 1000);
    while (high - low > 1) {
        const qint64 middle = low + (high - low) / 2;
        if (systemOffsetAt(middle * 1000) == offsetBefore)
            low = middle;
        else
            high = middle;
    }
    return high * 1000;
}

void ClockOffsets::startStretch(qint64 msecs)
{
    const int offset = systemOffsetAt(msecs);
    qint64 from = msecs - floorMod(msecs + offset * 1000LL, kDayMs);
    qint64 until = from + kDayMs;
    const int offsetFrom = systemOffsetAt(from);
    if (offsetFrom != offset)
        from = firstChange(from, msecs, offsetFrom);
    if (systemOffsetAt(until - 1) != offset)
        until = firstChange(msecs, until - 1, offset);
    _known = true;
    _from = from;
    _until = until;
    _offset = offset;
}

int ClockOffsets::offsetAt(qint64 msecs)
{
    if (_known && msecs >= _from && msecs < _until)
        return _offset;
    // The next or the previous week with the same offset at its far end has
    // it all through: one question per week walked over.
    if (_known && msecs >= _until && msecs < _until + kWeekMs && systemOffsetAt(_until + kWeekMs - 1) == _offset &&
        systemOffsetAt(_until) == _offset) {
        _until += kWeekMs;
        return _offset;
    }
    if (_known && msecs < _from && msecs >= _from - kWeekMs && systemOffsetAt(_from - kWeekMs) == _offset &&
        systemOffsetAt(_from - 1) == _offset) {
        _from -= kWeekMs;
        return _offset;
    }
    startStretch(msecs);
    return _offset;
}

QDateTime ClockOffsets::at(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, offsetAt(msecs));
}
