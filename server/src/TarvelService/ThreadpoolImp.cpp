/*
 * Keeps one process-wide pool behind an atomic pointer, which is null before Initialize and after
 * Cleanup, so callers of GetObject have to check it.
 */
#include "ThreadpoolImp.h"

#include <atomic>

namespace netservice_tarvel {

namespace {

std::atomic<ThreadpoolImp*> g_threadpool{nullptr};

} // namespace

int ThreadpoolImp::Initialize()
{
    if (g_threadpool.load() == nullptr)
        g_threadpool.store(new ThreadpoolImp());
    return 0;
}

int ThreadpoolImp::Cleanup()
{
    // Clears the pointer before deleting, so later lookups get null.
    delete g_threadpool.exchange(nullptr);
    return 0;
}

ThreadpoolImp* ThreadpoolImp::GetObject()
{
    return g_threadpool.load();
}

bool ThreadpoolImp::RunTask(ThreadLib::TaskObject* task)
{
    return m_pool && m_pool->RunTask(task);
}

} // namespace netservice_tarvel
