/*
 * Runs a CLoginAccess channel against a simulated device on the loopback address and checks login,
 * heartbeats, alarm pushes, requests and the handling of a lost or silent link. Each fixture test
 * shapes the device's behaviour with scripted replies or faults, then looks at return values,
 * events collected by the sink, packets the device received and captured log lines. The wait time
 * for replies and the no-data limit are shared beyond a single channel, so tests that shorten them
 * depend on their being put back.
 */
#include "RecordingSink.h"

#include <CLoginAccess.h>
#include <DeviceSim.h>
#include <NetTime.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace netaccess_zul;
using devicesim::DeviceSim;
using devicesim::Fault;
using devicesim::LoginMode;
using devicesim::ScriptedReply;
using qdzul_test::LogCapture;
using qdzul_test::RecordingSink;
using Clock = std::chrono::steady_clock;

namespace {

// Uses the steady clock, so a wall clock change cannot distort the measured time.
long long msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Gives each test a started device and a filled record but no login, so a test can set the login
// mode or the password first.
class CommandChannel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.Start());
        std::memset(&record, 0, sizeof(record));
        std::strcpy(record.address, "127.0.0.1");
        record.port = device.Port();
        std::strcpy(record.userName, "admin");
        std::strcpy(record.password, "123456");
    }
    void TearDown() override
    {
        // Also reached after a test that has already logged out or never got in, so Logout has to
        // cope with a repeated call.
        channel.Logout();
        // Undoes the shorter wait some tests set; otherwise it would carry over to the tests that
        // follow.
        nMsWaitTime = 10000;
    }

    DeviceSim device;
    RecordingSink sink;
    // Declared after the sink it points to, so it is destroyed before it.
    CLoginAccess channel{&sink};
    _QD_CLIENTINFO record;
};

}  // namespace

TEST_F(CommandChannel, LogsInUnderBothMarksAndAnswersHeartbeats)
{
    for (int encrypted = 0; encrypted < 2; ++encrypted) {
        SCOPED_TRACE(encrypted);
        record.encryptedLogin = static_cast<uint8_t>(encrypted);
        ASSERT_EQ(channel.Login(&record), 0);
        EXPECT_EQ(channel.GetID(), device.Settings().sessionId);
        EXPECT_TRUE(sink.WaitEvent(kEventLoginAccepted, 60000));
        devicesim::ReceivedPacket login;
        // The device keeps the packets of both rounds, so the second round asks for the second
        // login request: encrypted + 1 is 1, then 2.
        ASSERT_TRUE(device.WaitForRequest(0x0000, 60000, &login, encrypted + 1));
        EXPECT_EQ(login.mark, encrypted ? 0x0102 : 0x0101);
        EXPECT_EQ(login.body.size(), encrypted ? 84u : 76u);
        // No session exists before the login is accepted; the heartbeat below carries the one the
        // device assigned.
        EXPECT_EQ(login.sessionId, kNoSession);

        ASSERT_EQ(channel.SendHeartbeat(), 0);
        EXPECT_TRUE(sink.WaitEvent(kEventHeartbeat, 60000));
        devicesim::ReceivedPacket heartbeat;
        ASSERT_TRUE(device.WaitForRequest(0x0006, 60000, &heartbeat, encrypted + 1));
        EXPECT_EQ(heartbeat.sessionId, device.Settings().sessionId);
        channel.Logout();
        EXPECT_TRUE(device.WaitForRequest(0x0001, 60000, nullptr, encrypted + 1));
    }
    EXPECT_EQ(device.LoginsAccepted(), 2);
}

TEST_F(CommandChannel, WrongPasswordIsRefused)
{
    LogCapture log;
    std::strcpy(record.password, "wrong");
    EXPECT_EQ(channel.Login(&record), -1);
    EXPECT_TRUE(sink.WaitEvent(kEventLoginRefused, 60000));
    EXPECT_EQ(device.LoginsRefused(), 1);
    EXPECT_TRUE(log.Has("ProcessCMD", "login fail error 102\n"));
    EXPECT_TRUE(log.Has("Login", "m_ulID: -1 failed!\n"));
}

TEST_F(CommandChannel, SilentDeviceTimesOutEachLoginStep)
{
    // Both modes end with the same log line, whether the serial number or the login reply is
    // missing.
    for (LoginMode mode : {LoginMode::NoSerialReply, LoginMode::NoLoginReply}) {
        LogCapture log;
        device.SetLoginMode(mode);
        auto start = Clock::now();
        EXPECT_EQ(channel.Login(&record), -1);
        long long took = msSince(start);
        // The step waits 3 s; the bound leaves 100 ms for timer tolerance.
        EXPECT_GE(took, 2900);
        EXPECT_LT(took, 5000);
        EXPECT_TRUE(log.Has("Login", "*********Get serial number time out**********\n"));
    }
    // The login request was sent only when the challenge came.
    EXPECT_EQ(device.LoginsAccepted() + device.LoginsRefused(), 0);
}

