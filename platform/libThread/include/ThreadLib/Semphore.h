// Counting semaphore with a timed wait.
#pragma once

#include <condition_variable>
#include <mutex>

namespace ThreadLib {

class Semphore {
public:
    explicit Semphore(int initialCount = 0);
    Semphore(const Semphore&) = delete;
    Semphore& operator=(const Semphore&) = delete;

    void Post();
    // > 0 when a count was taken within ms milliseconds (ms < 0 waits without
    // limit), 0 on time-out.
    int TimeWait(int ms);
    // Drops every pending count, so a post that came after a timed-out wait
    // cannot release a later one.
    void Reset();

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    int m_count;
};

}  // namespace ThreadLib
