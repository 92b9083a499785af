// How the server host ends when it cannot serve: malformed or out-of-range
// numbers refused with the usage text (exit 2), and the port-conflict
// marker in the home folder for an address in use, and only then.
#include <HeldPort.h>
#include <LoopbackPort.h>
#include <MariaDbFixture.h>
#include <ProgramRun.h>
#include <ServerProcess.h>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file, so callers first
// assert that the file exists or that the text is not empty.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// False for every failure of stat, not only for a missing file.
bool Exists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// A folder of the test's own, which is also the program's HOME.
std::string NewFolder()
{
    // mkdtemp writes the chosen name over the six X characters, so it needs a writable,
    // null-terminated copy and not the string itself. A failure gives an empty string, which each
    // test asserts against before building paths from it.
    std::string pattern = testing_support::workDir() + "/serverhost_start_XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    return mkdtemp(name.data()) != nullptr ? std::string(name.data()) : std::string();
}

// Replaces whatever the file held, so one path can serve case after case. An empty body leaves a
// [database] section without a single key.
void WriteIni(const std::string& path, const std::string& body)
{
    std::ofstream out(path);
    out << "[database]\n" << body;
}

std::string IniOf(const testing_support::ScratchDatabase& database)
{
    const auto& s = database.settings();
    return "host=" + s.host + "\nport=" + std::to_string(s.port) + "\nuser=" + s.user + "\npassword=" + s.password
        + "\nname=" + database.name() + "\n";
}

// A program that could not be started also keeps code -1, with empty output.
struct Ended {
    int code = -1;  // -1: killed after the time limit or by a signal
    std::string output;
};

// Runs the server host with HOME set to home until it ends by itself, for
// at most 15 s.
Ended RunToEnd(const std::string& home, std::vector<std::string> args)
{
    // The program's path and a default pid file go before the caller's arguments, so an option
    // left without its value at the end of a case stays last on the command line.
    args.insert(args.begin(), {testing_support::binDir() + "/serverhost", "--pid-file", home + "/serverhost.pid"});
    wardex_testing::ProgramOptions options;
    options.environment = {"HOME=" + home};
    // Both streams share one file, so a search of the output finds a message whichever stream it
    // was written to.
    options.outputFile = home + "/out.log";
    options.errorFile = options.outputFile;
    Ended ended;
    wardex_testing::ProgramRun program;
    if (!program.start(args, options))
        return ended;
    // The exit code is taken only when the wait saw the program end; after a timeout it stays -1,
    // which no test here accepts.
    if (program.wait(std::chrono::seconds(15)) != wardex_testing::ProgramRun::kNotExited)
        ended.code = program.exitCode();
    // The output is read after this, so that it also holds what a program that overran its time
    // wrote until it was stopped.
    program.stop();
    ended.output = ReadAll(options.outputFile);
    return ended;
}

TEST(StartFailure, BadNumbersAreRefusedWithTheUsage)
{
    std::string home = NewFolder();
    ASSERT_FALSE(home.empty());
    std::string ini = home + "/database.ini";
    // Each case breaks either the command line or the ini's port, never both, so the refusal can
    // have only one cause.
    struct Case {
        std::vector<std::string> args;
        std::string iniPort;  // empty: a valid ini
    };
    // The values include forms that a lenient parser such as strtol takes: leading space, plus
    // sign, trailing letters. With --device-port 65535 and two devices, each number is in range
    // alone, but the second device would get 65535 + 1 = 65536. Fisheye device 3 of 2 fails
    // because that index counts from 1.
    const Case cases[] = {
        {{"--port", "x"}, ""},
        {{"--port", "0"}, ""},
        {{"--port", "65536"}, ""},
        {{"--port", "80x"}, ""},
        {{"--port", " 80"}, ""},
        {{"--port", "+80"}, ""},
        {{"--port", ""}, ""},
        {{"--port", "99999999999999999999"}, ""},
        {{"--port"}, ""},
        {{"--max-users", "-1"}, ""},
        {{"--device-port", "0x10"}, ""},
        {{"--seed", "--devices", "0"}, ""},
        {{"--seed", "--device-channels", "257"}, ""},
        {{"--seed", "--devices", "2", "--fisheye-device", "3"}, ""},
        {{"--seed", "--device-port", "65535", "--devices", "2"}, ""},
        {{"--no-such-option"}, ""},
        {{"--seed", "--cloud-device-password-file", "/nonexistent/password"}, ""},
        {{"--seed", "--device-password", "123456"}, ""}, // a password only ever in a file
        {{}, "x"},
        {{}, "70000"},
        {{}, "3306 "},
    };
    for (const Case& c : cases) {
        // The brackets make empty and blank-padded arguments visible in a failure, as in
        // [--port][].
        std::string shown;
        for (const auto& arg : c.args)
            shown += "[" + arg + "]";
        SCOPED_TRACE(shown + " ini port [" + c.iniPort + "]");
        WriteIni(ini, "host=127.0.0.1\nport=" + (c.iniPort.empty() ? "3306" : c.iniPort) + "\npassword=p\n");
        std::vector<std::string> args = {"--database-ini", ini};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Ended ended = RunToEnd(home, args);
        EXPECT_EQ(ended.code, 2) << ended.output;
        EXPECT_NE(ended.output.find("usage: serverhost"), std::string::npos) << ended.output;
        // The refusal has to come before the host opens its port.
        EXPECT_EQ(ended.output.find("listening"), std::string::npos) << ended.output;
    }
}

