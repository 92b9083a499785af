#include <ThreadLib/ThreadMutex.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ThreadLib {

namespace {

#ifndef NDEBUG
// Debug builds: a relock by the owner or an unlock by a non-owner is a bug in
// the caller; stop with a message instead of hanging or corrupting the lock.
void checkResult(int rc, const char* what)
{
    if (rc == 0)
        return;
    std::fprintf(stderr, "ThreadMutex: %s failed: %s\n", what, std::strerror(rc));
    std::abort();
}
#else
void checkResult(int, const char*) {}
#endif

}  // namespace

ThreadMutex_Linux::ThreadMutex_Linux()
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
#ifndef NDEBUG
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK);
#else
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_NORMAL);
#endif
    pthread_mutex_init(&m_mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

ThreadMutex_Linux::~ThreadMutex_Linux()
{
    pthread_mutex_destroy(&m_mutex);
}

void ThreadMutex_Linux::Lock()
{
    checkResult(pthread_mutex_lock(&m_mutex), "Lock");
}

void ThreadMutex_Linux::Unlock()
{
    checkResult(pthread_mutex_unlock(&m_mutex), "Unlock");
}

bool ThreadMutex_Linux::TryLock()
{
    return pthread_mutex_trylock(&m_mutex) == 0;
}

}  // namespace ThreadLib
