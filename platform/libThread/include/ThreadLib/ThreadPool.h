// Pool of worker threads that run TaskObjects. It grows on demand up to its
// cap, so tasks that block for long do not starve the others while the pool is
// below the cap. A task goes to the worker that became idle last, and a
// worker is started only when no idle one can take it; workers idle for
// longer than the idle time end, each counted on its own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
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
    // How long a worker may stay idle before it ends (default 30 s).
    void SetIdleTimeout(int ms);
    // Queues the task; false when refused (null, already queued or running,
    // or the pool is shutting down). The pool does not own the task.
    bool RunTask(TaskObject* task);

    int ThreadCount() const;

private:
    struct Worker {
        std::thread thread;
        std::condition_variable wake;
        TaskObject* handed = nullptr;  // given to this worker while it idled
    };

    void WorkerLoop(Worker* self);
    // Takes the task handed to the worker, else the oldest queued one.
    TaskObject* NextTask(Worker* self);
    // Under m_mutex: the worker leaves the idle stack and the pool; its
    // thread goes to m_retired, where the next RunTask or the destructor
    // joins it.
    void RetireSelf(Worker* self);
    // Adds a worker that starts with the task, under m_mutex; false when the
    // system refused a thread.
    bool StartWorker(TaskObject* task);
    void RemoveIdle(Worker* worker);

    mutable std::mutex m_mutex;
    std::deque<TaskObject*> m_queue;  // tasks no worker could take yet
    std::vector<std::unique_ptr<Worker>> m_workers;
    std::vector<Worker*> m_idle;  // the worker idle for the shortest time last
    std::vector<std::thread> m_retired;
    int m_maxThreads = 0;
    std::chrono::milliseconds m_idleTimeout{30000};
    bool m_stopping = false;
};

}  // namespace ThreadLib