TEST_F(CommandChannel, ShortChallengeFailsAtOnce)
{
    device.SetLoginMode(LoginMode::ShortSerial);
    auto start = Clock::now();
    EXPECT_EQ(channel.Login(&record), -1);
    // Well below the 3 s wait, so the failure comes from the short reply and not from a time-out.
    EXPECT_LT(msSince(start), 2000);
    EXPECT_FALSE(device.WaitForRequest(0x0000, 100));
}

TEST_F(CommandChannel, ChallengeIsNotWrittenAtTheNormalLevel)
{
    LogCapture log;
    ASSERT_EQ(channel.Login(&record), 0);
    for (const auto& line : log.Lines()) {
        // Lines below level 300 may hold the challenge.
        if (line.level >= 300) {
            EXPECT_EQ(line.text.find("5a-13-77"), std::string::npos) << line.text;
        }
    }
}

TEST_F(CommandChannel, AlarmPushesCarryTheirIndexAndPaddedBody)
{
    ASSERT_EQ(channel.Login(&record), 0);
    // Ten bytes are pushed and the first eight are handed over; byte 0 is also the index, here 3.
    device.PushAlarm({3, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    qdzul_test::SeenEvent alarm;
    ASSERT_TRUE(sink.WaitEvent(kEventAlarm, 60000, &alarm));
    EXPECT_EQ(alarm.index, 3);
    EXPECT_EQ(alarm.data, (std::vector<char>{3, 1, 2, 3, 4, 5, 6, 7}));

    // A two-byte push still hands over eight bytes, the missing ones zero.
    device.PushAlarm({5, 9});
    // Polls for a count of two, since one alarm has already been seen; gives up after 100 * 10 ms
    // = 1 s.
    for (int i = 0; i < 100 && sink.CountEvents(kEventAlarm) < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto events = sink.Events();
    ASSERT_EQ(sink.CountEvents(kEventAlarm), 2);
    const auto& second = events.back();
    EXPECT_EQ(second.index, 5);
    EXPECT_EQ(second.data, (std::vector<char>{5, 9, 0, 0, 0, 0, 0, 0}));
}

TEST_F(CommandChannel, RequestOutcomes)
{
    ASSERT_EQ(channel.Login(&record), 0);
    // The fields are status, element size, element count and data; a status of 1 makes SendRequest
    // return -1.
    device.SetReply(0x1005, ScriptedReply{0, 0, 0, {}});
    device.SetReply(0x1007, ScriptedReply{1, 0, 0, {}});
    device.SetReply(0x1004, ScriptedReply{0, 36, 1, std::vector<char>(36, 'i')});
    device.SetReply(0x1006, ScriptedReply{1, 118, 1, std::vector<char>(118, 'n')});
    device.SetReply(0x1002, ScriptedReply{0, 32, 0, std::vector<char>(32, 'e')});

    char body[36] = {};
    EXPECT_EQ(channel.SendRequest("Ack", 0x1005, body, 36, 1), 0);
    EXPECT_EQ(channel.SendRequest("Refused", 0x1007, body, 36, 1), -1);

    std::vector<char> got;
    // Starts at a value no reply here delivers, so an unchanged count shows that the reader did
    // not run.
    int count = -1;
    auto reader = [&](const char* data, int, int n, int length) {
        got.assign(data, data + length);
        count = n;
    };
    EXPECT_EQ(channel.SendRequest("Data", 0x1004, body, 36, 1, reader), 0);
    EXPECT_EQ(got, std::vector<char>(36, 'i'));
    EXPECT_EQ(count, 1);

    // Count 0 with an element size: one element.
    got.clear();
    EXPECT_EQ(channel.SendRequest("OneElement", 0x1002, body, 32, 1, reader), 0);
    EXPECT_EQ(got.size(), 32u);
    EXPECT_EQ(count, 1);

    // Drops the 32 bytes of the previous reply, so the empty check proves the reader is not called
    // for a refused request, even though 118 bytes came with it.
    got.clear();
    EXPECT_EQ(channel.SendRequest("DataRefused", 0x1006, body, 36, 1, reader), -1);
    EXPECT_TRUE(got.empty());
}

TEST_F(CommandChannel, UnansweredRequestTimesOutWithItsLine)
{
    ASSERT_EQ(channel.Login(&record), 0);
    nMsWaitTime = 300;
    // The device answers every configuration code unless told otherwise.
    device.SetCommandFault(0x1010, {devicesim::CommandFault::Silent, 0, 0});
    LogCapture log;
    char body[4] = {};
    EXPECT_EQ(channel.SendRequest("GetSomething", 0x1010, body, 4, 1), -1);
    EXPECT_TRUE(log.Has("GetSomething", "*********server back time out**********\n"));
}

TEST_F(CommandChannel, BrokenLinkFailsAWaitingRequestAtOnce)
{
    ASSERT_EQ(channel.Login(&record), 0);
    device.SetCommandFault(0x1010, {devicesim::CommandFault::Silent, 0, 0});
    LogCapture log;
    // SendRequest blocks this thread, so another one has to cut the link.
    std::thread breaker([&] {
        // Waiting for the request to arrive makes sure the link drops while the caller is already
        // waiting for its answer.
        if (device.WaitForRequest(0x1010, 3000))
            device.InjectFault(Fault::DropAll);
    });
    auto start = Clock::now();
    char body[4] = {};
    EXPECT_EQ(channel.SendRequest("GetSomething", 0x1010, body, 4, 1), -1);
    // Far below the 10 s reply wait, which is not shortened in this test.
    EXPECT_LT(msSince(start), 2000);
    breaker.join();
    EXPECT_TRUE(sink.WaitEvent(kEventDisconnected, 60000));
    EXPECT_FALSE(log.Has("GetSomething", "*********server back time out**********\n"));
}

TEST_F(CommandChannel, ShortAndMalformedRepliesDoNotCompleteARequest)
{
    nMsWaitTime = 500;
    for (Fault fault : {Fault::MalformedReply, Fault::ShortReply}) {
        ASSERT_EQ(channel.Login(&record), 0);
        device.SetReply(0x1004, ScriptedReply{0, 36, 1, std::vector<char>(36, 'i')});
        // Set after the login, so that the fault meets the request and not the login exchange.
        device.InjectFault(fault);
        bool read = false;
        char body[36] = {};
        EXPECT_EQ(channel.SendRequest("Get", 0x1004, body, 36, 1,
                                      [&](const char*, int, int, int) { read = true; }),
                  -1);
        EXPECT_FALSE(read);
        channel.Logout();
    }
}

TEST_F(CommandChannel, ConcurrentRequestsKeepTheirOwnReplies)
{
    ASSERT_EQ(channel.Login(&record), 0);
    device.SetReply(0x1004, ScriptedReply{0, 36, 1, std::vector<char>(36, 'A')});
    device.SetReply(0x1006, ScriptedReply{0, 118, 1, std::vector<char>(118, 'B')});
    std::atomic<int> wrong{0};
    std::atomic<int> failed{0};
    // Two threads send 30 requests each over one channel. The replies differ in both letter and
    // length (36 and 118), so a swapped or mixed reply raises the wrong counter.
    auto worker = [&](int code, char expected, int length) {
        for (int i = 0; i < 30; ++i) {
            // Sized for the longer of the two requests; the shorter one sends only its first 36
            // bytes.
            char body[118] = {};
            int result = channel.SendRequest("Get", code, body, length, 1, [&](const char* data, int, int, int n) {
                if (n != length || data[0] != expected || data[n - 1] != expected)
                    ++wrong;
            });
            if (result != 0)
                ++failed;
        }
    };
    std::thread first(worker, 0x1004, 'A', 36);
    std::thread second(worker, 0x1006, 'B', 118);
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(failed.load(), 0);
}

TEST_F(CommandChannel, SilentLinkIsReportedAfterTenSeconds)
{
    // The links' 10 s shortened to 6 s: the silence ends the link once it
    // lasted the limit, not before; and a new run's 3 s wait for the serial
    // number still ends before the limit (below).
    constexpr uint64_t kLimitMs = 6000;
    CNetAccess::SetNoDataLimit(kLimitMs);
    // A destructor restores the limit even when a failed ASSERT leaves the test early.
    struct Restore {
        ~Restore() { CNetAccess::SetNoDataLimit(10000); }
    } restore;
    ASSERT_EQ(channel.Login(&record), 0);
    LogCapture log;
    device.InjectFault(Fault::Silent);
    // Read once the device has gone silent, as the starting point of the measured silence.
    const uint64_t lastData = channel.LastDataTime();
    ASSERT_TRUE(sink.WaitEvent(kEventDisconnected, 60000));
    EXPECT_GE(GetMonotonicTime() - lastData, kLimitMs);
    char line[160];
    std::snprintf(line, sizeof(line), "IP[127.0.0.1:%d]-INDEXID[-1] recv no data more than 10s, reconnecting...\n",
                  record.port);
    EXPECT_TRUE(log.Has("Repetition", line));

    // Logging in again at once: the old last-data time must not end the
    // new run before the challenge wait runs out. A short receive time-out
    // lets the receive thread look at that time well within the wait.
    channel.SetConnectWaitTime(1000);
    // The device is still silent, so this login must fail, and the next check shows that it failed
    // by the serial number wait.
    EXPECT_EQ(channel.Login(&record), -1);
    EXPECT_TRUE(log.Has("Login", "*********Get serial number time out**********\n"));
    // Still the one event from the first run; a second would mean the old last-data time had ended
    // the new run.
    EXPECT_EQ(sink.CountEvents(kEventDisconnected), 1);
    device.InjectFault(Fault::Resume);
}

// The sign is the reverse of the usual notation: UTC+8 lies east, so the result is -28800.
TEST(TimeZone, OffsetWestOfUtcInSeconds)
{
    // The tests run with the zone pinned to UTC+8.
    EXPECT_EQ(CLoginAccess::GetTimeZone(), -8 * 3600);
}
