/*
 * Slides a bar in and out at the bottom edge of its host by animating its own geometry. Mouse
 * signals from the host and a one-second idle timer lead to setAutoHide(), which works out both
 * end positions from the size the host last reported.
 */
#include "AutoHideToolBar.h"

#include "AutoHideSupportWidget.h"

#include <QPropertyAnimation>
#include <QTimer>

namespace {
const int kSlideMs = 300;
const int kIdleTickMs = 1000;
const int kIdleTicksToHide = 5;
}  // namespace

AutoHideToolBar::AutoHideToolBar(AutoHideSupportWidget* parent)
    : QFrame(parent)
{
    _animation = new QPropertyAnimation(this, "geometry", this);
    _noActionTimer = new QTimer(this);
    connect(_animation, &QPropertyAnimation::finished, this, &AutoHideToolBar::onAnimationFinished);
    connect(_noActionTimer, &QTimer::timeout, this, &AutoHideToolBar::onNoActionTimer);
    connect(parent, &AutoHideSupportWidget::sizeChanged, this, &AutoHideToolBar::onParentSizeChanged);
    connect(parent, &AutoHideSupportWidget::mouseEntered, this, &AutoHideToolBar::onParentMouseEntered);
    connect(parent, &AutoHideSupportWidget::mouseLeaved, this, &AutoHideToolBar::onParentMouseLeaved);
    connect(parent, &AutoHideSupportWidget::mouseMoved, this, &AutoHideToolBar::onParentMouseMoved);
}

void AutoHideToolBar::setAutoHide(bool hide)
{
    if (_frozen)
        return;
    // In a host of 800 x 600 with a bar height of 30, shown is at y = 570 and hidden at y = 600,
    // just below the visible area.
    const QRect shown(0, _parentSize.height() - _barHeight, _parentSize.width(), _barHeight);
    const QRect hidden(0, _parentSize.height(), _parentSize.width(), _barHeight);
    _animation->setDuration(kSlideMs);
    if (hide) {
        // Left running, the timer would start the hiding slide again at each tick once the limit
        // is reached.
        _noActionTimer->stop();
        _animation->setStartValue(shown);
        _animation->setEndValue(hidden);
    } else {
        _noActionTimer->start(kIdleTickMs);
        _animation->setStartValue(hidden);
        _animation->setEndValue(shown);
    }
    _animation->start();
    // Set when the slide starts, so mouse signals arriving during it are judged by where the bar
    // is going.
    _hidden = hide;
    emit toolBarIsHided(hide);
}

void AutoHideToolBar::stopAuto(bool stop)
{
    // This only blocks new slides: one already running goes on to its end, and the bar then stays
    // where it is.
    _frozen = stop;
}

void AutoHideToolBar::onParentSizeChanged(QSize parentSize)
{
    _parentSize = parentSize;
    setGeometry(0, 0, 0, 0);
    if (_animation->state() == QAbstractAnimation::Running)
        _reshowPending = true;
}

void AutoHideToolBar::onParentMouseEntered()
{
    _noActionCount = 0;
    if (_hidden)
        setAutoHide(false);
}

void AutoHideToolBar::onParentMouseLeaved()
{
    if (!_hidden)
        setAutoHide(true);
}

void AutoHideToolBar::onParentMouseMoved()
{
    _noActionCount = 0;
    if (_hidden)
        setAutoHide(false);
}

void AutoHideToolBar::onNoActionTimer()
{
    // The bar never hides while the pointer rests on it.
    if (_mouseOnBar)
        return;
    ++_noActionCount;
    // Five ticks of 1000 ms without a mouse signal hide the bar after about five seconds.
    if (_noActionCount >= kIdleTicksToHide)
        setAutoHide(true);
}

void AutoHideToolBar::onAnimationFinished()
{
    if (!_reshowPending)
        return;
    // The finished slide used positions from before the resize; this one takes them from the new
    // size.
    setAutoHide(false);
    _reshowPending = false;
}

void AutoHideToolBar::enterEvent(QEvent* event)
{
    _mouseOnBar = true;
    QFrame::enterEvent(event);
}

void AutoHideToolBar::leaveEvent(QEvent* event)
{
    _mouseOnBar = false;
    QFrame::leaveEvent(event);
}
