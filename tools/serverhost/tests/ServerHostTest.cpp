// The server host as a program: seeds a fresh database, serves a client
// that logs in and streams from the simulated device, and ends with exit
// code 0 on SIGTERM; a host started while another still holds the pid file
// says so, waits for it to end and then serves.
#include <DeviceSim.h>
#include <MariaDbFixture.h>
#include <ServerProcess.h>
#include <TarvelTestClient.h>
#include <qd/QdBase.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include <chrono>
#include <cstdio>

namespace {

using wardex_testing::ReceivedPacket;

TEST(ServerHost, SeedsServesAndStopsOnSigterm)
{
    testing_support::ScratchDatabase database;
    ASSERT_TRUE(database.ready());
    devicesim::DeviceSim device;
    device.Settings().syntheticFrameSize = 2000;
    ASSERT_TRUE(device.Start());

    // The cloud device's password comes in a file: a command line is open to
    // every user of the computer.
    const std::string cloudPasswordFile = testing_support::workDir() + "/cloud-password-" + std::to_string(getpid());
    {
        std::ofstream out(cloudPasswordFile);
        out << "cloud-secret-9\n";
    }
    wardex_testing::ServerProcess server;
    wardex_testing::ServerOptions options;
    options.extraArgs = {"--cloud-device", "WDX0000000001", "--cloud-device-password-file", cloudPasswordFile};
    ASSERT_TRUE(server.Start(database, device.Port(), options)) << server.Output();
    std::remove(cloudPasswordFile.c_str());
    int port = server.Port();

    // The generated password is in a private file and nowhere in the output.
    struct stat info {};
    ASSERT_EQ(stat((server.Folder() + "/admin-password").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::string password = server.Password();
    ASSERT_FALSE(password.empty());
    EXPECT_EQ(server.Output().find(password), std::string::npos);

    wardex_testing::TarvelTestClient client;
    ASSERT_TRUE(client.Connect(port));
    __tagQdDeviceParam login{};
    qd::writeText(login.userName, "admin");
    qd::writeText(login.password, password);
    ASSERT_TRUE(client.SendEncoded(
        [&](char* b, int n) { return tarvelprotocol::GetLoginReqEncode(&login, "127.0.0.1", 1, b, n); }));
    ReceivedPacket answer;
    ASSERT_TRUE(client.NextPacket(&answer));
    int code = -1;
    int status = -1;
    std::string token = tarvelprotocol::GetLoginRespTokenDecode(answer.document.get(), &code, &status);
    ASSERT_EQ(code, 0);

    // The cloud device is seeded beside it, reached through the cloud plug-in.
    EXPECT_EQ(database.scalar("SELECT DeviceType AS t FROM device WHERE Mac = 'WDX0000000001'", "t"), "108");
    EXPECT_EQ(database.scalar("SELECT Password AS p FROM device WHERE Mac = 'WDX0000000001'", "p"), "cloud-secret-9");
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
    while (frames < 3 && media.NextPacket(&packet))
        frames += packet.contentType.find("video/h264") != std::string::npos ? 1 : 0;
    EXPECT_EQ(frames, 3);

    // With no cloud to reach, the alarm service's connect to the cloud
    // device would hold the stop for its attempts, up to 30 s: the host
    // ends within its stop budget all the same.
    auto stopAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(server.Stop(std::chrono::seconds(20))) << "the server host did not end: " << server.Output();
    std::printf("the server host ended %.2f s after SIGTERM\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - stopAt).count());
    EXPECT_EQ(server.ExitCode(), 0) << server.Output();
}

// Logs in and starts a live stream of the channel on a second connection;
// true once video comes.
bool StreamFrom(int port, const std::string& password, const std::string& channel,
                wardex_testing::TarvelTestClient& client, wardex_testing::TarvelTestClient& media)
{
    if (!client.Connect(port) || !media.Connect(port))
        return false;
    __tagQdDeviceParam login{};
    qd::writeText(login.userName, "admin");
    qd::writeText(login.password, password);
    ReceivedPacket answer;
    if (!client.SendEncoded([&](char* b, int n) { return tarvelprotocol::GetLoginReqEncode(&login, "127.0.0.1", 1, b, n); })
        || !client.NextPacket(&answer))
        return false;
    int code = -1;
    int status = -1;
    std::string token = tarvelprotocol::GetLoginRespTokenDecode(answer.document.get(), &code, &status);
    if (code != 0 || !media.SendEncoded([&](char* b, int n) {
            return tarvelprotocol::GetRealPlayStartReqEncode(token, channel, 0, "127.0.0.1", 2, b, n);
        }))
        return false;
    ReceivedPacket packet;
    while (media.NextPacket(&packet)) {
        if (packet.contentType.find("video/h264") != std::string::npos)
            return true;
    }
    return false;
}

TEST(ServerHost, AHostStartedWhileAnotherStopsWaitsForItsPidFile)
{
    testing_support::ScratchDatabase database;
    ASSERT_TRUE(database.ready());
    devicesim::DeviceSim device;
    device.Settings().syntheticFrameSize = 2000;
    ASSERT_TRUE(device.Start());
    wardex_testing::ServerProcess first;
    ASSERT_TRUE(first.Start(database, device.Port())) << first.Output();
    std::string channel = database.scalar("SELECT Guid AS g FROM channel", "g");
    wardex_testing::TarvelTestClient client;
    wardex_testing::TarvelTestClient media;
    ASSERT_TRUE(StreamFrom(first.Port(), first.Password(), channel, client, media));

    wardex_testing::ServerProcess second;
    wardex_testing::ServerOptions options;
    options.port = first.Port();
    options.seed = false;
    options.pidFile = first.Folder() + "/serverhost.pid";
    ASSERT_TRUE(second.Launch(database, device.Port(), options)) << second.Output();
    EXPECT_TRUE(second.WaitForOutput("waiting up to")) << second.Output();

    // The first one ends with its stream running; the second one serves.
    auto stopAt = std::chrono::steady_clock::now();
    EXPECT_TRUE(first.Stop(std::chrono::seconds(30))) << first.Output();
    std::printf("the server host ended %.2f s after SIGTERM with a stream running\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - stopAt).count());
    ASSERT_TRUE(second.WaitServing(false)) << second.Output();
    wardex_testing::TarvelTestClient again;
    wardex_testing::TarvelTestClient againMedia;
    EXPECT_TRUE(StreamFrom(second.Port(), first.Password(), channel, again, againMedia)) << second.Output();
}

} // namespace
