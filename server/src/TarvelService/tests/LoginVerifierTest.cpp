// The login verification pool under floods: an address never holds more
// than its share of the threads, a newcomer takes the next free thread
// before a flooding address's next login, and waiting logins hold no
// thread. The logins here are jobs that block until the test lets them end.
#include "LoginVerifier.h"

#include <gtest/gtest.h>

#include <algorithm>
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

TEST(LoginVerifier, AFloodingAddressHoldsOnlyItsShareAndANewcomerGoesBeforeItsNextLogin)
{
    Jobs jobs;
    auto verifier = std::make_unique<LoginVerifier>(2, 1);
    // Two addresses flood; every submission returns at once although the
    // logins wait.
    for (int i = 0; i < 20; ++i) {
        verifier->Submit(jobs.Make("10.0.0.1", "a" + std::to_string(i)));
        verifier->Submit(jobs.Make("10.0.0.2", "b" + std::to_string(i)));
    }
    ASSERT_TRUE(jobs.WaitStarted("a0"));
    ASSERT_TRUE(jobs.WaitStarted("b0"));

    // Both threads are busy: the newcomer waits for the next free one and
    // takes it before either flood's next login.
    verifier->Submit(jobs.Make("10.0.0.3", "c0"));
    jobs.Release("a0");
    ASSERT_TRUE(jobs.WaitStarted("c0"));
    EXPECT_FALSE(jobs.IsStarted("a1"));
    EXPECT_FALSE(jobs.IsStarted("b1"));

    // A flood alone still keeps a thread free for another address.
    jobs.Release("c0");
    ASSERT_TRUE(jobs.WaitStarted("a1"));
    for (int i = 0; i < 20; ++i)
        jobs.Release("b" + std::to_string(i));
    ASSERT_TRUE(jobs.WaitEnded(22));
    verifier->Submit(jobs.Make("10.0.0.4", "d0"));
    ASSERT_TRUE(jobs.WaitStarted("d0")) << "started beside the flood's login";
    EXPECT_FALSE(jobs.IsStarted("a2"));

    for (int i = 1; i < 20; ++i)
        jobs.Release("a" + std::to_string(i));
    jobs.Release("d0");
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

// A login the admission holds back holds no thread: one submitted after it
// goes first; a login nobody waits for any more is dropped unverified.
TEST(LoginVerifier, AHeldBackLoginHoldsNoThreadAndAnUnwantedOneIsDropped)
{
    Jobs jobs;
    std::mutex mutex;
    std::vector<std::string> asked;
    // The throttled address is held back until the other's login runs.
    auto admission = [&](const std::string& address, const std::string& user, int64_t) -> int64_t {
        {
            std::lock_guard<std::mutex> lock(mutex);
            asked.push_back(user);
        }
        return address == "10.0.0.9" && !jobs.IsStarted("after") ? 20 : 0;
    };
    auto verifier = std::make_unique<LoginVerifier>(1, 1, admission);
    verifier->Submit(jobs.Make("10.0.0.9", "held"));
    verifier->Submit(jobs.Make("10.0.0.8", "gone", false));
    verifier->Submit(jobs.Make("10.0.0.8", "after"));
    ASSERT_TRUE(jobs.WaitStarted("after"));
    jobs.Release("after");
    ASSERT_TRUE(jobs.WaitStarted("held"));
    jobs.Release("held");
    ASSERT_TRUE(jobs.WaitEnded(2));
    EXPECT_EQ((std::vector<std::string>{"after", "held"}), jobs.StartedOnes());
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(0, std::count(asked.begin(), asked.end(), "gone")) << "dropped before the admission is asked";
}

} // namespace
