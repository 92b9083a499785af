// Closes what tiles held, their stream and their connection, on a thread of
// its own, in the order the tiles hand them over. The client SDK's stop,
// log-out and disconnect wait on the network and on the plug-in's and the
// player's threads; on the GUI thread that stood the whole window still
// for every tile of a view that stopped at once.
#pragma once

#include "YqPlayViewGlobal.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

class YQPLAYVIEW_EXPORT StreamCloser
{
public:
    static StreamCloser& instance();

    // The stream (a playback when playBack) is stopped, then the connection
    // logged out and disconnected, then the play window released; -1 for
    // none. The caller has taken its callbacks off first. A ticket for
    // waitFor.
    uint64_t close(int stream, bool playBack, int connection, int window = -1);
    // Returns once everything up to the ticket is closed.
    void waitFor(uint64_t ticket);
    // Returns once everything handed over so far is closed.
    void drain();

private:
    struct Item {
        int stream;
        bool playBack;
        int connection;
        int window;
    };

    StreamCloser() = default;
    ~StreamCloser();
    StreamCloser(const StreamCloser&) = delete;
    StreamCloser& operator=(const StreamCloser&) = delete;
    void run();

    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<Item> _items;
    uint64_t _given = 0;
    uint64_t _done = 0;
    bool _stopping = false;
    std::thread _thread;
};
