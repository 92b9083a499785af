// Plain exclusive mutex (not recursive; error-checking in debug builds so a
// self-deadlock is reported instead of hanging).
#pragma once

#include <pthread.h>

namespace ThreadLib {

class ThreadMutex_Linux {
public:
    ThreadMutex_Linux();
    ~ThreadMutex_Linux();
    ThreadMutex_Linux(const ThreadMutex_Linux&) = delete;
    ThreadMutex_Linux& operator=(const ThreadMutex_Linux&) = delete;

    void Lock();
    void Unlock();
    bool TryLock();

private:
    pthread_mutex_t m_mutex;
};

using ThreadMutex = ThreadMutex_Linux;

// Scoped holder for ThreadMutex.
class MutexGuard {
public:
    explicit MutexGuard(ThreadMutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~MutexGuard() { m_mutex.Unlock(); }
    MutexGuard(const MutexGuard&) = delete;
    MutexGuard& operator=(const MutexGuard&) = delete;

private:
    ThreadMutex& m_mutex;
};

}  // namespace ThreadLib
