/*
 * Drives the log's entry points as a client would and reads back what reached the file, the
 * capture hook or standard error. A file test points the process-wide log at a file in a folder of
 * its own, writes, flushes and checks the lines it reads back. Sink, prefix and hook outlive a
 * test, so each one that reads a file names it first, and a hook is taken out before the locals it
 * refers to are gone. Tests that need a log nobody has used yet run as death tests in a restarted
 * process.
 */
#include <Logsmith/Logsmith.h>

#include <TestPaths.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder because ctest may run them at once.
fs::path freshFolder()
{
    // Null outside a running test, so this may only be called from a test body. The folder is
    // named after the test alone, without its suite, so two tests of one name would share it.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path folder = fs::path(testing_support::workDir()) / "logsmith" / info->name();
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::vector<std::string> readLines(const fs::path& file)
{
    // A file that cannot be opened gives no lines, which callers notice by the count. A blank line
    // counts as an entry, but the break that ends the file adds none.
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Groups: 1 the level, 2 the function, 3 the text. The anchor on the bracket means that a line
// with a prefix does not match.
const std::regex kLineShape(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] \[(\d+)\] (\w+): (.*)$)");

}  // namespace

TEST(Logsmith, WritesEveryLevelWithTheLevelShown)
{
    fs::path file = freshFolder() / "app.log";
    ASSERT_EQ(Jw_Set_Log_File(file.c_str(), 10485760, 20, ""), 0);
    // The level is only stored; write does not compare against it. That is why the entries at 0
    // and 300 are expected in the file as well as those at 600 and 700.
    Jw_Set_Log_Level(600);
    const int levels[] = {0, 300, 600, 700};
    for (int level : levels)
        Jw_Write_Log(level, "Writer", "level %d line", level);
    Logsmith::Flush();

    auto lines = readLines(file);
    ASSERT_EQ(lines.size(), 4u);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[i], match, kLineShape)) << lines[i];
        EXPECT_EQ(match[1], std::to_string(levels[i]));
        EXPECT_EQ(match[2], "Writer");
        EXPECT_EQ(match[3], "level " + std::to_string(levels[i]) + " line");
    }
}

TEST(Logsmith, PrefixStartsEveryLineAndBadArgumentsAreRefused)
{
    fs::path folder = freshFolder();
    EXPECT_EQ(Jw_Set_Log_File(nullptr, 1000, 2, ""), -1);
    EXPECT_EQ(Jw_Set_Log_File("", 1000, 2, ""), -1);
    // A regular file where a folder is needed makes the open fail whatever rights the user has.
    // The sink's exception has to come back as -1.
    fs::path blocker = folder / "plain-file";
    std::ofstream(blocker) << "x";
    EXPECT_EQ(Jw_Set_Log_File((blocker / "app.log").c_str(), 1000, 2, ""), -1);

    fs::path file = folder / "app.log";
    ASSERT_EQ(Jw_Set_Log_File(file.c_str(), 10485760, 20, "client"), 0);
    Jw_Write_Log(600, "Writer", "with prefix");
    Logsmith::Flush();
    auto lines = readLines(file);
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 tries the start of the line only. The space before the bracket is
    // added by setFile, not given by the caller.
    EXPECT_EQ(lines[0].rfind("client [", 0), 0u) << lines[0];
}

TEST(Logsmith, RollsOverAtTheSizeAndKeepsTheFileCount)
{
    fs::path folder = freshFolder();
    fs::path file = folder / "roll.log";
    const int maxSize = 1000;
    const int maxFiles = 3;
    ASSERT_EQ(Jw_Set_Log_File(file.c_str(), maxSize, maxFiles, ""), 0);
    // About 100 bytes a line, 60 lines: far more than the three files hold.
    for (int i = 0; i < 60; ++i)
        Jw_Write_Log(600, "Roller", "line %03d %s", i, std::string(50, 'r').c_str());
    Logsmith::Flush();

    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
        EXPECT_LE(fs::file_size(entry.path()), static_cast<uintmax_t>(maxSize)) << entry.path();
    }
    // The count of 3 includes the current file, which leaves two rolled ones. Comparing the whole
    // set also catches a file too many.
    EXPECT_EQ(names, (std::set<std::string>{"roll.log", "roll.1.log", "roll.2.log"}));
    // The newest line is in the current file, and the oldest are gone.
    auto current = readLines(file);
    ASSERT_FALSE(current.empty());
    EXPECT_NE(current.back().find("line 059"), std::string::npos);
    for (const auto& name : names)
        for (const auto& line : readLines(folder / name))
            EXPECT_EQ(line.find("line 000"), std::string::npos);
}

