// The service with its real managers over the server SDK, a scratch
// configuration database and the simulated device; the test client speaks
// to it on loopback, in both reporting modes of the server SDK.
#include "OneToOneMng.h"
#include "OneToSomeMng.h"
#include "ServiceExports.h"

#include <AlarmLink.h>
#include <ConfigStore.h>
#include <DeviceSim.h>
#include <Hostkit/HostkitSetup.h>
#include <LoopbackPort.h>
#include <MariaDbFixture.h>
#include <TarvelTestClient.h>
#include <qd/QdBase.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using wardex_testing::ReceivedPacket;
using wardex_testing::TarvelTestClient;

constexpr const char* kChannel = "CH-0001";
constexpr const char* kDevice = "DEV-0001";

bool Eventually(const std::function<bool()>& done, int ms = 5000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The channel of a type-23 NotificationContent push.
__tagQdMessageParam AnnouncedChannel(const ReceivedPacket& packet)
{
    const TiXmlElement* element = tarvelprotocol::GetResponseElement(packet.document.get());
    for (const char* name : {"Notifications", "MessageNotification", "ChannelDisabled"})
        element = element != nullptr ? element->FirstChildElement(name) : nullptr;
    return tarvelprotocol::GetMessageParamDecodeChannelDisable(element);
}

class EndToEnd : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(database.ready());
        device.Settings().syntheticFrameSize = 3000;
        ASSERT_TRUE(device.Start());
        hostkit::Settings settings;
        settings.useDatabase = true;
        settings.host = database.settings().host;
        settings.port = static_cast<int>(database.settings().port);
        settings.user = database.settings().user;
        settings.password = database.settings().password;
        settings.database = database.name();
        settings.reportInline = GetParam();
        settings.pictureFolder = testing::TempDir();
        hostkit::Configure(settings);
        ASSERT_EQ(JwServiceInitialize(0), 0);
        Seed();
        port = wardex_testing::FreeLoopbackPort();
        ASSERT_EQ(JwStartService(0, "127.0.0.1", port, 2), 0);
    }

    void TearDown() override
    {
        JwStopService(0);
        JwServiceCleanup(0);
        device.Stop();
    }

    void Seed()
    {
        __tagQdUserInfo user;
        qd::zeroFill(user);
        qd::writeText(user.guid, "USER-0001");
        qd::writeText(user.userName, "admin");
        qd::writeText(user.password, "s3cret:pass");
        user.userType = 1;
        ASSERT_EQ(sharedata::ConfigStore::writeUsers(dev_req_add_user_info, &user, 1), 0);
        __tagQdDeviceParam camera;
        qd::zeroFill(camera);
        qd::writeText(camera.guid, kDevice);
        camera.vendor = QD_VENDER_QUENDRA;
        qd::writeText(camera.name, "sim");
        qd::writeText(camera.address, "127.0.0.1");
        camera.port = camera.port2 = device.Port();
        qd::writeText(camera.userName, "admin");
        qd::writeText(camera.password, "123456");
        camera.channelCount = 1;
        __tagQdChannelParam channel;
        qd::zeroFill(channel);
        qd::writeText(channel.guid, kChannel);
        qd::writeText(channel.deviceGuid, kDevice);
        qd::writeText(channel.name, "sim_1");
        channel.kind = 200;
        ASSERT_EQ(sharedata::ConfigStore::writeDevices(dev_req_add_device_info, &camera, 1, &channel, 1), 0);
    }

    std::unique_ptr<TarvelTestClient> Connect()
    {
        auto client = std::make_unique<TarvelTestClient>();
        EXPECT_TRUE(client->Connect(port));
        return client;
    }

    // The answer to the request sent, skipping pushes and media packets.
    bool Answer(TarvelTestClient& client, const std::string& name, ReceivedPacket* packet, int ms = 5000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!client.NextPacket(packet, ms))
                return false;
            if (packet->document && packet->Name() == name)
                return true;
        }
        return false;
    }

    // Logs in; the login code, and the token on success.
    int Login(TarvelTestClient& client, const std::string& user, const std::string& password, std::string* token,
              unsigned int seq = 1)
    {
        __tagQdDeviceParam login;
        qd::zeroFill(login);
        std::memcpy(login.userName, user.data(), std::min(user.size(), sizeof(login.userName)));
        std::memcpy(login.password, password.data(), std::min(password.size(), sizeof(login.password)));
        EXPECT_TRUE(client.SendEncoded([&](char* buffer, int size) {
            return tarvelprotocol::GetLoginReqEncode(&login, "127.0.0.1", seq, buffer, size);
        }));
        ReceivedPacket answer;
        if (!Answer(client, "Login", &answer))
            return -100;
        int code = -1;
        int status = -1;
        std::string received = tarvelprotocol::GetLoginRespTokenDecode(answer.document.get(), &code, &status);
        if (token != nullptr)
            *token = received;
        return code;
    }

    testing_support::ScratchDatabase database;
    devicesim::DeviceSim device;
    int port = 0;
};

