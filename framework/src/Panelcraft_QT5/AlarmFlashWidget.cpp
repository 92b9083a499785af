/*
 * Blinks a filled ellipse. A repeating timer adds up time until the current lit or dark phase is
 * over, then flips the state and asks for a repaint. Painting just reads that state.
 */
#include "AlarmFlashWidget.h"

#include <QPainter>
#include <QTimer>

namespace {
const int kTickMs = 100;
}

AlarmFlashWidget::AlarmFlashWidget(QWidget* parent)
    : QWidget(parent)
{
    _timer = new QTimer(this);
    _timer->setSingleShot(false);
    connect(_timer, &QTimer::timeout, this, &AlarmFlashWidget::onTimer);
}

void AlarmFlashWidget::startFlash(unsigned int onMs, unsigned int offMs)
{
    // A zero in either argument keeps both earlier lengths.
    if (onMs != 0 && offMs != 0) {
        _onMs = onMs;
        _offMs = offMs;
    }
    if (!_timer->isActive())
        _timer->start(kTickMs);
}

void AlarmFlashWidget::stopFlash()
{
    _timer->stop();
    _lit = false;
    update();
}

void AlarmFlashWidget::onTimer()
{
    _elapsedMs += kTickMs;
    // Phases end on a tick: 250 ms lasts three ticks, 300 ms.
    const unsigned int phase = _lit ? _onMs : _offMs;
    if (_elapsedMs < phase)
        return;
    _elapsedMs = 0;
    _lit = !_lit;
    update();
}

void AlarmFlashWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!_lit)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_brush);
    painter.drawEllipse(0, 0, width(), height());
}
