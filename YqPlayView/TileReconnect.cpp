/*
 * Runs the reconnect timer and picks its delay: the -1 of delayAfterFailure, passed to start,
 * selects the configured time.
 */
#include "TileReconnect.h"

#include <ClientParams.h>

#include <QTimer>

TileReconnect::TileReconnect(QObject* timerParent) : _timer(new QTimer(timerParent)) {}

bool TileReconnect::isActive() const
{
    return _timer->isActive();
}

void TileReconnect::start(int delayMs)
{
    _timer->start(delayMs >= 0 ? delayMs : ClientParams().tileReconnectMs());
}

void TileReconnect::stop()
{
    _timer->stop();
}

int TileReconnect::delayAfterFailure(bool neverPlayed)
{
    // Only played() clears the flag, so repeated failures before play get one immediate try.
    if (!neverPlayed || _retriedAtOnce)
        return -1;
    _retriedAtOnce = true;
    return 0;
}