TEST(StartFailure, TakenPortWritesTheMarker)
{
    testing_support::ScratchDatabase database;
    ASSERT_TRUE(database.ready());
    std::string home = NewFolder();
    ASSERT_FALSE(home.empty());
    WriteIni(home + "/database.ini", IniOf(database));
    // Keeps the port taken until the test ends, so it must outlive the run below.
    wardex_testing::HeldPort held;
    ASSERT_GT(held.port(), 0);
    std::string port = std::to_string(held.port());

    Ended ended = RunToEnd(home, {"--database-ini", home + "/database.ini", "--port", port, "--pictures", home,
                                  "--seed", "--admin-password-file", home + "/admin-password",
                                  "--storage-password-file", home + "/storage-password", "--device-port",
                                  std::to_string(wardex_testing::FreeLoopbackPort())});
    // Two checks are needed: 0 would be a normal end, and -1 would mean the host hung or never
    // started.
    EXPECT_NE(ended.code, 0) << ended.output;
    EXPECT_NE(ended.code, -1) << "it ended by itself: " << ended.output;
    EXPECT_NE(ended.output.find("127.0.0.1:" + port + " is in use"), std::string::npos) << ended.output;
    std::string marker = home + "/ServerPortExists.txt";
    ASSERT_TRUE(Exists(marker)) << ended.output;
    EXPECT_NE(ReadAll(marker).find("127.0.0.1:" + port), std::string::npos) << ReadAll(marker);
}

TEST(StartFailure, OtherFailuresWriteNoMarker)
{
    testing_support::ScratchDatabase database;
    ASSERT_TRUE(database.ready());
    std::string home = NewFolder();
    ASSERT_FALSE(home.empty());
    std::string good = home + "/good.ini";
    std::string unreachable = home + "/unreachable.ini";
    std::string empty = home + "/empty.ini";
    WriteIni(good, IniOf(database));
    WriteIni(unreachable, "host=127.0.0.1\nport=" + std::to_string(wardex_testing::FreeLoopbackPort())
                              + "\nuser=nobody\npassword=wrong\nname=none\n");
    WriteIni(empty, "");
    // A free port rules out a real conflict as the cause of a failure. The cases can share it
    // because each run has ended before the next begins.
    std::string free = std::to_string(wardex_testing::FreeLoopbackPort());
    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    // Each case has a single fault: a port where nothing is expected to listen, an ini with only
    // its section header, and an address whose last part, 300, exceeds 255.
    const Case cases[] = {
        {"a database that does not answer", {"--database-ini", unreachable, "--port", free, "--seed"}},
        {"no database settings", {"--database-ini", empty, "--port", free}},
        {"a listen address that is no address", {"--database-ini", good, "--port", free, "--address", "127.0.0.300"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--pictures", home, "--admin-password-file", home + "/admin-password",
                                 "--storage-password-file", home + "/storage-password"});
        Ended ended = RunToEnd(home, args);
        EXPECT_NE(ended.code, 0) << ended.output;
        EXPECT_NE(ended.code, -1) << "it ended by itself: " << ended.output;
        // The cases share one home and nothing deletes the marker between them, so a marker
        // written by one case fails the later ones too.
        EXPECT_FALSE(Exists(home + "/ServerPortExists.txt")) << ended.output;
        EXPECT_EQ(ended.output.find("in use"), std::string::npos) << ended.output;
    }
}

// The pid file's lock is what tells a running host: a second host on the
// same file that the holder does not leave within its wait ends before it
// serves, on another port as on the same one, and says which host holds it.
TEST(StartFailure, ASecondHostOnAHeldPidFileEndsSayingWhy)
{
    testing_support::ScratchDatabase database;
    ASSERT_TRUE(database.ready());
    std::string home = NewFolder();
    ASSERT_FALSE(home.empty());
    const std::string pidFile = home + "/serverhost.pid";
    wardex_testing::ServerProcess first;
    wardex_testing::ServerOptions options;
    options.pidFile = pidFile;
    ASSERT_TRUE(first.Start(database, wardex_testing::FreeLoopbackPort(), options)) << first.Output();
    // A copy of the holder's pid file, compared after each run to show that the refused host did
    // not rewrite it.
    const std::string holder = ReadAll(pidFile);
    ASSERT_FALSE(holder.empty());

    WriteIni(home + "/database.ini", IniOf(database));
    // On the free port only the pid file can stop the second host. On the first host's own port,
    // the missing marker shows that the pid file is checked before the port is tried.
    for (const std::string& port : {std::to_string(wardex_testing::FreeLoopbackPort()), std::to_string(first.Port())}) {
        SCOPED_TRACE(port);
        // The wait of 1 must stay well below the 15 s of RunToEnd, or the run would be cut off and
        // give -1. The pid file is named twice on this command line, both times with the same
        // path.
        Ended ended = RunToEnd(home, {"--database-ini", home + "/database.ini", "--port", port, "--pictures", home,
                                      "--pid-file", pidFile, "--holder-wait", "1"});
        // Code 1 sets this end apart from the 2 of a refused command line.
        EXPECT_EQ(ended.code, 1) << ended.output;
        EXPECT_NE(ended.output.find("runs already with " + pidFile), std::string::npos) << ended.output;
        EXPECT_EQ(ended.output.find("listening"), std::string::npos) << ended.output;
        EXPECT_FALSE(Exists(home + "/ServerPortExists.txt")) << ended.output;
        EXPECT_EQ(ReadAll(pidFile), holder);
    }
    // The first host must still be running and end in order after both attempts.
    EXPECT_TRUE(first.Stop());
}

} // namespace