TEST_P(EndToEnd, LoginCodes)
{
    auto client = Connect();
    std::string token;
    EXPECT_EQ(Login(*client, "admin", "s3cret:pass", &token), 0);
    EXPECT_EQ(token.size(), 36u);

    struct Case {
        std::string user;
        std::string password;
        int code;
    };
    const Case refused[] = {
        {"admin", "wrong", 1},
        {"nobody", "s3cret:pass", 1},
        {std::string(65, 'a'), "s3cret:pass", 1},
        {"admin", std::string(65, 'p'), 1},
    };
    unsigned int seq = 10;
    for (const Case& c : refused) {
        auto other = Connect();
        EXPECT_EQ(Login(*other, c.user, c.password, nullptr, seq++), c.code) << c.user.size() << "/" << c.password;
    }

    // The limit is 2 sessions: a second one is admitted, a third refused.
    auto second = Connect();
    EXPECT_EQ(Login(*second, "admin", "s3cret:pass", nullptr), 0);
    auto third = Connect();
    EXPECT_EQ(Login(*third, "admin", "s3cret:pass", nullptr), 2);

    // A closed connection ends its session: a new login fits again.
    second->Disconnect();
    EXPECT_TRUE(Eventually([&] {
        auto again = Connect();
        return Login(*again, "admin", "s3cret:pass", nullptr) == 0;
    }));
}

TEST_P(EndToEnd, DeviceListAndChannelAnnouncements)
{
    auto client = Connect();
    std::string token;
    ASSERT_EQ(Login(*client, "admin", "s3cret:pass", &token), 0);
    ASSERT_TRUE(client->SendEncoded([&](char* buffer, int size) {
        return tarvelprotocol::GetNotificationReqEncode(token, "127.0.0.1", 2, buffer, size);
    }));
    ReceivedPacket answer;
    ASSERT_TRUE(Answer(*client, "Notification", &answer));
    // A second subscription changes nothing: each event still comes once.
    ASSERT_TRUE(client->SendEncoded([&](char* buffer, int size) {
        return tarvelprotocol::GetNotificationReqEncode(token, "127.0.0.1", 3, buffer, size);
    }));
    ASSERT_TRUE(Answer(*client, "Notification", &answer));

    ASSERT_TRUE(client->SendEncoded([&](char* buffer, int size) {
        return tarvelprotocol::GetAllDeviceListReqEncode("127.0.0.1", token, 4, buffer, size);
    }));
    ASSERT_TRUE(Answer(*client, "GetAllDeviceList", &answer));
    EXPECT_EQ(answer.Result(), 0);
    const TiXmlElement* response = tarvelprotocol::GetResponseElement(answer.document.get());
    ASSERT_NE(response, nullptr);
    const TiXmlElement* devices = response->FirstChildElement("Devices");
    ASSERT_NE(devices, nullptr);
    __tagQdDeviceParam listed = tarvelprotocol::GetDeviceParamDecode(devices->FirstChildElement("Device"));
    EXPECT_EQ(qd::readText(listed.guid), kDevice);
    EXPECT_EQ(listed.port, device.Port());
    const TiXmlElement* channels = response->FirstChildElement("Channels");
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(channels->NextSiblingElement("Channels"), nullptr);

    // UpdateDevice naming three channels: three type-23 pushes.
    __tagQdChannelParam named[3];
    for (int i = 0; i < 3; ++i) {
        qd::zeroFill(named[i]);
        qd::writeText(named[i].guid, "CH-X" + std::to_string(i));
        qd::writeText(named[i].deviceGuid, kDevice);
    }
    ASSERT_TRUE(client->SendEncoded([&](char* buffer, int size) {
        return tarvelprotocol::GetUpdateDeviceReqEncode("127.0.0.1", 5, &listed, 1, named, 3, buffer, size);
    }));
    std::vector<std::string> announced;
    bool answered = false;
    ReceivedPacket packet;
    while ((announced.size() < 3 || !answered) && client->NextPacket(&packet, 3000)) {
        if (packet.Name() == "UpdateDevice") {
            answered = true;
            EXPECT_EQ(packet.Result(), 0);
        } else if (packet.Name() == "NotificationContent") {
            announced.push_back(qd::readText(AnnouncedChannel(packet).channelGuid));
        }
    }
    EXPECT_TRUE(answered);
    EXPECT_EQ(announced, (std::vector<std::string>{"CH-X0", "CH-X1", "CH-X2"}));
    std::vector<ReceivedPacket> before;
    ASSERT_TRUE(client->PacketsBeforeHeartbeat(99, &before));
    EXPECT_TRUE(before.empty()) << "an event came twice";
}

