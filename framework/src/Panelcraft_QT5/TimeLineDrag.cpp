#include "TimeLineDrag.h"

#include <QtGlobal>

namespace {
const int kDragDeadZone = 3;
}  // namespace

void TimeLineDrag::press(const QPoint& pos, clock_t now)
{
    _pressed = true;
    _lastPos = pos;
    _pressClock = now;
}

int TimeLineDrag::moveTo(const QPoint& pos)
{
    const int step = -(pos.x() - _lastPos.x());
    _distance += step;
    _lastPos = pos;
    return step;
}

bool TimeLineDrag::takeDragReport()
{
    if (qAbs(_distance) <= kDragDeadZone || _reported)
        return false;
    _reported = true;
    return true;
}

int TimeLineDrag::release(clock_t now, bool& moved)
{
    // Units of 2.5 ms of processor time with CLOCKS_PER_SEC = 1000000.
    const long long elapsed = ((static_cast<long long>(now) - _pressClock) / 25) / 100;
    const int speed = elapsed >= 1 ? static_cast<int>(_distance / elapsed) : 0;
    moved = _distance != 0;
    _pressed = false;
    _distance = 0;
    return speed;
}

int TimeLineDrag::coastStep()
{
    if (_speed > 0)
        _speed -= _decay;
    else if (_speed < 0)
        _speed += _decay;
    return _speed;
}
