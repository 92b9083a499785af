// The pool of connection tasks: runs them on a growing worker pool, lets
// the main thread ask a device's tasks to finish, and deletes finished tasks
// on a thread of its own.
#pragma once

#include <ThreadLib/Thread.h>
#include <ThreadLib/ThreadMutex.h>
#include <ThreadLib/ThreadPool.h>

#include "StartEventTask.h"

#include <deque>
#include <map>
#include <memory>
#include <string>

namespace alarm_service {

class CQdThreadPool : public ThreadLib::Thread {
public:
    CQdThreadPool();
    ~CQdThreadPool() override;

    // 0 accepted (the pool owns the task from then on), -1 refused (the task
    // stays with the caller).
    int RunTask(const std::string& deviceGuid, std::unique_ptr<CStartEventTask>& task);
    // Asks every task of the device to finish; 0.
    int FinishTask(const std::string& deviceGuid);
    int get_task_count();

    void Repetition() override;

private:
    std::unique_ptr<ThreadLib::ThreadPool> m_pWorkerPool;
    ThreadLib::ThreadMutex m_mutexTask;
    std::deque<std::unique_ptr<CStartEventTask>> m_queTask;
    // Every queued task by device GUID: a device stopped and added again
    // can have an old task still finishing beside its new one.
    std::multimap<std::string, CStartEventTask*> m_mapTask;

    void EraseIndex(const std::string& guid, CStartEventTask* task);
};

} // namespace alarm_service
