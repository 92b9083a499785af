// The command line: malformed or out-of-range numbers are refused with the
// usage text and exit code 2, before anything listens.
#include "RecordingSink.h"

#include <CLoginAccess.h>
#include <DeviceSimProcess.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Each case is a whole command line, run in a fresh process until it ends by itself.
TEST(DeviceSimOptions, BadNumbersAreRefusedWithTheUsageText)
{
    // The numbers sit just past a limit or are not wholly numeric: 65 channels, jitter 1001,
    // "12ab", " 5" with a leading space. Others are well formed but contradict something: a date
    // that does not exist, fisheye device 3 of 2, or --clip together with --clips.
    const std::vector<std::vector<std::string>> cases = {
        {"--port", "x"},           {"--port", "70000"},        {"--port", "-1"},       {"--port", "12ab"},
        {"--port", ""},            {"--port"},                 {"--channels", "0"},    {"--channels", "65"},
        {"--devices", "2x"},       {"--search-port", "99999"}, {"--fps", " 5"},        {"--frame-size", "4"},
        {"--recordings", "2026-02-30"}, {"--recordings", "14.03.2026"}, {"--audio", "mp3"},
        {"--devices", "2", "--fisheye-device", "3"},            {"--clip", "a", "--clips", "b"},
        {"--device-addresses", "each"}, {"--sound", "/no/such/sound.aac"}, {"--jitter", "-1"},
        {"--jitter", "1001"},               {"--password-file", "/nonexistent/password"}, {"--live-clock", "yes"},
    };
    for (const auto& arguments : cases) {
        // The brackets make an empty or blank argument visible in a failure message: "[--port][]"
        // differs from "[--port]".
        std::string shown;
        for (const std::string& a : arguments)
            shown += "[" + a + "]";
        wardex_testing::DeviceSimProcess program;
        EXPECT_EQ(program.RunToEnd(arguments, 10000), 2) << shown;
        EXPECT_NE(program.Output().find("usage: devicesim"), std::string::npos) << shown;
        // Having no such word in the output shows that the refusal came before any port was
        // opened.
        EXPECT_EQ(program.Output().find("listening"), std::string::npos) << shown;
    }
}

TEST(DeviceSimOptions, TheEndOfStandardInputDoesNotStopTheProgramButSigtermDoes)
{
    wardex_testing::DeviceSimProcess program;
    ASSERT_TRUE(program.Start({"--port", "0", "--frame-size", "1000", "--devices", "3"})) << program.Output();
    ASSERT_EQ(program.Ports().size(), 3u);
    // Even when the first port is left open with 0, the devices take consecutive ports.
    EXPECT_EQ(program.Port(2), program.Port(0) + 2);
    // Gives the program time to react to the end of its input; checked at once, Running could be
    // true for a program about to exit.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(program.Running()) << "standard input is /dev/null";
    // Beyond being alive, the program must still answer commands.
    EXPECT_EQ(program.Command("refuse-logins 0"), "ok");
    EXPECT_TRUE(program.Stop()) << "ends with code 0 on SIGTERM";
}

TEST(DeviceSimOptions, SpreadDevicesListenEachOnALoopbackAddressOfItsOwn)
{
    wardex_testing::DeviceSimProcess program;
    ASSERT_TRUE(program.Start({"--port", "0", "--frame-size", "1000", "--devices", "3", "--device-addresses",
                               "spread"}))
        << program.Output();
    // The last number of the address is the device's 1-based position, so index k listens on
    // 127.1.0.(k + 1).
    EXPECT_EQ((std::vector<std::string>{"127.1.0.1", "127.1.0.2", "127.1.0.3"}), program.Addresses());
    for (size_t k = 0; k < 3; ++k) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(program.Port(k));
        ASSERT_EQ(1, inet_pton(AF_INET, program.Addresses()[k].c_str(), &address.sin_addr));
        // The connection succeeds only if something listens on this very address and port, so the
        // reported addresses are put to the test as well.
        EXPECT_EQ(0, ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address))) << k;
        ::close(fd);
    }
    EXPECT_TRUE(program.Stop()) << program.Output();
}

// A password given to the process start reaches the program in a file of
// its own: its command line, which any user of the computer may read, never
// holds it.
TEST(DeviceSimOptions, APasswordReachesTheProgramInAFileNeverOnItsCommandLine)
{
    wardex_testing::DeviceSimProcess program;
    ASSERT_TRUE(program.Start({"--port", "0", "--frame-size", "1000", "--password", "sim-secret-7"}))
        << program.Output();
    // The kernel separates the arguments with zero bytes. The whole file is read into a
    // std::string, whose find looks past them; a C string would end after the program's name.
    std::ifstream in("/proc/" + std::to_string(program.Pid()) + "/cmdline");
    std::stringstream text;
    text << in.rdbuf();
    const std::string cmdline = text.str();
    EXPECT_EQ(cmdline.find("sim-secret-7"), std::string::npos);
    // Without this check the one above would also pass if the password had been dropped
    // altogether.
    EXPECT_NE(cmdline.find("--password-file"), std::string::npos);
    struct Try {
        const char* password;
        bool accepted;
    } tries[] = {{"sim-secret-7", true}, {"123456", false}};
    for (const Try& t : tries) {
        // A new sink and a new login object for each try, so the accepted login cannot influence
        // the refused one.
        qdzul_test::RecordingSink sink;
        netaccess_zul::CLoginAccess login(&sink);
        _QD_CLIENTINFO record{};
        std::strcpy(record.address, "127.0.0.1");
        record.port = program.Port();
        std::strcpy(record.userName, "admin");
        std::strcpy(record.password, t.password);
        EXPECT_EQ(t.accepted, login.Login(&record) == 0) << t.password;
    }
    EXPECT_TRUE(program.Stop());
}
