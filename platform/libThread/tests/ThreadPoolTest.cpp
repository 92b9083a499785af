/*
 * Checks the thread pool through tasks that record each callback made on them. A test hands tasks
 * to RunTask, holds them on an Event where it needs them to stay running, and then compares the
 * recorded calls, the wait results and ThreadCount with what the pool must guarantee.
 * WaitTaskFinish is expected to give a positive value once a task is done and 0 while it is still
 * going. RunTask takes a bare pointer, so a test has to wait for its tasks before they leave
 * scope.
 */
#include <ThreadLib/Event.h>
#include <ThreadLib/TaskObject.h>
#include <ThreadLib/ThreadPool.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Hang guard for waits that must end; never a measure of speed.
constexpr int kGuardMs = 20000;

// Keeps two parallel lists: entry i of m_calls ran on the thread in entry i of m_threads. The
// begin flag is what OnBeginTask answers, so a test can have the run refused.
class RecordingTask : public ThreadLib::TaskObject {
public:
    explicit RecordingTask(std::function<void()> run = {}, bool begin = true)
        : m_run(std::move(run)), m_begin(begin)
    {
    }

    bool OnBeginTask() override
    {
        record("begin");
        return m_begin;
    }
    void OnTaskRuning() override
    {
        // Recorded before m_run is called, so a run that blocks already shows in the list.
        record("run");
        // Calling an empty std::function throws, and tasks built without a run have one.
        if (m_run)
            m_run();
    }
    void OnTaskFinish() override { record("finish"); }

    // Returns a copy made under the lock, so the caller can compare it while a pool thread may
    // still be adding entries.
    std::vector<std::string> calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    std::vector<std::thread::id> threads()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }

private:
    void record(const char* call)
    {
        // One lock spans both appends; otherwise a reader could find the lists at different
        // lengths.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
        m_threads.push_back(std::this_thread::get_id());
    }

    std::function<void()> m_run;
    bool m_begin;
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
    std::vector<std::thread::id> m_threads;
};

using Calls = std::vector<std::string>;

}  // namespace

TEST(ThreadPool, RunsBeginRunFinishInOrderOnOnePoolThread)
{
    ThreadLib::ThreadPool pool;
    RecordingTask task;
    RecordingTask skipped({}, false);
    ASSERT_TRUE(pool.RunTask(&task));
    ASSERT_TRUE(pool.RunTask(&skipped));
    ASSERT_GT(task.WaitTaskFinish(kGuardMs), 0);
    // With -1 the wait must last until the task is finished instead of giving up with 0.
    ASSERT_GT(skipped.WaitTaskFinish(-1), 0);

    EXPECT_EQ(task.calls(), (Calls{"begin", "run", "finish"}));
    auto threads = task.threads();
    // Entries 0, 1 and 2 are begin, run and finish; all must carry one id that is not the test's
    // own.
    EXPECT_NE(threads[0], std::this_thread::get_id());
    EXPECT_EQ(threads[0], threads[1]);
    EXPECT_EQ(threads[1], threads[2]);
    EXPECT_EQ(skipped.calls(), (Calls{"begin", "finish"})) << "a false OnBeginTask skips the run only";
}

TEST(ThreadPool, RefusedTasksAndWaitsThatReturnAtOnce)
{
    ThreadLib::ThreadPool pool;
    EXPECT_FALSE(pool.RunTask(nullptr));

    RecordingTask neverQueued;
    // A wait that blocked here would hang the test, since -1 sets no bound and nothing will ever
    // finish this task.
    EXPECT_NE(neverQueued.WaitTaskFinish(-1), 0) << "neither queued nor running";

    ThreadLib::Event gate;
    std::atomic<int> runs{0};
    RecordingTask blocked([&] {
        ++runs;
        gate.TimeWaitEvent(kGuardMs);
    });
    ASSERT_TRUE(pool.RunTask(&blocked));
    // The gate is still closed, so the first run cannot have ended and the refusal does not depend
    // on timing.
    EXPECT_FALSE(pool.RunTask(&blocked)) << "already queued or running";
    EXPECT_EQ(blocked.WaitTaskFinish(0), 0) << "the accepted run is still going";
    gate.SignalEvent();
    ASSERT_GT(blocked.WaitTaskFinish(kGuardMs), 0);
    // Still 1: the refused call must not have queued a second run.
    EXPECT_EQ(runs.load(), 1);

    // Finished tasks may be handed in again.
    ASSERT_TRUE(pool.RunTask(&blocked));
    // The gate was signalled before this run, which therefore counts on the event staying
    // signalled.
    ASSERT_GT(blocked.WaitTaskFinish(kGuardMs), 0);
    EXPECT_EQ(runs.load(), 2);
}

