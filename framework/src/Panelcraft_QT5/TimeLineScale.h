// The scale of a time line: the zoom step it shows (an index into the time
// line's range tables) and the milliseconds one pixel covers, and what
// follows from the two: where the ticks fall, how long each is and what it
// reads, and which second a column stands for. A plain value owned by its
// time line; GUI thread only, like the widget.
#pragma once

#include "PanelcraftGlobal.h"

#include <QDateTime>
#include <QString>

#include <functional>

class PANELCRAFT_EXPORT TimeLineScale
{
public:
    // The seconds [begin, end) a column covers.
    struct Seconds {
        unsigned int begin = 0;
        unsigned int end = 0;
    };
    // Called for each tick of a pass with its column and time.
    using TickVisitor = std::function<void(int x, const QDateTime& t)>;

    int rangeIndex() const { return _rangeIndex; }
    void setRangeIndex(int index) { _rangeIndex = index; }
    qint64 precision() const { return _precision; }
    void setPrecision(qint64 precision) { _precision = precision; }

    // The ticks of a scale `width` wide centred on middle, first those
    // right of the middle, then those left of it, in a widget widgetWidth
    // wide.
    void walkTicks(const QDateTime& middle, int width, int widgetWidth, const TickVisitor& visit) const;
    // The distance from the tick pass's position x at time t to the next
    // tick on whole steps of the range's tick step, forwards or backwards,
    // in milliseconds (dms) and pixels (dx); false once that tick lies past
    // the pass's end in a widget `width` wide.
    bool nextTick(int& dx, qint64& dms, int x, const QDateTime& t, bool backward, int width) const;
    // The length of the tick at dt; labelled tells whether it carries a label.
    int tickLength(const QDateTime& dt, bool& labelled) const;
    QString tickLabel(const QDateTime& dt) const;
    // Whether a tick label reads a date, which sits lower than a time.
    bool isDateLabel(const QString& text) const;
    // The column of the instant msecsFromMiddle away from the middle column.
    int tickX(int half, qint64 msecsFromMiddle) const;
    // The second that column stands for in a view centred on middleSecond.
    qint64 secondAtColumn(qint64 middleSecond, int half, int column) const;
    // The seconds from the column's own to the next column's (at least one).
    Seconds columnSeconds(qint64 middleSecond, int half, int column) const;

    // Far outside the view only the side matters: positions stay bounded.
    static int boundedPixel(qint64 value);

private:
    int _rangeIndex = 0;
    qint64 _precision = 0;
};