TEST_P(EndToEnd, LiveVideoFromTheDevice)
{
    auto client = Connect();
    std::string token;
    ASSERT_EQ(Login(*client, "admin", "s3cret:pass", &token), 0);
    auto media = Connect();
    ASSERT_TRUE(media->SendEncoded([&](char* buffer, int size) {
        return tarvelprotocol::GetRealPlayStartReqEncode(token, kChannel, 0, "127.0.0.1", 7, buffer, size);
    }));
    int frames = 0;
    bool started = false;
    ReceivedPacket packet;
    while (frames < 5 && media->NextPacket(&packet, 5000)) {
        if (packet.contentType.find("video/h264") != std::string::npos) {
            EXPECT_TRUE(started) << "frames before the start answer";
            ++frames;
        } else if (packet.Name() == "StartRealplay") {
            EXPECT_EQ(packet.Result(), 9);
            started = true;
        }
    }
    EXPECT_EQ(frames, 5);

    // A second media request on the connection is refused at once.
    ASSERT_TRUE(media->SendEncoded([&](char* buffer, int size) {
        return tarvelprotocol::GetRealPlayStartReqEncode(token, kChannel, 0, "127.0.0.1", 8, buffer, size);
    }));
    bool refused = false;
    while (!refused && media->NextPacket(&packet, 3000))
        refused = packet.Name() == "StartRealplay" && packet.Seq() == 8 && packet.Result() == 10;
    EXPECT_TRUE(refused);

    // A bad token is refused at once as well.
    auto stranger = Connect();
    ASSERT_TRUE(stranger->SendEncoded([&](char* buffer, int size) {
        return tarvelprotocol::GetRealPlayStartReqEncode(std::string(36, 'F'), kChannel, 0, "127.0.0.1", 3, buffer,
                                                        size);
    }));
    ASSERT_TRUE(Answer(*stranger, "StartRealplay", &packet));
    EXPECT_EQ(packet.Result(), 10);

    // Closing the media connection ends the stream and its registration.
    media->Disconnect();
    EXPECT_TRUE(Eventually([] { return hostkit::OpenRegistrations() <= 2; }))
        << hostkit::OpenRegistrations() << " registrations left";
}

TEST_P(EndToEnd, UnknownChannelIsAnsweredAsDisabled)
{
    auto client = Connect();
    std::string token;
    ASSERT_EQ(Login(*client, "admin", "s3cret:pass", &token), 0);
    auto media = Connect();
    ASSERT_TRUE(media->SendEncoded([&](char* buffer, int size) {
        return tarvelprotocol::GetRealPlayStartReqEncode(token, "NO-SUCH", 0, "127.0.0.1", 7, buffer, size);
    }));
    ReceivedPacket packet;
    ASSERT_TRUE(Answer(*media, "StartRealplay", &packet));
    EXPECT_EQ(packet.Result(), 23);
}

