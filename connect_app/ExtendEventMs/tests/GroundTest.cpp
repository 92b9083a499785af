/*
 * Tests a ground, a thread with an event loop that runs functions handed to it. GroundMsCtrlNor
 * waits for the function and brings back a result block, while GroundMsAsyn queues it and returns.
 * The cases cover results kept apart between threads, calls made from the ground's own thread,
 * order, start-up and the final drain. The recording tests share g_order, so they clear it before
 * they post.
 */
#include <gtest/gtest.h>

#include <event2/event.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "MemeryMs.h"
#include "ground_event_ms.h"

namespace {

struct GroundDeleter {
    void operator()(GroundMs* g) const { GroundMsDestroy(g, nullptr); }
};
using GroundPtr = std::unique_ptr<GroundMs, GroundDeleter>;

GroundPtr makeGround(const char* name = "test") { return GroundPtr(GroundMsInit(name, nullptr, nullptr)); }

// Copies word[1] through unchanged, so a caller can tell whether the result belongs to its own
// request.
void doubleIt(void* argument, void* result)
{
    GroundEventParam* in = static_cast<GroundEventParam*>(argument);
    GroundEventParam* out = static_cast<GroundEventParam*>(result);
    out->word[0] = in->word[0] * 2;
    out->word[1] = in->word[1];
}

TEST(Ground, WaitedCallsFromEightThreadsGetTheirOwnResults)
{
    GroundPtr g = makeGround();
    ASSERT_NE(g, nullptr);
    std::atomic<int> mismatches{0};
    std::atomic<int> replies{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                GroundEventParam in;
                // Distinct for each thread and round, since i stays below 100000: thread 3, round
                // 7 sends 300007 and must get 600014.
                in.word[0] = t * 100000 + i;
                in.word[1] = t;
                GroundEventParam out;
                // A waited call run on the ground returns 1, so 8 threads of 300 rounds add up to
                // 2400.
                replies += GroundMsCtrlNor(g.get(), doubleIt, &in, &out);
                if (out.word[0] != in.word[0] * 2 || out.word[1] != t)
                    mismatches++;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(replies, 8 * 300);
}

struct Nested {
    GroundMs* ground;
    int innerResult;
    bool innerRan;
    pthread_t innerThread;
    pthread_t outerThread;
};

void innerStep(void* argument, void*)
{
    Nested* n = *static_cast<Nested**>(argument);
    n->innerRan = true;
    n->innerThread = pthread_self();
}

void outerStep(void* argument, void*)
{
    Nested* n = *static_cast<Nested**>(argument);
    n->outerThread = pthread_self();
    GroundEventParam in;
    in.p.object = n;
    // On the ground's own thread the step runs at once with our pointers,
    // so no result block is needed.
    n->innerResult = GroundMsCtrlNor(n->ground, innerStep, &in, nullptr);
}

TEST(Ground, NestedCallRunsDirectlyAndReturnsZero)
{
    GroundPtr g = makeGround();
    Nested n = {g.get(), -1, false, {}, {}};
    GroundEventParam in;
    in.p.object = &n;
    EXPECT_EQ(GroundMsCtrlNor(g.get(), outerStep, &in, nullptr), 1);
    EXPECT_TRUE(n.innerRan);
    // The direct call gives 0 although the step ran, unlike the outer call's 1, so 0 alone does
    // not mean the work was skipped.
    EXPECT_EQ(n.innerResult, 0);
    EXPECT_TRUE(pthread_equal(n.innerThread, n.outerThread));
    EXPECT_FALSE(pthread_equal(n.outerThread, pthread_self()));
}

void inspectBlocks(void* argument, void* result)
{
    const uint8_t* a = static_cast<const uint8_t*>(argument);
    uint8_t* r = static_cast<uint8_t*>(result);
    // Counts non-zero bytes over both blocks and reports the count plus one, so 1 means both were
    // zero and cannot be mistaken for a result that was never written.
    int nonZero = 0;
    for (int i = 0; i < 16; ++i)
        nonZero += (a[i] != 0) + (r[i] != 0);
    r[0] = static_cast<uint8_t>(nonZero + 1);
}

TEST(Ground, NullArgumentArrivesZeroFilledAndResultStartsZeroed)
{
    GroundPtr g = makeGround();
    uint8_t result[16];
    // The step must see zeros in spite of this fill.
    memset(result, 0xEE, sizeof result);
    EXPECT_EQ(GroundMsCtrlNor(g.get(), inspectBlocks, nullptr, result), 1);
    EXPECT_EQ(result[0], 1);  // nothing non-zero was seen
}

std::mutex g_orderMutex;
std::vector<int> g_order;

void record(void* argument)
{
    std::lock_guard<std::mutex> lock(g_orderMutex);
    g_order.push_back(static_cast<int>(static_cast<GroundEventParam*>(argument)->word[0]));
}

void recordWaited(void* argument, void*) { record(argument); }

TEST(Ground, PostsKeepTheOrderTheyWereWritten)
{
    GroundPtr g = makeGround();
    g_order.clear();
    for (int i = 0; i < 200; ++i) {
        GroundEventParam in;
        in.word[0] = i;
        // Rounds 49, 99, 149 and 199 wait, the other 196 are posted; both kinds must share one
        // order.
        if (i % 50 == 49)
            GroundMsCtrlNor(g.get(), recordWaited, &in, nullptr);
        else
            EXPECT_EQ(GroundMsAsyn(g.get(), record, &in), 0);
    }
    // Waits until the earlier posts have run. Its null argument arrives as zeros, so it records a
    // 0 as entry 201.
    GroundMsCtrlNor(g.get(), recordWaited, nullptr, nullptr);
    std::lock_guard<std::mutex> lock(g_orderMutex);
    ASSERT_EQ(g_order.size(), 201u);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(g_order[i], i);
}

std::atomic<int> g_postsBeforeLast{-1};
void lastCallback(void*)
{
    std::lock_guard<std::mutex> lock(g_orderMutex);
    g_postsBeforeLast = static_cast<int>(g_order.size());
}

std::atomic<bool> g_gate{false};
void waitAtGate(void*)
{
    while (!g_gate.load())
        std::this_thread::yield();
}

TEST(Ground, DestroyRunsQueuedRecordsBeforeTheLastCallback)
{
    GroundMs* g = GroundMsInit("ending", nullptr, nullptr);
    g_order.clear();
    g_gate = false;
    // Holds the loop so that the 20 records pile up behind it; they must still run once
    // destruction has begun.
    GroundMsAsyn(g, waitAtGate, nullptr);
    for (int i = 0; i < 20; ++i) {
        GroundEventParam in;
        in.word[0] = i;
        GroundMsAsyn(g, record, &in);
    }
    // A separate thread opens the gate, because this one goes on into GroundMsDestroy meanwhile.
    std::thread opener([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        g_gate = true;
    });
    GroundMsDestroy(g, lastCallback);
    opener.join();
    EXPECT_EQ(g_postsBeforeLast, 20);
}

struct StartSeen {
    GroundMs* ground = nullptr;
    void* user = nullptr;
    bool loopThread = false;
};

void onStart(GroundMs* ground, void* user)
{
    StartSeen* s = static_cast<StartSeen*>(user);
    s->ground = ground;
    s->user = user;
    s->loopThread = GroundMsIsOwnThread(ground);
}

TEST(Ground, StartCallbackHasRunWhenInitReturns)
{
    StartSeen seen;
    GroundMs* g = GroundMsInit("a name longer than sixteen", &seen, onStart);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(seen.ground, g);
    EXPECT_EQ(seen.user, &seen);
    EXPECT_TRUE(seen.loopThread);
    // The name is cut to its first 16 characters.
    EXPECT_STREQ(g->name, "a name longer th");
    EXPECT_NE(GroundMsGetBase(g), nullptr);
    EXPECT_EQ(GroundMsGetUserData(g), &seen);
    GroundMsDestroy(g, nullptr);
}

bool g_ran = false;
void markRan(void*, void*) { g_ran = true; }
void markRanPosted(void*) { g_ran = true; }

TEST(Ground, NotStartedGroundRunsNothing)
{
    void* memory = MsCalloc(1, sizeof(GroundMs));
    // Built without GroundMsInit, so no thread serves it. The storage comes from MsCalloc, hence
    // the explicit destructor call and MsFree at the end.
    GroundMs* g = new (memory) GroundMs();
    g_ran = false;
    EXPECT_EQ(GroundMsCtrlNor(g, markRan, nullptr, nullptr), 0);
    // A post returns 0 here as well, though nothing will run it.
    EXPECT_EQ(GroundMsAsyn(g, markRanPosted, nullptr), 0);
    EXPECT_FALSE(g_ran);
    g->~GroundMs();
    MsFree(g);
}

}  // namespace
