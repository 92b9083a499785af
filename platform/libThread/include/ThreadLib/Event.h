// Event with a timed wait. It stays set until ResetEvent: the device
// protocol's callers clear it before each wait that matters.
#pragma once

#include <condition_variable>
#include <mutex>

namespace ThreadLib {

class Event {
public:
    // The first argument is kept for the callers that pass it (they all pass
    // false and rely on the set state lasting); initialState: set at start.
    Event(bool manualReset = false, bool initialState = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void SignalEvent();
    void ResetEvent();
    // > 0 when set within ms milliseconds (ms < 0 waits without limit),
    // 0 on time-out.
    int TimeWaitEvent(int ms);

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_set;
};

}  // namespace ThreadLib
