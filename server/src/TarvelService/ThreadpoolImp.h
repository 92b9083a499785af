// The service's thread pool (default size, grows on demand): pending
// management requests, their recycler and the media tasks run on it.
#pragma once

#include <ThreadLib/TaskObject.h>
#include <ThreadLib/ThreadPool.h>

#include <memory>

namespace netservice_tarvel {

class ThreadpoolImp {
public:
    // Created and destroyed only by the host's thread (service entry points).
    static int Initialize();
    static int Cleanup();
    static ThreadpoolImp* GetObject();

    // Whether the pool took the task (false without a pool).
    bool RunTask(ThreadLib::TaskObject* task);

private:
    std::unique_ptr<ThreadLib::ThreadPool> m_pool = std::make_unique<ThreadLib::ThreadPool>();
};

} // namespace netservice_tarvel
