/*
 * Checks the life cycle of ThreadLib::Thread: creating, leaving the loop from inside or outside,
 * destroying, starting again, stack size and work deferred to the end of a pass. Worker turns a
 * lambda into the repeated step, and eventually polls for a state that the other thread brings
 * about. The steps share atomics or locked data with the test, which reads the final values after
 * the thread has ended.
 */
#include <ThreadLib/PassEnd.h>
#include <ThreadLib/Thread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A worker whose step is given by the test.
class Worker : public ThreadLib::Thread {
public:
    explicit Worker(std::function<void(Worker&)> step) : m_step(std::move(step)) {}
    // Stops the thread while m_step and this class's Repetition still exist; left to the base
    // destructor, a running step could use a function already destroyed.
    ~Worker() override { DestroyThread(); }
    void Repetition() override { m_step(*this); }

private:
    std::function<void(Worker&)> m_step;
};

// Bounded wait for a condition another thread makes true.
bool eventually(const std::function<bool()>& done)
{
    // 1000 rounds of 5 ms give the condition about five seconds.
    for (int i = 0; i < 1000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    // One last look, for a change that came during the final sleep.
    return done();
}

}  // namespace

TEST(Thread, DestroyReturnsOnlyAfterTheLastStepFinished)
{
    std::atomic<bool> inStep{false};
    std::atomic<int> steps{0};
    Worker worker([&](Worker&) {
        inStep = true;
        std::this_thread::sleep_for(30ms);
        ++steps;
        inStep = false;
    });
    ASSERT_TRUE(worker.CreateThread(true, 1048576));
    // Makes DestroyThread arrive while a step is under way; the step sleeps 30 ms after setting
    // the flag.
    ASSERT_TRUE(eventually([&] { return inStep.load(); }));
    worker.DestroyThread();

    EXPECT_FALSE(inStep.load());
    EXPECT_FALSE(worker.IsRunning());
    int after = steps.load();
    EXPECT_GE(after, 1);
    // Longer than the 30 ms of one step, so a loop that was still alive would raise the count.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(steps.load(), after);
}

TEST(Thread, DestroyIsHarmlessOnNeverStartedEndedAndDestroyedThreads)
{
    Worker idle([](Worker&) {});
    idle.DestroyThread();
    idle.DestroyThread();
    EXPECT_FALSE(idle.IsRunning());

    Worker ending([](Worker& self) { self.SetExit(true); });
    ASSERT_TRUE(ending.CreateThread(true, 0));
    // The thread has to end by itself first, so that the calls below meet an ended thread and not
    // a running one.
    ASSERT_TRUE(eventually([&] { return !ending.IsRunning(); }));
    ending.DestroyThread();
    ending.DestroyThread();
}

TEST(Thread, SetExitInsideTheStepEndsTheLoopAfterThatStep)
{
    std::atomic<int> steps{0};
    Worker worker([&](Worker& self) {
        if (++steps == 5)
            self.SetExit(true);
    });
    // Clearing the flag before the first start must not keep the loop from running.
    worker.SetExit(false);
    ASSERT_TRUE(worker.CreateThread(true, 1048576));
    ASSERT_TRUE(eventually([&] { return !worker.IsRunning(); }));
    // Exactly 5: the step that sets the flag completes, and no sixth one begins.
    EXPECT_EQ(steps.load(), 5);
}

