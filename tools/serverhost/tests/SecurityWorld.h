// The server host as a client and an attacker meet it: a seeded database
// with two simulated devices, an operator "viewer" that holds rights on the
// first device's channel only, and a plain socket client that may be bound
// to any loopback address and sends whatever bytes it is given.
#pragma once

#include <ConfigStore.h>
#include <DeviceSim.h>
#include <MariaDbFixture.h>
#include <RawTarvelClient.h>
#include <ServerProcess.h>
#include <Stowbase.h>
#include <TarvelProtocol/TarvelProtocol.h>
#include <TarvelTestClient.h>
#include <qd/QdBase.h>
#include <qd/QdEnums.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <string>
#include <vector>

namespace security_testing {

using wardex_testing::ReceivedPacket;

using RawClient = wardex_testing::RawTarvelClient;
using wardex_testing::Login;
using wardex_testing::LoginAnswer;

class SecurityWorld : public ::testing::Test {
protected:
    static constexpr const char* kViewer = "viewer";
    static constexpr const char* kViewerPassword = "viewer-pass-1";

    void SetUp() override
    {
        ASSERT_TRUE(m_database.ready()) << "no test database (is the mariadb fixture running?)";
        m_device.Settings().syntheticFrameSize = 2000;
        ASSERT_TRUE(m_device.Start());
        wardex_testing::ServerOptions options;
        options.extraArgs = {"--devices", "2"};
        options.environment = m_serverEnvironment;
        ASSERT_TRUE(m_server.Start(m_database, m_device.Port(), options)) << m_server.Output();
        const auto& s = m_database.settings();
        stowbase::DB_CONNECTION_PROPERTY property(s.host, static_cast<int>(s.port), s.user, s.password,
                                                  m_database.name(), 5, 10, true, true);
        ASSERT_EQ(stowbase::Stowbase::Initialize(property), 1);
        m_stowbase = true;

        std::vector<__tagQdDeviceParam> devices;
        std::vector<__tagQdChannelParam> channels;
        ASSERT_TRUE(sharedata::ConfigStore::devices(nullptr, devices));
        ASSERT_TRUE(sharedata::ConfigStore::channels(nullptr, channels));
        for (const auto& device : devices) {
            bool own = device.port == m_device.Port();
            (own ? m_ownDevice : m_otherDevice) = qd::readText(device.guid);
        }
        for (const auto& channel : channels) {
            std::string device = qd::readText(channel.deviceGuid);
            (device == m_ownDevice ? m_ownChannel : m_otherChannel) = qd::readText(channel.guid);
        }
        ASSERT_FALSE(m_ownChannel.empty() || m_otherChannel.empty());
        AddViewer();
    }
    void TearDown() override
    {
        if (m_stowbase)
            stowbase::Stowbase::Cleanup();
    }

    // An operator with live and playback rights on the first device's channel.
    void AddViewer()
    {
        __tagQdUserInfo user;
        qd::zeroFill(user);
        qd::writeText(user.guid, "7A0E0000-0000-4000-8000-00000000A11E");
        qd::writeText(user.userName, kViewer);
        qd::writeText(user.password, kViewerPassword);
        user.userType = QD_USER_OPERATOR;
        qd::writeText(user.rights.userGuid, qd::readText(user.guid));
        user.rights.ViewLive = user.rights.ViewBrowse = 1;
        ASSERT_EQ(sharedata::ConfigStore::writeUsers(dev_req_add_user_info, &user, 1), 0);
        __tagQdUserChannelRights rights;
        qd::zeroFill(rights);
        qd::writeText(rights.guid, "7A0E0000-0000-4000-8000-0000000041C7");
        qd::writeText(rights.userGuid, qd::readText(user.guid));
        qd::writeText(rights.channelGuid, m_ownChannel);
        rights.Access = rights.VideoLive = rights.VideoBrowse = 1;
        ASSERT_EQ(sharedata::ConfigStore::writeChannelRights(dev_req_add_channel_rights, &rights, 1), 0);
    }

    // A client logged in from the given address; its token.
    std::string LoggedIn(RawClient& client, const std::string& user, const std::string& password,
                         const std::string& from = "127.0.0.1")
    {
        EXPECT_TRUE(client.Connect(m_server.Port(), from));
        LoginAnswer answer = Login(client, user, password);
        EXPECT_EQ(answer.code, 0) << user;
        return answer.token;
    }

    // The host's environment beside the usual, set before SetUp.
    std::vector<std::string> m_serverEnvironment;
    testing_support::ScratchDatabase m_database;
    devicesim::DeviceSim m_device;
    wardex_testing::ServerProcess m_server;
    bool m_stowbase = false;
    std::string m_ownDevice;
    std::string m_otherDevice;
    std::string m_ownChannel;
    std::string m_otherChannel;
};

} // namespace security_testing
