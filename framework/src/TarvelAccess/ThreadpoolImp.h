// The plug-in's one thread pool: receive loops and watchdogs.
#pragma once

#include <ThreadLib/ThreadPool.h>

#include <memory>

namespace netaccess_tarvel {

class ThreadpoolImp {
public:
    static constexpr int kMaxThreads = 400;

    static int ThreadpoolImpInit();
    static int ThreadpoolImpCleanup();
    static ThreadpoolImp* GetObject();

    // False without a pool or when the pool refuses the task.
    bool RunTask(ThreadLib::TaskObject* task);

private:
    ThreadpoolImp();

    static ThreadpoolImp* m_poolinstance;
    std::unique_ptr<ThreadLib::ThreadPool> m_pool;
};

} // namespace netaccess_tarvel
