// A person's login into the client and log-out from it, against the server
// host and the simulated device as the run script starts them: the login
// dialog, the main window, and the restart a log-out asks for, twice.
#include "ClientWorldTest.h"

#include <WindowLookup.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using wardex_testing::ClientProcess;

namespace {

const char* const kLoginTitle = "Connect to Server";
const char* const kMainTitle = "Wardex";
const char* const kQuestionTitle = "Question";
// The user field inside the fixed-size login dialog.
const int kUserFieldX = 420;
const int kUserFieldY = 121;

class ClientLoginTest : public ClientWorldTest {
protected:
    void SetUp() override
    {
        ClientWorldTest::SetUp();
        if (worldReady())
            startServer();
    }

    // Clicks into the user field (the Connect button has the focus), types
    // over what the history put there, then the password in the next field,
    // and presses Return, as a person does.
    void typeLogin(unsigned long dialog, const std::string& shotPrefix)
    {
        ASSERT_TRUE(m_input.focus(dialog));
        ASSERT_TRUE(m_input.click(dialog, kUserFieldX, kUserFieldY));
        ASSERT_TRUE(m_input.key({"ctrl+a"}));
        ASSERT_TRUE(m_input.type("admin"));
        ASSERT_TRUE(m_input.key({"Tab", "ctrl+a"}));
        ASSERT_TRUE(m_input.type(m_server.Password()));
        EXPECT_FALSE(m_client->screenshot(dialog, shotPrefix + "-dialog").empty());
        ASSERT_TRUE(m_input.key({"Return"}));
        // The load after the login is short here: a few frames of it, until
        // the main window is up.
        for (int frame = 0; frame < 6; ++frame) {
            EXPECT_FALSE(m_client->screenshot(0, shotPrefix + "-progress-" + std::to_string(frame)).empty());
            if (m_client->window(kMainTitle, 0ms) != 0)
                break;
        }
    }

    // Clicks the log-out button at the window's top right corner and says
    // Ok to the question.
    void logOut(unsigned long mainWindow, const std::string& shotName)
    {
        wardex_testing::WindowLookup lookup(m_display.display());
        wardex_testing::WindowGeometry place;
        ASSERT_TRUE(lookup.geometry(mainWindow, place));
        ASSERT_TRUE(m_input.click(mainWindow, place.width - 8, 7));
        unsigned long question = lookup.find(kQuestionTitle, 120s);
        ASSERT_NE(question, 0u);
        EXPECT_FALSE(m_client->screenshot(0, shotName).empty());
        ASSERT_TRUE(m_input.focus(question));
        ASSERT_TRUE(m_input.key({"Return"}));
    }

    // The restarted copy: its only argument, and a login that waits for
    // the person.
    pid_t expectRestartedCopy()
    {
        pid_t copy = m_client->restartedCopy(120s);
        EXPECT_NE(copy, 0);
        if (copy == 0)
            return 0;
        std::vector<std::string> expected{m_client->programPath(), "user_restart"};
        EXPECT_EQ(ClientProcess::commandLine(copy), expected);
        EXPECT_NE(m_client->window(kLoginTitle, 120s), 0u) << m_client->errorOutput();
        // No automatic login after a log-out: the dialog waits.
        EXPECT_EQ(m_client->window(kMainTitle, 3s), 0u);
        return copy;
    }

    wardex_testing::XdoTool& m_input = m_seat.input;
};

TEST_F(ClientLoginTest, ATypedLoginShowsTheMainWindowAndLogOutRestartsTwice)
{
    ASSERT_TRUE(m_client->start());
    unsigned long dialog = m_client->window(kLoginTitle, 120s);
    ASSERT_NE(dialog, 0u) << m_client->errorOutput();
    typeLogin(dialog, "first");
    unsigned long mainWindow = m_client->window(kMainTitle, 120s);
    ASSERT_NE(mainWindow, 0u) << m_client->log();
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(m_client->screenshot(0, "first-main-window").empty());

    logOut(mainWindow, "first-log-out-question");
    EXPECT_EQ(m_client->wait(120s), 0) << m_client->log();
    pid_t copy = expectRestartedCopy();
    ASSERT_NE(copy, 0);

    dialog = m_client->window(kLoginTitle, 120s);
    typeLogin(dialog, "second");
    mainWindow = m_client->window(kMainTitle, 120s);
    ASSERT_NE(mainWindow, 0u) << m_client->log();
    EXPECT_FALSE(m_client->screenshot(0, "second-main-window").empty());
    logOut(mainWindow, "second-log-out-question");
    EXPECT_EQ(m_client->waitCopy(copy, 120s), 0);
    pid_t next = expectRestartedCopy();
    EXPECT_NE(next, copy);
}

} // namespace
