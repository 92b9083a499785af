// The events an object has reported and its owner has not taken yet.
#pragma once

#include <libNetwork/NetEvent.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace libnetwork {

class EventQueue {
public:
    void Push(std::unique_ptr<NetEvent> event);
    // > 0 when an event is queued within ms milliseconds (negative: no limit).
    int Wait(int ms);
    std::unique_ptr<NetEvent> Take();
    void Clear();

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<std::unique_ptr<NetEvent>> m_events;
};

} // namespace libnetwork
