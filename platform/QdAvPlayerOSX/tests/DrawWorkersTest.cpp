#include "DrawWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// Every part of every job runs exactly once and is done when run() returns,
// whatever the number of threads and parts; jobs follow each other without
// a part of one leaking into the next.
TEST(DrawWorkers, EveryPartRunsOnceBeforeRunReturns)
{
    struct Case {
        int threads;
        int parts;
    };
    const Case cases[] = {{0, 4}, {3, 1}, {3, 4}, {3, 2}, {2, 9}, {5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.parts << " parts");
        avplayer::DrawWorkers workers(c.threads);
        EXPECT_EQ(workers.threads(), c.threads);
        for (int job = 0; job < 200; ++job) {
            std::vector<std::atomic<int>> runs(static_cast<size_t>(c.parts));
            workers.run(c.parts, [&](int part) { runs[static_cast<size_t>(part)].fetch_add(1); });
            for (int part = 0; part < c.parts; ++part)
                ASSERT_EQ(runs[static_cast<size_t>(part)].load(), 1) << "job " << job << " part " << part;
        }
    }
}

// Parts of one job run side by side: with as many threads as parts, each
// part waits for all the others to start, which only ends if they run at
// once. The wait is bounded so a fault fails instead of hanging.
TEST(DrawWorkers, PartsRunAtOnceOnDifferentThreads)
{
    avplayer::DrawWorkers workers(3);
    std::atomic<int> started{0};
    std::atomic<bool> allMet{true};
    std::mutex idsMutex;
    std::set<std::thread::id> ids;
    workers.run(4, [&](int) {
        {
            std::lock_guard<std::mutex> lock(idsMutex);
            ids.insert(std::this_thread::get_id());
        }
        started.fetch_add(1);
        long spins = 0;
        while (started.load() < 4 && spins < 20000000L) {
            std::this_thread::yield();
            ++spins;
        }
        if (started.load() < 4)
            allMet = false;
    });
    EXPECT_TRUE(allMet.load());
    EXPECT_EQ(ids.size(), 4u);
}

// A part's thread number names one thread alone: 0 the caller, 1 ..
// threads() the workers, so things kept per number are never shared.
TEST(DrawWorkers, EachThreadNumberBelongsToOneThread)
{
    for (int threads : {0, 1, 3}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        avplayer::DrawWorkers workers(threads);
        std::mutex seenMutex;
        std::map<int, std::set<std::thread::id>> seen;
        for (int job = 0; job < 50; ++job) {
            workers.runOnThreads(16, [&](int, int thread) {
                std::lock_guard<std::mutex> lock(seenMutex);
                seen[thread].insert(std::this_thread::get_id());
            });
        }
        for (const auto& number : seen) {
            EXPECT_GE(number.first, 0);
            EXPECT_LE(number.first, threads);
            EXPECT_EQ(number.second.size(), 1u) << "thread number " << number.first;
        }
        ASSERT_EQ(seen.count(0), 1u);
        EXPECT_EQ(*seen[0].begin(), std::this_thread::get_id());
    }
}

} // namespace
