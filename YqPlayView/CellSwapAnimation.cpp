/*
 * Swaps two widgets on screen by animating the geometry property of each towards the other's
 * rectangle. One pair of animation objects is retargeted for each swap.
 */
#include "CellSwapAnimation.h"

#include <QPropertyAnimation>
#include <QWidget>

CellSwapAnimation::CellSwapAnimation(QObject* parent)
    : _first(new QPropertyAnimation(parent)), _second(new QPropertyAnimation(parent))
{
}

bool CellSwapAnimation::isRunning() const
{
    return _first->state() == QAbstractAnimation::Running || _second->state() == QAbstractAnimation::Running;
}

void CellSwapAnimation::start(QWidget* first, QWidget* second)
{
    // Both rectangles are taken before anything moves. They must be resting places, so isRunning
    // has to be false on entry.
    const QRect rect1 = first->geometry();
    const QRect rect2 = second->geometry();
    _first->setTargetObject(first);
    _first->setPropertyName("geometry");
    _first->setDuration(kDurationMs);
    _first->setStartValue(rect1);
    _first->setEndValue(rect2);
    _second->setTargetObject(second);
    _second->setPropertyName("geometry");
    _second->setDuration(kDurationMs);
    _second->setStartValue(rect2);
    _second->setEndValue(rect1);
    _first->start();
    _second->start();
}
