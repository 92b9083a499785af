// Lookups on many threads while other threads register and unregister, and
// context ids handed out on many threads at once. Meant for the
// ThreadSanitizer build as much as for the plain one.
#include "TestSupport.h"

#include <qd/QdContext.h>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

using namespace basedefs_test;

namespace {

// Holds every thread at the start line so that they all begin together.
class StartLine {
public:
    void wait()
    {
        while (!m_go.load(std::memory_order_acquire))
            std::this_thread::yield();
    }
    void open() { m_go.store(true, std::memory_order_release); }

private:
    std::atomic<bool> m_go{false};
};

TEST(PluginConcurrencyTest, LookupsStayRightWhileOtherIdsComeAndGo)
{
    constexpr int kReaders = 4;
    constexpr int kRounds = 150;
    LogCapture log;
    JW_PLUGIN_MANAGER* handle = Alloc_JW_PLUGIN_MANAGER();
    // Both libraries stay loaded under ids 1 and 2, so addresses found under
    // the churning ids stay callable however the churn goes.
    ASSERT_EQ(RegisterPluginLibrary(handle, 1, alphaPath().c_str()), 1);
    ASSERT_EQ(RegisterPluginLibrary(handle, 2, betaPath().c_str()), 1);

    StartLine start;
    std::atomic<int> wrongAnswers{0};
    std::atomic<int> readersDone{0};
    std::vector<std::thread> threads;
    for (int r = 0; r < kReaders; ++r) {
        threads.emplace_back([&, r] {
            start.wait();
            // The first miss of the same name races on every reader.
            if (FindPluginFunction(handle, 1, "QdNope") != nullptr)
                ++wrongAnswers;
            for (int round = 0; round < kRounds; ++round) {
                auto answer = reinterpret_cast<AnswerFn>(FindPluginFunction(handle, 1, "QdTestAnswer"));
                if (answer == nullptr || answer() != 42)
                    ++wrongAnswers;
                if (FindPluginFunction(handle, 1, "QdNope") != nullptr)
                    ++wrongAnswers;
                unsigned int churning = 10 + static_cast<unsigned int>((round + r) % 4);
                auto maybe = reinterpret_cast<AnswerFn>(FindPluginFunction(handle, churning, "QdTestAnswer"));
                if (maybe != nullptr && maybe() != 42 && maybe() != 7)
                    ++wrongAnswers;
            }
            ++readersDone;
        });
    }
    // Writers on ids of their own, until the readers are through.
    for (unsigned int w = 0; w < 2; ++w) {
        threads.emplace_back([&, w] {
            start.wait();
            for (int round = 0; readersDone.load() < kReaders || round < 20; ++round) {
                unsigned int id = 10 + w * 2 + static_cast<unsigned int>(round % 2);
                const std::string& path = round % 3 == 0 ? betaPath() : alphaPath();
                if (RegisterPluginLibrary(handle, id, path.c_str()) != 1)
                    ++wrongAnswers;
                FindPluginFunction(handle, id, "QdTestAnswer");
                if (UnRegisterPluginLibrary(handle, id) != 1)
                    ++wrongAnswers;
            }
        });
    }
    // Two threads fight over one id: one registers, one unregisters. Any
    // result is allowed; the registry must stay sound.
    threads.emplace_back([&] {
        start.wait();
        for (int round = 0; round < 100; ++round)
            RegisterPluginLibrary(handle, 20, round % 2 == 0 ? alphaPath().c_str() : notAPluginPath().c_str());
    });
    threads.emplace_back([&] {
        start.wait();
        for (int round = 0; round < 100; ++round) {
            UnRegisterPluginLibrary(handle, 20);
            FindPluginFunction(handle, 20, "QdTestName");
        }
    });

    start.open();
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrongAnswers.load(), 0);

    int missLines = 0;
    for (const LogLine& line : log.take()) {
        if (startsWith(line.text, "Cannot Found Function:QdNope,"))
            ++missLines;
    }
    EXPECT_EQ(missLines, 1) << "one miss, however many threads raced on it";

    UnRegisterPluginLibrary(handle, 20);
    EXPECT_EQ(RegisterPluginLibrary(handle, 20, alphaPath().c_str()), 1);
    for (unsigned int id : {1u, 2u, 20u})
        EXPECT_EQ(UnRegisterPluginLibrary(handle, id), 1);
    for (unsigned int id = 10; id < 14; ++id)
        EXPECT_EQ(UnRegisterPluginLibrary(handle, id), -1) << id;
    Free_JW_PLUGIN_MANAGER(handle);
}

TEST(PluginConcurrencyTest, ContextIdsAreUniqueAcrossThreads)
{
    constexpr int kThreads = 6;
    constexpr int kRounds = 400;
    StartLine start;
    std::vector<std::vector<__tagQdCodecContext*>> held(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.wait();
            for (int round = 0; round < kRounds; ++round) {
                held[t].push_back(Alloc_CODEC_CONTEXT());
                // Give some back on the way, so releases race with issues.
                if (round % 3 == 2) {
                    Free_CODEC_CONTEXT(held[t].front());
                    held[t].erase(held[t].begin());
                }
            }
        });
    }
    start.open();
    for (std::thread& thread : threads)
        thread.join();

    std::set<unsigned int> ids;
    size_t count = 0;
    for (auto& contexts : held) {
        for (__tagQdCodecContext* context : contexts) {
            ids.insert(context->header.id);
            ++count;
        }
    }
    EXPECT_EQ(ids.size(), count) << "an id was issued twice";
    for (auto& contexts : held) {
        for (__tagQdCodecContext* context : contexts)
            Free_CODEC_CONTEXT(context);
    }
}

}  // namespace
