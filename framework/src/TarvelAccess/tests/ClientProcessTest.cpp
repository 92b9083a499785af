// The client's server session (CClient over the client SDK layer, routed to
// this plug-in) against the server host running as its own program.
#include "SdkTestSupport.h"

#include <DeviceSim.h>
#include <ServerProcess.h>
#include <TarvelTestClient.h>
#include <TarvelProtocol/TarvelProtocol.h>
#include <sharedata/CClient.h>

#include <algorithm>
#include <cstring>
#include <mutex>

using wardex_testing::ServerProcess;

namespace {

// Records what the client reports through its event callback. The mutex guards both vectors, since
// events may arrive while the test is reading them.
struct ClientEvents {
    std::mutex mutex;
    std::vector<int> types;
    std::vector<__tagQdAlarmData> alarms;

    static int Callback(__tagQdEventInfo* event, int, int, void* user)
    {
        auto* self = static_cast<ClientEvents*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->types.push_back(event->type);
        if (event->type == qd::plugin_event::Alarm && event->data != nullptr) {
            // Copied out, so the stored alarm does not depend on the event's buffer once the
            // callback has returned.
            __tagQdAlarmData alarm;
            std::memcpy(&alarm, event->data, sizeof(alarm));
            self->alarms.push_back(alarm);
        }
        return 0;
    }
    // Polls the whole history, so an event that came before the call counts as well, and a second
    // wait for the same type succeeds at once. The lock is taken anew for each look, which lets
    // Callback add events in between.
    bool WaitFor(int type, std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        return sdk_test::eventually(
            [&] {
                std::lock_guard<std::mutex> lock(mutex);
                return std::find(types.begin(), types.end(), type) != types.end();
            },
            timeout);
    }
    std::vector<int> Types()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return types;
    }
};

sdk_test::SdkOptions PluginOptions()
{
    sdk_test::SdkOptions options;
    options.server = testing_support::binDir() + "/libTarvelAccess.so";
    options.startTimeoutMs = 25000;
    options.requestTimeoutMs = 10000;
    return options;
}

class ClientProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_database.ready());
        m_device.Settings().syntheticFrameSize = 3000;
        ASSERT_TRUE(m_device.Start());
    }
    // Kept out of SetUp so that each test can first start the server with its own options.
    void StartClient()
    {
        m_sdk = std::make_unique<sdk_test::SdkRun>(PluginOptions());
        m_client = CClient::CreateInstence();
    }
    // Takes things down in the reverse order of use: the client logs out while the SDK and the
    // server still run, then the SDK goes, then the server, then the device. The client is null
    // when a test stopped before StartClient.
    void TearDown() override
    {
        if (m_client != nullptr) {
            m_client->LogoutServer();
            m_client->CleanupClientInfo();
            CClient::ReleaseInstence();
        }
        m_sdk.reset();
        m_server.Kill();
        m_device.Stop();
    }
    // Both port fields get the same value, so it does not matter which of them the login uses.
    __tagQdDeviceParam Login(const std::string& password, int port)
    {
        __tagQdDeviceParam login = sdk_test::serverRecord("client-process-key");
        qd::writeText(login.password, password);
        login.port = login.port2 = port;
        return login;
    }

    testing_support::ScratchDatabase m_database;
    devicesim::DeviceSim m_device;
    ServerProcess m_server;
    std::unique_ptr<sdk_test::SdkRun> m_sdk;
    CClient* m_client = nullptr;
};

} // namespace

