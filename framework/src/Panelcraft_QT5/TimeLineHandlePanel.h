// What a time line shows while a selection handle is dragged: the handle's
// own time above it, and beside it a panel with the selection's start, end
// and span. Painted inside the widget's area whatever the handle's place.
// A stateless painter used by the time line's paint; GUI thread only.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QRect>
#include <QSize>

class QPainter;

class TimeLineHandlePanel
{
public:
    struct Colours {
        QColor background;  // behind the handle's time
        QColor panel;
        QColor text;
    };
    struct Handle {
        QRect geometry;
        QDateTime time;
        bool left = true;  // the panel sits on the handle's outer side
    };

    // start, end: the selection's bounds; area: the widget's size.
    static void paint(QPainter& painter, const Handle& handle, const QDateTime& start, const QDateTime& end,
                      const QSize& area, const Colours& colours);
};
