// The server service beside the client, with the real server host: what the
// status says for each state of the pid file, starts and stops that reach
// only the host and report only what happened, the host of a rebuild and the
// one the run script starts; the time stamps of the log helpers.
#include "ServiceWorld.h"

#include <ServerService.h>
#include <ServiceControl.h>

#include <gtest/gtest.h>

#include <regex>

namespace {

using namespace service_test;

// Uses the shared world as it is; the name only groups these tests.
class ServiceControlTest : public ServiceWorld {};

TEST_F(ServiceControlTest, AHostIsSeenStartedOnceAndStoppedAndOnlyItHearsOfIt)
{
    const std::string folder = install();
    ASSERT_FALSE(folder.empty());
    ServerService service(folder);
    EXPECT_EQ(service.status(), ServerService::Stopped) << "no pid file";

    // Seeding runs a host of its own with this pid file. Its password is used later to log in to
    // the host that the service starts.
    const std::string password = seed(service.pidFilePath());
    ASSERT_FALSE(password.empty());
    // Read while the seeder runs, to tell its process from the host started later.
    const pid_t seeder = pidIn(service.pidFilePath());
    EXPECT_EQ(service.status(), ServerService::Running) << "a host started through the link";

    EXPECT_TRUE(service.stop());
    EXPECT_EQ(service.status(), ServerService::Stopped);
    EXPECT_TRUE(processGone(seeder));
    // The file alone therefore says nothing about a running host: the status also depends on
    // whether its lock is held.
    EXPECT_EQ(pidIn(service.pidFilePath()), seeder) << "the file stays, and reads stopped";
    EXPECT_TRUE(service.stop()) << "a stopped service needs nothing";

    // A descriptor of the client's own that the host must not inherit.
    const std::string secretFile = folder + "/client-only";
    // Opened without the close-on-exec flag, so an ordinary fork and exec would hand it on to the
    // host.
    int leak = open(secretFile.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(leak, 0);
    ASSERT_TRUE(service.start());
    // Closed only after the start, as it has to be open at the moment the host is launched.
    close(leak);
    EXPECT_EQ(service.status(), ServerService::Running);
    const pid_t host = pidIn(service.pidFilePath());
    EXPECT_NE(host, seeder);
    EXPECT_TRUE(logsIn(password)) << readFile(service.logPath());

    // As leader of its own session the host is detached from the client's terminal.
    EXPECT_EQ(getsid(host), host) << "a session of its own";
    const std::vector<std::string> args = commandLine(host);
    // The whole command line is compared: the database settings are passed as a file name, because
    // other processes can read a command line.
    EXPECT_EQ(args, (std::vector<std::string>{folder + "/serverhost", "--pid-file", service.pidFilePath(),
                                              "--database-ini", folder + "/server-database.ini"}));
    for (const std::string& arg : args)
        EXPECT_EQ(arg.find(m_database.settings().password), std::string::npos);
    EXPECT_EQ(openFiles(host).count(secretFile), 0u);

    EXPECT_TRUE(service.start()) << "running already";
    EXPECT_EQ(pidIn(service.pidFilePath()), host) << "and not started twice";

    EXPECT_TRUE(service.stop());
    EXPECT_EQ(service.status(), ServerService::Stopped);
    EXPECT_TRUE(processGone(host));
}

TEST_F(ServiceControlTest, FilesThatNameNoRunningHostAreNeverSignalled)
{
    const std::string folder = install();
    ASSERT_FALSE(folder.empty());
    ServerService service(folder);
    // Three seconds for each wait, so that a call which wrongly waits for a host does not hold up
    // the table.
    service.setWaits(3000, 3000);
    // A live process that has nothing to do with the service, whose pid goes into the files below.
    Sleeper other;
    // The held flag says whether the pid file's lock is taken during the row. Without the lock the
    // text is stale whatever it names; with it, a text that doesn't lead to the host is an error.
    struct Case {
        const char* what;
        std::string text;
        bool held;
        ServerService::Status status;
    };
    const Case cases[] = {
        {"a stale file naming a live process", std::to_string(other.pid()) + "\n", false, ServerService::Stopped},
        {"an empty stale file", "", false, ServerService::Stopped},
        {"a held lock naming another program", std::to_string(other.pid()) + "\n", true, ServerService::Error},
        {"a held lock naming this test", std::to_string(getpid()) + "\n", true, ServerService::Error},
        {"a held lock naming no pid", "serverhost\n", true, ServerService::Error},
        {"a held lock on an empty file", "", true, ServerService::Error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared outside the branch, so that the lock is held until the end of the row and
        // released before the next.
        std::unique_ptr<HeldPidFile> lock;
        if (c.held) {
            lock = std::make_unique<HeldPidFile>(service.pidFilePath(), c.text);
            ASSERT_TRUE(lock->held());
        } else {
            writeFile(service.pidFilePath(), c.text);
        }
        EXPECT_EQ(service.status(), c.status);
        EXPECT_EQ(CheckServiceStatus("Orvane_Server"), ServerService::NotInstalled)
            << "the functions ask about the tests' own folder, which holds no server host";
        // Start is tried in the Error rows only. The folder holds a real host program, and in a
        // Stopped row a start would launch it.
        if (c.status == ServerService::Error) {
            EXPECT_FALSE(service.stop());
            EXPECT_FALSE(service.start()) << "a service that cannot be told is not started";
            EXPECT_EQ(readFile(service.pidFilePath()), c.text) << "no host came";
        }
        // Checked in every row, including those whose file names this very process.
        EXPECT_TRUE(other.untouched());
    }

    // With no program in the folder even a stop fails, while stopping an installed service that is
    // already stopped succeeds.
    ServerService missing(newFolder("service_empty"));
    EXPECT_EQ(missing.status(), ServerService::NotInstalled);
    EXPECT_FALSE(missing.start());
    EXPECT_FALSE(missing.stop());
}

TEST_F(ServiceControlTest, AHostThatCannotListenFailsTheStartAndLeavesThePortMarker)
{
    const std::string folder = install();
    ASSERT_FALSE(folder.empty());
    // Holds the port for the whole test, so the host finds it taken however soon it tries.
    HeldPort held;
    ASSERT_GT(held.port(), 0);
    // Set before the start, so that the new host finds the port in its environment.
    setenv("WARDEX_SERVER_PORT", std::to_string(held.port()).c_str(), 1);
    ServerService service(folder);
    // Long enough that only the host's own end can fail the start in time.
    service.setWaits(120000, 15000);
    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(service.start());
    // The limit is below the 120 seconds allowed for a start, so a start that merely ran out of
    // time can't pass.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 100s) << "the end was seen, not waited out";
    EXPECT_EQ(service.status(), ServerService::Stopped);
    EXPECT_TRUE(exists(m_home + "/ServerPortExists.txt")) << readFile(service.logPath());
    EXPECT_NE(readFile(service.logPath()).find("in use"), std::string::npos) << readFile(service.logPath());
}

TEST_F(ServiceControlTest, AHostWhoseProgramARebuildReplacedIsStillSeenAndStopped)
{
    const std::string folder = install(true);
    ASSERT_FALSE(folder.empty());
    // Seeds the database without the service's pid file; the seeder is stopped next, so the only
    // host left is the one the service starts.
    ASSERT_FALSE(seed("").empty());
    ASSERT_TRUE(m_seeder.Stop());
    ServerService service(folder);
    ASSERT_TRUE(service.start()) << readFile(service.logPath());
    const pid_t host = pidIn(service.pidFilePath());
    // Replaces the program's file while the host runs from the old one.
    copyProgram(folder);
    // readlink writes no terminating null, so the buffer starts as zeros and one byte is held
    // back.
    char running[4096] = {};
    ASSERT_GT(readlink(("/proc/" + std::to_string(host) + "/exe").c_str(), running, sizeof(running) - 1), 0);
    // Linux adds this mark to the link of a program whose file is gone. It proves that the case
    // has been set up, and that the link no longer equals the program's path.
    ASSERT_NE(std::string(running).find(" (deleted)"), std::string::npos) << running;
    EXPECT_EQ(service.status(), ServerService::Running);
    EXPECT_TRUE(service.start());
    EXPECT_EQ(pidIn(service.pidFilePath()), host);
    EXPECT_TRUE(service.stop());
    EXPECT_TRUE(processGone(host));
}

// The run script starts the host from the built folder with nothing but its
// port and its database settings: its pid file is the one the client's folder there
// is asked about.
TEST_F(ServiceControlTest, AHostStartedAsTheRunScriptStartsItIsSeenAndStopped)
{
    // This is the real built folder. If a host is already in use there the test is skipped, as it
    // would otherwise stop that host.
    ServerService built(testing_support::binDir());
    if (built.status() != ServerService::Stopped)
        GTEST_SKIP() << "a server host of a run uses the built folder";
    const std::string folder = install();
    ASSERT_FALSE(folder.empty());
    wardex_testing::ProgramRun run;
    wardex_testing::ProgramOptions options;
    options.outputFile = m_home + "/run-host.log";
    options.errorFile = options.outputFile;
    // No pid file is named, so the host has to choose by itself the one that the service object
    // reads.
    ASSERT_TRUE(run.start({"setsid", testing_support::binDir() + "/serverhost", "--port", std::to_string(m_port),
                           "--database-ini", folder + "/server-database.ini", "--pictures", m_home},
                          options));
    bool seen = false;
    // Polls for up to 20 seconds, 400 times 50 ms, and leaves without a further sleep once the
    // host is seen.
    for (int i = 0; i < 400 && !seen; ++i) {
        seen = built.status() == ServerService::Running;
        if (!seen)
            std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(seen) << readFile(options.outputFile);
    EXPECT_TRUE(built.stop());
    EXPECT_EQ(built.status(), ServerService::Stopped);
    EXPECT_EQ(run.wait(10s), 0) << readFile(options.outputFile);
}

TEST(ServiceLog, TimeStampsAreLocalTimeBetweenAngleBracketsAndLinesAreAppendedBare)
{
    std::regex layout(R"(<(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})>)");
    // 19 characters of date and time and two brackets make the 21 expected, and the last byte is
    // for the null.
    char stamp[22] = {};
    // The clock is read before and after the call, so the stamp must lie between the two, both
    // ends included.
    std::time_t before = std::time(nullptr);
    EXPECT_EQ(get_local_time(stamp), 21);
    std::time_t after = std::time(nullptr);
    // The matches point into the stamp buffer, which has to stay unchanged while they are read.
    std::cmatch parts;
    ASSERT_TRUE(std::regex_match(stamp, parts, layout)) << stamp;
    std::tm read{};
    // std::tm counts years from 1900 and months from 0.
    read.tm_year = std::stoi(parts[1]) - 1900;
    read.tm_mon = std::stoi(parts[2]) - 1;
    read.tm_mday = std::stoi(parts[3]);
    read.tm_hour = std::stoi(parts[4]);
    read.tm_min = std::stoi(parts[5]);
    read.tm_sec = std::stoi(parts[6]);
    // Lets mktime work out whether daylight saving time applies, since the stamp doesn't say.
    read.tm_isdst = -1;
    std::time_t when = std::mktime(&read);
    EXPECT_GE(when, before);
    EXPECT_LE(when, after);

    const std::string folder = newFolder("service_log");
    const std::string path = folder + "/log.txt";
    write_log_file(path.c_str(), "a");
    write_log_file(path.c_str(), "b");
    // The second stamp follows the first text directly: no newline is written between entries.
    EXPECT_TRUE(std::regex_match(readFile(path), std::regex(R"(<[-0-9: ]{19}>a<[-0-9: ]{19}>b)"))) << readFile(path);
    // A log that can't be opened is passed over without an error, and the missing folders are not
    // created.
    write_log_file((folder + "/no/such/folder").c_str(), "c");
    EXPECT_FALSE(exists(folder + "/no"));

    EXPECT_EQ(AddService("Orvane_Server", ""), 1);
    EXPECT_EQ(RemoveService("Orvane_Server"), 1);
}

// Different names and results for the three calls show that each one reaches its own function and
// hands back its answer unchanged.
TEST(ServiceControlSeam, CallersTestsPutTheirOwnAnswersInPlaceOfEachCall)
{
    std::string checked;
    std::string started;
    std::string stopped;
    setServiceManager({
        [&](const char* name) {
            checked = name;
            return 4;
        },
        [&](const char* name) {
            started = name;
            return 0;
        },
        [&](const char* name) {
            stopped = name;
            return 1;
        }});
    EXPECT_EQ(CheckServiceStatus("a"), 4);
    EXPECT_EQ(StartSevice("b"), 0);
    EXPECT_EQ(StopSevice("c"), 1);
    EXPECT_EQ(checked, "a");
    EXPECT_EQ(started, "b");
    EXPECT_EQ(stopped, "c");

    // Each empty function restores the real call: the tests' folder holds no
    // server host, so nothing can be started or stopped there.
    setServiceManager({[](const char*) { return 3; }, {}});
    // Only the check is replaced at this point; the two calls after it go to the real functions
    // and fail.
    EXPECT_EQ(CheckServiceStatus("a"), 3);
    EXPECT_EQ(StartSevice("b"), 0);
    EXPECT_EQ(StopSevice("c"), 0);
    setServiceManager({});
    // Status 1 is the missing service, so the check is the real one again.
    EXPECT_EQ(CheckServiceStatus("a"), 1);
}

} // namespace
