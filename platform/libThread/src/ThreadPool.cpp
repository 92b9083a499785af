#include <ThreadLib/ThreadPool.h>

#include <ThreadLib/TaskObject.h>

#include <algorithm>
#include <chrono>
#include <system_error>

namespace ThreadLib {

namespace {

// A worker with nothing to do for this long ends, so a burst does not leave
// its threads behind for the life of the pool.
constexpr std::chrono::seconds kIdleLifetime(30);

}  // namespace

ThreadPool::ThreadPool() = default;

ThreadPool::~ThreadPool()
{
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        for (TaskObject* task : m_queue)
            task->SetState(TaskObject::State::Finished);
        m_queue.clear();
        workers.swap(m_workers);
        for (auto& retired : m_retired)
            workers.push_back(std::move(retired));
        m_retired.clear();
        m_cond.notify_all();
    }
    // Workers running a task come back once its OnTaskRuning (and
    // OnTaskFinish) returned; idle ones wake on the notification.
    for (auto& worker : workers)
        worker.join();
}

void ThreadPool::SetMaxThreadCount(int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_maxThreads = count > 0 ? count : 0;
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
        m_queue.push_back(task);
        // Grow while the queue outnumbers the idle workers, so a task never
        // waits behind tasks that block, until the cap is reached.
        bool belowCap = m_maxThreads <= 0 || static_cast<int>(m_workers.size()) < m_maxThreads;
        bool needWorker = static_cast<size_t>(m_idle) < m_queue.size() && belowCap;
        if (needWorker && !StartWorker() && m_workers.empty()) {
            // No thread could be made and none exists to take the task later:
            // refuse it, so that nobody waits for it.
            m_queue.pop_back();
            task->SetState(TaskObject::State::Idle);
            return false;
        }
        m_cond.notify_one();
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

bool ThreadPool::StartWorker()
{
    // std::thread reports a refused thread by throwing; this is the boundary
    // where that becomes a return value.
    try {
        m_workers.emplace_back(&ThreadPool::WorkerLoop, this);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void ThreadPool::RetireSelf()
{
    auto self = std::find_if(m_workers.begin(), m_workers.end(),
                             [](const std::thread& worker) { return worker.get_id() == std::this_thread::get_id(); });
    if (self == m_workers.end())
        return;
    m_retired.push_back(std::move(*self));
    m_workers.erase(self);
}

void ThreadPool::WorkerLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        if (m_queue.empty()) {
            ++m_idle;
            bool woken = m_cond.wait_for(lock, kIdleLifetime, [this] { return m_stopping || !m_queue.empty(); });
            --m_idle;
            if (!woken) {
                RetireSelf();
                return;
            }
            continue;
        }
        TaskObject* task = m_queue.front();
        m_queue.pop_front();
        task->SetState(TaskObject::State::Running);
        lock.unlock();
        if (task->OnBeginTask())
            task->OnTaskRuning();
        task->OnTaskFinish();
        task->SetState(TaskObject::State::Finished);
        lock.lock();
    }
}

}  // namespace ThreadLib
