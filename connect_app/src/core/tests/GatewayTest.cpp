// The region query and the gateway connection against the simulated cloud:
// login, refusals, oversized PDUs, lost heartbeats, reconnect pacing and
// region retries. The SDK's delays run 10 or 20 times faster.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "CloudClock.h"
#include "CloudWorld.h"
#include "GlobalResourceSingleton.h"
#include "LogCapture.h"
#include "PduWire.h"
#include "RQ.BaseDefine.pb.h"
#include "TarvellSdkInterfaceImpl.h"

namespace {

using namespace std::chrono_literals;
using cloud_test::CloudWorld;
using cloudsim::GatewayService;
using cloudsim::RegionService;

// Matches a successful login. The counting tests search for the type alone, so that a push with
// another code would be counted too.
const char* kLogin = "\"type\":\"login\",\"code\":0";

cloud_test::WorldOptions noDevice(unsigned divisor = 10)
{
    cloud_test::WorldOptions o;
    o.device = false;
    o.divisor = divisor;
    return o;
}

int platformStatus(TarvellSdkInterface* sdk) { return static_cast<TarvellSdkInterfaceImpl*>(sdk)->PlatformStatus(); }

// The condition is tried once more after the deadline, so a result that came during the last sleep
// still counts.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

TEST(Gateway, LogsInOnceAndPushesTheLoginOnce)
{
    CloudWorld world(noDevice());
    ASSERT_TRUE(world.Start());
    ASSERT_NE(world.StartSdk(), nullptr);
    // 500 ms are 5 s of the SDK's time, enough for a wrongly repeated login or region query to
    // show in the counts below.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(world.handler.Count({"\"type\":\"login\""}), 1);
    EXPECT_EQ(world.cloud.gateway.AppLogins(), 1);
    EXPECT_EQ(world.cloud.region.Queries(), 1);
    EXPECT_EQ(platformStatus(world.sdk), 0);
}

TEST(Gateway, RefusesRequestsBeforeTheLoginWithBothReasons)
{
    CloudWorld world(noDevice());
    ASSERT_TRUE(world.Start());
    // Set before the SDK logs in: the login request then reaches the gateway and stays unanswered,
    // which holds the SDK in the state between connecting and being logged in.
    world.cloud.gateway.SetLoginMode(GatewayService::LOGIN_SILENT);
    cloud_test::LogCapture log;
    TarvellSdkInterface* sdk = TarvellSdkInterface::GetSdkImpl();
    // This test calls the SDK's steps itself instead of StartSdk, so it hands the pointer to the
    // world, whose destructor then destroys the instance.
    world.sdk = sdk;
    EXPECT_EQ(TarvellSdkInterface::GetSdkImpl(), sdk);
    sdk->SdkInit(&world.handler);
    std::string command = CloudWorld::Command("WDX0123456789", "cmd_get_stream_info", "\"channel_id\":2");
    // Before LoginPlatform there is no platform instance. After it the same call fails for the
    // other reason, the missing login; the two log texts tell the cases apart, as both return -1.
    EXPECT_EQ(sdk->SendCommAsyncRequest("WDX0123456789", command.c_str()), -1);
    EXPECT_TRUE(log.Contains("no platform instance."));
    sdk->LoginPlatform("wardex", world.address.c_str(), 9988);
    // 261 is the message type counted for login requests. Once one has arrived, the connection is
    // up and the answer is the one thing still lacking.
    ASSERT_TRUE(waitUntil([&] { return world.cloud.gateway.Count(261) >= 1; }, 3000ms));
    EXPECT_EQ(sdk->SendCommAsyncRequest("WDX0123456789", command.c_str()), -1);
    EXPECT_EQ(sdk->SendCommAsyncRequest("WDX0123456789", 33u, "text"), -1);
    EXPECT_TRUE(log.Contains("platform have not login,please wait for a while."));
    // A PDU offered to the gateway connection meanwhile is refused, not queued.
    GlobalResourceSingleton* resources = GlobalResourceSingleton::GetInstance();
    // Starts at 0 so that the -1 expected below must have been written by the signal's receiver.
    // The lambda refers to locals, and the check relies on RunOnGround returning after it has run.
    int result = 0;
    resources->RunOnGround([&] {
        talk_base::ByteBuffer pdu("0123456789abcdef", 16);
        resources->_send_signal(&pdu, result);
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(resources->SessionCount(), 0u);
    world.cloud.gateway.SetLoginMode(GatewayService::LOGIN_ANSWER);
    EXPECT_TRUE(world.handler.WaitForPush({kLogin}, 60000ms));
    EXPECT_EQ(sdk->GetDevStreamInfo("any", 5), 0);
}

TEST(Gateway, ARefusedLoginPushesNothingAndTheNextAttemptFollowsOneTickLater)
{
    CloudWorld world(noDevice());
    ASSERT_TRUE(world.Start());
    // One refusal is queued; the attempt after it gets the normal answer, which makes exactly two
    // logins.
    world.cloud.gateway.QueueLoginResults({11});
    ASSERT_NE(world.StartSdk(false), nullptr);
    ASSERT_TRUE(world.handler.WaitForPush({kLogin}, 60000ms));
    EXPECT_EQ(world.handler.Count({"\"type\":\"login\""}), 1);
    std::vector<int64_t> logins = world.cloud.gateway.AppLoginTimes();
    ASSERT_EQ(logins.size(), 2u);
    // 3 s of the SDK's time after the refused attempt.
    EXPECT_GE(logins[1] - logins[0], 250);
    EXPECT_LE(logins[1] - logins[0], 900);
}

TEST(Gateway, APduOf16400BytesIsTakenOneByteMoreDropsTheConnection)
{
    CloudWorld world(noDevice());
    ASSERT_TRUE(world.Start());
    ASSERT_NE(world.StartSdk(), nullptr);
    cloud_test::LogCapture log;
    // The length in the header counts the 16 header bytes as well: 16 + 16384 = 16400, the largest
    // PDU taken.
    std::string body(16384, 'x');
    world.cloud.gateway.SendToApps(cloudsim::EncodeHeader(16400, 7, 4000, 1) + body);
    // An unsolicited device message from a login id nobody has a session for.
    RQ::BaseDefine::TransmitMsgHeader envelope;
    envelope.set_msg_id(1);
    envelope.set_from_clientid(999);
    envelope.set_cmd_id(0x20000046);
    world.cloud.gateway.SendToApps(cloudsim::EncodePdu(2, 769, 3, envelope.SerializeAsString()));
    ASSERT_TRUE(waitUntil([&] { return log.Contains("cannot find this session client clientid = 999"); }, 2000ms));
    // 4 s of the SDK's time, longer than the 3 s to a reconnect, so a dropped connection would
    // show as a second login.
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(world.cloud.gateway.AppLogins(), 1);
    EXPECT_EQ(platformStatus(world.sdk), 0);

    // 16 + 16384 + 1 = 16401 bytes. The drop is seen from outside as a second login at the
    // gateway.
    world.cloud.gateway.SendToApps(cloudsim::EncodeHeader(16401, 7, 4000, 2) + body + "x");
    ASSERT_TRUE(waitUntil([&] { return world.cloud.gateway.AppLogins() == 2; }, 3000ms));
    EXPECT_TRUE(log.Contains("read header too large, length = 16401"));
    // The push of the first login is already recorded, hence the wait for two.
    EXPECT_TRUE(world.handler.WaitForPush({kLogin}, 60000ms, 2));
}

TEST(Gateway, TransparentAndNotifyAnswersReachTheHandler)
{
    CloudWorld world(noDevice());
    ASSERT_TRUE(world.Start());
    world.cloud.gateway.SetNotifyContent("{\"notice\":\"n1\"}");
    ASSERT_NE(world.StartSdk(), nullptr);
    // Command 33 comes back with the text it was sent, while 115 is answered with the content set
    // above.
    EXPECT_EQ(world.sdk->SendCommAsyncRequest("WDX0123456789", 33u, "{\"echo\":7}"), 0);
    EXPECT_TRUE(world.handler.WaitForPush({"{\"echo\":7}"}, 60000ms));
    EXPECT_EQ(world.sdk->SendCommAsyncRequest("WDX0123456789", 115u, "{\"notify_type\":2,\"timestamp\":9}"), 0);
    EXPECT_TRUE(world.handler.WaitForPush({"{\"notice\":\"n1\"}"}, 60000ms));
    // Without notify_type the request is refused at the call itself, and no answer is to be waited
    // for.
    EXPECT_EQ(world.sdk->SendCommAsyncRequest("WDX0123456789", 115u, "{\"timestamp\":9}"), -1);
}

TEST(Gateway, ThreeUnansweredHeartbeatsTakeTheConnectionDownWithItsSessions)
{
    CloudWorld world(noDevice(20));
    ASSERT_TRUE(world.Start());
    ASSERT_NE(world.StartSdk(), nullptr);
    GlobalResourceSingleton* resources = GlobalResourceSingleton::GetInstance();
    std::string command = CloudWorld::Command("WDX0123456789", "cmd_get_stream_info", "\"channel_id\":2");
    // The return value is left unchecked because the first command to a device just makes its
    // session; the session is what this test needs.
    world.sdk->SendCommAsyncRequest("WDX0123456789", command.c_str());
    EXPECT_EQ(resources->SessionCount(), 1u);
    // Answered heartbeats keep it up.
    ASSERT_TRUE(waitUntil([&] { return world.cloud.gateway.Count(1793) >= 2; }, 5000ms));
    EXPECT_EQ(world.cloud.gateway.AppLogins(), 1);
    // From here the heartbeats, message type 1793, still arrive and are counted but get no answer.
    world.cloud.gateway.SetHeartbeatSilent(true);
    int before = world.cloud.gateway.Count(1793);
    ASSERT_TRUE(waitUntil([&] { return world.cloud.gateway.AppLogins() == 2; }, 8000ms));
    // Exactly three go unanswered before the connection is given up. The second login above proves
    // that the drop has happened by the time this is counted.
    EXPECT_EQ(world.cloud.gateway.Count(1793) - before, 3);
    // The new login does not bring the old session back; the next command to that device has to
    // make one again.
    EXPECT_EQ(resources->SessionCount(), 0u);
}

TEST(Gateway, AttemptsComeThreeTicksApartForFourThenTenAndAnAnswerResetsThePace)
{
    CloudWorld world(noDevice(10));
    ASSERT_TRUE(world.Start());
    // The gateway closes the connection on each login without answering, so no answer resets the
    // pacing while the gaps are measured.
    world.cloud.gateway.SetLoginMode(GatewayService::LOGIN_HANG_UP);
    ASSERT_NE(world.StartSdk(false), nullptr);
    // Seven attempts give the six gaps checked below.
    ASSERT_TRUE(waitUntil([&] { return world.cloud.gateway.AppLoginTimes().size() >= 7; }, 8000ms));
    // The refusals are queued before the mode changes, so the first answered attempts are the two
    // refused ones and the third is accepted.
    world.cloud.gateway.QueueLoginResults({11, 11});
    world.cloud.gateway.SetLoginMode(GatewayService::LOGIN_ANSWER);
    ASSERT_TRUE(world.handler.WaitForPush({kLogin}, 60000ms));
    std::vector<int64_t> t = world.cloud.gateway.AppLoginTimes();
    ASSERT_GE(t.size(), 9u);
    // 3 s after each of the first four attempts, 10 s after the fifth and
    // sixth (in the SDK's time, ten times faster).
    for (size_t i = 1; i <= 6; ++i) {
        // Gap 4 is expected at 300 ms and may lie between 240 and 700; gap 5 is expected at 1000
        // ms and may lie between 940 and 1500.
        int64_t expected = i <= 4 ? 300 : 1000;
        EXPECT_GE(t[i] - t[i - 1], expected - 60) << i;
        EXPECT_LE(t[i] - t[i - 1], i <= 4 ? 700 : 1500) << i;
    }
    // An answer, even a refusal, resets the pacing: the attempt after the
    // first answered one was already due 10 s later, the one after the
    // second comes 3 s on.
    size_t last = t.size() - 1;
    EXPECT_GE(t[last - 1] - t[last - 2], 940);
    EXPECT_GE(t[last] - t[last - 1], 240);
    EXPECT_LE(t[last] - t[last - 1], 700);
}

// queried tells whether the service can count queries in this mode; while it is down none reach
// it, so the test skips the count.
struct RegionCase {
    RegionService::Mode mode;
    bool queried;
    const char* name;
};

// GoogleTest finds this overload by the argument's type and prints the case by its name instead of
// as raw bytes.
void PrintTo(const RegionCase& c, std::ostream* out) { *out << c.name; }

class RegionRetries : public ::testing::TestWithParam<RegionCase> {};

TEST_P(RegionRetries, AFailedQueryIsRepeatedEveryTickUntilTheServiceAnswers)
{
    CloudWorld world(noDevice());
    ASSERT_TRUE(world.Start());
    world.cloud.region.SetMode(GetParam().mode);
    ASSERT_NE(world.StartSdk(false), nullptr);
    // 8 s of the SDK's time. With a tick of 3 s, queries fall at about 0, 300 and 600 ms, which
    // gives the lower bound of 3; the upper bound of 10 rules out a retry loop without a pause.
    std::this_thread::sleep_for(800ms);
    EXPECT_EQ(world.handler.Count({"\"type\":\"login\""}), 0);
    // No login request may go out, since the gateway's address is learned from the region answer.
    EXPECT_EQ(world.cloud.gateway.Count(261), 0);
    if (GetParam().queried) {
        EXPECT_GE(world.cloud.region.Queries(), 3);
        EXPECT_LE(world.cloud.region.Queries(), 10);
    }
    world.cloud.region.SetMode(RegionService::ANSWER);
    EXPECT_TRUE(world.handler.WaitForPush({kLogin}, 60000ms));
}

// The last argument supplies the test name suffixes, which GoogleTest requires to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Faults, RegionRetries,
                         ::testing::Values(RegionCase{RegionService::DOWN, false, "down"},
                                           RegionCase{RegionService::GARBAGE_JSON, true, "garbage"},
                                           RegionCase{RegionService::BAD_FLAG, true, "bad_flag"}),
                         [](const ::testing::TestParamInfo<RegionCase>& info) { return info.param.name; });

TEST(Gateway, TheSdkObjectIsMadeOnceAndAnewAfterItsDestruction)
{
    // Clears an instance that an earlier test in the same process may have left, so that first is
    // newly made.
    TarvellSdkInterface::DestroySdkImpl();
    TarvellSdkInterface* first = TarvellSdkInterface::GetSdkImpl();
    EXPECT_EQ(TarvellSdkInterface::GetSdkImpl(), first);
    TarvellSdkInterface::DestroySdkImpl();
    EXPECT_EQ(TarvellSdkInterface::_sdk_instance, nullptr);
    // Destroying the SDK object also takes down the global resources, so a pointer got from
    // GetInstance must not be kept across it. The second pointer is compared with null and not
    // with first, as the allocator may reuse the address.
    EXPECT_EQ(GlobalResourceSingleton::Instance(), nullptr);
    TarvellSdkInterface* second = TarvellSdkInterface::GetSdkImpl();
    EXPECT_NE(second, nullptr);
    TarvellSdkInterface::DestroySdkImpl();
}

// The facade starts the SDK and stops it at once when no region host is
// set: the ground and the LAN search go, and a later start is whole again.
TEST(Gateway, AStartWithoutLoginIsStoppedAtOnceAndStartsAgain)
{
    // Declared outside the loop so that it outlives both SDK instances that are given its address.
    cloud_test::RecordingHandler handler;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        TarvellSdkInterface* sdk = TarvellSdkInterface::GetSdkImpl();
        ASSERT_EQ(sdk->SdkInit(&handler), 0);
        ASSERT_NE(GlobalResourceSingleton::Instance(), nullptr);
        // -1 is the status without a platform login; after a successful one it is 0.
        EXPECT_EQ(platformStatus(sdk), -1);
        std::string devices;
        sdk->GetLocalDevices(devices);
        // With no device found the result is still a complete JSON object with an empty list, not
        // an empty string.
        EXPECT_EQ(devices, "{\"devices\":[]}");
        TarvellSdkInterface::DestroySdkImpl();
        EXPECT_EQ(GlobalResourceSingleton::Instance(), nullptr);
    }
}

}  // namespace
