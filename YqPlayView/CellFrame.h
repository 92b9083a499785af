// The frame a cell of the play view draws round itself: one pixel in the
// skin's colour, in the selected colour while the cell is clicked and green
// while a drag is over it; the colours the style sheet sets, defaults till
// then. Only the frame's edges are redrawn when it changes. GUI thread only.
#pragma once

#include "YqPlayViewGlobal.h"

#include <QColor>

class QWidget;

class YQPLAYVIEW_EXPORT CellFrame
{
public:
    QColor colour(bool clicked, bool dragEntered) const;
    QColor border() const { return _border; }
    void setBorder(const QColor& colour) { _border = colour; }
    QColor selected() const { return _selected; }
    void setSelected(const QColor& colour) { _selected = colour; }

    static void paint(QWidget* cell, const QColor& colour);
    static void updateEdges(QWidget* cell);

private:
    QColor _border;
    QColor _selected;
};