TEST(Logsmith, ConcurrentWritersGiveWholeLines)
{
    fs::path file = freshFolder() / "threads.log";
    // 64 MiB, while 16000 lines of roughly 100 bytes come to under 2 MB. No roll-over can move
    // lines out of the file that is counted below.
    ASSERT_EQ(Jw_Set_Log_File(file.c_str(), 1 << 26, 2, ""), 0);
    const int threads = 8;
    const int perThread = 2000;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([t] {
            // Letter and length both depend on the thread: thread 3 writes 43 times 'd'. Bytes of
            // two threads mixed in one line therefore break the check below. The temporary string
            // lives until the call returns, and formatting is finished by then.
            for (int i = 0; i < perThread; ++i)
                Jw_Write_Log(600, "Worker", "t=%d i=%d %s end", t, i, std::string(40 + t, 'a' + t).c_str());
        });
    for (auto& writer : writers)
        writer.join();
    Logsmith::Flush();

    auto lines = readLines(file);
    ASSERT_EQ(lines.size(), static_cast<size_t>(threads * perThread));
    const std::regex body(R"(t=(\d) i=(\d+) ([a-z]+) end)");
    std::set<std::pair<int, int>> seen;
    for (const auto& line : lines) {
        std::smatch shape;
        ASSERT_TRUE(std::regex_match(line, shape, kLineShape)) << line;
        std::smatch parts;
        // A named copy, because the match results keep iterators into the string they were made
        // from.
        const std::string text = shape[3];
        ASSERT_TRUE(std::regex_match(text, parts, body)) << line;
        int t = std::stoi(parts[1]);
        EXPECT_EQ(parts[3].str(), std::string(40 + t, 'a' + t)) << line;
        seen.insert({t, std::stoi(parts[2])});
    }
    // Together with the line count, 16000 different pairs prove that no entry was lost and none
    // written twice.
    EXPECT_EQ(seen.size(), static_cast<size_t>(threads * perThread));
}

TEST(Logsmith, CaptureHookSeesLevelFunctionAndTextUntilRemoved)
{
    fs::path file = freshFolder() / "hook.log";
    ASSERT_EQ(Jw_Set_Log_File(file.c_str(), 10485760, 20, ""), 0);
    struct Seen {
        int level;
        std::string function;
        std::string text;
    };
    std::vector<Seen> seen;
    // The hook runs on the logging thread before Jw_Write_Log returns, so the vector needs neither
    // a lock nor a wait.
    Logsmith::SetCaptureHook([&seen](int level, const std::string& function, const std::string& text) {
        seen.push_back({level, function, text});
    });
    Jw_Write_Log(300, "Caller", "value %s=%d", "x", 7);
    // An empty hook removes the current one. This comes before the assertions, since a failed
    // ASSERT returns at once and would leave a hook that refers to a dead local.
    Logsmith::SetCaptureHook({});
    Jw_Write_Log(300, "Caller", "after removal");

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].level, 300);
    EXPECT_EQ(seen[0].function, "Caller");
    EXPECT_EQ(seen[0].text, "value x=7");
    Logsmith::Flush();
    // Both entries are in the file: a hook listens in addition to the sink and does not replace
    // it.
    EXPECT_EQ(readLines(file).size(), 2u);
}

