// The login verification pool under floods: an address never holds more
// than its share of the threads, flooding and throttled addresses give way
// to the others, and waiting logins hold no thread. The logins here are
// jobs that block until the test lets them end.
#include "LoginVerifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using netservice_tarvel::LoginVerifier;

constexpr auto kBound = std::chrono::seconds(30);

// Jobs that report their start and wait for their release, by name; the
// most jobs of each address that ran at once.
class Jobs {
public:
    LoginVerifier::Login Make(const std::string& address, const std::string& name, bool wanted = true)
    {
        LoginVerifier::Login login;
        login.address = address;
        login.user = name;
        login.wanted = [wanted] { return wanted; };
        login.verify = [this, address, name] {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_started.push_back(name);
            int& running = ++m_running[address];
            m_most[address] = std::max(m_most[address], running);
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_released.count(name) != 0; });
            --m_running[address];
            ++m_ended;
            m_changed.notify_all();
        };
        return login;
    }
    bool WaitStarted(const std::string& name)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kBound, [&] { return Started(name); });
    }
    bool WaitEnded(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kBound, [&] { return m_ended >= count; });
    }
    void Release(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released[name] = true;
        m_changed.notify_all();
    }
    bool IsStarted(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return Started(name);
    }
    std::vector<std::string> StartedOnes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_started;
    }
    int Most(const std::string& address)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_most[address];
    }

private:
    bool Started(const std::string& name) const
    {
        return std::find(m_started.begin(), m_started.end(), name) != m_started.end();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_started;
    std::map<std::string, bool> m_released;
    std::map<std::string, int> m_running;
    std::map<std::string, int> m_most;
    int m_ended = 0;
};

TEST(LoginVerifier, FloodingAddressesHoldOnlyTheirShareAndGiveWayToOthers)
{
    Jobs jobs;
    auto verifier = std::make_unique<LoginVerifier>(2, 1);
    // Two addresses flood; every submission returns at once although the
    // logins wait. The first login went before its address flooded, and
    // the other flood does not give way to it: with nothing else to do,
    // each gets a thread.
    verifier->Submit(jobs.Make("10.0.0.1", "a0"));
    ASSERT_TRUE(jobs.WaitStarted("a0"));
    for (int i = 0; i < 20; ++i) {
        if (i > 0)
            verifier->Submit(jobs.Make("10.0.0.1", "a" + std::to_string(i)));
        verifier->Submit(jobs.Make("10.0.0.2", "b" + std::to_string(i)));
    }
    ASSERT_TRUE(jobs.WaitStarted("b0"));

    // Both threads are busy: a newcomer takes the next free one before
    // either flood's next login.
    verifier->Submit(jobs.Make("10.0.0.3", "c0"));
    jobs.Release("a0");
    ASSERT_TRUE(jobs.WaitStarted("c0"));
    EXPECT_FALSE(jobs.IsStarted("a1"));
    EXPECT_FALSE(jobs.IsStarted("b1"));

    // While the newcomer runs the floods give way: the thread left free
    // goes to the next newcomer.
    jobs.Release("b0");
    ASSERT_TRUE(jobs.WaitEnded(2));
    verifier->Submit(jobs.Make("10.0.0.4", "d0"));
    ASSERT_TRUE(jobs.WaitStarted("d0"));
    EXPECT_FALSE(jobs.IsStarted("a1"));
    EXPECT_FALSE(jobs.IsStarted("b1"));

    // Nothing else runs: the floods go on, one login of each at a time.
    jobs.Release("c0");
    jobs.Release("d0");
    ASSERT_TRUE(jobs.WaitStarted("a1"));
    ASSERT_TRUE(jobs.WaitStarted("b1"));
    for (int i = 1; i < 20; ++i) {
        jobs.Release("a" + std::to_string(i));
        jobs.Release("b" + std::to_string(i));
    }
    ASSERT_TRUE(jobs.WaitEnded(42));
    EXPECT_EQ(1, jobs.Most("10.0.0.1"));
    EXPECT_EQ(1, jobs.Most("10.0.0.2"));
    // Each address's logins ran in the order they came.
    std::vector<std::string> flood;
    for (const std::string& name : jobs.StartedOnes())
        if (name[0] == 'a')
            flood.push_back(name);
    ASSERT_EQ(20u, flood.size());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ("a" + std::to_string(i), flood[static_cast<size_t>(i)]);
}

// A throttled login goes only while no other address's login runs, though
// a thread is free, and then when the admission lets it through; while held
// back it holds no thread. A login nobody waits for any more is dropped
// unverified.
TEST(LoginVerifier, AThrottledLoginWaitsForTheOthersAndTheAdmissionWithoutAThread)
{
    Jobs jobs;
    std::atomic<int> asked{0};
    auto throttled = [](const std::string& address, const std::string&, int64_t) { return address == "10.0.0.9"; };
    // Held back until the test's second open login has started.
    auto admission = [&](const std::string&, const std::string&, int64_t) -> int64_t {
        ++asked;
        return jobs.IsStarted("o3") ? 0 : 20;
    };
    auto verifier = std::make_unique<LoginVerifier>(2, 1, throttled, admission);
    verifier->Submit(jobs.Make("10.0.0.1", "o1"));
    ASSERT_TRUE(jobs.WaitStarted("o1"));
    verifier->Submit(jobs.Make("10.0.0.9", "t1"));
    verifier->Submit(jobs.Make("10.0.0.2", "gone", false));
    // The free thread goes to a later login of another address instead.
    verifier->Submit(jobs.Make("10.0.0.3", "o2"));
    ASSERT_TRUE(jobs.WaitStarted("o2"));
    EXPECT_FALSE(jobs.IsStarted("t1"));
    EXPECT_EQ(0, asked.load()) << "not asked while others run";

    // Nothing else runs: the admission decides, and holds it back without
    // a thread until another login has come and gone.
    jobs.Release("o1");
    jobs.Release("o2");
    ASSERT_TRUE(jobs.WaitEnded(2));
    verifier->Submit(jobs.Make("10.0.0.4", "o3"));
    ASSERT_TRUE(jobs.WaitStarted("o3"));
    jobs.Release("o3");
    ASSERT_TRUE(jobs.WaitStarted("t1"));
    jobs.Release("t1");
    ASSERT_TRUE(jobs.WaitEnded(4));
    EXPECT_EQ((std::vector<std::string>{"o1", "o2", "o3", "t1"}), jobs.StartedOnes());
}

} // namespace
