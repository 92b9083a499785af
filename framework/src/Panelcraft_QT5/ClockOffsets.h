// The offsets from UTC of one date-time's clock (local time, a time zone,
// UTC or a fixed offset) at the instants a paint walks over. The system is
// asked once per stretch of constant offset (a day of that clock or the part
// of one on either side of a clock change, grown a week at a time) instead
// of at every instant: each local-time conversion of the C library may look
// at the time-zone file again, and a scale with hundreds of ticks paid for
// that on every repaint. Assumes at most one clock change within a week, as
// every zone in use has.
#pragma once

#include "PanelcraftGlobal.h"

#include <QDateTime>
#include <QTimeZone>

class PANELCRAFT_EXPORT ClockOffsets
{
public:
    // The clock of `reference`: its time spec, and its zone or fixed offset.
    explicit ClockOffsets(const QDateTime& reference);

    // Seconds east of UTC on this clock at msecs since 1970 (UTC).
    int offsetAt(qint64 msecs);
    // The instant msecs as this clock shows it, with the offset fixed: its
    // date(), time() and text read without further conversions, and it
    // compares equal to the same instant in any other spec.
    QDateTime at(qint64 msecs);

    // How many times the system was asked so far (for tests).
    int systemQuestions() const { return _questions; }

private:
    int systemOffsetAt(qint64 msecs);
    // Starts a stretch around msecs: the day of the clock that holds it, cut
    // at a clock change within that day.
    void startStretch(qint64 msecs);
    // The first second, as msecs, whose offset differs from offsetBefore,
    // between `before` (whose offset it is) and `after` (whose is not).
    qint64 firstChange(qint64 before, qint64 after, int offsetBefore);

    Qt::TimeSpec _spec = Qt::LocalTime;
    QTimeZone _zone;
    int _fixed = 0;
    bool _known = false;
    qint64 _from = 0;   // [_from, _until) has offset _offset
    qint64 _until = 0;
    int _offset = 0;
    int _questions = 0;
};
