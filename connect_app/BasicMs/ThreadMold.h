// A thread wrapper with a lock and a timer, and a counting mutex.
#pragma once

#include <pthread.h>
#include <stdint.h>
#include <time.h>

#include <atomic>

extern "C" {

typedef struct ThrTimer {
    std::atomic<uint8_t> sleepers;
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    struct timespec deadline;
} ThrTimer;

typedef struct ThrMold {
    std::atomic<uint8_t> started;  // 1 once the thread runs
    std::atomic<uint8_t> stop;
    pthread_t thread;
    pthread_mutex_t lock;
    ThrTimer timer;
} ThrMold;

typedef void* (*ThrMoldFunc)(void* argument);

int ThrMoldCreate(ThrMold* mold, ThrMoldFunc function, void* argument);
void ThrMoldDestroy(ThrMold* mold);
void ThrMoldLock(ThrMold* mold);
void ThrMoldUnlock(ThrMold* mold);

void ThrTimerOpen(ThrTimer* timer);
void ThrTimerClose(ThrTimer* timer);
// Wait until the delay has passed or ThrTimerWake; 0 when woken, else the wait's result.
int ThrTimerSleep(ThrTimer* timer, int seconds);
int ThrTimerNsleep(ThrTimer* timer, int64_t nanoseconds);
void ThrTimerWake(ThrTimer* timer);

// Counting mutex: the depth is raised before locking and lowered after
// unlocking (255 once destroyed). Unlocked by the thread that locked it.
// The lock call bears the record's name, so the type is spelt
// "struct LockMs" (as with struct stat and stat()).
struct LockMs {
    std::atomic<uint8_t> depth;
    pthread_mutex_t mutex;
    const char* file;
    int line;
};

void LockMsInit(struct LockMs* lock);
void LockMs(struct LockMs* lock);
void UnlockMs(struct LockMs* lock);
int IsLockedMs(struct LockMs* lock);
void LockMsDestroy(struct LockMs* lock);
void LockMsDebug(struct LockMs* lock, const char* file, int line);

}
