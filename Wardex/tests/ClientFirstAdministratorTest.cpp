// The first administrator of a fresh installation, made through the
// client's login dialog against a server host that seeded nothing: the
// dialog offers it only for a user table read as empty, writes the user,
// its rights and its private view, and logs in with it.
#include "ClientWorldTest.h"
#include "ConfigDatabase.h"
#include "LoginDialogDriver.h"

#include <ClientProcess.h>
#include <ConfigStore.h>
#include <DeviceSimProcess.h>
#include <LayoutStore.h>
#include <MariaDbFixture.h>
#include <ServerProcess.h>
#include <XvfbServer.h>

#include <qd/QdBase.h>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using wardex_testing::ClientProcess;
using wardex_testing::LoginDialogDriver;
using wardex_testing::LoginInput;

namespace {

// Nothing of the login history is read in first-login mode, so the login
// goes to the default server.
const int kDefaultServerPort = 6858;
// The notice above the fields moves them down in first-login mode.
const int kFirstLoginUserFieldY = 143;
const int kUserFieldY = 121;
const char* const kChief = "chief";
const char* const kChiefPassword = "Chief-pass-7";
const int kChannels = 2;

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value of key in [section] of an INI text; empty when absent.
std::string iniValue(const std::string& text, const std::string& section, const std::string& key)
{
    std::istringstream lines(text);
    std::string line;
    bool inSection = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.front() == '[') {
            inSection = line == "[" + section + "]";
            continue;
        }
        if (inSection && line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return {};
}

bool loopbackPortFree(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool free = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return free;
}

std::vector<uint8_t> bytes(const uint8_t* first, size_t count)
{
    return std::vector<uint8_t>(first, first + count);
}

class ClientFirstAdministratorTest : public ClientWorldTest {
protected:
    void SetUp() override
    {
        if (!loopbackPortFree(kDefaultServerPort))
            GTEST_SKIP() << "127.0.0.1:" << kDefaultServerPort << " is in use by another program";
        ClientWorldTest::SetUp();
        if (!worldReady())
            return;
        ASSERT_TRUE(m_config.ready());
        addDevice();
        startDevice();
        if (HasFatalFailure())
            return;
        driveDialogs();
    }

    // The server seeds nothing: the user table stays as the test left it.
    void startServerAndClient()
    {
        wardex_testing::ServerOptions unseeded;
        unseeded.seed = false;
        unseeded.port = kDefaultServerPort;
        ASSERT_TRUE(m_server.Start(m_database, m_device.Port(), unseeded)) << m_server.Output();
        ASSERT_TRUE(m_client->useServer("127.0.0.1:" + std::to_string(m_server.Port())));
        ASSERT_TRUE(m_client->start());
    }

    void findDialog()
    {
        m_dialog = m_client->window(LoginDialogDriver::kDialogTitle, 120s);
        ASSERT_NE(m_dialog, 0u) << m_client->errorOutput();
    }

    // A device of two channels and no user at all, as an installation
    // whose devices came before its first administrator.
    void addDevice()
    {
        __tagQdDeviceParam device;
        qd::zeroFill(device);
        qd::writeText(device.guid, "5b0e4f7c-1d2a-4c3b-8e9f-0a1b2c3d4e5f");
        qd::writeText(device.name, "Simulated device");
        device.vendor = QD_VENDER_QUENDRA;
        device.channelCount = kChannels;
        std::vector<__tagQdChannelParam> channels;
        for (int number = 0; number < kChannels; ++number) {
            __tagQdChannelParam channel;
            qd::zeroFill(channel);
            const std::string guid = "c0ffee00-0000-4000-8000-00000000000" + std::to_string(number);
            qd::writeText(channel.guid, guid);
            qd::writeText(channel.deviceGuid, qd::readText(device.guid));
            qd::writeText(channel.name, "Simulated device_" + std::to_string(number + 1));
            channel.number = number;
            channel.kind = 200;
            qd::writeText(channel.guid2, guid);
            channels.push_back(channel);
            m_channelGuids.insert(guid);
        }
        ASSERT_EQ(0, sharedata::ConfigStore::writeDevices(1, &device, 1, channels.data(), kChannels));
    }

