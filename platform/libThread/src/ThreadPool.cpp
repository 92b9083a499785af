#include <ThreadLib/ThreadPool.h>

#include <ThreadLib/TaskObject.h>

#include <algorithm>
#include <system_error>

namespace ThreadLib {

ThreadPool::ThreadPool() = default;

ThreadPool::~ThreadPool()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        for (TaskObject* task : m_queue)
            task->SetState(TaskObject::State::Finished);
        m_queue.clear();
        for (auto& worker : m_workers) {
            if (worker->handed != nullptr) {
                worker->handed->SetState(TaskObject::State::Finished);
                worker->handed = nullptr;
            }
            worker->wake.notify_one();
            threads.push_back(std::move(worker->thread));
        }
        for (auto& retired : m_retired)
            threads.push_back(std::move(retired));
        m_retired.clear();
    }
    // Workers running a task come back once its OnTaskRuning (and
    // OnTaskFinish) returned; idle ones wake on the notification. Their
    // records stay until every thread has left them.
    for (auto& thread : threads)
        thread.join();
}

void ThreadPool::SetMaxThreadCount(int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_maxThreads = count > 0 ? count : 0;
}

void ThreadPool::SetIdleTimeout(int ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_idleTimeout = std::chrono::milliseconds(ms > 0 ? ms : 1);
}

bool ThreadPool::RunTask(TaskObject* task)
{
    if (task == nullptr)
        return false;
    std::vector<std::thread> retired;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping)
            return false;
        {
            std::lock_guard<std::mutex> taskLock(task->m_mutex);
            if (task->m_state == TaskObject::State::Queued || task->m_state == TaskObject::State::Running)
                return false;
            task->m_state = TaskObject::State::Queued;
        }
        if (!m_idle.empty()) {
            // The worker idle for the shortest time: the others stay idle
            // long enough to end.
            Worker* worker = m_idle.back();
            m_idle.pop_back();
            worker->handed = task;
            worker->wake.notify_one();
        } else {
            bool belowCap = m_maxThreads <= 0 || static_cast<int>(m_workers.size()) < m_maxThreads;
            if (!belowCap || !StartWorker(task)) {
                if (m_workers.empty()) {
                    // No thread could be made and none exists to take the
                    // task later: refuse it, so that nobody waits for it.
                    task->SetState(TaskObject::State::Idle);
                    return false;
                }
                m_queue.push_back(task);
            }
        }
        retired.swap(m_retired);
    }
    // Workers that ended after idling have left WorkerLoop; joining them is
    // short and happens outside the lock.
    for (auto& worker : retired)
        worker.join();
    return true;
}

int ThreadPool::ThreadCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_workers.size());
}

bool ThreadPool::StartWorker(TaskObject* task)
{
    auto worker = std::make_unique<Worker>();
    worker->handed = task;
    Worker* self = worker.get();
    // std::thread reports a refused thread by throwing; this is the boundary
    // where that becomes a return value.
    try {
        worker->thread = std::thread(&ThreadPool::WorkerLoop, this, self);
    } catch (const std::system_error&) {
        return false;
    }
    m_workers.push_back(std::move(worker));
    return true;
}

void ThreadPool::RemoveIdle(Worker* worker)
{
    auto found = std::find(m_idle.begin(), m_idle.end(), worker);
    if (found != m_idle.end())
        m_idle.erase(found);
}

void ThreadPool::RetireSelf(Worker* self)
{
    RemoveIdle(self);
    auto found = std::find_if(m_workers.begin(), m_workers.end(),
                              [self](const std::unique_ptr<Worker>& worker) { return worker.get() == self; });
    if (found == m_workers.end())
        return;
    m_retired.push_back(std::move(self->thread));
    m_workers.erase(found);
}

TaskObject* ThreadPool::NextTask(Worker* self)
{
    TaskObject* task = self->handed;
    self->handed = nullptr;
    if (task == nullptr && !m_queue.empty()) {
        task = m_queue.front();
        m_queue.pop_front();
    }
    return task;
}

void ThreadPool::WorkerLoop(Worker* self)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        TaskObject* task = NextTask(self);
        if (task != nullptr) {
            task->SetState(TaskObject::State::Running);
            lock.unlock();
            if (task->OnBeginTask())
                task->OnTaskRuning();
            task->OnTaskFinish();
            lock.lock();
            // Finished under the pool's lock: whoever sees the task finished
            // and hands in the next one finds this worker idle already.
            task->SetState(TaskObject::State::Finished);
            continue;
        }
        m_idle.push_back(self);
        bool woken = self->wake.wait_for(lock, m_idleTimeout,
                                         [this, self] { return m_stopping || self->handed != nullptr; });
        if (!woken) {
            RetireSelf(self);
            return;
        }
        RemoveIdle(self);
    }
}

}  // namespace ThreadLib
