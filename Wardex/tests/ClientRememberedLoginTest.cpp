// The logins the client remembers between runs: with a Secret Service on
// the session bus, a start after a crash logs in again by itself with the
// last login; without one nothing is remembered, neither in the store nor
// in any file of the client.
#include "ClientWorldTest.h"
#include "LoginDialogDriver.h"

#include <ClientProcess.h>
#include <DeviceSimProcess.h>
#include <MariaDbFixture.h>
#include <SecretServiceSession.h>
#include <ServerProcess.h>
#include <XvfbServer.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using wardex_testing::ClientProcess;
using wardex_testing::LoginDialogDriver;
using wardex_testing::LoginInput;

namespace {

const int kUserFieldY = 121;

// The text as Qt's data stream keeps strings: UTF-16, big-endian.
std::string utf16BigEndian(const std::string& ascii)
{
    std::string out;
    for (char c : ascii) {
        out += '\0';
        out += c;
    }
    return out;
}

// Every regular file below folder; symbolic links (the shared data folders
// of the program folder) are not followed.
void collectFiles(const std::string& folder, std::vector<std::string>& files)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            collectFiles(path, files);
        else if (S_ISREG(info.st_mode))
            files.push_back(path);
    }
    closedir(dir);
}

// The files below folder that hold the password in either encoding.
std::vector<std::string> filesHolding(const std::string& folder, const std::string& password)
{
    std::vector<std::string> files;
    collectFiles(folder, files);
    std::vector<std::string> holding;
    for (const std::string& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string content = bytes.str();
        if (content.find(password) != std::string::npos ||
            content.find(utf16BigEndian(password)) != std::string::npos)
            holding.push_back(path);
    }
    return holding;
}

class ClientRememberedLoginTest : public ClientWorldTest {
protected:
    void SetUp() override
    {
        ClientWorldTest::SetUp();
        if (!worldReady())
            return;
        startServer();
        if (HasFatalFailure())
            return;
        driveDialogs();
    }

    // A typed login up to the main window, then the program dies as in a
    // crash.
    void logInAndCrash(bool tickBoth)
    {
        ASSERT_TRUE(m_client->start());
        const unsigned long dialog = m_client->window(LoginDialogDriver::kDialogTitle, 120s);
        ASSERT_NE(dialog, 0u) << m_client->errorOutput();
        LoginInput input("admin", m_server.Password());
        input.tickBoth = tickBoth;
        ASSERT_TRUE(m_driver->typeLogin(dialog, input, "typed-login", kUserFieldY));
        ASSERT_NE(m_client->window(LoginDialogDriver::kMainTitle, 120s), 0u) << m_client->log();
        m_client->kill();
    }

};

TEST_F(ClientRememberedLoginTest, ACrashRestartLogsInByItselfWithTheSecretService)
{
    if (!wardex_testing::SecretServiceSession::installed())
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
    wardex_testing::SecretServiceSession secrets;
    ASSERT_TRUE(secrets.ready());
    m_client->addEnvironment("DBUS_SESSION_BUS_ADDRESS=" + secrets.busAddress());
    logInAndCrash(false);

    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(m_client->start({"crash_restart"}));
    const unsigned long dialog = m_client->window(LoginDialogDriver::kDialogTitle, 120s);
    ASSERT_NE(dialog, 0u) << m_client->errorOutput();
    const auto opened = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_client->screenshot(dialog, "crash-restart-dialog").empty());
    const unsigned long mainWindow = m_client->window(LoginDialogDriver::kMainTitle, 120s);
    const auto shown = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(shown - opened);
    ASSERT_NE(mainWindow, 0u) << m_client->log();
    RecordProperty("dialog_to_main_window_ms", static_cast<int>(elapsed.count()));
    std::printf("crash restart: main window %lld ms after the login dialog showed\n",
                static_cast<long long>(elapsed.count()));
    // The dialog waits 1500 ms from its construction, which comes after the
    // program's start; the login and the load come on top, as slow as the
    // machine is loaded.
    EXPECT_GE(shown - started, 1500ms);
    EXPECT_TRUE(m_client->messageBoxes().empty());
    EXPECT_FALSE(m_client->screenshot(0, "crash-restart-main-window").empty());
    EXPECT_EQ(std::vector<std::string>(), filesHolding(m_client->folder(), m_server.Password()));
}

TEST_F(ClientRememberedLoginTest, WithoutASecretServiceNothingIsRemembered)
{
    m_client->addEnvironment("DBUS_SESSION_BUS_ADDRESS=unix:path=" + m_client->folder() + "/runtime/no-bus-here");
    // Remember Password and Auto Login both ticked: still nothing to log in
    // with afterwards.
    logInAndCrash(true);

    const struct {
        const char* what;
        std::vector<std::string> arguments;
    } starts[] = {
        {"crash-restart", {"crash_restart"}},
        {"ordinary-start-with-auto-login", {}},
    };
    size_t shown = 0;
    for (const auto& start : starts) {
        SCOPED_TRACE(start.what);
        ASSERT_TRUE(m_client->start(start.arguments));
        ASSERT_NE(m_client->window(LoginDialogDriver::kDialogTitle, 120s), 0u) << m_client->errorOutput();
        // The automatic login runs, finds no password and says so.
        EXPECT_EQ("Information\tPassword is Invalid",
                  m_driver->answerBox(shown++, 120s, std::string("box-") + start.what));
        EXPECT_EQ(m_client->window(LoginDialogDriver::kMainTitle, 3s), 0u);
        m_client->kill();
    }
    EXPECT_EQ(std::vector<std::string>(), filesHolding(m_client->folder(), m_server.Password()));
}

} // namespace
