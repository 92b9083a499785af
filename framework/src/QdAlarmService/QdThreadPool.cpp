/*
 * Runs connection tasks on a worker pool and keeps ownership of them until they have finished. The
 * workers and the GUID index hold plain pointers, while the queue holds the owners, so a task must
 * leave the index before it is deleted. FinishTask only sets a flag; the pool's own thread later
 * finds the finished task in Repetition and frees it. One mutex guards queue and index together.
 */
#include "QdThreadPool.h"

#include "ServiceClock.h"
#include "StartEventTask.h"

namespace alarm_service {

CQdThreadPool::CQdThreadPool() : m_pWorkerPool(std::make_unique<ThreadLib::ThreadPool>())
{
    CreateThread(true, 1048576);
}

CQdThreadPool::~CQdThreadPool()
{
    {
        ThreadLib::MutexGuard lock(m_mutexTask);
        for (auto& task : m_queTask)
            task->SetTaskFinish(true);
    }
    // Joins the running tasks (they see the finish flag within 10 ms, or
    // once the attempt under way has ended) and marks the queued ones
    // finished.
    m_pWorkerPool.reset();
    // The pool's own thread goes before the final drain, so that nothing else takes tasks from the
    // queue.
    DestroyThread();
    ThreadLib::MutexGuard lock(m_mutexTask);
    while (!m_queTask.empty()) {
        std::unique_ptr<CStartEventTask> task = std::move(m_queTask.front());
        m_queTask.pop_front();
        task->WaitTaskFinish(-1);
    }
    m_mapTask.clear();
}

int CQdThreadPool::RunTask(const std::string& deviceGuid, std::unique_ptr<CStartEventTask>& task)
{
    if (!task || !m_pWorkerPool->RunTask(task.get()))
        return -1;
    ThreadLib::MutexGuard lock(m_mutexTask);
    // Indexed before the move below, which leaves the caller's pointer null.
    m_mapTask.emplace(deviceGuid, task.get());
    m_queTask.push_back(std::move(task));
    return 0;
}

int CQdThreadPool::FinishTask(const std::string& deviceGuid)
{
    ThreadLib::MutexGuard lock(m_mutexTask);
    auto range = m_mapTask.equal_range(deviceGuid);
    for (auto it = range.first; it != range.second; ++it)
        it->second->SetTaskFinish(true);
    return 0;
}

int CQdThreadPool::get_task_count()
{
    ThreadLib::MutexGuard lock(m_mutexTask);
    return static_cast<int>(m_queTask.size());
}

void CQdThreadPool::EraseIndex(const std::string& guid, CStartEventTask* task)
{
    auto range = m_mapTask.equal_range(guid);
    for (auto it = range.first; it != range.second; ++it) {
        // Matched by pointer, since one GUID can have several tasks. The return follows at once
        // because erasing invalidates the iterator.
        if (it->second == task) {
            m_mapTask.erase(it);
            return;
        }
    }
}

void CQdThreadPool::Repetition()
{
    {
        ThreadLib::MutexGuard lock(m_mutexTask);
        if (!m_queTask.empty()) {
            std::unique_ptr<CStartEventTask> task = std::move(m_queTask.front());
            m_queTask.pop_front();
            // Looks at one task per pass. An unfinished one goes to the back, so A, B, C becomes
            // B, C, A and each gets its turn.
            if (task->WaitTaskFinish(10) != 0)
                EraseIndex(task->DeviceGuid(), task.get());
            else
                m_queTask.push_back(std::move(task));
        }
    }
    ServiceSleep(20);
}

} // namespace alarm_service