TEST_P(EndToEnd, PtzReachesTheDevice)
{
    auto client = Connect();
    std::string token;
    ASSERT_EQ(Login(*client, "admin", "s3cret:pass", &token), 0);
    auto media = Connect();
    ASSERT_TRUE(media->SendEncoded([&](char* buffer, int size) {
        return tarvelprotocol::GetRealPlayStartReqEncode(token, kChannel, 0, "127.0.0.1", 7, buffer, size);
    }));
    ReceivedPacket packet;
    ASSERT_TRUE(Answer(*media, "StartRealplay", &packet));
    __tagQdPtzParam ptz{1, 21, 0};
    ASSERT_TRUE(client->SendEncoded([&](char* buffer, int size) {
        return tarvelprotocol::GetPtzReqEncode(token, kChannel, &ptz, "127.0.0.1", 8, buffer, size);
    }));
    ASSERT_TRUE(Answer(*client, "PtzControl", &packet));
    EXPECT_EQ(packet.Result(), 0);
    EXPECT_TRUE(device.WaitForRequest(0x0020, 3000));
}

TEST_P(EndToEnd, ADeviceAlarmIsPushedAsNotificationContent300)
{
    serverhost::AlarmLink alarms;
    hostkit::Settings settings;
    settings.host = database.settings().host;
    settings.port = static_cast<int>(database.settings().port);
    settings.user = database.settings().user;
    settings.password = database.settings().password;
    settings.database = database.name();
    ASSERT_EQ(alarms.Start(settings), 0);
    auto client = Connect();
    std::string token;
    ASSERT_EQ(Login(*client, "admin", "s3cret:pass", &token), 0);
    ASSERT_TRUE(client->SendEncoded([&](char* buffer, int size) {
        return tarvelprotocol::GetNotificationReqEncode(token, "127.0.0.1", 2, buffer, size);
    }));
    ReceivedPacket packet;
    ASSERT_TRUE(Answer(*client, "Notification", &packet));
    // Pushed until the alarm service has logged in and raises it.
    device.StartAlarmPushes(0, 200);
    std::string alarmChannel;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (alarmChannel.empty() && std::chrono::steady_clock::now() < deadline && client->NextPacket(&packet, 10000)) {
        if (packet.Name() != "NotificationContent")
            continue;
        const TiXmlElement* element = tarvelprotocol::GetResponseElement(packet.document.get());
        for (const char* name : {"Notifications", "MessageNotification"})
            element = element != nullptr ? element->FirstChildElement(name) : nullptr;
        int type = -1;
        if (element != nullptr)
            element->QueryIntAttribute("MessageType", &type);
        if (type == 300)
            alarmChannel
                = qd::readText(tarvelprotocol::GetAlarmDataDecode(element->FirstChildElement("AlarmData")).channelGuid);
    }
    device.StopAlarmPushes(0);
    alarms.Stop();
    EXPECT_EQ(alarmChannel, kChannel);
}

TEST_P(EndToEnd, EMapPictureRoundTrip)
{
    auto client = Connect();
    std::string token;
    ASSERT_EQ(Login(*client, "admin", "s3cret:pass", &token), 0);
    std::string picture(5000, '\0');
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<char>(i * 7);
    const std::string mapId = "0123456789ABCDEF0123456789ABCDEF0123";
    ASSERT_TRUE(client->SendEncoded([&](char* buffer, int size) {
        return tarvelprotocol::GetUploadPictureDataEncode("127.0.0.1", 1, 0, mapId, "image/map", picture.data(),
                                                          static_cast<int>(picture.size()), buffer, size);
    }));
    std::vector<ReceivedPacket> before;
    ASSERT_TRUE(client->PacketsBeforeHeartbeat(50, &before));
    EXPECT_TRUE(before.empty()) << "an upload is never answered";

    __tagQdEMapInfo map;
    qd::zeroFill(map);
    qd::writeText(map.mapGuid, mapId);
    auto media = Connect();
    ASSERT_TRUE(media->SendEncoded([&](char* buffer, int size) {
        return tarvelprotocol::GetDownloadEMapPictureReqEncode("127.0.0.1", token, 9, &map, 1, buffer, size);
    }));
    ReceivedPacket packet;
    ASSERT_TRUE(Answer(*media, "DownloadEMapPicture", &packet));
    EXPECT_EQ(packet.Result(), 0);
    ASSERT_TRUE(media->NextPacket(&packet, 5000));
    EXPECT_NE(packet.contentType.find("image/map"), std::string::npos);
    ASSERT_GE(packet.body.size(), picture.size());
    EXPECT_EQ(packet.body.substr(packet.body.size() - picture.size()), picture);
}

INSTANTIATE_TEST_SUITE_P(Reports, EndToEnd, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Inline" : "Threaded";
                         });

} // namespace
