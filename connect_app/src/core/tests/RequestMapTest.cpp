// The request map on the cloud ground with short time-outs, the dead-session
// sweep and session creation through the shared state.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "AppDevSession.h"
#include "BasicObject.h"
#include "ByteBuffer.h"
#include "CloudClock.h"
#include "CloudWorld.h"
#include "GlobalResourceSingleton.h"
#include "LogCapture.h"

namespace {

using namespace std::chrono_literals;

// Passed as the user pointer of a request, so it has to outlive the request: the callback writes
// through that pointer, possibly from another thread, which is why the list has a mutex.
struct Calls {
    std::mutex mutex;
    std::vector<int> timed_out;  // one entry per call: 1 time-out, 0 answer
    int result = 0;

    // Static, to fit a plain function pointer; the object comes back through user. The returned
    // result decides the request's fate: the tests below see 0 end it and 200 keep it.
    static int Callback(char timed_out, void* answer, unsigned long length, void* user)
    {
        Calls* calls = static_cast<Calls*>(user);
        std::lock_guard<std::mutex> guard(calls->mutex);
        calls->timed_out.push_back(timed_out ? 1 : 0);
        // A time-out should bring neither answer nor length. If it does, the extra -1 makes the
        // exact list comparisons in the tests fail.
        if (timed_out && (answer != nullptr || length != 0))
            calls->timed_out.push_back(-1);
        return calls->result;
    }
    std::vector<int> Seen()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return timed_out;
    }
};

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    // The last check counts a condition that came true during the final sleep, and gives a zero
    // limit one evaluation.
    return condition();
}

class RequestMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        CloudClock::SetDivisor(100);  // 10 s time-outs take 100 ms
        resources = GlobalResourceSingleton::GetInstance();
    }
    void TearDown() override
    {
        // Each test gets a fresh instance, so requests and sessions left pending by one test
        // cannot show up in the counts of the next.
        GlobalResourceSingleton::DestroyInstance();
        CloudClock::SetDivisor(1);
    }
    // Returns the key of the request, with the message in the upper 32 bits and the peer in the
    // lower. The default time-out of 10000000 microseconds is 10 s, so 100 ms at the fixture's
    // divisor.
    uint64_t Insert(unsigned peer, int msg, TransReqCallback callback, void* user, BasicObject* owner = nullptr,
                    unsigned timeout_us = 10000000)
    {
        talk_base::ByteBuffer pdu;
        pdu.WriteString("pdu");
        return resources->InsertRequestMap(peer, msg, &pdu, static_cast<unsigned>(pdu.Length()), callback, user,
                                           timeout_us, owner);
    }
    int Notify(unsigned peer, unsigned msg)
    {
        int result = 0;
        // The answer is handed over on the ground, and result is captured by reference, so this
        // relies on RunOnGround returning after the work has run.
        resources->RunOnGround([&] {
            talk_base::ByteBuffer answer("body", 4);
            result = resources->NotifyRequestFromMap(peer, msg, &answer, answer.Length());
        });
        return result;
    }

    GlobalResourceSingleton* resources = nullptr;
};

TEST_F(RequestMap, AnAnswerEndsTheRequestUnlessTheCallbackKeepsIt)
{
    Calls ends;
    uint64_t key = Insert(5, 9, Calls::Callback, &ends);
    EXPECT_EQ(key, (9ull << 32) | 5u);
    EXPECT_EQ(Notify(5, 9), 0);
    EXPECT_FALSE(resources->HasRequest(key));

    Calls keeps;
    // With 200 as the callback's result the request survives both answers, so the callback sees 0,
    // 0 and then the 1 of the time-out.
    keeps.result = 200;
    key = Insert(5, 10, Calls::Callback, &keeps);
    EXPECT_EQ(Notify(5, 10), 0);
    EXPECT_EQ(Notify(5, 10), 0);
    EXPECT_TRUE(resources->HasRequest(key));
    // The time-out armed at insertion still comes, once, and ends it.
    ASSERT_TRUE(waitUntil([&] { return !resources->HasRequest(key); }, 2000ms));
    EXPECT_EQ(keeps.Seen(), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(ends.Seen(), (std::vector<int>{0}));
    // Nothing was inserted for message 11, and an unknown key gives -1.
    EXPECT_EQ(Notify(5, 11), -1);
}

TEST_F(RequestMap, ATimeOutCallsOnceAndOnlyRequestsWithACallbackEnd)
{
    Calls calls;
    uint64_t with = Insert(6, 1, Calls::Callback, &calls);
    uint64_t without = Insert(6, 2, nullptr, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !resources->HasRequest(with); }, 2000ms));
    // Twice the scaled time-out: a second call for the first request would show by now, and the
    // request without a callback has outlived its own time-out.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(calls.Seen(), (std::vector<int>{1}));
    EXPECT_TRUE(resources->HasRequest(without));
    // An answer to a request without callback is taken without effect.
    EXPECT_EQ(Notify(6, 2), 0);
    EXPECT_TRUE(resources->HasRequest(without));
}

TEST_F(RequestMap, ASecondRequestUnderTheSameKeyReplacesTheFirstSilently)
{
    Calls first, second;
    Insert(7, 3, Calls::Callback, &first);
    Insert(7, 3, Calls::Callback, &second);
    EXPECT_EQ(resources->RequestCount(), 1u);
    EXPECT_EQ(Notify(7, 3), 0);
    // Long enough for the time-outs of both insertions to pass; one still tied to the replaced
    // request would leave an entry in first.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(first.Seen().empty());
    EXPECT_EQ(second.Seen(), (std::vector<int>{0}));
}

