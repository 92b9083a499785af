// The server host as a program: seeds a fresh database, serves a client
// that logs in and streams from the simulated device, and ends with exit
// code 0 on SIGTERM.
#include <DeviceSim.h>
#include <LoopbackPort.h>
#include <MariaDbFixture.h>
#include <TarvelTestClient.h>
#include <qd/QdBase.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

using wardex_testing::ReceivedPacket;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ServerHost, SeedsServesAndStopsOnSigterm)
{
    testing_support::ScratchDatabase database;
    ASSERT_TRUE(database.ready());
    devicesim::DeviceSim device;
    device.Settings().syntheticFrameSize = 2000;
    ASSERT_TRUE(device.Start());

    std::string folder = testing_support::workDir() + "/serverhost_" + std::to_string(getpid());
    mkdir(folder.c_str(), 0700);
    std::string ini = folder + "/database.ini";
    {
        std::ofstream out(ini);
        const auto& s = database.settings();
        out << "[database]\nhost=" << s.host << "\nport=" << s.port << "\nuser=" << s.user << "\npassword="
            << s.password << "\nname=" << database.name() << "\n";
    }
    chmod(ini.c_str(), 0600);
    int port = wardex_testing::FreeLoopbackPort();
    std::string output = folder + "/out.log";
    std::string program = testing_support::binDir() + "/serverhost";
    std::string portText = std::to_string(port);
    std::string devicePort = std::to_string(device.Port());
    std::string passwordFile = folder + "/admin-password";
    std::vector<std::string> args = {program, "--port", portText, "--database-ini", ini, "--seed", "--device-port",
                                     devicePort, "--admin-password-file", passwordFile, "--storage-password-file",
                                     folder + "/storage-password", "--pictures", folder,
                                     "--cloud-device", "WDX0000000001"};
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    bool listening = false;
    for (int i = 0; i < 300 && !listening; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        listening = ReadAll(output).find("listening") != std::string::npos;
    }
    ASSERT_TRUE(listening) << ReadAll(output);

    // The generated password is in a private file and nowhere in the output.
    struct stat info {};
    ASSERT_EQ(stat(passwordFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::string password = ReadAll(passwordFile);
    while (!password.empty() && password.back() == '\n')
        password.pop_back();
    ASSERT_FALSE(password.empty());
    EXPECT_EQ(ReadAll(output).find(password), std::string::npos);

    wardex_testing::TarvelTestClient client;
    ASSERT_TRUE(client.Connect(port));
    __tagQdDeviceParam login{};
    qd::writeText(login.userName, "admin");
    qd::writeText(login.password, password);
    ASSERT_TRUE(client.SendEncoded(
        [&](char* b, int n) { return tarvelprotocol::GetLoginReqEncode(&login, "127.0.0.1", 1, b, n); }));
    ReceivedPacket answer;
    ASSERT_TRUE(client.NextPacket(&answer, 5000));
    int code = -1;
    int status = -1;
    std::string token = tarvelprotocol::GetLoginRespTokenDecode(answer.document.get(), &code, &status);
    ASSERT_EQ(code, 0);

    // The cloud device is seeded beside it, reached through the cloud plug-in.
    EXPECT_EQ(database.scalar("SELECT DeviceType AS t FROM device WHERE Mac = 'WDX0000000001'", "t"), "108");
    EXPECT_EQ(database.scalar("SELECT COUNT(*) AS n FROM channel", "n"), "2");

    std::string channel = database.scalar(
        "SELECT c.Guid AS g FROM channel c JOIN device d ON c.Device_Guid = d.Guid WHERE d.Mac = ''", "g");
    ASSERT_FALSE(channel.empty());
    wardex_testing::TarvelTestClient media;
    ASSERT_TRUE(media.Connect(port));
    ASSERT_TRUE(media.SendEncoded([&](char* b, int n) {
        return tarvelprotocol::GetRealPlayStartReqEncode(token, channel, 0, "127.0.0.1", 2, b, n);
    }));
    int frames = 0;
    ReceivedPacket packet;
    while (frames < 3 && media.NextPacket(&packet, 5000))
        frames += packet.contentType.find("video/h264") != std::string::npos ? 1 : 0;
    EXPECT_EQ(frames, 3);

    ASSERT_EQ(kill(pid, SIGTERM), 0);
    int exitStatus = -1;
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, &exitStatus, WNOHANG) == pid)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!WIFEXITED(exitStatus)) {
        kill(pid, SIGKILL);
        waitpid(pid, &exitStatus, 0);
        FAIL() << "the server host did not end: " << ReadAll(output);
    }
    EXPECT_EQ(WEXITSTATUS(exitStatus), 0) << ReadAll(output);
}

} // namespace
