#include "ClockOffsets.h"

#include <limits>

namespace {

const qint64 kDayMs = 86400000;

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
    return utc.toLocalTime().offsetFromUtc();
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
    // The next or the previous day with the same offset at its far end has
    // it all through: one question per day walked over.
    if (_known && msecs >= _until && msecs < _until + kDayMs && _until - _from >= kDayMs &&
        systemOffsetAt(_until + kDayMs - 1) == _offset) {
        _until += kDayMs;
        return _offset;
    }
    if (_known && msecs < _from && msecs >= _from - kDayMs && _until - _from >= kDayMs &&
        systemOffsetAt(_from - kDayMs) == _offset) {
        _from -= kDayMs;
        return _offset;
    }
    startStretch(msecs);
    return _offset;
}

QDateTime ClockOffsets::at(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, offsetAt(msecs));
}
