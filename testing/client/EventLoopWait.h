// Waiting in the client's tests with the event loop running on the calling
// (GUI) thread: until a predicate holds, with a bound, or for a time.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace yq_test {

// Runs the event loop until pred holds or the time is up; the default is
// generous, for a loaded machine. Gives whether pred holds at the end.
inline bool waitFor(const std::function<bool()>& pred, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > timeoutMs)
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

// Runs the event loop for ms milliseconds.
inline void spin(int ms)
{
    waitFor([] { return false; }, ms);
}

} // namespace yq_test
