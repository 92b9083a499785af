/*
 * Shows a centred grip image and a vertical resize cursor while the pointer is over the widget.
 */
#include "DragThumb.h"

#include <QPainter>
#include <QPixmap>

DragThumb::DragThumb(QWidget* parent)
    : QWidget(parent)
{
}

void DragThumb::enterEvent(QEvent*)
{
    setCursor(Qt::SizeVerCursor);
}

void DragThumb::leaveEvent(QEvent*)
{
    setCursor(Qt::ArrowCursor);
}

// Without a base call the press stays accepted and does not travel on to the parent.
void DragThumb::mousePressEvent(QMouseEvent*)
{
}

void DragThumb::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap((width() - 65) / 2, 0, QPixmap(":/Resources/drag-thumb.png"));
}
