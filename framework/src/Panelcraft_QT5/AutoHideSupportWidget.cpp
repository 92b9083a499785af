/*
 * Turns a widget's resize and mouse events into signals, so that another object can follow them
 * without an event filter. Each handler emits first, then lets QWidget process the event.
 */
#include "AutoHideSupportWidget.h"

AutoHideSupportWidget::AutoHideSupportWidget(QWidget* parent)
    : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a mouse button is held.
    setMouseTracking(true);
}

void AutoHideSupportWidget::resizeEvent(QResizeEvent* event)
{
    emit sizeChanged(size());
    QWidget::resizeEvent(event);
}

void AutoHideSupportWidget::enterEvent(QEvent* event)
{
    emit mouseEntered();
    QWidget::enterEvent(event);
}

void AutoHideSupportWidget::leaveEvent(QEvent* event)
{
    emit mouseLeaved();
    QWidget::leaveEvent(event);
}

void AutoHideSupportWidget::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMoved();
    QWidget::mouseMoveEvent(event);
}
