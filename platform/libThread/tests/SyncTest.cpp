/*
 * Exercises the waits of Event and Semphore and the exclusion of ReadWriteMutex and ThreadMutex
 * with real threads and real time. Where order matters, the main thread takes the lock first,
 * starts the others and sleeps briefly so that they reach their blocking calls. Plain counters are
 * changed only under the lock being tested and compared after the joins, so a correct total
 * depends on that lock alone.
 */
#include <ThreadLib/Event.h>
#include <ThreadLib/ReadWriteMutex.h>
#include <ThreadLib/Semphore.h>
#include <ThreadLib/ThreadMutex.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Time-outs are checked only from below, and loosely: a wait never ends
// noticeably early. No upper bounds, the machine may be slow.
constexpr int kWaitMs = 60;
// 60 - 10: a wait that times out after 50 ms or more passes.
constexpr auto kAtLeast = std::chrono::milliseconds(kWaitMs - 10);

}  // namespace

TEST(Event, TimesOutWhenNotSetAndStaysSetUntilReset)
{
    ThreadLib::Event event(false, false);
    auto start = Clock::now();
    EXPECT_EQ(event.TimeWaitEvent(kWaitMs), 0);
    EXPECT_GE(Clock::now() - start, kAtLeast);

    event.SignalEvent();
    EXPECT_GT(event.TimeWaitEvent(kWaitMs), 0);
    // A wait of 0 only tests the state; the wait before it left the event set, so this one
    // succeeds too.
    EXPECT_GT(event.TimeWaitEvent(0), 0) << "a wait does not clear it";

    event.ResetEvent();
    EXPECT_EQ(event.TimeWaitEvent(0), 0);

    ThreadLib::Event initiallySet(false, true);
    EXPECT_GT(initiallySet.TimeWaitEvent(0), 0);
}

TEST(Event, SignalFromAnotherThreadEndsAnUnlimitedWait)
{
    ThreadLib::Event event(false, false);
    std::thread signaller([&] {
        std::this_thread::sleep_for(20ms);
        event.SignalEvent();
    });
    // -1 takes the branch without a time limit. The outcome is the same if the signal comes before
    // the wait, because the set state lasts.
    EXPECT_GT(event.TimeWaitEvent(-1), 0);
    signaller.join();
}

TEST(Semphore, CountsPostsTimesOutAndResetDrains)
{
    ThreadLib::Semphore sem;
    auto start = Clock::now();
    EXPECT_EQ(sem.TimeWait(kWaitMs), 0);
    EXPECT_GE(Clock::now() - start, kAtLeast);

    sem.Post();
    sem.Post();
    // Unlike an event, each successful wait uses up a post: the count goes 2, 1, 0 and the third
    // wait finds nothing.
    EXPECT_GT(sem.TimeWait(0), 0);
    EXPECT_GT(sem.TimeWait(0), 0);
    EXPECT_EQ(sem.TimeWait(0), 0);

    // A late post must not release the next wait once drained.
    sem.Post();
    sem.Post();
    sem.Reset();
    // Reset took the count from 2 to 0, so this wait has to run out its 10 ms.
    EXPECT_EQ(sem.TimeWait(10), 0);

    ThreadLib::Semphore preset(1);
    EXPECT_GT(preset.TimeWait(0), 0);
    EXPECT_EQ(preset.TimeWait(0), 0);
}

TEST(Semphore, PostFromAnotherThreadEndsAnUnlimitedWait)
{
    ThreadLib::Semphore sem;
    std::thread poster([&] {
        std::this_thread::sleep_for(20ms);
        sem.Post();
    });
    EXPECT_GT(sem.TimeWait(-1), 0);
    poster.join();
}