    std::vector<__tagQdUserInfo> users()
    {
        std::vector<__tagQdUserInfo> found;
        sharedata::ConfigStore::users(405, nullptr, found);
        return found;
    }

    std::string count(const std::string& rowsOf)
    {
        return m_database.scalar("SELECT COUNT(*) AS n FROM " + rowsOf, "n");
    }

    std::string params() const { return readFile(m_client->folder() + "/params.ini"); }

    LoginInput chief() const
    {
        LoginInput input(kChief, kChiefPassword);
        input.repeat = kChiefPassword;
        return input;
    }

    wardex_testing::ConfigDatabase m_config{m_database};
    unsigned long m_dialog = 0;
    std::set<std::string> m_channelGuids;
};

TEST_F(ClientFirstAdministratorTest, AnEmptyUserTableAddsTheAdministratorWhoThenLogsIn)
{
    ASSERT_TRUE(m_client->watchPageCalls());
    startServerAndClient();
    findDialog();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(m_client->screenshot(m_dialog, "first-login-dialog").empty());
    EXPECT_EQ("true", iniValue(params(), "userData", "showGuide"));

    ASSERT_TRUE(m_driver->typeLogin(m_dialog, chief(), "first-login-typed", kFirstLoginUserFieldY));
    ASSERT_NE(m_client->window(LoginDialogDriver::kMainTitle, 120s), 0u) << m_client->log();
    EXPECT_FALSE(m_client->screenshot(0, "first-login-main-window").empty());
    EXPECT_EQ(std::vector<std::string>{}, m_client->messageBoxes());

    const std::vector<__tagQdUserInfo> stored = users();
    ASSERT_EQ(1u, stored.size());
    const __tagQdUserInfo& user = stored.front();
    const std::string guid = qd::readText(user.guid);
    EXPECT_EQ(kChief, qd::readText(user.userName));
    EXPECT_EQ(1, user.userType);
    EXPECT_EQ(guid, qd::readText(user.rights.userGuid));
    EXPECT_EQ(std::vector<uint8_t>(6, 1), bytes(&user.rights.SharedViews, 6));

    __tagQdUserChannelRights key;
    qd::zeroFill(key);
    qd::writeText(key.userGuid, guid);
    std::vector<__tagQdUserChannelRights> rights;
    ASSERT_TRUE(sharedata::ConfigStore::channelRights(&key, rights));
    std::set<std::string> channels;
    std::set<std::string> records;
    for (const auto& r : rights) {
        channels.insert(qd::readText(r.channelGuid));
        records.insert(qd::readText(r.guid));
        EXPECT_EQ(std::vector<uint8_t>(19, 1), bytes(&r.Access, 19));
    }
    EXPECT_EQ(m_channelGuids, channels);
    EXPECT_EQ(static_cast<size_t>(kChannels), records.size());

    std::vector<__tagQdViewGroupInfo> groups;
    ASSERT_TRUE(sharedata::LayoutStore::viewGroups(guid, groups));
    ASSERT_EQ(1u, groups.size());
    EXPECT_EQ("Private", qd::readText(groups.front().name));
    EXPECT_EQ(3, groups.front().viewGroupType);
    CClientViewGroup tree;
    ASSERT_TRUE(sharedata::LayoutStore::readViewGroup(qd::readText(groups.front().guid), tree));
    ASSERT_EQ(1u, tree.groups.size());
    ASSERT_EQ(1u, tree.views.size());
    EXPECT_EQ("Default(2x2)", qd::readText(tree.views.front().name));
    EXPECT_EQ(1, static_cast<int>(tree.views.front().layoutType));
    ASSERT_EQ(4u, tree.items.size());
    std::set<int> cells;
    for (const auto& item : tree.items) {
        cells.insert(item.itemNumber);
        EXPECT_EQ("", qd::readText(item.channelGuid));
    }
    EXPECT_EQ((std::set<int>{0, 1, 2, 3}), cells);
    // The first run's guide: the main window opens device management and
    // marks the guide as shown; on a loaded machine the page may take a
    // while to build.
    bool guided = false;
    for (int i = 0; i < 600 && !guided; ++i) {
        guided = m_client->pageCalls().find("page 8 init") != std::string::npos;
        if (!guided)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string output = m_client->errorOutput();
    EXPECT_TRUE(guided) << "device management did not open; the client's output ends:\n"
                        << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    // The guide is marked as shown right after the page opened.
    for (int i = 0; i < 100 && iniValue(params(), "userData", "showGuide") != "false"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ("false", iniValue(params(), "userData", "showGuide"));
}

TEST_F(ClientFirstAdministratorTest, ARefusedUserWriteLeavesNoRightsAndTheNextAddWorks)
{
    ASSERT_LE(0, m_database.admin().Execute(m_database.name(),
                                            "CREATE TRIGGER refuse_users BEFORE INSERT ON userinfo FOR EACH ROW "
                                            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'no new users'"));
    startServerAndClient();
    findDialog();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(m_driver->typeLogin(m_dialog, chief(), "refused-typed", kFirstLoginUserFieldY));
    EXPECT_EQ("Information\tAdd user failed!", m_driver->answerBox(0, 120s, "refused-box"));
    EXPECT_TRUE(users().empty());
    EXPECT_EQ("0", count("userrights"));
    EXPECT_EQ("0", count("usercameras"));
    // The view group written before the user stays.
    EXPECT_EQ("1", count("viewgroupinfo WHERE Name='Private'"));

    // Still in first-login mode with Add enabled: once the database takes
    // users, the same fields add the administrator.
    ASSERT_LE(0, m_database.admin().Execute(m_database.name(), "DROP TRIGGER refuse_users"));
    ASSERT_TRUE(m_driver->typeLogin(m_dialog, chief(), "retried-typed", kFirstLoginUserFieldY));
    ASSERT_NE(m_client->window(LoginDialogDriver::kMainTitle, 120s), 0u) << m_client->log();
    EXPECT_EQ(1u, users().size());
    EXPECT_EQ(std::to_string(kChannels), count("usercameras"));
    EXPECT_EQ("2", count("viewgroupinfo WHERE Name='Private'"));
}

TEST_F(ClientFirstAdministratorTest, AnUnreadableUserTableOffersNoFirstLogin)
{
    ASSERT_LE(0, m_database.admin().Execute(m_database.name(), "RENAME TABLE userinfo TO userinfo_away"));
    startServerAndClient();
    ASSERT_FALSE(HasFatalFailure());
    // Said while the dialog is built, before it shows.
    EXPECT_EQ("Information\tThe configuration database cannot be read.",
              m_driver->answerBox(0, 120s, "unreadable-box"));
    findDialog();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(m_client->screenshot(m_dialog, "unreadable-dialog").empty());
    EXPECT_EQ("", iniValue(params(), "userData", "showGuide"));

    // No repeat field to fill: Return is an ordinary login, not an
    // administrator's password check; the server cannot verify it and says
    // so rather than call the password wrong.
    ASSERT_TRUE(m_driver->typeLogin(m_dialog, LoginInput(kChief, kChiefPassword), "unreadable-typed", kUserFieldY));
    EXPECT_EQ("Information\tUnexpected Error,Code:10",
              m_driver->answerBox(1, 120s, "unreadable-login-box"));
    EXPECT_EQ(m_client->window(LoginDialogDriver::kMainTitle, 0ms), 0u);
}

} // namespace