// N tasks block until the last one, submitted after them, opens the latch:
// it only runs if the pool grows past the blocked ones.
class PoolGrowth : public ::testing::TestWithParam<int> {};

TEST_P(PoolGrowth, BlockedTasksDoNotStarveALaterOneBelowTheCap)
{
    // Eight blockers and the opener need nine threads at the same time.
    const int blockers = 8;
    ThreadLib::ThreadPool pool;
    pool.SetMaxThreadCount(GetParam());
    ThreadLib::Event latch;
    std::atomic<int> sawLatch{0};
    // Held by pointer so that a task keeps its address when the vector grows; the pool already has
    // that address.
    std::vector<std::unique_ptr<RecordingTask>> tasks;
    for (int i = 0; i < blockers; ++i) {
        tasks.push_back(std::make_unique<RecordingTask>([&] {
            // Only a signalled wait counts, so a blocker that merely ran into the guard time is
            // missing from the total.
            if (latch.TimeWaitEvent(kGuardMs) > 0)
                ++sawLatch;
        }));
        ASSERT_TRUE(pool.RunTask(tasks.back().get()));
    }
    RecordingTask opener([&] { latch.SignalEvent(); });
    ASSERT_TRUE(pool.RunTask(&opener));

    EXPECT_GT(opener.WaitTaskFinish(kGuardMs), 0);
    // The blockers use latch and sawLatch by reference, so they must be done before those locals
    // go away.
    for (auto& task : tasks)
        EXPECT_GT(task->WaitTaskFinish(kGuardMs), 0);
    EXPECT_EQ(sawLatch.load(), blockers);
    // A cap of 0 has no upper bound to check.
    if (GetParam() > 0) {
        EXPECT_LE(pool.ThreadCount(), GetParam());
    }
}

// 9 is the tightest cap that still works, 8 blockers plus the opener; 400 leaves ample room, and
// with 0 the pool must grow to nine as well.
INSTANTIATE_TEST_SUITE_P(Caps, PoolGrowth, ::testing::Values(0, 9, 400));

TEST(ThreadPool, NeverExceedsItsCap)
{
    ThreadLib::ThreadPool pool;
    pool.SetMaxThreadCount(2);
    ThreadLib::Event latch;
    std::vector<std::unique_ptr<RecordingTask>> tasks;
    // With two workers at most, at least three of the five tasks have to queue until the latch
    // opens.
    for (int i = 0; i < 5; ++i) {
        tasks.push_back(std::make_unique<RecordingTask>([&] { latch.TimeWaitEvent(kGuardMs); }));
        ASSERT_TRUE(pool.RunTask(tasks.back().get()));
    }
    EXPECT_LE(pool.ThreadCount(), 2);
    latch.SignalEvent();
    for (auto& task : tasks)
        EXPECT_GT(task->WaitTaskFinish(kGuardMs), 0);
    // Checked again after the queue has drained, since working it off must not add workers either.
    EXPECT_LE(pool.ThreadCount(), 2);
}

