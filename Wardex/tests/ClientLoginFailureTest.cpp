// Logins the server or the rights refuse, typed into the client's login
// dialog against the real server host: each refusal shows its own text, and
// the same dialog takes the next attempt, up to a login that works.
#include "ClientWorldTest.h"
#include "ConfigDatabase.h"
#include "LoginDialogDriver.h"

#include <ClientProcess.h>
#include <ConfigStore.h>
#include <DeviceSimProcess.h>
#include <MariaDbFixture.h>
#include <ServerProcess.h>
#include <TarvelTestClient.h>
#include <XvfbServer.h>

#include <TarvelProtocol/TarvelProtocol.h>
#include <qd/QdBase.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

using namespace std::chrono_literals;
using wardex_testing::ClientProcess;
using wardex_testing::LoginDialogDriver;
using wardex_testing::LoginInput;

namespace {

// Drives one client through a table of refused logins and then a good one, all in a single dialog
// window. The fixture starts the server, adds a user with few rights and sets up the dialog
// driver. The test then walks the table: each case first puts the server in the state that causes
// its refusal, then types a login and compares the message box with the expected text. Cases build
// on the server state left by earlier ones, so their order matters.
const int kUserFieldY = 121;
const char* const kLimitedUser = "watcher";
const char* const kLimitedPassword = "watch-only-1";

class ClientLoginFailureTest : public ClientWorldTest {
protected:
    void SetUp() override
    {
        ClientWorldTest::SetUp();
        if (!worldReady())
            return;
        startServer();
        // A failed ASSERT inside startServer() only leaves that function, so the failure has to be
        // checked here before the database is written.
        if (HasFatalFailure())
            return;
        addLimitedUser();
        driveDialogs();
    }

    // A user of the seeded server who may use the shared and private views
    // and manage, but neither watch live, browse records nor set up.
    void addLimitedUser()
    {
        wardex_testing::ConfigDatabase config(m_database);
        ASSERT_TRUE(config.ready());
        QD_USER_INFO user;
        // Every right not set below stays 0; those zeros are what get this user refused despite a
        // correct password.
        qd::zeroFill(user);
        const char* const guid = "6d1f0a52-3c1e-4b7a-9e2d-5a8c0f7b1e11";
        qd::writeText(user.guid, guid);
        qd::writeText(user.userName, kLimitedUser);
        qd::writeText(user.password, kLimitedPassword);
        user.userType = QD_USER_OPERATOR;
        // The rights record carries the same guid as the user it belongs to.
        qd::writeText(user.rights.userGuid, guid);
        user.rights.SharedViews = user.rights.PrivateViews = user.rights.ManagementAccess = 1;
        EXPECT_EQ(0, sharedata::ConfigStore::writeUsers(401, &user, 1));
    }

    // Another operator's session, held open over its own connection.
    bool holdSession(wardex_testing::TarvelTestClient& other)
    {
        if (!other.Connect(m_server.Port()))
            return false;
        __tagQdDeviceParam login;
        qd::zeroFill(login);
        qd::writeText(login.userName, "admin");
        qd::writeText(login.password, m_server.Password());
        if (!other.SendEncoded([&](char* buffer, int size) {
                return tarvelprotocol::GetLoginReqEncode(&login, "127.0.0.1", 1, buffer, size);
            }))
            return false;
        wardex_testing::ReceivedPacket answer;
        if (!other.NextPacket(&answer, 5000))
            return false;
        // Starting at -1 means a reply that leaves the code unset cannot pass for success; the
        // decode runs before code is compared.
        int code = -1;
        int status = -1;
        return !tarvelprotocol::GetLoginRespTokenDecode(answer.document.get(), &code, &status).empty() && code == 0;
    }

};

TEST_F(ClientLoginFailureTest, EachRefusalShowsItsTextAndTheSameDialogLogsInAfterwards)
{
    // Declared outside the table because one case opens this session and the next closes it; it
    // must stay open while the login between them is refused.
    wardex_testing::TarvelTestClient other;
    wardex_testing::ServerOptions oneUser;
    oneUser.maxUsers = 1;
    const std::string admin = "admin";
    const struct {
        const char* what;
        std::function<void()> prepare;
        LoginInput input;
        std::string box;
    } cases[] = {
        {"wrong-password", [] {}, LoginInput(admin, m_server.Password() + "x"),
         "Information\tAuthenticate Failed,Please Check the User or Password"},
        {"no-live-browse-or-setup-right", [] {}, LoginInput(kLimitedUser, kLimitedPassword),
         "Warning\tThis user has been limited to use"},
        {"server-at-its-user-limit",
         [&] {
             // The limit is given at start, so the server is restarted with room for one user, and
             // holdSession() takes that place before the client tries.
             ASSERT_TRUE(m_server.Stop());
             ASSERT_TRUE(m_server.Start(m_database, m_device.Port(), oneUser)) << m_server.Output();
             ASSERT_TRUE(holdSession(other));
         },
         LoginInput(admin, m_server.Password()), "Information\tConnect Failed,Server Reject more Connections"},
        {"server-stopped",
         [&] {
             other.Disconnect();
             ASSERT_TRUE(m_server.Stop());
         },
         LoginInput(admin, m_server.Password()), "Information\tConnect Failed,Please Check the Address"},
    };

    ASSERT_TRUE(m_client->start());
    const unsigned long dialog = m_client->window(LoginDialogDriver::kDialogTitle, 120s);
    ASSERT_NE(dialog, 0u) << m_client->errorOutput();
    size_t shown = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        // An ASSERT in a prepare lambda returns from the lambda alone; without this check the
        // login would be typed against a half-prepared server.
        if (HasFatalFailure())
            return;
        const std::string name = std::string(c.what);
        ASSERT_TRUE(m_driver->typeLogin(dialog, c.input, "dialog-" + name, kUserFieldY));
        // shown is the index of the box expected next: 0 for the first case, 3 for the fourth,
        // leaving 4 after the loop.
        EXPECT_EQ(c.box, m_driver->answerBox(shown++, 120s, "box-" + name)) << m_client->log();
        EXPECT_EQ(m_client->window(LoginDialogDriver::kMainTitle, 0ms), 0u);
        // Connect is enabled again: the next case's Return reaches it.
        m_client->screenshot(dialog, "after-" + name);
    }

    // The last case left the server stopped; starting it without oneUser also drops the limit of
    // one user.
    ASSERT_TRUE(m_server.Start(m_database, m_device.Port())) << m_server.Output();
    ASSERT_TRUE(m_driver->typeLogin(dialog, LoginInput(admin, m_server.Password()), "dialog-working-login", kUserFieldY));
    const unsigned long mainWindow = m_client->window(LoginDialogDriver::kMainTitle, 120s);
    ASSERT_NE(mainWindow, 0u) << m_client->log();
    // Still four boxes, so the successful login raised none of its own.
    EXPECT_EQ(shown, m_client->messageBoxes().size());
    EXPECT_FALSE(m_client->screenshot(0, "main-window").empty());
}

} // namespace
