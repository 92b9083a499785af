#include <ThreadLib/ReadWriteMutex.h>

namespace ThreadLib {

ReadWriteMutex::ReadWriteMutex()
{
    pthread_rwlockattr_t attr;
    pthread_rwlockattr_init(&attr);
    // Writers first: with readers first a steady stream of lookups keeps a
    // registration waiting for seconds. The price is that a thread must not
    // take the read lock twice (a waiting writer would block the second
    // take); no caller does.
    pthread_rwlockattr_setkind_np(&attr, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
    pthread_rwlock_init(&m_lock, &attr);
    pthread_rwlockattr_destroy(&attr);
}

ReadWriteMutex::~ReadWriteMutex()
{
    pthread_rwlock_destroy(&m_lock);
}

void ReadWriteMutex::LockRead()
{
    pthread_rwlock_rdlock(&m_lock);
}

void ReadWriteMutex::LockWrite()
{
    pthread_rwlock_wrlock(&m_lock);
}

void ReadWriteMutex::Unlock()
{
    pthread_rwlock_unlock(&m_lock);
}

}  // namespace ThreadLib
