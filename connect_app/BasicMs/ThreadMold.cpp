/*
 * Starts a thread that comes with a lock and a wakeable sleep, and ends it by raising a flag,
 * waking its timer and joining it; the thread function has to watch the flag itself. The timer is
 * a condition variable with a count of sleepers, kept under the timer's own mutex. A separate part
 * counts the users of a mutex and can log who took it.
 */
#include "ThreadMold.h"

#include <errno.h>
#include <string.h>

#include "DebugMs.h"

namespace {

// The deadline is absolute and on CLOCK_REALTIME, the clock a condition variable with default
// attributes waits on. From 900000000 ns, a delay of 1500000000 ns totals 2400000000, so the
// seconds grow by 2 and 400000000 ns remain.
void deadlineAfter(struct timespec* deadline, int64_t nanoseconds)
{
    clock_gettime(CLOCK_REALTIME, deadline);
    int64_t total = static_cast<int64_t>(deadline->tv_nsec) + (nanoseconds > 0 ? nanoseconds : 0);
    deadline->tv_sec += static_cast<time_t>(total / 1000000000LL);
    deadline->tv_nsec = static_cast<long>(total % 1000000000LL);
}

}  // namespace

extern "C" {

int ThrMoldCreate(ThrMold* mold, ThrMoldFunc function, void* argument)
{
    mold->started.store(0);
    mold->stop.store(0);
    memset(&mold->thread, 0, sizeof mold->thread);
    pthread_mutex_init(&mold->lock, nullptr);
    // Lock and timer must be ready before pthread_create, since the thread may use them at once.
    ThrTimerOpen(&mold->timer);
    if (pthread_create(&mold->thread, nullptr, function, argument) != 0) {
        ThrTimerClose(&mold->timer);
        pthread_mutex_destroy(&mold->lock);
        return 0;
    }
    mold->started.store(1);
    return 1;
}

// Call this only after ThrMoldCreate returned 1, as a failed create has already destroyed both
// mutexes.
void ThrMoldDestroy(ThrMold* mold)
{
    mold->stop.store(1);
    ThrTimerWake(&mold->timer);
    if (mold->started.load()) {
        // A thread can't join itself, so one that destroys its own mold is detached instead.
        if (pthread_equal(pthread_self(), mold->thread)) {
            MsDebugHere(__func__, __LINE__);
            pthread_detach(mold->thread);
        } else {
            pthread_join(mold->thread, nullptr);
        }
    }
    mold->started.store(0);
    ThrTimerClose(&mold->timer);
    pthread_mutex_destroy(&mold->lock);
}

void ThrMoldLock(ThrMold* mold) { pthread_mutex_lock(&mold->lock); }

void ThrMoldUnlock(ThrMold* mold) { pthread_mutex_unlock(&mold->lock); }

void ThrTimerOpen(ThrTimer* timer)
{
    timer->sleepers.store(0);
    pthread_mutex_init(&timer->mutex, nullptr);
    pthread_cond_init(&timer->cond, nullptr);
    memset(&timer->deadline, 0, sizeof timer->deadline);
}

void ThrTimerClose(ThrTimer* timer)
{
    pthread_cond_destroy(&timer->cond);
    pthread_mutex_destroy(&timer->mutex);
}

int ThrTimerNsleep(ThrTimer* timer, int64_t nanoseconds)
{
    pthread_mutex_lock(&timer->mutex);
    deadlineAfter(&timer->deadline, nanoseconds);
    // Counted under the mutex, which the wait gives up only once it is in place, so ThrTimerWake
    // can't slip in between.
    timer->sleepers++;
    int r = pthread_cond_timedwait(&timer->cond, &timer->mutex, &timer->deadline);
    timer->sleepers--;
    pthread_mutex_unlock(&timer->mutex);
    return r;
}

int ThrTimerSleep(ThrTimer* timer, int seconds) { return ThrTimerNsleep(timer, static_cast<int64_t>(seconds) * 1000000000LL); }

void ThrTimerWake(ThrTimer* timer)
{
    pthread_mutex_lock(&timer->mutex);
    if (timer->sleepers.load() > 0)
        pthread_cond_broadcast(&timer->cond);
    pthread_mutex_unlock(&timer->mutex);
}

void LockMsInit(struct LockMs* lock)
{
    lock->depth.store(0);
    pthread_mutex_init(&lock->mutex, nullptr);
    lock->file = nullptr;
    lock->line = 0;
}

void LockMs(struct LockMs* lock)
{
    // Raised before the lock is taken, so the depth counts waiters too: one holder and one waiter
    // give 2.
    lock->depth++;
    pthread_mutex_lock(&lock->mutex);
}

void UnlockMs(struct LockMs* lock)
{
    pthread_mutex_unlock(&lock->mutex);
    lock->depth--;
}

int IsLockedMs(struct LockMs* lock) { return lock->depth.load(); }

void LockMsDestroy(struct LockMs* lock)
{
    // Destroyed as it stands: unlocking a mutex this thread may not hold is
    // undefined, and a held mutex is a caller's error either way.
    lock->depth.store(255);
    pthread_mutex_destroy(&lock->mutex);
}

void LockMsDebug(struct LockMs* lock, const char* file, int line)
{
    if (lock->depth.load() > 0)
        MsDebugLine("%s:%d: [%p] Lock by %s:%d user:%d\n", __func__, __LINE__, static_cast<void*>(lock),
                    lock->file != nullptr ? lock->file : "", lock->line, lock->depth.load());
    LockMs(lock);
    // Written while holding the mutex, so these name the latest holder that came through this
    // call.
    lock->file = file;
    lock->line = line;
    MsDebugLine("%s:%d: [%p] Lock in %s:%d\n", __func__, __LINE__, static_cast<void*>(lock), file, line);
}

}
