// A drag of a time line's scale with the mouse and the coasting after it:
// the offset steps of the moves, when the drag counts as one (past a dead
// zone), and the speed it coasts with after the release, timed on the
// processor clock and decaying by one each tick. Each time line that scrolls
// by dragging owns one and keeps the timers and signals; GUI thread only.
#pragma once

#include "PanelcraftGlobal.h"

#include <QPoint>

#include <ctime>

class PANELCRAFT_EXPORT TimeLineDrag
{
public:
    void press(const QPoint& pos, clock_t now);
    bool isPressed() const { return _pressed; }
    // The offset step of a move to pos; dragging to the right shows
    // earlier times.
    int moveTo(const QPoint& pos);
    // True once per drag, at the first move past the dead zone.
    bool takeDragReport();
    // Ends the press: the speed the scale coasts with from now, 0 for none;
    // moved tells whether the scale moved at all.
    int release(clock_t now, bool& moved);
    // Readies the next drag's report.
    void rearmReport() { _reported = false; }

    void coast(int speed) { _speed = speed; }
    // The next coasting step, 0 once the coasting has stopped.
    int coastStep();

private:
    QPoint _lastPos;
    clock_t _pressClock = 0;
    int _distance = 0;
    bool _pressed = false;
    bool _reported = false;
    int _speed = 0;
    int _decay = 1;
};
