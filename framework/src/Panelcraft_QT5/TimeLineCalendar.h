// The calendar a time line drops down from its middle labels to jump to a
// date and time. Made at its first use, as a pop-up child of the time line,
// and wired to it: a committed time becomes the middle time, and its showing
// and hiding are the time line's signals. Owned by the time line; GUI thread
// only.
#pragma once

class CalendarPicker;
class QDateTime;
class QPoint;
class TimeLine;

class TimeLineCalendar
{
public:
    explicit TimeLineCalendar(TimeLine* timeLine) : _timeLine(timeLine) {}

    // Shows the calendar at globalPos, above it when it would pass the
    // screen's bottom, set to middle.
    void dropDown(const QPoint& globalPos, QDateTime& middle);

private:
    TimeLine* _timeLine;
    CalendarPicker* _picker = nullptr;
};
