// The client program started as a person starts it: on a private X server,
// in a program folder of its own, against a scratch database.
#include "ClientWorldTest.h"

#include <ClientProcess.h>
#include <LoopbackPort.h>
#include <MariaDbFixture.h>
#include <XdoTool.h>
#include <XvfbServer.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using wardex_testing::ClientProcess;

namespace {

const char* const kLoginTitle = "Connect to Server";
const char* const kBusyTitle = "Ruruv Avarodi Rorure";

bool exists(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

class ClientStartTest : public ClientWorldTest {
protected:
    ClientStartTest() : ClientWorldTest("1280x800x24") {}

    // The guard's socket: the program's temporary folder is its own.
    std::string guardSocket() const { return m_client->folder() + "/tmp/Wardex_Client"; }

    // A second start in the same folder must be refused with the box.
    void expectRefused(const std::string& shotName)
    {
        ClientProcess second(m_display.display(), m_client->folder());
        ASSERT_TRUE(second.start());
        unsigned long box = second.window(kBusyTitle, 120s);
        ASSERT_NE(box, 0u) << second.errorOutput();
        EXPECT_FALSE(second.screenshot(0, shotName).empty());
        wardex_testing::XdoTool input(m_display.display());
        ASSERT_TRUE(input.focus(box));
        ASSERT_TRUE(input.key({"Return"}));
        // main returns -1, which the parent sees as 255.
        EXPECT_EQ(second.wait(120s), 255);
    }

};

TEST_F(ClientStartTest, ASecondStartIsRefusedWhileTheFirstRuns)
{
    ASSERT_TRUE(m_client->start());
    ASSERT_NE(m_client->window(kLoginTitle, 120s), 0u) << m_client->errorOutput();
    EXPECT_TRUE(exists(guardSocket()));

    expectRefused("second-start-box");
    EXPECT_TRUE(m_client->running());
    // The refused start leaves the first one's guard alone.
    expectRefused("third-start-box");
    EXPECT_TRUE(m_client->running());
}

TEST_F(ClientStartTest, ACrashedInstancesSocketIsClearedByTheNextStart)
{
    ASSERT_TRUE(m_client->start());
    ASSERT_NE(m_client->window(kLoginTitle, 120s), 0u) << m_client->errorOutput();
    m_client->kill();
    ASSERT_TRUE(exists(guardSocket()));
    // A file of the server's name in the working folder is not the
    // program's to remove.
    std::string bystander = testing_support::workDir() + "/Wardex_Client";
    { std::ofstream(bystander) << "not a socket"; }

    ASSERT_TRUE(m_client->start());
    ASSERT_NE(m_client->window(kLoginTitle, 120s), 0u) << m_client->errorOutput();
    EXPECT_TRUE(m_client->running());
    EXPECT_TRUE(exists(bystander));
    std::remove(bystander.c_str());
    // The new start guards again.
    expectRefused("after-crash-box");
}

TEST_F(ClientStartTest, ACrashRestartHasNoGuard)
{
    ASSERT_TRUE(m_client->start({"crash_restart"}));
    ASSERT_NE(m_client->window(kLoginTitle, 120s), 0u) << m_client->errorOutput();
    EXPECT_FALSE(exists(guardSocket()));

    ClientProcess plain(m_display.display(), m_client->folder());
    ASSERT_TRUE(plain.start());
    // Not refused: it gets as far as its own login and stays.
    EXPECT_EQ(plain.wait(5s), wardex_testing::ProgramRun::kNotExited) << plain.errorOutput();
    EXPECT_TRUE(exists(guardSocket()));
    EXPECT_TRUE(m_client->running());
}

// Every way the database can be out of reach ends the program with 0 and
// one log line that names where it looked, never the password.
TEST_F(ClientStartTest, AnUnusableDatabaseEndsTheProgramQuietly)
{
    const std::string password = "Pw-" + std::to_string(getpid()) + "-never-logged";
    const int closedPort = wardex_testing::FreeLoopbackPort();
    const struct {
        const char* what;
        std::string ini;
        std::string named;
    } cases[] = {
        {"nobody listens", "[database]\nhost=127.0.0.1\nport=" + std::to_string(closedPort) +
                               "\nuser=tarvel\npassword=" + password + "\nname=nowhere\n",
         "Port: " + std::to_string(closedPort) + " User: tarvel Database: nowhere"},
        {"wrong password", "[database]\nhost=" + m_database.settings().host + "\nport=" +
                               std::to_string(m_database.settings().port) + "\nuser=tarvel\npassword=" + password +
                               "\nname=" + m_database.name() + "\n",
         "Database: " + m_database.name()},
        {"no password", "[database]\nport=4000\n", "Host: 127.0.0.1 Port: 34144"},
        {"port not a number", "[database]\nport=44x\npassword=" + password + "\n", "Port: 34144"},
        {"port out of range", "[database]\nport=70000\npassword=" + password + "\n", "Port: 34144"},
        {"no file", "", "database.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove((m_client->folder() + "/Wardex.log").c_str());
        if (c.ini.empty())
            m_client->removeDatabaseIni();
        else
            ASSERT_TRUE(m_client->writeDatabaseIni(c.ini));
        ASSERT_TRUE(m_client->start());
        EXPECT_EQ(m_client->wait(120s), 0) << m_client->errorOutput();
        std::string log = m_client->log();
        // At level 700, from main.
        size_t line = log.find("[700] main: Connect to database failed.");
        ASSERT_NE(line, std::string::npos) << log;
        EXPECT_NE(log.find(c.named, line), std::string::npos) << log;
        EXPECT_NE(log.find("Start Wardex IP:  Port: 0"), std::string::npos) << log;
        EXPECT_EQ(log.find(password), std::string::npos);
        EXPECT_EQ(m_client->errorOutput().find(password), std::string::npos);
    }
    EXPECT_EQ(m_client->window(kLoginTitle, 0ms), 0u);
}

} // namespace
