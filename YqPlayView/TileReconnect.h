// The automatic reconnection of a video tile's live stream: its timer and
// its back-off. A stream turned away before it ever played (a server that
// keeps only so many connections waiting for their login closes the rest at
// once) is tried once more at once; every other failure waits the delay
// params.ini gives. GUI thread only.
#pragma once

#include "YqPlayViewGlobal.h"

class QObject;
class QTimer;

class YQPLAYVIEW_EXPORT TileReconnect
{
public:
    // timerParent: the object whose slot the timer's timeout reaches.
    explicit TileReconnect(QObject* timerParent);

    QTimer* timer() const { return _timer; }
    bool isActive() const;
    // A negative delay: the reconnection time params.ini gives.
    void start(int delayMs);
    void stop();

    // The delay after a failure of a live stream: 0 for the one try at once
    // after a stream that never played, else negative (the configured one).
    int delayAfterFailure(bool neverPlayed);
    // A stream played: a later failure before play tries at once again.
    void played() { _retriedAtOnce = false; }

private:
    QTimer* _timer = nullptr;
    bool _retriedAtOnce = false;
};