TEST_F(RequestMap, AnOwnerWithdrawsOnlyItsOwnPendingRequests)
{
    struct Owner : BasicObject {};
    auto older = std::make_unique<Owner>();
    Owner newer;
    // The older owner's request is still pending when the ids come round
    // and a newer request takes its key.
    Insert(8, 4, nullptr, nullptr, older.get());
    Insert(8, 5, nullptr, nullptr, older.get());
    Calls calls;
    // Long enough not to expire while the loop below runs on a slow build.
    uint64_t key = Insert(8, 4, Calls::Callback, &calls, &newer, 1000000000);
    resources->RunOnGround([&] {
        // The older owner sent two requests but lost message 4 to the newer one, so just message 5
        // is left on its list.
        EXPECT_EQ(older->RecordCount(), 1u);
        EXPECT_EQ(newer.RecordCount(), 1u);
    });
    // Destroying the owner withdraws its message 5. Message 4 has the same key the older owner
    // once used but now belongs to newer, so it has to stay.
    resources->RunOnGround([&] { older.reset(); });
    EXPECT_TRUE(resources->HasRequest(key));
    EXPECT_FALSE(resources->HasRequest((5ull << 32) | 8u));
    // Ended requests leave the owner's list: it stays as long as what is
    // pending, however many requests it sent.
    Calls answered;
    // These 300 requests are each answered with result 0 and so end at once; the one record left
    // on newer is the long-running message 4.
    for (int i = 100; i < 400; ++i) {
        Insert(9, i, Calls::Callback, &answered, &newer);
        Notify(9, static_cast<unsigned>(i));
    }
    resources->RunOnGround([&] { EXPECT_EQ(newer.RecordCount(), 1u); });
    EXPECT_EQ(Notify(8, 4), 0);
    EXPECT_EQ(calls.Seen(), (std::vector<int>{0}));
}

TEST_F(RequestMap, TheSweepDeletesOneDeadSessionASecondInDeviceIdOrder)
{
    // Sweeps half a second apart, not the fixture's 10 ms: each one is seen
    // on its own however late a loaded machine runs this thread.
    CloudClock::SetDivisor(2);
    cloud_test::WriteSettings("admin", "admin", "127.0.0.1");
    for (const char* id : {"c-dev", "a-dev", "b-dev", "d-live"})
        resources->InsertAppDevSession((std::string("{\"device_id\":\"") + id + "\"}").c_str());
    EXPECT_EQ(resources->InsertAppDevSession("{\"no_id\":1}"), -1);
    EXPECT_EQ(resources->InsertAppDevSession("{broken"), -1);
    ASSERT_EQ(resources->SessionCount(), 4u);
    std::vector<std::string> order;
    resources->RunOnGround([&] {
        // Marked in one ground task and, like the insertion, with c-dev first, so the expected
        // order a, b, c can come from neither.
        for (const char* id : {"c-dev", "a-dev", "b-dev"})
            resources->GetAppDevSession(std::string(id))->SetSessionStatus(AppDevSession::STATUS_DEAD);
    });
    auto present = [&](const char* id) {
        bool found = false;
        resources->RunOnGround([&] { found = resources->GetAppDevSession(std::string(id)) != nullptr; });
        return found;
    };
    while (order.size() < 3) {
        // Each round waits for the count to fall, then notes which device has gone. Two sessions
        // deleted in the same sweep would fail the check for before - 1.
        size_t before = resources->SessionCount();
        ASSERT_TRUE(waitUntil([&] { return resources->SessionCount() < before; }, 30000ms));
        // One at a time.
        EXPECT_EQ(resources->SessionCount(), before - 1);
        for (const char* id : {"a-dev", "b-dev", "c-dev"}) {
            if (!present(id) && std::find(order.begin(), order.end(), id) == order.end())
                order.push_back(id);
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"a-dev", "b-dev", "c-dev"}));
    EXPECT_TRUE(present("d-live"));
}

TEST_F(RequestMap, TheFirstCommandForADeviceOnlyCreatesItsSession)
{
    cloud_test::WriteSettings("admin", "admin", "127.0.0.1");
    cloud_test::LogCapture log;
    std::string command = cloud_test::CloudWorld::Command("NEW-DEVICE", "cmd_get_stream_info", "\"channel_id\":2");
    // The command is refused with -1 and yet has an effect: the count of 1 shows that it created
    // the session.
    EXPECT_EQ(resources->SendCommAsyncRequest("NEW-DEVICE", command.c_str()), -1);
    EXPECT_EQ(resources->SessionCount(), 1u);
    EXPECT_TRUE(log.Contains("session have not created, waiting for session create response!"));
    // Still creating: refused with the session's status.
    EXPECT_EQ(resources->SendCommAsyncRequest("NEW-DEVICE", command.c_str()), -1);
    EXPECT_TRUE(log.Contains("session not ready."));
    // This command carries no device_id in its JSON, so no session is made, although the device
    // was named in the first argument.
    EXPECT_EQ(resources->SendCommAsyncRequest("OTHER", "{\"cmd\":\"cmd_get_stream_info\"}"), -1);
    EXPECT_EQ(resources->SessionCount(), 1u);
    EXPECT_TRUE(log.Contains("InsertAppDevSessionInt json have no device_id!"));
    // The settings were written with admin for both login values, so this one search covers the
    // two of them.
    EXPECT_FALSE(log.Contains("admin"));
}

}  // namespace
