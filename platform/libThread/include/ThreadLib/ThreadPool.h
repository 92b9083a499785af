// Pool of worker threads that run TaskObjects. It grows on demand up to its
// cap, so tasks that block for long do not starve the others while the pool is
// below the cap.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace ThreadLib {

class TaskObject;

class ThreadPool {
public:
    ThreadPool();
    // Tasks still queued are marked finished without running; running tasks
    // are joined after their OnTaskRuning returns.
    virtual ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Upper bound on threads (0 or less: no bound, the default).
    void SetMaxThreadCount(int count);
    // Queues the task; false when refused (null, already queued or running,
    // or the pool is shutting down). The pool does not own the task.
    bool RunTask(TaskObject* task);

    int ThreadCount() const;

private:
    void WorkerLoop();
    // Called by a worker that idled too long, under m_mutex: moves its own
    // thread to m_retired, where the next RunTask or the destructor joins it.
    void RetireSelf();
    // Adds a worker, under m_mutex; false when the system refused a thread.
    bool StartWorker();

    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<TaskObject*> m_queue;
    std::vector<std::thread> m_workers;
    std::vector<std::thread> m_retired;
    int m_maxThreads = 0;
    int m_idle = 0;
    bool m_stopping = false;
};

}  // namespace ThreadLib
