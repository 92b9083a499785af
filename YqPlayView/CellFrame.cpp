/*
 * Chooses a cell's frame colour from its state and draws the frame as a closed one-pixel outline.
 * The choice and the painting are separate steps that the caller joins.
 */
#include "CellFrame.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace {

// Frame colours while the skin's style sheet has set none.
const QColor kDefaultBorder(58, 58, 58);
const QColor kDefaultSelectedBorder(255, 170, 0);

} // namespace

QColor CellFrame::colour(bool clicked, bool dragEntered) const
{
    // A click outranks a drag, so a clicked cell keeps the selected colour while something is
    // dragged over it.
    if (clicked)
        return _selected.isValid() ? _selected : kDefaultSelectedBorder;
    if (dragEntered)
        return QColor(0, 255, 0, 255);
    return _border.isValid() ? _border : kDefaultBorder;
}

void CellFrame::paint(QWidget* cell, const QColor& colour)
{
    QPainter painter(cell);
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(cell->width() - 1, 0);
    path.lineTo(cell->width() - 1, cell->height() - 1);
    path.lineTo(0, cell->height() - 1);
    path.closeSubpath();
    painter.setPen(QPen(colour, 1, Qt::SolidLine));
    painter.drawPath(path);
}

void CellFrame::updateEdges(QWidget* cell)
{
    const int w = cell->width();
    const int h = cell->height();
    // Four one-pixel strips cover the outline, which spares the cell's content a repaint request.
    cell->update(QRect(0, 0, w, 1));
    cell->update(QRect(0, h - 1, w, 1));
    cell->update(QRect(0, 0, 1, h));
    cell->update(QRect(w - 1, 0, 1, h));
}
