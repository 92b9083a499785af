// Joins the workers of players closed from inside their own callbacks. Such
// a worker cannot join itself: once it has left the player it hands its
// thread here, and the next one handed over, or the end of the process,
// joins it. So no worker outlives the process's teardown unseen.
#pragma once

#include <mutex>
#include <thread>
#include <vector>

namespace avplayer {

class WorkerReaper {
public:
    static WorkerReaper& instance();
    ~WorkerReaper();

    // Called by the worker itself as its last act.
    void adopt(std::thread worker);

private:
    WorkerReaper() = default;
    void joinAll(std::vector<std::thread>& threads);

    std::mutex m_mutex;
    std::vector<std::thread> m_threads;
};

} // namespace avplayer
