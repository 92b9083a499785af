/*
 * Runs one worker thread that takes close requests from a queue in the order given. The mutex
 * guards the queue, both counters and the stop flag, and one condition variable serves the worker
 * and the waiting callers alike, hence notify_all throughout.
 */
#include "StreamCloser.h"

#include <qd/QdClientSDK.h>

StreamCloser& StreamCloser::instance()
{
    static StreamCloser closer;
    return closer;
}

StreamCloser::~StreamCloser()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    if (_thread.joinable())
        _thread.join();
}

uint64_t StreamCloser::close(int stream, bool playBack, int connection, int window)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // The thread starts with the first request, under the lock, so two callers can't both start
    // one.
    if (!_thread.joinable())
        _thread = std::thread([this] { run(); });
    _items.push_back(Item{stream, playBack, connection, window});
    _changed.notify_all();
    return ++_given;
}

void StreamCloser::waitFor(uint64_t ticket)
{
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait(lock, [&] { return _done >= ticket; });
}

void StreamCloser::drain()
{
    uint64_t last = 0;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        last = _given;
    }
    waitFor(last);
}

// Everything handed over is closed, also once the process ends.
void StreamCloser::run()
{
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _changed.wait(lock, [&] { return _stopping || !_items.empty(); });
        if (_items.empty())
            return;
        const Item item = _items.front();
        _items.pop_front();
        // Unlocked while the SDK calls wait, so close() can queue more meanwhile.
        lock.unlock();
        if (item.stream >= 0) {
            if (item.playBack)
                QdSdkStopPlayback(item.stream);
            else
                QdSdkStopRealplay(item.stream);
        }
        if (item.connection >= 0) {
            QdSdkLogoutDevice(item.connection);
            QdSdkDisConnectDevice(item.connection);
        }
        if (item.window >= 0)
            QdSdkReleaseWindow(item.window);
        lock.lock();
        // Counted after the last call, in queue order: a _done of 3 means tickets 1 to 3 are
        // closed.
        ++_done;
        _changed.notify_all();
    }
}
