// One row of the recorder time line: its rectangle, its place among the
// rows and the vertical line under the mouse. The painters are plain
// objects that read the time line's state when they draw.
#pragma once

#include <QRect>

class NvrTimeline;
class QPainter;

class RowDrawer
{
public:
    RowDrawer();
    virtual ~RowDrawer();
    RowDrawer(const RowDrawer&) = delete;
    RowDrawer& operator=(const RowDrawer&) = delete;

    // The pointer line of this row.
    virtual void draw(NvrTimeline* timeline, QPainter* painter);

    void setRect(const QRect& rect) { _rect = rect; }
    QRect rect() const { return _rect; }
    void setRowIndex(int index) { _rowIndex = index; }
    int rowIndex() const { return _rowIndex; }

protected:
    int _rowIndex = -1;
    bool _drawPointedLine = true;
    QRect _rect;
};
