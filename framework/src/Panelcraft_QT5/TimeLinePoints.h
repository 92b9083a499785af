// The square points of one pass over a time line's grooves, drawn at the
// end of the pass with one call per colour instead of a pen change and a
// call per point. Where points overlap, the later one covers the earlier,
// as drawing them one by one would.
#pragma once

#include <QColor>
#include <QVector>

#include <vector>

class QPainter;

class TimeLinePoints
{
public:
    // size: the width of the pen the points would be drawn with.
    explicit TimeLinePoints(int size);

    void add(int x, int y, const QColor& color);
    void draw(QPainter& painter) const;

private:
    struct Point {
        int x;
        int y;
        int color;  // index into _colors
    };

    int colorIndex(const QColor& color);

    int _size;
    QVector<QColor> _colors;
    std::vector<Point> _points;
};