TEST(ThreadPool, ReusesIdleWorkers)
{
    ThreadLib::ThreadPool pool;
    const int rounds = 20;
    for (int i = 0; i < rounds; ++i) {
        RecordingTask task;
        ASSERT_TRUE(pool.RunTask(&task));
        ASSERT_GT(task.WaitTaskFinish(kGuardMs), 0);
        // Gives the worker time to become idle again after it has reported the task finished.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_LT(pool.ThreadCount(), rounds);
}

// Each of 32 clients hands its task in again as soon as it finished: never
// more than 32 tasks are outstanding, so 32 workers are all it takes.
TEST(ThreadPool, StartsAWorkerOnlyWhenNoIdleOneCanTakeTheTask)
{
    ThreadLib::ThreadPool pool;
    const int clients = 32;
    std::vector<std::thread> threads;
    std::atomic<int> refused{0};
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&] {
            RecordingTask task([] { std::this_thread::sleep_for(std::chrono::microseconds(200)); });
            for (int round = 0; round < 100; ++round) {
                if (!pool.RunTask(&task)) {
                    // Counted here and checked on the main thread after the joins.
                    ++refused;
                    return;
                }
                // The same task goes in again next round, and RunTask refuses one that is still
                // outstanding.
                task.WaitTaskFinish(kGuardMs);
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(refused.load(), 0);
    // 32 clients times 100 rounds make 3200 runs, all to be served by at most 32 workers.
    EXPECT_LE(pool.ThreadCount(), clients) << "workers for " << clients << " outstanding tasks";
}

// After a burst, one task every 10 ms keeps one or two workers busy; the
// others idle and must leave after their idle time, each counted on its own.
TEST(ThreadPool, IdleWorkersRetireUnderLightSteadyLoad)
{
    ThreadLib::ThreadPool pool;
    pool.SetIdleTimeout(300);
    ThreadLib::Event latch;
    std::vector<std::unique_ptr<RecordingTask>> burst;
    for (int i = 0; i < 8; ++i) {
        burst.push_back(std::make_unique<RecordingTask>([&] { latch.TimeWaitEvent(kGuardMs); }));
        ASSERT_TRUE(pool.RunTask(burst.back().get()));
    }
    // Eight tasks held by the latch occupy eight workers, so the count is exact here.
    ASSERT_EQ(pool.ThreadCount(), 8);
    latch.SignalEvent();
    for (auto& task : burst)
        ASSERT_GT(task->WaitTaskFinish(kGuardMs), 0);

    RecordingTask light;
    // 150 rounds with a 10 ms pause last at least 1.5 s, five times the idle timeout of 300 ms.
    for (int i = 0; i < 150; ++i) {
        ASSERT_TRUE(pool.RunTask(&light));
        ASSERT_GT(light.WaitTaskFinish(kGuardMs), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_LE(pool.ThreadCount(), 2);
}

TEST(ThreadPool, DestructionMarksQueuedTasksFinishedWithoutRunningThem)
{
    // Held by pointer so the test can choose when, and on which thread, the pool is destroyed.
    auto pool = std::make_unique<ThreadLib::ThreadPool>();
    pool->SetMaxThreadCount(1);
    ThreadLib::Event started;
    ThreadLib::Event latch;
    RecordingTask running([&] {
        started.SignalEvent();
        latch.TimeWaitEvent(kGuardMs);
    });
    RecordingTask queuedA;
    RecordingTask queuedB;
    ASSERT_TRUE(pool->RunTask(&running));
    // Once this returns, the only worker is busy, so the next two tasks can only be queued.
    ASSERT_GT(started.TimeWaitEvent(kGuardMs), 0);
    ASSERT_TRUE(pool->RunTask(&queuedA));
    ASSERT_TRUE(pool->RunTask(&queuedB));

    // Needs its own thread: the destructor blocks until the running task ends, and the test opens
    // the latch only later.
    std::thread destroyer([&] { pool.reset(); });
    // The destructor settles the queue before it waits for the running task.
    EXPECT_GT(queuedA.WaitTaskFinish(kGuardMs), 0);
    EXPECT_GT(queuedB.WaitTaskFinish(kGuardMs), 0);
    EXPECT_EQ(running.WaitTaskFinish(0), 0) << "still running while the pool is torn down";
    latch.SignalEvent();
    destroyer.join();

    EXPECT_EQ(running.calls(), (Calls{"begin", "run", "finish"}));
    // Empty means that not even OnBeginTask or OnTaskFinish was called, although the waits
    // reported the tasks finished.
    EXPECT_TRUE(queuedA.calls().empty());
    EXPECT_TRUE(queuedB.calls().empty());
}