TEST(Logsmith, VeryLongLineIsWrittenWhole)
{
    fs::path file = freshFolder() / "long.log";
    ASSERT_EQ(Jw_Set_Log_File(file.c_str(), 10485760, 20, ""), 0);
    std::string captured;
    Logsmith::SetCaptureHook([&captured](int, const std::string&, const std::string& text) { captured = text; });
    const std::string payload = std::string(200000, 'L') + "<tail>";
    // The text is 200009 characters, far beyond the 1024-byte stack buffer, so it is measured
    // first and formatted again on the heap. The number after the long string shows that the
    // second pass reads the arguments from the start again.
    Jw_Write_Log(600, "Long", "%s|%d", payload.c_str(), 42);
    Logsmith::SetCaptureHook({});
    Logsmith::Flush();

    EXPECT_EQ(captured, payload + "|42");
    auto lines = readLines(file);
    ASSERT_EQ(lines.size(), 1u);
    // std::regex recurses per character, so the long line is checked by hand.
    const std::string head = "] [600] Long: ";
    size_t at = lines[0].find(head);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(lines[0].substr(at + head.size()), payload + "|42");
}

TEST(Logsmith, AFormatEndingInALineBreakGivesOneLinePerEntry)
{
    fs::path file = freshFolder() / "breaks.log";
    ASSERT_EQ(Jw_Set_Log_File(file.c_str(), 10485760, 20, ""), 0);
    std::vector<std::string> hooked;
    Logsmith::SetCaptureHook([&hooked](int, const std::string&, const std::string& text) { hooked.push_back(text); });
    Jw_Write_Log(300, "Breaks", "Register Failed ID has existed %d %s\n", 7, "lib.so");
    Jw_Write_Log(600, "Breaks", "no break");
    Jw_Write_Log(600, "Breaks", "two breaks\n\n");
    Logsmith::SetCaptureHook({});
    Logsmith::Flush();

    auto lines = readLines(file);
    // Three calls give four lines. Of the two breaks in the third entry one is dropped and the
    // sink adds its own, so a blank line remains.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("Breaks: Register Failed ID has existed 7 lib.so"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("Breaks: no break"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("Breaks: two breaks"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3], "") << "only the one break the sink adds is dropped";
    // The hook sees the text as the caller formatted it.
    ASSERT_EQ(hooked.size(), 3u);
    // Only the composed line loses its last break; write hands the hook the uncut text.
    EXPECT_EQ(hooked[0], "Register Failed ID has existed 7 lib.so\n");
}

// The process log is set up once per process. These run their part in a
// process of their own (a threadsafe death test starts the program again), so
// they hold whatever ran before them in this one and with --gtest_repeat.
TEST(LogsmithFreshProcessDeathTest, WritesToStderrBeforeAFileIsSet)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block must end the process itself, as EXPECT_EXIT fails when it returns. The pattern
    // wants exactly one break at the end of the output, so the format's own break must have been
    // dropped. It holds only while WARDEX_LOG_FILE names no file in the environment.
    EXPECT_EXIT(
        {
            Jw_Write_Log(700, "Early", "before any file %d\n", 1);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "\\[700\\] Early: before any file 1\n$");
}

TEST(LogsmithFreshProcessDeathTest, EnvironmentNamesTheFirstFile)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The restarted process runs this body from the top too, so it empties the folder again before
    // it writes. The parent reads only after the child has ended, and the variable is set in the
    // child alone.
    fs::path file = freshFolder() / "env.log";
    EXPECT_EXIT(
        {
            // Read when the process log is first used, which is here.
            setenv("WARDEX_LOG_FILE", file.c_str(), 1);
            Jw_Write_Log(600, "Env", "to the named file");
            Logsmith::Flush();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    auto lines = readLines(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("[600] Env: to the named file"), std::string::npos);
}

namespace {

// Its only work is to log while static objects are being destroyed.
struct LogsFromStaticDestructor {
    ~LogsFromStaticDestructor() { Jw_Write_Log(600, "Destructor", "logged at exit"); }
};

}  // namespace

TEST(LogsmithFreshProcessDeathTest, LoggingFromAStaticDestructorAtExitIsSafe)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Statics are destroyed in reverse order of construction, so this object goes after whatever
    // the first log call registered. The entry still gets out because the LogWriter is allocated
    // once and never deleted; as a plain static object it would already be gone here. The exit
    // code also catches a crash during the shutdown.
    EXPECT_EXIT(
        {
            // Built before the log is first used, so it is destroyed after
            // everything the first use builds.
            static LogsFromStaticDestructor atExit;
            Jw_Write_Log(600, "Main", "first use");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "Destructor: logged at exit");
}
