/*
 * Keeps threads handed over by adopt in one list under a mutex; each call takes the earlier ones
 * out and joins them, and the destructor joins what is left.
 */
#include "WorkerReaper.h"

namespace avplayer {

WorkerReaper& WorkerReaper::instance()
{
    static WorkerReaper reaper;
    return reaper;
}

WorkerReaper::~WorkerReaper()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        threads.swap(m_threads);
    }
    joinAll(threads);
}

void WorkerReaper::adopt(std::thread worker)
{
    // Those handed over before have long left their players: joining them
    // takes no time.
    std::vector<std::thread> earlier;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        earlier.swap(m_threads);
        m_threads.push_back(std::move(worker));
    }
    joinAll(earlier);
}

void WorkerReaper::joinAll(std::vector<std::thread>& threads)
{
    // A thread that joined itself would never return, and destroying one still joinable ends the
    // process, so the caller's own is detached.
    for (std::thread& thread : threads) {
        if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
            thread.join();
        else if (thread.joinable())
            thread.detach();
    }
}

} // namespace avplayer
