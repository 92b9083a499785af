/*
 * Creates, hands out and destroys a single shared wrapper around the task pool. GetObject returns
 * null until ThreadpoolImpInit has run, and a pointer taken from it must not be used after
 * ThreadpoolImpCleanup.
 */
#include "ThreadpoolImp.h"

namespace netaccess_tarvel {

ThreadpoolImp* ThreadpoolImp::m_poolinstance = nullptr;

ThreadpoolImp::ThreadpoolImp() : m_pool(std::make_unique<ThreadLib::ThreadPool>())
{
    m_pool->SetMaxThreadCount(kMaxThreads);
}

int ThreadpoolImp::ThreadpoolImpInit()
{
    if (m_poolinstance == nullptr)
        m_poolinstance = new ThreadpoolImp();
    return 0;
}

int ThreadpoolImp::ThreadpoolImpCleanup()
{
    delete m_poolinstance;
    m_poolinstance = nullptr;
    return 0;
}

ThreadpoolImp* ThreadpoolImp::GetObject()
{
    return m_poolinstance;
}

bool ThreadpoolImp::RunTask(ThreadLib::TaskObject* task)
{
    return m_pool != nullptr && m_pool->RunTask(task);
}

} // namespace netaccess_tarvel
