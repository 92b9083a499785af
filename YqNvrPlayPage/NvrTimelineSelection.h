// The time range the recorder time line marks for an export: two handles
// over the window rows, placed on the columns of their times, the shade
// outside them, and while one is dragged its time and the range's start,
// end and span beside it. The handles are children of the time line, which
// connects them and scrolls when one touches a border; owned by the time
// line, GUI thread only.
#pragma once

#include <TimeLineSelection.h>

#include <QColor>
#include <QDateTime>
#include <QRect>

class QPainter;
class QWidget;
class TimeSelectHandle;

class NvrTimelineSelection
{
public:
    // What a handle drag step did, as on the other time line (its ends are
    // those of the day's area).
    using Drag = TimeLineSelection::Drag;
    struct Colours {
        QColor panel;
        QColor text;
    };

    explicit NvrTimelineSelection(QWidget* timeline);

    TimeSelectHandle* leftHandle() const { return _left; }
    TimeSelectHandle* rightHandle() const { return _right; }

    // A new range from the left edge's time, 120 pixels wide, with
    // handles as high as the groove area.
    void start(const QRect& groove, const QDateTime& leftEdge, int precision);
    void hide();
    // Puts the handles on the columns of their times in a view whose left
    // edge shows leftEdge; a handle left of the view is hidden.
    void place(const QDateTime& leftEdge, int precision);

    Drag dragLeft(int dx, int dy, int precision);
    // width: the time line's.
    Drag dragRight(int dx, int dy, int precision, int width);

    // Shades the groove area rect outside the range.
    void paintMask(const QRect& rect, QPainter& painter, const QColor& shade) const;
    // The time and range panel of a dragged handle.
    void paintDragging(QPainter& painter, const Colours& colours) const;

private:
    void move(TimeSelectHandle* handle, int dx, int dy, int precision);

    TimeSelectHandle* _left = nullptr;
    TimeSelectHandle* _right = nullptr;
};
