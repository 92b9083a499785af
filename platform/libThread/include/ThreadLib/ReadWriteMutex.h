// Shared (read) or exclusive (write) lock; one Unlock releases either.
// A waiting writer goes before readers that come after it, so a thread must
// not take the read lock twice, and a reader must release before it writes.
#pragma once

#include <pthread.h>

namespace ThreadLib {

class ReadWriteMutex {
public:
    ReadWriteMutex();
    ~ReadWriteMutex();
    ReadWriteMutex(const ReadWriteMutex&) = delete;
    ReadWriteMutex& operator=(const ReadWriteMutex&) = delete;

    void LockRead();
    void LockWrite();
    void Unlock();

private:
    pthread_rwlock_t m_lock;
};

// Scoped holders.
class ReadGuard {
public:
    explicit ReadGuard(ReadWriteMutex& lock) : m_lock(lock) { m_lock.LockRead(); }
    ~ReadGuard() { m_lock.Unlock(); }
    ReadGuard(const ReadGuard&) = delete;
    ReadGuard& operator=(const ReadGuard&) = delete;

private:
    ReadWriteMutex& m_lock;
};

class WriteGuard {
public:
    explicit WriteGuard(ReadWriteMutex& lock) : m_lock(lock) { m_lock.LockWrite(); }
    ~WriteGuard() { m_lock.Unlock(); }
    WriteGuard(const WriteGuard&) = delete;
    WriteGuard& operator=(const WriteGuard&) = delete;

private:
    ReadWriteMutex& m_lock;
};

}  // namespace ThreadLib
