// A few threads that share the work of drawing one picture: a job is split
// into numbered parts, run on the workers and the calling thread at once,
// and run() returns when every part is done. The threads start once and
// are joined when the workers go; drawing starts no thread per picture.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace avplayer {

class DrawWorkers {
public:
    // threads beside the calling one; 0 runs every part on the caller.
    explicit DrawWorkers(int threads);
    ~DrawWorkers();
    DrawWorkers(const DrawWorkers&) = delete;
    DrawWorkers& operator=(const DrawWorkers&) = delete;

    int threads() const { return static_cast<int>(m_threads.size()); }
    // Runs part(0) .. part(count - 1), each once, and returns when all are
    // done. Parts must not touch each other's data.
    void run(int count, const std::function<void(int)>& part);
    // The same, each part told which thread runs it: 0 the calling one,
    // 1 .. threads() the workers; so parts can use things that belong to a
    // thread and are used by one part at a time.
    void runOnThreads(int count, const std::function<void(int part, int thread)>& part);

private:
    void work(int thread);
    // Takes and runs parts of the current job until none is left.
    void drain(std::unique_lock<std::mutex>& lock, int thread);

    std::mutex m_mutex;
    std::condition_variable m_wake;      // a job or the stop for the workers
    std::condition_variable m_finished;  // the last part of a job is done
    const std::function<void(int, int)>* m_part = nullptr;
    int m_count = 0;
    int m_next = 0;      // the next part to take
    int m_running = 0;   // parts taken and not yet done
    unsigned m_job = 0;  // counts jobs, so a worker takes each one once
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

} // namespace avplayer