TEST(Thread, CanBeCreatedAgainAfterItEndedOrWasDestroyed)
{
    std::atomic<int> steps{0};
    Worker worker([&](Worker&) {
        ++steps;
        std::this_thread::sleep_for(1ms);
    });
    ASSERT_TRUE(worker.CreateThread(true, 1048576));
    EXPECT_FALSE(worker.CreateThread(true, 1048576)) << "a second thread while the first runs";
    worker.DestroyThread();

    // The counter carries on from the first thread, so only growth beyond this value proves that
    // the second one runs.
    int before = steps.load();
    ASSERT_TRUE(worker.CreateThread(true, 1048576));
    ASSERT_TRUE(eventually([&] { return steps.load() > before; }));
    worker.DestroyThread();

    std::atomic<int> runs{0};
    Worker ending([&](Worker& self) {
        ++runs;
        self.SetExit(true);
    });
    for (int round = 1; round <= 3; ++round) {
        // The previous round left the exit flag set; it is cleared before the thread is created
        // again.
        ending.SetExit(false);
        ASSERT_TRUE(ending.CreateThread(true, 0));
        ASSERT_TRUE(eventually([&] { return !ending.IsRunning(); }));
        EXPECT_EQ(runs.load(), round);
    }
}

TEST(Thread, DestroyFromInsideTheStepOnlyStopsTheLoop)
{
    std::atomic<int> steps{0};
    Worker worker([&](Worker& self) {
        ++steps;
        // A thread cannot wait for its own end, so here the call may only ask the loop to stop.
        // The waiting is left to a later call from another thread, such as the one in ~Worker.
        self.DestroyThread();
    });
    ASSERT_TRUE(worker.CreateThread(true, 0));
    ASSERT_TRUE(eventually([&] { return !worker.IsRunning(); }));
    EXPECT_EQ(steps.load(), 1);
}

TEST(Thread, StackSizeIsApplied)
{
    // 0xA00000 is 10 MiB (10 * 1048576 bytes), so a thread that merely got the 8 MiB default falls
    // short of it.
    const size_t wanted = 0xA00000;  // above the usual 8 MiB default
    std::atomic<size_t> seen{0};
    Worker worker([&](Worker& self) {
        pthread_attr_t attr;
        // On success pthread_getattr_np initialises attr, which is why it is destroyed only in
        // this branch.
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            size_t size = 0;
            pthread_attr_getstacksize(&attr, &size);
            pthread_attr_destroy(&attr);
            seen = size;
        }
        self.SetExit(true);
    });
    ASSERT_TRUE(worker.CreateThread(true, static_cast<int>(wanted)));
    ASSERT_TRUE(eventually([&] { return !worker.IsRunning(); }));
    // At least, not equal, because the system may round the size up.
    EXPECT_GE(seen.load(), wanted);
}

// Work held in a pass runs once the step has returned, in the order it was
// given, work it holds in turn included; each pass ends on its own, and
// outside a pass nothing is held.
TEST(Thread, WorkHeldInAPassRunsAtItsEndInOrder)
{
    std::mutex mutex;
    std::string seen;
    auto note = [&](const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        seen += text;
    };
    std::atomic<int> steps{0};
    Worker worker([&](Worker& self) {
        int step = ++steps;
        std::string n = std::to_string(step);
        // n is captured by value: it is a local of the step, and the held work runs after the step
        // has returned.
        ThreadLib::PassEnd::Defer([&, n] {
            note("a" + n);
            // Deferred while the held work is already running, so it goes behind b: the order is
            // a, b, c.
            ThreadLib::PassEnd::Defer([&, n] { note("c" + n); });
        });
        ThreadLib::PassEnd::Defer([&, n] { note("b" + n); });
        note("step" + n);
        // Work held in the last step must still run although the loop is told to end, hence a2b2c2
        // in the expected text.
        if (step == 2)
            self.SetExit(true);
    });
    ASSERT_TRUE(worker.CreateThread(true, 0));
    ASSERT_TRUE(eventually([&] { return !worker.IsRunning(); }));
    EXPECT_EQ(seen, "step1a1b1c1step2a2b2c2");
    EXPECT_FALSE(ThreadLib::PassEnd::InPass());
    // Outside a pass Defer answers false and drops the work instead of running it at once.
    EXPECT_FALSE(ThreadLib::PassEnd::Defer([&] { note("never"); }));
    EXPECT_EQ(seen.find("never"), std::string::npos);
}
