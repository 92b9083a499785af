/*
 * Runs a stored step function on a worker thread, pausing after each call in a wait that a stop
 * can cut short. Stop flag and wait share one mutex, so a stop set just before the wait begins is
 * still seen.
 */
#include "ThreadObject.h"

#include "ServiceClock.h"

namespace alarm_service {

CThreadObject::~CThreadObject()
{
    DestroyThread();
}

bool CThreadObject::CreateThread(ThreadProc proc, void* param)
{
    m_pThreadProc = proc;
    m_pThreadParam = param;
    {
        // Clears the flag an earlier stop left set; otherwise every idle after a restart would
        // return at once.
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_stopping = false;
    }
    return ThreadLib::CThread_Linux::CreateThread(true, 1048576);
}

void CThreadObject::DestroyThread()
{
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    ThreadLib::CThread_Linux::DestroyThread();
}

void CThreadObject::Repetition()
{
    if (m_pThreadProc != nullptr)
        m_pThreadProc(m_pThreadParam);
    Ide();
}

void CThreadObject::Ide()
{
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    m_wake.wait_for(lock, CurrentClock().RealDelay(m_nIdeTime), [this] { return m_stopping; });
}

} // namespace alarm_service
