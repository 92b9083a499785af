// The thread wrapper and the counting mutex.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ThreadMold.h"

namespace {

struct SelfDestroy {
    ThrMold mold;
    std::atomic<bool> done{false};
};

void* destroySelf(void* argument)
{
    SelfDestroy* s = static_cast<SelfDestroy*>(argument);
    // Holds the destroy back until the mold is marked as started.
    while (!s->mold.started.load())
        std::this_thread::yield();
    ThrMoldDestroy(&s->mold);  // on its own thread: detaches instead of joining itself
    s->done = true;
    return nullptr;
}

TEST(ThrMold, DestroyOnItsOwnThreadDoesNotWaitForItself)
{
    // Static because the thread is detached: it may still write done after the test has given up
    // waiting, when a local would be gone.
    static SelfDestroy s;
    ASSERT_EQ(ThrMoldCreate(&s.mold, destroySelf, &s), 1);
    // At most 500 waits of 2 ms, so a thread stuck joining itself fails the test instead of
    // hanging it.
    for (int i = 0; i < 500 && !s.done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(s.done);
    EXPECT_EQ(s.mold.started.load(), 0);
}

void* sleepOnTimer(void* argument)
{
    ThrMold* mold = static_cast<ThrMold*>(argument);
    while (!mold->stop.load())
        ThrTimerSleep(&mold->timer, 30);
    return nullptr;
}

TEST(ThrMold, DestroyWakesASleeperAndJoins)
{
    ThrMold mold;
    ASSERT_EQ(ThrMoldCreate(&mold, sleepOnTimer, &mold), 1);
    // Without this wait the destroy could come before the thread sleeps, and waking a sleeper
    // would go untested.
    while (mold.timer.sleepers.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto start = std::chrono::steady_clock::now();
    // The mold is a local that the thread reads, so the thread has to be finished before the test
    // returns.
    ThrMoldDestroy(&mold);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(LockMs, DepthCountsHoldersAndWaiters)
{
    struct LockMs lock;
    LockMsInit(&lock);
    EXPECT_EQ(IsLockedMs(&lock), 0);
    LockMs(&lock);
    EXPECT_EQ(IsLockedMs(&lock), 1);
    std::atomic<bool> entered{false};
    std::thread other([&] {
        LockMs(&lock);
        entered = true;
        UnlockMs(&lock);
    });
    // Depth 2 is this holder plus one waiter. It proves the other thread has reached the lock, so
    // entered being false below shows real blocking.
    while (IsLockedMs(&lock) < 2)
        std::this_thread::yield();
    EXPECT_FALSE(entered);
    UnlockMs(&lock);
    other.join();
    EXPECT_TRUE(entered);
    EXPECT_EQ(IsLockedMs(&lock), 0);
    LockMsDestroy(&lock);
    EXPECT_EQ(IsLockedMs(&lock), 255);
}

}  // namespace