TEST(ReadWriteMutex, ReaderArrivingWhileAWriterWaitsQueuesBehindIt)
{
    ThreadLib::ReadWriteMutex lock;
    std::atomic<int> order{0};
    std::atomic<int> writerTurn{0};
    std::atomic<int> readerTurn{0};
    // Held shared by the main thread, so the writer blocks while another reader could still be let
    // in.
    lock.LockRead();
    std::thread writer([&] {
        ThreadLib::WriteGuard guard(lock);
        writerTurn = ++order;
    });
    std::this_thread::sleep_for(30ms);  // let the writer queue up
    std::thread reader([&] {
        ThreadLib::ReadGuard guard(lock);
        readerTurn = ++order;
    });
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(readerTurn.load(), 0) << "a new reader must not pass a waiting writer";
    // Frees the lock for the writer, which takes turn 1; the reader gets in after it and takes
    // turn 2.
    lock.Unlock();
    writer.join();
    reader.join();
    EXPECT_EQ(writerTurn.load(), 1);
    EXPECT_EQ(readerTurn.load(), 2);
}

// Six readers keep the lock shared almost all the time, as lookups in the
// plug-in registry do; a writer must still get through, and quickly, not
// only once the readers stop.
TEST(ReadWriteMutex, WriterIsNotStarvedByAStreamOfReaders)
{
    ThreadLib::ReadWriteMutex lock;
    std::atomic<bool> writerDone{false};
    // Bounds the test: if the writer starves, the readers stop after 5 s, the writer gets through
    // and the check below fails instead of hanging.
    const auto readersUntil = Clock::now() + 5s;
    std::vector<std::thread> readers;
    for (int r = 0; r < 6; ++r)
        readers.emplace_back([&] {
            while (!writerDone.load() && Clock::now() < readersUntil) {
                ThreadLib::ReadGuard guard(lock);
                std::this_thread::sleep_for(1ms);
            }
        });
    std::this_thread::sleep_for(20ms);
    bool finishedUnderLoad = true;
    for (int pair = 0; pair < 20; ++pair) {
        lock.LockWrite();
        lock.Unlock();
        // Once one round ends past the deadline the flag stays false, so all 20 rounds must finish
        // while the readers may still be running.
        finishedUnderLoad = finishedUnderLoad && Clock::now() < readersUntil;
    }
    writerDone = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_TRUE(finishedUnderLoad) << "the writer got in only after the readers stopped";
}

TEST(ReadWriteMutex, WriterIsExclusiveAndOneUnlockReleasesEither)
{
    ThreadLib::ReadWriteMutex lock;
    lock.LockWrite();
    std::atomic<bool> read{false};
    std::thread reader([&] {
        ThreadLib::ReadGuard guard(lock);
        read = true;
    });
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(read.load());
    lock.Unlock();
    reader.join();
    EXPECT_TRUE(read.load());

    // Many writers and readers on a plain counter: a broken exclusion shows
    // as a lost update (and as a race in the thread-sanitizer build).
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                ThreadLib::WriteGuard guard(lock);
                ++counter;
            }
        });
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                ThreadLib::ReadGuard guard(lock);
                EXPECT_GE(counter, 0);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Four writer threads add 2000 each, so 8000 is reached only if no increment was lost.
    EXPECT_EQ(counter, 4 * 2000);
}

TEST(ThreadMutex, ExcludesAndTryLockFailsWhileHeld)
{
    ThreadLib::ThreadMutex mutex;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                ThreadLib::MutexGuard guard(mutex);
                ++counter;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 4 * 5000);

    mutex.Lock();
    // Starts true, so the check passes only if the other thread's TryLock really returned false.
    bool gotIt = true;
    std::thread other([&] { gotIt = mutex.TryLock(); });
    other.join();
    EXPECT_FALSE(gotIt);
    mutex.Unlock();
    // A successful TryLock holds the mutex, hence the Unlock that follows.
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
}

#ifndef NDEBUG
// Built only in debug: with the normal mutex type of other builds the second Lock would hang.
// EXPECT_DEATH runs the block in a child process, so the abort ends that child and its stderr is
// matched against the text.
TEST(ThreadMutexDeathTest, DebugBuildReportsASelfDeadlock)
{
    ThreadLib::ThreadMutex mutex;
    EXPECT_DEATH(
        {
            mutex.Lock();
            mutex.Lock();
        },
        "ThreadMutex: Lock failed");
}
#endif
