// A logged-in client for the device management tests: its device tree
// filled through the client's test seam, its writes going to a scratch
// database of the MariaDB fixture as the user's own account, the client SDK
// over the test plug-ins,
// and default device users in a folder of the test's own.
#pragma once

#include "DeviceTestSupport.h"

#include "ClientContent.h"
#include "SdkTestSupport.h"
#include "mariadb/MariaDbFixture.h"
#include "mariadb/OwnAccount.h"

#include <YqLogic.h>

#include <sharedata/CSystemInfo.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace device_test {

// The logged-in user of the tests: of that type, with the management right
// as asked.
inline void logInAs(CClientContent& content, int type, bool managementRight)
{
    qd::writeText(content.user.guid, "user-1");
    qd::writeText(content.user.userName, "admin");
    content.user.userType = type;
    content.user.rights.ManagementAccess = managementRight ? 1 : 0;
}

inline __tagQdDeviceNetParam foundDevice(const std::string& address, int channels, int type = QD_DEVICE_TYPE_IPC)
{
    __tagQdDeviceNetParam net;
    qd::zeroFill(net);
    net.vendor = QD_VENDER_QUENDRA;
    net.deviceType = static_cast<__enumQdDeviceType>(type);
    qd::writeText(net.address, address);
    qd::writeText(net.mac, "mac-" + address);
    qd::writeText(net.name, "Cam " + address);
    qd::writeText(net.userName, "admin");
    qd::writeText(net.password, "found-secret");
    net.port = 6858;
    net.port2 = 554;
    net.channelCount = channels;
    return net;
}

class DeviceWorld : public ::testing::Test {
protected:
    // The password of the logged-in user's own database account.
    static constexpr const char* kPassword = "device pages";

    void SetUp() override
    {
        ASSERT_TRUE(m_db.ready()) << "no test database (is the mariadb fixture running?)";
        connectDatabase();
        ASSERT_EQ(0, m_sdk.initResult());
        const CClientContent loaded = content();
        ASSERT_TRUE(testing_support::storeUser(m_db, loaded.user));
        ASSERT_TRUE(testing_support::useOwnAccount(m_db, qd::readText(loaded.user.userName), kPassword));
        m_client = std::make_unique<yqtest::TestClient>(loaded);
    }
    void TearDown() override
    {
        YqLogic::instance()->unInit();
        m_client.reset();
        CSystemInfo::ReleaseInstence();
    }

    // One server, the devices the test names, a user who may manage them.
    virtual CClientContent content()
    {
        CClientContent c = yqtest::deviceContent(0, 0);
        logInAs(c, QD_USER_ADMINISTRATOR, true);
        return c;
    }

    // As the client connects before its login; the login then switches to
    // the user's own account.
    void connectDatabase() { ASSERT_TRUE(testing_support::connectAsClient(m_db)); }
    std::string scalar(const std::string& sql) { return m_db.scalar(sql, "v"); }
    sdk_test::TestPluginControl& devicePlugin() { return m_sdk.plugin(sdk_test::TestRoute::Device); }

    DefaultUsersPlace m_users;
    testing_support::ScratchDatabase m_db;
    sdk_test::SdkRun m_sdk;
    std::unique_ptr<yqtest::TestClient> m_client;
};

} // namespace device_test
