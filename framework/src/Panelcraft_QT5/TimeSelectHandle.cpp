/*
 * Turns a left-button drag into signals: one at the press, a distance for each move, one at the
 * release. It never moves itself or changes its time, so a drag shows only if the receiver acts on
 * dragMoving.
 */
#include "TimeSelectHandle.h"

#include <QMouseEvent>
#include <QPainter>

TimeSelectHandle::TimeSelectHandle(int type, QWidget* parent)
    : QWidget(parent)
    , _type(type)
{
}

void TimeSelectHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    _mousePressed = true;
    _pressPos = event->pos();
    emit dragMoveStart();
    event->accept();
}

void TimeSelectHandle::mouseMoveEvent(QMouseEvent* event)
{
    // Moves count only after a left press. Positions are relative to the handle, so if a step is
    // refused and the handle stays, the next one reports the whole distance again.
    if (!_mousePressed)
        return;
    // The press position stays: the time line moves the handle by dx, which
    // brings the grip point back under the pointer.
    emit dragMoving(event->pos().x() - _pressPos.x(), 0);
    event->accept();
}

void TimeSelectHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    _mousePressed = false;
    emit dragMoveEnd();
    event->accept();
}

void TimeSelectHandle::enterEvent(QEvent*)
{
    setCursor(Qt::SizeHorCursor);
}

void TimeSelectHandle::leaveEvent(QEvent*)
{
    setCursor(Qt::ArrowCursor);
}

void TimeSelectHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(QColor(156, 197, 227), 1));
    const int w = geometry().width();
    const int h = geometry().height();
    painter.drawLine(0, 0, w, 0);
    painter.drawLine(0, h - 1, w, h - 1);
    // The upright stands on the outer edge, the one that marks the time: x = 0 for type 1, x = 4
    // for the other at a width of 5.
    if (_type == 1)
        painter.drawLine(0, 0, 0, h);
    else
        painter.drawLine(w - 1, 0, w - 1, h);
}