// Walks through four login results: 8 for a wrong password, 2 for a port without a server, 22 when
// the session limit is used up and 7 for success.
TEST_F(ClientProcessTest, LoginCodes)
{
    wardex_testing::ServerOptions oneUser;
    oneUser.maxUsers = 1;
    ASSERT_TRUE(m_server.Start(m_database, m_device.Port(), oneUser)) << m_server.Output();
    StartClient();
    __tagQdDeviceParam wrong = Login("not-the-password", m_server.Port());
    EXPECT_EQ(m_client->LoginServer(&wrong), 8);
    // The password is right here, so the port alone makes this login fail.
    __tagQdDeviceParam nowhere = Login(m_server.Password(), wardex_testing::FreeLoopbackPort());
    EXPECT_EQ(m_client->LoginServer(&nowhere), 2);

    // Another client holds the only session the server allows.
    wardex_testing::TarvelTestClient other;
    ASSERT_TRUE(other.Connect(m_server.Port()));
    __tagQdDeviceParam record{};
    qd::writeText(record.userName, "admin");
    qd::writeText(record.password, m_server.Password());
    ASSERT_TRUE(other.SendEncoded(
        [&](char* b, int n) { return tarvelprotocol::GetLoginReqEncode(&record, "127.0.0.1", 1, b, n); }));
    wardex_testing::ReceivedPacket answer;
    ASSERT_TRUE(other.NextPacket(&answer, 5000));
    int code = -1;
    int status = -1;
    // The token is kept because the logout request further down has to name this session.
    std::string token = tarvelprotocol::GetLoginRespTokenDecode(answer.document.get(), &code, &status);
    ASSERT_EQ(code, 0);
    __tagQdDeviceParam right = Login(m_server.Password(), m_server.Port());
    EXPECT_EQ(m_client->LoginServer(&right), 22);

    ASSERT_TRUE(other.SendEncoded(
        [&](char* b, int n) { return tarvelprotocol::GetLogoutReqEncode("127.0.0.1", token, 2, b, n); }));
    // The logout answer is awaited before the retry, so that the login does not race the release
    // of the session. The same record that got 22 now gets 7.
    ASSERT_TRUE(other.NextPacket(&answer, 5000));
    EXPECT_EQ(m_client->LoginServer(&right), 7);
}

TEST_F(ClientProcessTest, LoadsTheDatabaseListsTakesAlarmsAndFollowsARestart)
{
    ASSERT_TRUE(m_server.Start(m_database, m_device.Port())) << m_server.Output();
    StartClient();
    __tagQdDeviceParam login = Login(m_server.Password(), m_server.Port());
    ASSERT_EQ(m_client->LoginServer(&login), 7);
    ClientEvents events;
    // Set before LoadClientInfo, because the load reports its progress through this callback.
    m_client->SetEventCallback(&ClientEvents::Callback, &events);
    ASSERT_EQ(m_client->LoadClientInfo(), 0);
    ASSERT_TRUE(events.WaitFor(201));
    // The comparison is exact: a missing, repeated or reordered event fails it. It is made after
    // 201 has arrived, since that event closes the sequence.
    EXPECT_EQ(events.Types(), (std::vector<int>{203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 201}));

    // What it holds is what the database holds: the device, found by its
    // channel's GUID (after its server, when the server's row names it).
    std::string channelGuid = m_database.scalar("SELECT Guid AS g FROM channel", "g");
    std::string deviceGuid = m_database.scalar("SELECT Guid AS g FROM device", "g");
    std::string channelName = m_database.scalar("SELECT DisplayName AS n FROM channel", "n");
    ASSERT_FALSE(channelGuid.empty());
    __tagQdDeviceParam devices[2];
    __tagQdChannelParam channel;
    int found = m_client->GetDeviceParam(channelGuid.c_str(), devices, 2, &channel);
    // The device is the last record filled: with 1 found it is devices[0], with 2 it is
    // devices[1], behind its server.
    ASSERT_GE(found, 1);
    EXPECT_EQ(qd::readText(devices[found - 1].guid), deviceGuid);
    EXPECT_EQ(qd::readText(channel.name), channelName);

    // The device's alarm, pushed until the server's alarm link has logged
    // in to the device, reaches the client as its alarm event.
    m_device.StartAlarmPushes(0, 200);
    ASSERT_TRUE(events.WaitFor(qd::plugin_event::Alarm));
    m_device.StopAlarmPushes(0);
    {
        // Pushes already under way may still add alarms after the stop, so the vector is read
        // under its lock.
        std::lock_guard<std::mutex> lock(events.mutex);
        ASSERT_FALSE(events.alarms.empty());
        EXPECT_EQ(qd::readText(events.alarms[0].channelGuid), channelGuid);
    }
    __tagQdAlarmData last;
    EXPECT_EQ(m_client->GetChannelLastAlarmData(channelGuid.c_str(), &last), 0);

    // Stopped and started again on its port: the notice shows, then hides.
    ASSERT_TRUE(m_server.Stop());
    ASSERT_TRUE(events.WaitFor(152));
    ASSERT_TRUE(m_server.Start(m_database, m_device.Port())) << m_server.Output();
    ASSERT_TRUE(events.WaitFor(151, std::chrono::seconds(30)));
    // WaitFor would accept a 151 from any time, so the order is checked separately by searching
    // for 151 from the first 152 onwards.
    std::vector<int> types = events.Types();
    auto stopped = std::find(types.begin(), types.end(), 152);
    EXPECT_NE(std::find(stopped, types.end(), 151), types.end());
}
