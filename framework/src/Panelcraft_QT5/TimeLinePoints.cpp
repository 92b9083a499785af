#include "TimeLinePoints.h"

#include <QPainter>
#include <QRect>

#include <algorithm>
#include <climits>
#include <utility>

TimeLinePoints::TimeLinePoints(int size) : _size(qMax(1, size))
{
}

void TimeLinePoints::add(int x, int y, const QColor& color)
{
    _points.push_back({x, y, colorIndex(color)});
}

int TimeLinePoints::colorIndex(const QColor& color)
{
    // A pass uses a handful of colours.
    for (int i = 0; i < _colors.size(); ++i) {
        if (_colors[i] == color)
            return i;
    }
    _colors.push_back(color);
    return _colors.size() - 1;
}

void TimeLinePoints::draw(QPainter& painter) const
{
    if (_points.empty())
        return;
    // A point of an aliased square pen of width w at (x, y) covers the
    // pixels from x - w/2 over w columns and rows.
    const int lead = _size / 2;
    int left = INT_MAX;
    int top = INT_MAX;
    int right = INT_MIN;
    int bottom = INT_MIN;
    for (const Point& p : _points) {
        left = qMin(left, p.x - lead);
        top = qMin(top, p.y - lead);
        right = qMax(right, p.x - lead + _size);
        bottom = qMax(bottom, p.y - lead + _size);
    }
    const int width = right - left;
    const int height = bottom - top;
    // Each pixel takes the colour of the last point over it (0: none).
    std::vector<int> cells(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (const Point& p : _points) {
        const int x0 = p.x - lead - left;
        const int y0 = p.y - lead - top;
        for (int row = y0; row < y0 + _size; ++row) {
            int* line = cells.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
            std::fill(line + x0, line + x0 + _size, p.color + 1);
        }
    }
    // Runs of one colour in a row become rectangles; a row just like the one
    // above (the usual case: points share their rows) makes that row's
    // rectangles taller instead.
    std::vector<QVector<QRect>> rects(static_cast<size_t>(_colors.size()));
    std::vector<std::pair<int, int>> above;  // (colour, index) of the rects of the row above
    for (int row = 0; row < height; ++row) {
        const int* line = cells.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
        if (row > 0 && std::equal(line, line + width, line - width)) {
            for (const auto& rect : above)
                rects[static_cast<size_t>(rect.first)][rect.second].setBottom(top + row);
            continue;
        }
        above.clear();
        int x = 0;
        while (x < width) {
            const int color = line[x];
            int end = x + 1;
            while (end < width && line[end] == color)
                ++end;
            if (color != 0) {
                QVector<QRect>& list = rects[static_cast<size_t>(color - 1)];
                list.push_back(QRect(left + x, top + row, end - x, 1));
                above.emplace_back(color - 1, list.size() - 1);
            }
            x = end;
        }
    }
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < _colors.size(); ++i) {
        const QVector<QRect>& list = rects[static_cast<size_t>(i)];
        if (list.isEmpty())
            continue;
        painter.setBrush(_colors[i]);
        painter.drawRects(list);
    }
    painter.restore();
}
