// The options page in the program, on a server host installed in the
// client's folder as the client's own service: the page opened from the
// tool bar shows the running host, stops it, shows each other status
// (stopped, no host installed, a pid file held by some other program, a
// port conflict the host left behind), starts and restarts it as the
// person presses the buttons, and the client logs in to the host it
// started itself. The configuration is exported, an import declined, then
// imported over a change, which puts the configuration back, restarts the
// host and the client. Screenshots of every status, box and of the overlay
// are kept.
#include "MainWindowTest.h"
#include "RecordIds.h"

#include <LogSecrets.h>
#include <Screenshot.h>
#include <ServerService.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using wardex_testing::Screenshot;
using wardex_testing::WidgetPlace;

namespace {

using namespace std::chrono_literals;

const char* const kButtons = "qt_msgbox_buttonbox/QPushButton";

class ClientOptionsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!worldReady())
            return;
        // The host the client controls: the built program linked into its
        // folder, which the service finds there.
        ASSERT_EQ(symlink((testing_support::binDir() + "/serverhost").c_str(), hostLink().c_str()), 0);
        // Beside it the host's own database settings, as on the server's
        // machine (an Operator's holds database.ini only).
        const std::string hostIni = m_client->folder() + "/server-database.ini";
        const auto& s = m_database.settings();
        std::ofstream(hostIni) << "[database]\nhost=" << s.host << "\nport=" << s.port << "\nuser=" << s.user
                               << "\npassword=" << s.password << "\nname=" << m_database.name() << "\n";
        ASSERT_EQ(chmod(hostIni.c_str(), 0600), 0);
        m_service = std::make_unique<ServerService>(m_client->folder());
        ASSERT_TRUE(m_device.Start({"--port", "0", "--channels", "1", "--frame-size", "1000"})) << m_device.Output();
        wardex_testing::ServerOptions options;
        options.extraArgs = {"--device-channels", "1"};
        options.pidFile = m_service->pidFilePath();
        ASSERT_TRUE(m_server.Start(m_database, m_device.Port(), options)) << m_server.Output();
        ASSERT_TRUE(m_client->useServer("127.0.0.1:" + std::to_string(m_server.Port())));
        // A host the client starts listens where the first one did.
        m_client->addEnvironment("WARDEX_SERVER_PORT=" + std::to_string(m_server.Port()));
        slowDumpTool();
        driveDialogs();
        watchPlaces();
        logIn();
    }

    void TearDown() override
    {
        if (m_service != nullptr)
            m_service->stop();
        MainWindowTest::TearDown();
    }

    // The dump tool takes two seconds longer, so that the overlay stays
    // long enough to be seen.
    void slowDumpTool()
    {
        const std::string tools = m_client->folder() + "/slow-tools";
        ASSERT_EQ(mkdir(tools.c_str(), 0700), 0);
        const std::string tool = tools + "/mariadb-dump";
        std::ofstream(tool) << "#!/bin/sh\nsleep 2\nexec /usr/bin/mariadb-dump \"$@\"\n";
        ASSERT_EQ(chmod(tool.c_str(), 0700), 0);
        const char* path = std::getenv("PATH");
        m_client->addEnvironment("PATH=" + tools + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
    }

    std::string hostLink() const { return m_client->folder() + "/serverhost"; }
    std::string marker() const { return m_client->folder() + "/home/ServerPortExists.txt"; }
    pid_t hostPid() const
    {
        std::ifstream in(m_service->pidFilePath());
        long pid = 0;
        in >> pid;
        return static_cast<pid_t>(pid);
    }

    void openPage()
    {
        WidgetPlace button;
        ASSERT_TRUE(waitFor("widget", "optionsBtn", "", &button)) << m_client->errorOutput();
        click(button);
        ASSERT_TRUE(waitFor("tab", "", "Options")) << m_client->errorOutput();
        ASSERT_TRUE(waitFor("widget", "pageHeaderText", "System Options")) << m_client->errorOutput();
    }

    // Waits for the status text, then keeps the screen.
    void expectStatus(const std::string& text, const std::string& shot)
    {
        ASSERT_TRUE(waitFor("widget", "serviceStatusText", text)) << text << "\n" << m_client->errorOutput();
        Screenshot::ofScreen(m_display.display(), shot);
    }

    void press(const char* name, const std::string& text)
    {
        WidgetPlace button;
        ASSERT_TRUE(waitFor("widget", name, text, &button)) << name << " " << text;
        click(button);
    }

    // Waits for a box holding text, keeps the screen and presses its
    // button.
    void answerBox(const std::string& text, const std::string& shot, const std::string& button = "OK")
    {
        const auto until = std::chrono::steady_clock::now() + kUiTime;
        bool shown = false;
        while (!shown && std::chrono::steady_clock::now() < until) {
            for (const std::string& box : m_client->messageBoxes())
                shown = shown || box.find(text) != std::string::npos;
            if (!shown)
                std::this_thread::sleep_for(100ms);
        }
        ASSERT_TRUE(shown) << text << "\n" << m_client->errorOutput();
        ASSERT_TRUE(waitFor("widget", "", text)) << text;
        WidgetPlace place;
        ASSERT_TRUE(waitFor("widget", kButtons, button, &place)) << button;
        Screenshot::ofScreen(m_display.display(), shot);
        click(place);
        ASSERT_TRUE(m_places->waitGone("widget", "", text, kUiTime)) << text;
    }

    // The file chooser of that title, its proposed file taken.
    void takeProposedFile(const std::string& title, const std::string& shot)
    {
        unsigned long chooser = m_client->window(title, kUiTime);
        ASSERT_NE(chooser, 0u) << title << "\n" << m_client->errorOutput();
        Screenshot::ofScreen(m_display.display(), shot);
        ASSERT_TRUE(m_input.focus(chooser));
        ASSERT_TRUE(m_input.key({"Return"}));
    }

    std::string sql(const std::string& statement) { return m_database.scalar(statement, "v"); }

    size_t boxesContaining(const std::string& text) const
    {
        size_t count = 0;
        for (const std::string& box : m_client->messageBoxes())
            count += box.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    std::unique_ptr<ServerService> m_service;
};

} // namespace

