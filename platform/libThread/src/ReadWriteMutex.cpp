#include <ThreadLib/ReadWriteMutex.h>

namespace ThreadLib {

ReadWriteMutex::ReadWriteMutex()
{
    pthread_rwlockattr_t attr;
    pthread_rwlockattr_init(&attr);
    // Readers first: a reader nested on one thread must not queue behind a
    // waiting writer, or it would wait for itself.
    pthread_rwlockattr_setkind_np(&attr, PTHREAD_RWLOCK_PREFER_READER_NP);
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
