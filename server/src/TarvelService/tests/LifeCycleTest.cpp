// Start, stop and restart of the service, and its periodic lines.
#include "ServiceFixture.h"

#include <atomic>

using namespace servicetest;
using namespace tarvelprotocol;
using netservice_tarvel::ServiceClock;

namespace {

std::atomic<int64_t> g_clock{5000};
int64_t TestClock()
{
    return g_clock.load();
}

bool HeartbeatAnswered(wardex_testing::TarvelTestClient& client, unsigned int seq)
{
    std::vector<wardex_testing::ReceivedPacket> before;
    return client.PacketsBeforeHeartbeat(seq, &before) && before.empty();
}

class LifeCycle : public ServiceFixture {};

TEST_F(LifeCycle, RunningLinesComeEvery30And10SecondsOfTheClock)
{
    // The service made again on the test's clock.
    JwStopService(0);
    JwServiceCleanup(0);
    ServiceClock::SetSource(&TestClock);
    netservice_tarvel::OneToSomeMng::InitializeWith(std::make_unique<RecordingSome>(log));
    netservice_tarvel::OneToOneMng::InitializeWith(std::make_unique<RecordingOne>(log));
    ASSERT_EQ(JwServiceInitialize(0), 0);
    ASSERT_EQ(JwStartService(0, "127.0.0.1", port, 100), 0);
    // Lines are due once the clock is past the last line's time plus 29 s
    // (server) or 9 s (listener); the first line time is the start's.
    g_clock += 1000;
    ASSERT_TRUE(logs.WaitFor("tarvelservice running ........"));
    ASSERT_TRUE(logs.WaitFor("NetWorkAccess running ........"));
    size_t server = logs.Count("tarvelservice running");
    size_t listener = logs.Count("NetWorkAccess running");
    g_clock += 9;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(logs.Count("NetWorkAccess running"), listener);
    g_clock += 1;
    EXPECT_TRUE(logs.WaitFor("NetWorkAccess running", listener + 1));
    EXPECT_EQ(logs.Count("tarvelservice running"), server);
    g_clock += 20;
    EXPECT_TRUE(logs.WaitFor("tarvelservice running", server + 1));
}

TEST_F(LifeCycle, StartTwiceStopAndRestartKeepConnectionsAndSessions)
{
    // A second start changes nothing and names the first address.
    int otherPort = wardex_testing::FreeLoopbackPort();
    EXPECT_EQ(JwStartService(0, "127.0.0.1", otherPort, 5), 0);
    EXPECT_TRUE(logs.Contains("Server has start!ip:127.0.0.1,port:" + std::to_string(port)));

    auto client = Connect();
    log->SetResult("Login", 0);
    __tagQdDeviceParam login{};
    qd::writeText(login.userName, "u");
    ASSERT_TRUE(client->SendEncoded([&](char* b, int n) { return GetLoginReqEncode(&login, "127.0.0.1", 1, b, n); }));
    wardex_testing::ReceivedPacket answer;
    ASSERT_TRUE(client->NextPacket(&answer));
    int code = -1;
    int status = -1;
    std::string token = GetLoginRespTokenDecode(answer.document.get(), &code, &status);
    ASSERT_FALSE(token.empty());

    EXPECT_EQ(JwStopService(0), 0);
    EXPECT_EQ(JwStopService(0), 0);
    wardex_testing::TarvelTestClient refused;
    EXPECT_FALSE(refused.Connect(port));

    // A taken port fails the start; the service stays stopped.
    int taken = wardex_testing::FreeLoopbackPort();
    auto holder = libnetwork::TcpServer_Create();
    ASSERT_EQ(holder->Listen("127.0.0.1", taken), 0);
    EXPECT_EQ(JwStartService(0, "127.0.0.1", taken, 100), -1);
    EXPECT_TRUE(logs.Contains("Server start service failed!ip:127.0.0.1,port:" + std::to_string(taken)));
    EXPECT_FALSE(Server()->IsStarted());

    // On a new port: the old connection is served again, with its session.
    EXPECT_EQ(JwStartService(0, "127.0.0.1", otherPort, 100), 0);
    EXPECT_TRUE(HeartbeatAnswered(*client, 2));
    EXPECT_TRUE(Server()->Tokens()->ExistToken(token));
    EXPECT_EQ(Server()->Users()->UserCounter(), 1);
    wardex_testing::TarvelTestClient fresh;
    ASSERT_TRUE(fresh.Connect(otherPort));
    EXPECT_TRUE(HeartbeatAnswered(fresh, 1));

    // Clean-up closes every connection.
    EXPECT_EQ(JwStopService(0), 0);
    EXPECT_EQ(JwServiceCleanup(0), 0);
    EXPECT_TRUE(client->WaitClosed());
    EXPECT_TRUE(fresh.WaitClosed());
    EXPECT_EQ(JwStartService(0, "127.0.0.1", otherPort, 100), -1);
}

} // namespace
