#include <ThreadLib/CThread_Linux.h>

#include <climits>

namespace ThreadLib {

namespace {

// The object whose RunProc this thread runs, so that Create and Destroy called
// from inside it can tell and do not wait for themselves.
thread_local const CThread_Linux* t_current = nullptr;

}  // namespace

CThread_Linux::~CThread_Linux()
{
    DestroyThread();
}

bool CThread_Linux::CreateThread(bool /*joinable*/, int stackSize)
{
    if (t_current == this)
        return false;
    std::lock_guard<std::mutex> lock(m_lifecycle);
    if (m_joinable) {
        if (m_running.load())
            return false;
        // The previous run ended by itself; reap it before starting anew.
        pthread_join(m_thread, nullptr);
        m_joinable = false;
    }

    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return false;
    if (stackSize > 0) {
        size_t size = static_cast<size_t>(stackSize);
        if (size < static_cast<size_t>(PTHREAD_STACK_MIN))
            size = PTHREAD_STACK_MIN;
        pthread_attr_setstacksize(&attr, size);
    }
    m_stop.store(false);
    m_running.store(true);
    int rc = pthread_create(&m_thread, &attr, &CThread_Linux::Entry, this);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        m_running.store(false);
        return false;
    }
    m_joinable = true;
    return true;
}

void CThread_Linux::DestroyThread()
{
    if (t_current == this) {
        // Joining itself would never return: only ask the loop to end.
        m_stop.store(true);
        return;
    }
    std::lock_guard<std::mutex> lock(m_lifecycle);
    m_stop.store(true);
    if (!m_joinable)
        return;
    pthread_join(m_thread, nullptr);
    m_joinable = false;
}

void* CThread_Linux::Entry(void* self)
{
    auto* thread = static_cast<CThread_Linux*>(self);
    t_current = thread;
    thread->RunProc();
    t_current = nullptr;
    thread->m_running.store(false);
    return nullptr;
}

}  // namespace ThreadLib
