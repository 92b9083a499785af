// Events from the listener thread to the server thread, in order. Data
// events are refused while more than 5000 events wait; accepts and closes
// never are (a lost close would leave a dead connection's sessions alive).
#pragma once

#include "NetData.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace netservice_tarvel {

class DataQueue {
public:
    static constexpr size_t kMaxWaiting = 5000;

    // Takes the event (moves from it) and returns 0; -1 for a data event
    // refused because too many wait, which is then left with the caller.
    int PushBack(__NET_DATA& data);
    // The oldest event, waiting up to waitMs milliseconds for one; null when
    // none came.
    std::unique_ptr<__NET_DATA> GetData(int waitMs = 0);
    size_t Size();

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<__NET_DATA> m_events;
};

} // namespace netservice_tarvel