TEST_F(ClientOptionsTest, TheServiceIsStoppedStartedAndRestartedFromThePageAndEveryStatusShows)
{
    openPage();
    expectStatus("Is Running.", "options-running");
    const pid_t first = hostPid();
    ASSERT_GT(first, 0);

    press("startStopBtn", "Stop");
    expectStatus("Is Stoped.", "options-stopped");
    EXPECT_EQ(m_service->status(), ServerService::Stopped);

    // No host in the client's folder.
    ASSERT_EQ(std::rename(hostLink().c_str(), (hostLink() + ".away").c_str()), 0);
    expectStatus("No Service!", "options-no-service");
    ASSERT_EQ(std::rename((hostLink() + ".away").c_str(), hostLink().c_str()), 0);

    // The pid file held by a program that is not the host.
    {
        int fd = open(m_service->pidFilePath().c_str(), O_RDWR | O_TRUNC | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const std::string mine = std::to_string(getpid()) + "\n";
        ASSERT_EQ(write(fd, mine.data(), mine.size()), static_cast<ssize_t>(mine.size()));
        ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
        expectStatus("Service Error!", "options-service-error");
        close(fd);
    }
    expectStatus("Is Stoped.", "options-stopped-again");

    // The marker of a host that found its port taken: one box, then gone.
    std::ofstream(marker()) << "127.0.0.1:" << m_server.Port() << "\n";
    answerBox("Service failed to start, modify the service port", "options-port-conflict-box");
    EXPECT_FALSE(std::ifstream(marker()).good());
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(boxesContaining("modify the service port"), 1u);

    press("startStopBtn", "Start");
    expectStatus("Is Running.", "options-started");
    const pid_t started = hostPid();
    EXPECT_NE(started, first);
    EXPECT_EQ(m_service->status(), ServerService::Running);

    press("restartBtn", "Restart");
    const auto until = std::chrono::steady_clock::now() + 120s;
    while (hostPid() == started && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(100ms);
    EXPECT_NE(hostPid(), started) << "a new host after the restart";
    expectStatus("Is Running.", "options-restarted");
    EXPECT_EQ(boxesContaining("Service Failed"), 0u);

    // The client's own host serves a fresh login.
    ASSERT_TRUE(m_client->stop());
    logIn();

    wardex_testing::LogSecrets secrets;
    secrets.addSecret("the administrator's password", m_server.Password());
    secrets.addSecret("the database password", m_database.settings().password);
    secrets.addSecret("the pre-login password", m_database.prelogin().password);
    wardex_testing::allowRecordIds(m_database, secrets);
    EXPECT_GE(secrets.addLogFolder(m_client->folder()), 2);
    EXPECT_TRUE(secrets.findings().empty()) << secrets.report();
}

TEST_F(ClientOptionsTest, AnExportedConfigurationIsImportedBackAfterADeclinedImportAndTheClientRestarts)
{
    openPage();
    expectStatus("Is Running.", "transfer-running");
    const std::string camera = sql("SELECT DisplayName AS v FROM channel LIMIT 1");
    ASSERT_FALSE(camera.empty());
    const std::string backup = m_client->folder() + "/home/BackupData.sql";

    press("exportDataBtn", "Export Data");
    takeProposedFile("Export Configuration", "export-file-chooser");
    ASSERT_TRUE(waitFor("widget", "", "Export Configuration...")) << m_client->errorOutput();
    Screenshot::ofScreen(m_display.display(), "export-overlay");
    answerBox("Export Configuration Success!", "export-success-over-overlay");
    struct stat info {};
    ASSERT_EQ(stat(backup.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "it holds device passwords and user hashes";
    EXPECT_EQ(boxesContaining("Restart"), 0u) << "an export restarts nothing";
    const pid_t host = hostPid();

    // Declined: nothing happens.
    press("importDataBtn", "Import Data");
    answerBox("This action will overwrite the current data and restart program,are you sure?", "import-question", "No");
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(m_client->running()) << "a declined import keeps the client";
    EXPECT_EQ(hostPid(), host) << "and the service";
    EXPECT_EQ(m_client->restartedCopy(0s), 0);

    ASSERT_GE(m_database.admin().Execute(m_database.name(), "UPDATE channel SET DisplayName = 'Changed meanwhile'"), 0);
    press("importDataBtn", "Import Data");
    answerBox("This action will overwrite the current data and restart program,are you sure?",
              "import-question-yes", "Yes");
    takeProposedFile("Import Configuration", "import-file-chooser");
    answerBox("Import Configuration Success!", "import-success-over-overlay");

    // The loop ended with 773: the program starts itself again.
    EXPECT_EQ(m_client->wait(120s), 0) << m_client->log();
    const pid_t copy = m_client->restartedCopy(120s);
    ASSERT_NE(copy, 0);
    EXPECT_EQ(wardex_testing::ClientProcess::commandLine(copy),
              (std::vector<std::string>{m_client->programPath(), "user_restart"}));
    EXPECT_NE(m_client->window(wardex_testing::LoginDialogDriver::kDialogTitle, 120s), 0u);
    Screenshot::ofScreen(m_display.display(), "import-client-restarted");
    EXPECT_EQ(sql("SELECT DisplayName AS v FROM channel LIMIT 1"), camera);
    EXPECT_EQ(m_service->status(), ServerService::Running);
    EXPECT_NE(hostPid(), host) << "the service was restarted after the commit";
    EXPECT_EQ(boxesContaining("Failed"), 0u);
    m_client->killCopies();
}
