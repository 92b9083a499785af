/*
 * Forwards window commands to QWidget; showMax() goes to full screen rather than to a maximised
 * window.
 */
#include "MainWindowBase.h"

MainWindowBase::MainWindowBase(QWidget* parent)
    : QFrame(parent)
{
}

void MainWindowBase::showMax()
{
    showFullScreen();
}

void MainWindowBase::showMin()
{
    showMinimized();
}

void MainWindowBase::showNormal()
{
    QWidget::showNormal();
}

void MainWindowBase::dragMove(const QPoint& point)
{
    move(point);
}
