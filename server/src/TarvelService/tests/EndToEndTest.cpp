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
#include <Logsmith/Logsmith.h>
#include <MariaDbFixture.h>
#include <TarvelTestClient.h>
#include <qd/QdBase.h>
#include <qd/QdServerSDK.h>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using wardex_testing::ReceivedPacket;
using wardex_testing::TarvelTestClient;

// The seeded camera's channel and device ids. Tests that need an unknown channel use "NO-SUCH",
// which is never seeded.
constexpr const char* kChannel = "CH-0001";
constexpr const char* kDevice = "DEV-0001";

// What must come is waited for generously and ends as soon as it came: on a
// loaded machine an answer (a login hashes its password) or a frame can take
// many seconds.
constexpr int kComeMs = 60000;

// Polls a condition until it holds or the time is up. It is for effects that nothing announces,
// such as a registration going away after a connection closes.
bool Eventually(const std::function<bool()>& done, int ms = kComeMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The condition is tested before the clock, so one that already holds returns true without
    // sleeping, even with ms at 0.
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
    // Walks down one element name at a time. Once a step finds nothing, the pointer stays null
    // through the remaining steps instead of being dereferenced.
    const TiXmlElement* element = tarvelprotocol::GetResponseElement(packet.document.get());
    for (const char* name : {"Notifications", "MessageNotification", "ChannelDisabled"})
        element = element != nullptr ? element->FirstChildElement(name) : nullptr;
    return tarvelprotocol::GetMessageParamDecodeChannelDisable(element);
}

// Runs the whole service for each test: scratch database, simulated device, server SDK and
// listener, all set up anew. The bool parameter becomes reportInline, which selects the server
// SDK's reporting mode.
class EndToEnd : public ::testing::TestWithParam<bool> {
protected:
    // The order matters. The frame size is set before the device starts, the device runs before
    // Seed stores its port, the settings are in place before the service initialises, and the user
    // and camera are written before the listener opens.
    void SetUp() override
    {
        ASSERT_TRUE(database.ready());
        device.Settings().syntheticFrameSize = FrameSize();
        ASSERT_TRUE(device.Start());
        hostkit::Settings settings;
        settings.useDatabase = true;
        settings.host = database.settings().host;
        settings.port = static_cast<int>(database.settings().port);
        settings.user = database.settings().user;
        settings.password = database.settings().password;
        settings.database = database.name();
        // The one setting that differs between the two instantiations of the suite.
        settings.reportInline = GetParam();
        settings.pictureFolder = testing::TempDir();
        hostkit::Configure(settings);
        ASSERT_EQ(JwServiceInitialize(0), 0);
        Seed();
        port = wardex_testing::FreeLoopbackPort();
        // The last argument is the limit on sessions; LoginCodes depends on it being 2.
        ASSERT_EQ(JwStartService(0, "127.0.0.1", port, 2), 0);
    }

    // Overridden by the suite with large frames. SetUp calls it on the finished object, so the
    // override takes effect; a call from the constructor would not reach it.
    virtual int FrameSize() const { return 3000; }

    // Takes things down in the reverse order: first the listener, then the service, and the device
    // last, so that the device is still there while the service lets go of it.
    void TearDown() override
    {
        JwStopService(0);
        JwServiceCleanup(0);
        device.Stop();
    }

    // Writes one user and one camera straight into the configuration store, without going through
    // the service's requests.
    void Seed()
    {
        __tagQdUserInfo user;
        qd::zeroFill(user);
        qd::writeText(user.guid, "USER-0001");
        qd::writeText(user.userName, "admin");
        // The colon in the password is deliberate use of a hard case: a login joins name and
        // password with a colon, so each login in these tests also depends on the split at the
        // first one.
        qd::writeText(user.password, "s3cret:pass");
        user.userType = 1;
        ASSERT_EQ(sharedata::ConfigStore::writeUsers(dev_req_add_user_info, &user, 1), 0);
        SeedDevice(kDevice, kChannel, device.Port());
    }

    // A camera of one channel on the simulated device at port.
    void SeedDevice(const char* deviceGuid, const char* channelGuid, int port)
    {
        // The parameter port hides the fixture's member of the same name: here it is the simulated
        // device's port, while the member is the port the service listens on.
        __tagQdDeviceParam camera;
        qd::zeroFill(camera);
        qd::writeText(camera.guid, deviceGuid);
        camera.vendor = QD_VENDER_QUENDRA;
        qd::writeText(camera.name, "sim");
        qd::writeText(camera.address, "127.0.0.1");
        camera.port = camera.port2 = port;
        qd::writeText(camera.userName, "admin");
        qd::writeText(camera.password, "123456");
        camera.channelCount = 1;
        __tagQdChannelParam channel;
        qd::zeroFill(channel);
        qd::writeText(channel.guid, channelGuid);
        // Ties the channel to its camera; both records are written in one call below.
        qd::writeText(channel.deviceGuid, deviceGuid);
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
    bool Answer(TarvelTestClient& client, const std::string& name, ReceivedPacket* packet, int ms = kComeMs)
    {
        // Bounds the loop as a whole. Without it a stream of pushes or frames could keep the loop
        // going for ever, since every packet that arrives makes NextPacket succeed.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!client.NextPacket(packet, ms))
                return false;
            // Media packets have no document and are passed over. Only the name is compared, so a
            // caller with several requests of one name under way has to check the sequence number
            // itself.
            if (packet->document && packet->Name() == name)
                return true;
        }
        return false;
    }

    // Logs in; the login code, and the token on success.
    int Login(TarvelTestClient& client, const std::string& user, const std::string& password, std::string* token,
              unsigned int seq = 1)
    {
        // Zeroed first, because the copies below write no terminating zero.
        __tagQdDeviceParam login;
        qd::zeroFill(login);
        // The copy is cut at the field's size. A name of 65 letters fills the 64 bytes and leaves
        // no terminating zero, which is how LoginCodes sends an overlong name; writing a plain
        // text could not be relied on to produce that.
        std::memcpy(login.userName, user.data(), std::min(user.size(), sizeof(login.userName)));
        std::memcpy(login.password, password.data(), std::min(password.size(), sizeof(login.password)));
        EXPECT_TRUE(client.SendEncoded([&](char* buffer, int size) {
            return tarvelprotocol::GetLoginReqEncode(&login, "127.0.0.1", seq, buffer, size);
        }));
        ReceivedPacket answer;
        // -100 means that no login answer came and is kept apart from the codes 0, 1 and 2 the
        // tests expect.
        if (!Answer(client, "Login", &answer))
            return -100;
        int code = -1;
        int status = -1;
        // The decoder returns the token and fills in the code. The caller's string is overwritten
        // whatever the code is, so it is of use only when the result is 0.
        std::string received = tarvelprotocol::GetLoginRespTokenDecode(answer.document.get(), &code, &status);
        if (token != nullptr)
            *token = received;
        return code;
    }

    // The one record of the channel, found as a client finds it: by a record
    // search, which the device's plug-in keeps for the playbacks after it.
    __tagQdRecordElementParam SearchedRecord(TarvelTestClient& client, const std::string& token)
    {
        // Stays blank on the early returns below. In those cases no further expectation fails
        // here, and the caller goes on with a record that names no file.
        __tagQdRecordElementParam element;
        qd::zeroFill(element);
        __tagQdSearchRecordParam search{};
        // The range 0 to 200000 covers the recordings the tests add, which start at 100000.
        search.startTime = 0;
        search.stopTime = 200000;
        EXPECT_TRUE(client.SendEncoded([&](char* b, int n) {
            return tarvelprotocol::GetSearchRecordReqEncode("127.0.0.1", token, 5, kChannel, &search, b, n);
        }));
        ReceivedPacket packet;
        if (!Answer(client, "SearchRecord", &packet))
            return element;
        // The body holds the XML answer first and the encoded records directly behind it. A body
        // no longer than its XML has no records, and the decoder is not called.
        int xml = tarvelprotocol::GetXmlLength(packet.document.get());
        if (static_cast<int>(packet.body.size()) <= xml)
            return element;
        __tagQdRecordParam* records = tarvelprotocol::GetSearchRecordResultDecode(
            packet.body.data() + xml, static_cast<int>(packet.body.size()) - xml);
        // The element is copied out by value before the decoded list is released on the next line.
        // A count other than 1 leaves it blank, which the check of the channel below then reports.
        if (records != nullptr && records->count == 1)
            element = records->elements[0];
        tarvelprotocol::ReleaseRecordParam(records);
        EXPECT_EQ(qd::readText(element.ChannelGuid), kChannel);
        return element;
    }

    testing_support::ScratchDatabase database;
    devicesim::DeviceSim device;
    int port = 0;
};

// Goes through the login results: 0 admitted, 1 wrong credentials, 2 too many sessions; then
// checks that a token stops working at its logout.
TEST_P(EndToEnd, LoginCodes)
{
    auto client = Connect();
    std::string token;
    EXPECT_EQ(Login(*client, "admin", "s3cret:pass", &token), 0);
    // The length of a UUID text: 32 digits and 4 hyphens.
    EXPECT_EQ(token.size(), 36u);

    struct Case {
        std::string user;
        std::string password;
        int code;
    };
    // The last two cases are one character longer than the 64-byte fields, so what arrives fills
    // its field completely. They must be refused like any wrong name or password.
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
    // Four refused logins lie between the first session and this one. That it is admitted shows
    // that they took no place within the limit of 2.
    EXPECT_EQ(Login(*second, "admin", "s3cret:pass", nullptr), 0);
    auto third = Connect();
    // The same correct credentials as before, so the different code comes from the number of
    // sessions and not from the password.
    EXPECT_EQ(Login(*third, "admin", "s3cret:pass", nullptr), 2);

    // After its Logout the token is refused.
    ASSERT_TRUE(client->SendEncoded(
        [&](char* b, int n) { return tarvelprotocol::GetLogoutReqEncode("127.0.0.1", token, 30, b, n); }));
    ReceivedPacket packet;
    ASSERT_TRUE(Answer(*client, "Logout", &packet));
    EXPECT_EQ(packet.Result(), 0);
    // Sent on the connection that had logged in, so it is the withdrawn token and not a strange
    // connection that makes the request fail.
    ASSERT_TRUE(client->SendEncoded(
        [&](char* b, int n) { return tarvelprotocol::GetServerInfoReqEncode("127.0.0.1", token, 31, b, n); }));
    ASSERT_TRUE(Answer(*client, "GetServerInfo", &packet));
    EXPECT_EQ(packet.Result(), 1);

    // A closed connection ends its session: a new login fits again.
    second->Disconnect();
    // Retried, because the service learns of the closed connection in its own time.
    EXPECT_TRUE(Eventually([&] {
        auto again = Connect();
        return Login(*again, "admin", "s3cret:pass", nullptr) == 0;
    }));
}

// Checks the device list against the seeded camera, then that a changed device is announced to the
// subscriber, one push per channel and in the order of the request.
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
    // Kept for later: the update below sends back the record just decoded, so the device itself
    // stays unchanged and just the channels named with it are new.
    __tagQdDeviceParam listed = tarvelprotocol::GetDeviceParamDecode(devices->FirstChildElement("Device"));
    EXPECT_EQ(qd::readText(listed.guid), kDevice);
    EXPECT_EQ(listed.port, device.Port());
    const TiXmlElement* channels = response->FirstChildElement("Channels");
    ASSERT_NE(channels, nullptr);
    // One channel was seeded, so there is a single Channels element.
    EXPECT_EQ(channels->NextSiblingElement("Channels"), nullptr);

    // UpdateDevice naming three channels: three type-23 pushes.
    __tagQdChannelParam named[3];
    // Gives the ids CH-X0, CH-X1 and CH-X2, none of them the seeded channel, so the pushes can be
    // traced to this request.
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
    // The answer and the pushes may arrive in any order, so the loop runs until it has seen the
    // answer and three announcements.
    while ((announced.size() < 3 || !answered) && client->NextPacket(&packet, kComeMs)) {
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
    // The heartbeat marks the end of what is still on its way. Two subscriptions were made above;
    // if they counted double, the surplus pushes would be found here.
    ASSERT_TRUE(client->PacketsBeforeHeartbeat(99, &before));
    for (const auto& extra : before)
        ADD_FAILURE() << "an extra packet: " << extra.Name() << " " << extra.body.substr(0, 400);
}

// Starts live video on a connection of its own, then checks three more things: that a second media
// request there is refused, that a token never issued is refused, and that closing the connection
// frees the stream.
TEST_P(EndToEnd, LiveVideoFromTheDevice)
{
    auto client = Connect();
    std::string token;
    ASSERT_EQ(Login(*client, "admin", "s3cret:pass", &token), 0);
    auto media = Connect();
    // This connection has not logged in. It presents the token of the other connection's session,
    // which the service accepts in place of a login.
    ASSERT_TRUE(media->SendEncoded([&](char* buffer, int size) {
        return tarvelprotocol::GetRealPlayStartReqEncode(token, kChannel, 0, "127.0.0.1", 7, buffer, size);
    }));
    int frames = 0;
    bool started = false;
    ReceivedPacket packet;
    while (frames < 5 && media->NextPacket(&packet, kComeMs)) {
        if (packet.contentType.find("video/h264") != std::string::npos) {
            // The start answer has to come before the first video packet; a client may not yet be
            // ready to take frames without it.
            EXPECT_TRUE(started) << "frames before the start answer";
            ++frames;
        } else if (packet.Name() == "StartRealplay") {
            // 9 is the answer to a media request that was accepted, 10 the one to a refusal, as
            // the checks further down show.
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
    // The first stream is still running, so frames arrive in between. The sequence number 8 tells
    // this refusal from the answer to the first request, which has the same name.
    while (!refused && media->NextPacket(&packet, kComeMs))
        refused = packet.Name() == "StartRealplay" && packet.Seq() == 8 && packet.Result() == 10;
    EXPECT_TRUE(refused);

    // A bad token is refused at once as well.
    auto stranger = Connect();
    // The text has the 36 characters of a real token but no hyphens, so it cannot be one that was
    // issued.
    ASSERT_TRUE(stranger->SendEncoded([&](char* buffer, int size) {
        return tarvelprotocol::GetRealPlayStartReqEncode(std::string(36, 'F'), kChannel, 0, "127.0.0.1", 3, buffer,
                                                        size);
    }));
    ASSERT_TRUE(Answer(*stranger, "StartRealplay", &packet));
    EXPECT_EQ(packet.Result(), 10);

    // Closing the media connection ends the stream and its registration.
    media->Disconnect();
    // The client is still logged in and the service has its own event registration, so the count
    // is not expected to fall to zero.
    EXPECT_TRUE(Eventually([] { return hostkit::OpenRegistrations() <= 2; }))
        << hostkit::OpenRegistrations() << " registrations left";
}

// Video packets that come within ms.
// Asks for the test channel's live stream on that connection.
bool StartLive(TarvelTestClient& media, const std::string& token, unsigned int seq)
{
    // Reports only whether the request was sent; the start answer is left in the stream for the
    // caller to read or skip.
    return media.SendEncoded([&](char* b, int n) {
        return tarvelprotocol::GetRealPlayStartReqEncode(token, kChannel, 0, "127.0.0.1", seq, b, n);
    });
}

// The video packets read within ms, or as soon as there are enough.
int VideoWithin(TarvelTestClient& client, int ms, int enough = 1 << 30)
{
    // Counts by content type, so the stream's description is counted along with the pictures. The
    // start answer and other XML packets are not. With the default for enough, the call reads for
    // the full time, which some tests use to empty a connection.
    int frames = 0;
    ReceivedPacket packet;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // A gap between frames on a loaded machine does not end the count.
    while (frames < enough && std::chrono::steady_clock::now() < deadline) {
        if (client.NextPacket(&packet, 50))
            frames += packet.contentType.find("video/h264") != std::string::npos ? 1 : 0;
    }
    return frames;
}

// Checks that a session's logout reaches the streams started with its token on other connections,
// while the connection the logout came on stays open.
TEST_P(EndToEnd, LogoutEndsTheSessionsStreamsAndClosesTheirConnections)
{
    auto client = Connect();
    std::string token;
    ASSERT_EQ(Login(*client, "admin", "s3cret:pass", &token), 0);
    // Taken after the login and before the stream, so a count back at this value means that the
    // stream's registration is gone.
    size_t idle = hostkit::OpenRegistrations();
    auto startLive = [&](unsigned int seq, char* buffer, int size) {
        return tarvelprotocol::GetRealPlayStartReqEncode(token, kChannel, 0, "127.0.0.1", seq, buffer, size);
    };

    // The session's logout ends its stream on the other connection at once.
    auto media = Connect();
    ASSERT_TRUE(media->SendEncoded([&](char* b, int n) { return startLive(7, b, n); }));
    // Waits for the first video packet, so that the logout meets a stream that is really running
    // and not one still being set up.
    ASSERT_GT(VideoWithin(*media, kComeMs, 1), 0);
    ASSERT_TRUE(client->SendEncoded([&](char* b, int n) {
        return tarvelprotocol::GetLogoutReqEncode("127.0.0.1", token, 2, b, n);
    }));
    ReceivedPacket answer;
    ASSERT_TRUE(Answer(*client, "Logout", &answer));
    EXPECT_TRUE(Eventually([&] { return hostkit::OpenRegistrations() <= idle; }))
        << hostkit::OpenRegistrations() << " registrations left";
    // Its connection closes with it, so the client hears of the end.
    EXPECT_TRUE(media->WaitClosed(5000)) << "the stream's connection stays open";
    // The session's own connection stays for its answer and whatever else.
    EXPECT_FALSE(client->WaitClosed(0));
}

// The stream header of a media packet.
__tagQdStreamHeader HeaderOf(const ReceivedPacket& packet)
{
    // The header is copied out because the bytes of a body need not be aligned for the struct. A
    // body that is too short gives a zeroed header.
    __tagQdStreamHeader header;
    qd::zeroFill(header);
    if (packet.body.size() >= sizeof(header))
        std::memcpy(&header, packet.body.data(), sizeof(header));
    return header;
}

// Lets viewers join a stream that is already running and checks how each one's stream begins: with
// the description, then with a key frame, so that a decoder can start at once.
TEST_P(EndToEnd, LateJoinersGetTheDescriptionThenAKeyFrameFirst)
{
    auto client = Connect();
    std::string token;
    ASSERT_EQ(Login(*client, "admin", "s3cret:pass", &token), 0);
    auto startLive = [&](TarvelTestClient& media, unsigned int seq) { return StartLive(media, token, seq); };
    // The first viewer runs the stream well into a group of pictures.
    auto first = Connect();
    ASSERT_TRUE(startLive(*first, 1));
    // Waits for 26 video packets, so that the joiners do not meet the very beginning of the
    // stream, where description and key frame would come first anyway.
    ASSERT_GT(VideoWithin(*first, kComeMs, 26), 25);

    std::vector<std::unique_ptr<TarvelTestClient>> joiners;
    // The pauses of 15 ms spread the eight joiners over different positions within a group of
    // pictures, so that a start which fits by chance does not hide a failure.
    for (unsigned int i = 0; i < 8; ++i) {
        joiners.push_back(Connect());
        ASSERT_TRUE(startLive(*joiners.back(), 10 + i));
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    for (auto& joiner : joiners) {
        std::vector<__tagQdStreamHeader> media;
        ReceivedPacket packet;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kComeMs);
        // Three video packets are enough: the description, the first picture and one more. Packets
        // of other types are read and dropped.
        while (media.size() < 3 && std::chrono::steady_clock::now() < deadline && joiner->NextPacket(&packet, kComeMs)) {
            if (packet.contentType.find("video/h264") != std::string::npos)
                media.push_back(HeaderOf(packet));
        }
        ASSERT_EQ(media.size(), 3u);
        EXPECT_EQ(qd::mediaKindOf(media[0]), 2) << "the description comes first";
        // Looks for the first packet of kind 0, a picture, instead of taking the second one, so
        // that a packet of another kind in between does not matter.
        auto picture = std::find_if(media.begin(), media.end(),
                                    [](const __tagQdStreamHeader& h) { return qd::mediaKindOf(h) == 0; });
        ASSERT_NE(picture, media.end());
        EXPECT_EQ(qd::frameTypeOf(*picture), 0) << "the first picture is a key frame";
    }
}

// The frames a server SDK subscriber of a live stream was handed: its
// media kind, whether it was told a key frame, and its bytes.
class SdkFrames {
public:
    struct Frame {
        uint16_t kind;
        bool key;
        std::string bytes;
    };

    // The SDK's callback has no object of its own; Subscribe passes this as the user pointer and
    // it is cast back here. The bytes are copied into the frame, so they can be compared long
    // after the call.
    static int Take(__tagQdDataParam* data, void* user)
    {
        // A call without data brings no frame and is not recorded.
        if (data == nullptr || data->data == nullptr)
            return 0;
        auto* self = static_cast<SdkFrames*>(user);
        // The frames are added on a thread of the SDK while the test reads their number, so both
        // sides take the mutex.
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_frames.push_back(Frame{qd::mediaKindOf(data->header), qd::isKeyFrame(*data),
                                       std::string(reinterpret_cast<const char*>(data->data),
                                                   static_cast<size_t>(data->length))});
        return 0;
    }
    static int Status(const __tagQdConnectionStatusParam*, void*) { return 0; }
    static int Message(const __tagQdMessageParam*, void*) { return 0; }

    int Subscribe(const char* channel)
    {
        // The SDK is handed a pointer to this object, so the object has to outlive the
        // registration. The tests unregister before their SdkFrames go out of scope.
        int id = QdSvrRegisterRealplay(channel, 0, &Take, this, &Status, &Message);
        // A negative id means that nothing was registered, so there is nothing to start; the
        // caller checks the id.
        if (id >= 0)
            QdSvrStartRealplay(id);
        return id;
    }
    std::vector<Frame> Frames()
    {
        // Returns a copy made under the lock, so the caller can walk it while further frames come
        // in.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames.size();
    }

private:
    std::mutex m_mutex;
    std::vector<Frame> m_frames;
};

std::vector<SdkFrames::Frame> Pictures(const std::vector<SdkFrames::Frame>& frames)
{
    // Keeps the frames of kind 0 in their order and drops the rest, such as the description, which
    // has no fixed place among the pictures.
    std::vector<SdkFrames::Frame> pictures;
    std::copy_if(frames.begin(), frames.end(), std::back_inserter(pictures),
                 [](const SdkFrames::Frame& frame) { return frame.kind == 0; });
    return pictures;
}

// A second subscriber of the server SDK's stream, joining well into a group
// of pictures and while frames keep coming: the description first, then
// the frames since the key frame and those after them, byte for byte as
// the first subscriber had them, without a gap or a repeat.
TEST_P(EndToEnd, AServerSdkJoinerCatchesUpOnTheFramesSinceTheKeyAsTheyWere)
{
    // Set before the first subscription. Frames at this rate make it likely that some arrive just
    // while the joiner is catching up, which is where a gap or a repeat would arise.
    device.Settings().liveFps = 100;
    SdkFrames first;
    SdkFrames joiner;
    int firstId = first.Subscribe(kChannel);
    ASSERT_GE(firstId, 0);
    ASSERT_TRUE(Eventually([&] { return first.Count() >= 40; }));
    int joinerId = joiner.Subscribe(kChannel);
    ASSERT_GE(joinerId, 0);
    ASSERT_TRUE(Eventually([&] { return joiner.Count() >= 60; }));
    // The joiner leaves first. The first subscriber goes on receiving until after that, so it
    // holds at least the frames the joiner got; the other way round the joiner could end up with
    // later ones.
    QdSvrUnRegisterRealplay(joinerId);
    QdSvrUnRegisterRealplay(firstId);

    std::vector<SdkFrames::Frame> joined = joiner.Frames();
    EXPECT_EQ(joined.front().kind, 2) << "the description comes first";
    std::vector<SdkFrames::Frame> seen = Pictures(first.Frames());
    std::vector<SdkFrames::Frame> caught = Pictures(joined);
    ASSERT_FALSE(caught.empty());
    EXPECT_TRUE(caught.front().key) << "the first picture is a key frame";
    // Finds where the joiner's stream begins within the first one's. The bytes identify a frame,
    // because a synthetic frame starts with its own send time.
    auto start = std::find_if(seen.begin(), seen.end(),
                              [&](const SdkFrames::Frame& frame) { return frame.bytes == caught.front().bytes; });
    ASSERT_NE(start, seen.end());
    size_t from = static_cast<size_t>(start - seen.begin());
    // Checked before the loop, which reads as many frames from that position as the joiner has.
    ASSERT_GE(seen.size() - from, caught.size());
    for (size_t i = 0; i < caught.size(); ++i)
        ASSERT_TRUE(caught[i].bytes == seen[from + i].bytes) << "picture " << i << " of the joiner";
}

uint64_t MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 2 s and 5 ns give 2000000005. The seconds are widened before the multiplication, so the
    // product does not overflow a narrower type.
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

// The send time a synthetic frame starts with (CLOCK_MONOTONIC): one per
// frame, rising.
uint64_t StampOf(const ReceivedPacket& packet)
{
    // Stays 0 for a body too short to hold a stamp, a value that lies before any time at which a
    // joiner joined.
    uint64_t stamp = 0;
    if (packet.body.size() >= sizeof(__tagQdStreamHeader) + sizeof(stamp))
        std::memcpy(&stamp, packet.body.data() + sizeof(__tagQdStreamHeader), sizeof(stamp));
    return stamp;
}

// What a viewer got: its video frames' stamps, whether the description came
// first and whether the first picture was a key frame.
struct Viewed {
    // The stamps are in order of arrival, one per picture; the description has none.
    std::vector<uint64_t> stamps;
    bool descriptionFirst = false;
    bool keyFirst = false;
};

void Take(const ReceivedPacket& packet, Viewed* viewed)
{
    if (packet.contentType.find("video/h264") == std::string::npos)
        return;
    __tagQdStreamHeader header = HeaderOf(packet);
    // True only while neither a description nor a picture has been noted. A description that comes
    // after a picture therefore does not set descriptionFirst.
    bool first = !viewed->descriptionFirst && viewed->stamps.empty();
    if (qd::mediaKindOf(header) == 2) {
        viewed->descriptionFirst = viewed->descriptionFirst || first;
        return;
    }
    // Decided at the first picture alone; later pictures leave it as it is.
    if (viewed->stamps.empty())
        viewed->keyFirst = qd::frameTypeOf(header) == 0;
    viewed->stamps.push_back(StampOf(packet));
}

// One steady viewer reads the stream throughout while others join and leave. Afterwards each
// joiner's list of stamps must be found in the steady viewer's list as one unbroken stretch.
TEST_P(EndToEnd, ViewersJoiningAndLeavingMidStreamLeaveEveryViewersStreamWhole)
{
    device.Settings().liveFps = 100;
    auto client = Connect();
    std::string token;
    ASSERT_EQ(Login(*client, "admin", "s3cret:pass", &token), 0);
    // Taken with the login in place but before the first stream; the last check waits for the
    // count to return here.
    size_t idle = hostkit::OpenRegistrations();
    auto steady = Connect();
    ASSERT_TRUE(StartLive(*steady, token, 1));
    Viewed steadyViewed;
    std::atomic<bool> stop{false};
    // Reads on a thread of its own, so that the steady viewer keeps up while the test waits for
    // the joiners. The short wait of 50 ms lets the thread notice stop soon.
    std::thread reader([&] {
        ReceivedPacket packet;
        while (!stop.load()) {
            if (steady->NextPacket(&packet, 50))
                Take(packet, &steadyViewed);
        }
    });

    // Rounds of joiners: one closes at once, the others read past their
    // catch-up (frames the device sent after they joined) and close; the
    // stream's thread takes them in and lets them go meanwhile.
    std::vector<Viewed> joiners;
    unsigned int seq = 10;
    // Six rounds of four joiners. The first of each round closes at once and is not recorded,
    // which leaves 18 lists to check.
    for (int round = 0; round < 6; ++round) {
        std::vector<std::unique_ptr<TarvelTestClient>> media;
        // Taken before the round's first connection. The device stamps its frames with the same
        // clock, so a larger stamp means a frame sent after this moment.
        uint64_t joinedAt = MonotonicNs();
        for (int i = 0; i < 4; ++i) {
            media.push_back(Connect());
            ASSERT_TRUE(StartLive(*media.back(), token, seq++));
        }
        // This viewer closes right after its request, so the service has to cope with one that
        // leaves while it is perhaps still being taken in.
        media[0]->Disconnect();
        for (size_t i = 1; i < media.size(); ++i) {
            Viewed viewed;
            ReceivedPacket packet;
            // Counts the frames sent after the round began. With joinedAt at 1000, the stamps 980,
            // 990, 1010, 1020 and 1030 give 3: the first two belong to the catch-up. Reading until
            // then covers the passage from catch-up to live frames.
            auto later = [&] {
                return std::count_if(viewed.stamps.begin(), viewed.stamps.end(),
                                     [&](uint64_t stamp) { return stamp > joinedAt; });
            };
            auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kComeMs);
            while (later() < 3 && std::chrono::steady_clock::now() < deadline
                   && media[i]->NextPacket(&packet, kComeMs))
                Take(packet, &viewed);
            joiners.push_back(viewed);
            media[i]->Disconnect();
        }
    }
    // The steady viewer has had every frame a joiner had.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop = true;
    // steadyViewed has no lock. It belongs to the reader thread until this join, and the checks
    // below may read it only afterwards.
    reader.join();

    const auto& all = steadyViewed.stamps;
    ASSERT_FALSE(all.empty());
    // Looks for a neighbouring pair in which the first stamp is not smaller than the second. The
    // stamps 5, 5 would be a repeat and 7, 6 a step back; a list that rises throughout has no such
    // pair.
    EXPECT_TRUE(std::adjacent_find(all.begin(), all.end(), std::greater_equal<uint64_t>()) == all.end())
        << "the steady viewer's frames repeat or go back";
    for (size_t j = 0; j < joiners.size(); ++j) {
        const Viewed& viewed = joiners[j];
        ASSERT_FALSE(viewed.stamps.empty()) << "joiner " << j;
        EXPECT_TRUE(viewed.descriptionFirst) << "joiner " << j;
        EXPECT_TRUE(viewed.keyFirst) << "joiner " << j;
        // Its catch-up and the frames after it: one run of the stream, with
        // nothing left out and nothing twice.
        auto from = std::find(all.begin(), all.end(), viewed.stamps.front());
        // Covers two cases: a first stamp that is missing from the steady list, where the distance
        // is 0, and a list too short behind it. It also keeps std::equal from reading past the
        // end.
        ASSERT_TRUE(all.end() - from >= static_cast<std::ptrdiff_t>(viewed.stamps.size()))
            << "joiner " << j << " had frames the steady viewer did not";
        EXPECT_TRUE(std::equal(viewed.stamps.begin(), viewed.stamps.end(), from)) << "joiner " << j;
    }
    steady->Disconnect();
    EXPECT_TRUE(Eventually([&] { return hostkit::OpenRegistrations() <= idle; }))
        << hostkit::OpenRegistrations() << " registrations left";
}

// Frames of a high bit rate stream: a reader that stops fills its socket in
// a second or two.
class EndToEndLargeFrames : public EndToEnd {
protected:
    // 120000 bytes a frame is 40 times the ordinary size.
    int FrameSize() const override { return 120000; }
};

// Puts a connection that is never read next to one that is, and checks that the service drops the
// first and that the second keeps its stream.
TEST_P(EndToEndLargeFrames, AReaderThatStopsReadingIsDroppedAndTheOtherReadsOn)
{
    std::atomic<bool> dropped{false};
    // The log line is the evidence that the connection was dropped. The hook may run on a thread
    // of the service, so it sets an atomic flag.
    Logsmith::SetCaptureHook([&](int, const std::string&, const std::string& text) {
        if (text.find("slow reader, dropped") != std::string::npos)
            dropped = true;
    });
    auto client = Connect();
    std::string token;
    ASSERT_EQ(Login(*client, "admin", "s3cret:pass", &token), 0);
    size_t idle = hostkit::OpenRegistrations();
    // A plain socket is used instead of the test client, because nothing may read from it: after
    // the request is sent, no call to recv follows.
    int stalled = wardex_testing::ConnectLoopback(port, 4096);
    ASSERT_GE(stalled, 0);
    std::vector<char> request(1 << 16);
    int length = tarvelprotocol::GetRealPlayStartReqEncode(token, kChannel, 0, "127.0.0.1", 9, request.data(),
                                                           static_cast<int>(request.size()));
    ASSERT_EQ(send(stalled, request.data(), static_cast<size_t>(length), MSG_NOSIGNAL), length);
    // The count rises above idle once the stalled connection's stream is registered, so the second
    // reader joins a stream that already has its idle neighbour.
    ASSERT_TRUE(Eventually([&] { return hostkit::OpenRegistrations() > idle; }));
    auto stalledAt = std::chrono::steady_clock::now();

    // A reader beside it keeps its stream meanwhile.
    auto media = Connect();
    ASSERT_TRUE(StartLive(*media, token, 7));
    ASSERT_GT(VideoWithin(*media, kComeMs, 1), 0);
    // Dropped by the slow-reader rule: 4 MiB behind (about 3 s in at this
    // rate) or 5 s without draining, whichever comes first; which one the
    // listener's own tests tell apart.
    EXPECT_TRUE(Eventually([&] { return dropped.load(); }))
        << "not dropped after "
        << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stalledAt).count()
        << " ms";
    // Counted after the other connection was dropped, so these packets show that the shared stream
    // survived it.
    EXPECT_GT(VideoWithin(*media, kComeMs, 6), 5);
    // The hook refers to the local flag, so it has to be removed before the test returns.
    Logsmith::SetCaptureHook({});
    // The stream ends with its last reader.
    media->Disconnect();
    EXPECT_TRUE(Eventually([&] { return hostkit::OpenRegistrations() <= idle; }))
        << hostkit::OpenRegistrations() << " registrations left";
    // Closed at the very end. Had it been closed earlier, the service would have seen an ordinary
    // disconnect instead of a reader that stalls.
    close(stalled);
}

// A channel that is not configured gets a result of its own, 23, which differs from the 10 given
// for a bad token.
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

// Sends a camera movement while the channel's live stream is running. The movement goes over the
// session's connection, the video over another.
TEST_P(EndToEnd, PtzReachesTheDevice)
{
    auto client = Connect();
    std::string token;
    ASSERT_EQ(Login(*client, "admin", "s3cret:pass", &token), 0);
    auto media = Connect();
    ASSERT_TRUE(media->SendEncoded([&](char* buffer, int size) {
        return tarvelprotocol::GetRealPlayStartReqEncode(token, kChannel, 0, "127.0.0.1", 7, buffer, size);
    }));
    // The start answer is awaited first, so the stream has been accepted before the command
    // follows.
    ReceivedPacket packet;
    ASSERT_TRUE(Answer(*media, "StartRealplay", &packet));
    __tagQdPtzParam ptz{1, 21, 0};
    ASSERT_TRUE(client->SendEncoded([&](char* buffer, int size) {
        return tarvelprotocol::GetPtzReqEncode(token, kChannel, &ptz, "127.0.0.1", 8, buffer, size);
    }));
    ASSERT_TRUE(Answer(*client, "PtzControl", &packet));
    EXPECT_EQ(packet.Result(), 0);
    // The answer of 0 alone would not show that the command left the service; this waits until the
    // device itself has seen the request.
    EXPECT_TRUE(device.WaitForRequest(0x0020, kComeMs));
}

// Searches a known and an unknown channel on one connection and checks the result and, for the
// known one, the decoded record.
TEST_P(EndToEnd, RecordSearchReachesTheDevice)
{
    // The recording runs from 100000 to 101000 and so lies within the searched range of 0 to
    // 200000.
    device.AddRecording(devicesim::Recording{0, 2, 1, 100000, 101000, 0, "f.h264", 3});
    auto client = Connect();
    std::string token;
    ASSERT_EQ(Login(*client, "admin", "s3cret:pass", &token), 0);
    __tagQdSearchRecordParam search{};
    search.startTime = 0;
    search.stopTime = 200000;
    for (const char* channel : {kChannel, "NO-SUCH"}) {
        SCOPED_TRACE(channel);
        ASSERT_TRUE(client->SendEncoded([&](char* b, int n) {
            return tarvelprotocol::GetSearchRecordReqEncode("127.0.0.1", token, 9, channel, &search, b, n);
        }));
        ReceivedPacket packet;
        ASSERT_TRUE(Answer(*client, "SearchRecord", &packet));
        bool known = std::string(channel) == kChannel;
        // An unknown channel is answered with -1 and its body is not examined further.
        EXPECT_EQ(packet.Result(), known ? 0 : -1);
        if (!known)
            continue;
        int xml = tarvelprotocol::GetXmlLength(packet.document.get());
        ASSERT_GT(static_cast<int>(packet.body.size()), xml);
        __tagQdRecordParam* records = tarvelprotocol::GetSearchRecordResultDecode(
            packet.body.data() + xml, static_cast<int>(packet.body.size()) - xml);
        ASSERT_NE(records, nullptr);
        // Asserted, since the next line reads the first element.
        ASSERT_EQ(records->count, 1);
        EXPECT_EQ(qd::readText(records->elements[0].FileName), "f.h264");
        tarvelprotocol::ReleaseRecordParam(records);
    }
}

// A client leaving live for playback: the last stream of one device ends
// while a record search is still with another device, whose connection no
// stream uses. The search keeps that connection and is answered with the
// other device's records.
TEST_P(EndToEnd, ASearchUnderWayOutlivesTheLastStreamOfAnotherDevice)
{
    devicesim::DeviceSim other;
    ASSERT_TRUE(other.Start());
    other.AddRecording(devicesim::Recording{0, 2, 1, 100000, 101000, 0, "f.h264", 3});
    SeedDevice("DEV-0002", "CH-0002", other.Port());
    SdkFrames live;
    // The one stream on the first device. It must be the last, because the test is about what its
    // end does to the other device.
    const int liveId = live.Subscribe(kChannel);
    ASSERT_GE(liveId, 0);
    ASSERT_TRUE(Eventually([&] { return live.Count() >= 3; }));

    // Collects one search's outcome from the SDK's callback. The start values, -100 and -1, differ
    // from the expected 0 and 1, so an answer that did not arrive cannot pass for one that did.
    struct SearchAnswer {
        std::mutex mutex;
        bool came = false;
        int result = -100;
        int count = -1;
        static int Take(int result, __tagQdRecordParam* records, void* user)
        {
            auto* self = static_cast<SearchAnswer*>(user);
            std::lock_guard<std::mutex> lock(self->mutex);
            self->came = true;
            self->result = result;
            self->count = records != nullptr ? records->count : -1;
            return 0;
        }
        bool Came()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return came;
        }
    };
    // A first search logs in to the other device; the second one waits
    // there while the stream of the first device ends.
    __tagQdSearchRecordParam search{};
    // The start of the range is 0 from the initialisation, so the recording at 100000 lies within
    // it.
    search.stopTime = 200000;
    SearchAnswer first;
    const int firstId = QdSvrRegisterRecordSearch("CH-0002", &search, &SearchAnswer::Take, &first);
    ASSERT_TRUE(Eventually([&] { return first.Came(); }));
    ASSERT_EQ(first.count, 1);
    QdSvrUnRegisterRecordSearch(firstId);
    // The order of these steps makes the case: the device falls silent, the second search is sent
    // and stays open, the first device's last stream ends, and only then does the device answer
    // again.
    other.InjectFault(devicesim::Fault::Silent);
    SearchAnswer second;
    const int secondId = QdSvrRegisterRecordSearch("CH-0002", &search, &SearchAnswer::Take, &second);
    ASSERT_GE(secondId, 0);
    // The step under test. If it also closed connections that no stream uses, the search waiting
    // on the other device would lose its connection here.
    QdSvrUnRegisterRealplay(liveId);
    other.InjectFault(devicesim::Fault::Resume);

    ASSERT_TRUE(Eventually([&] { return second.Came(); }));
    EXPECT_EQ(second.result, 0);
    EXPECT_EQ(second.count, 1);
    // Unregistered before the function ends, because the callback writes into the local object.
    QdSvrUnRegisterRecordSearch(secondId);
    other.Stop();
}

// A playback request for one record piece.
__tagQdPlayBackParam RecordPiece(__tagQdRecordElementParam* element)
{
    // The result points at the caller's element and does not copy it, so the element has to live
    // until the request has been encoded.
    __tagQdPlayBackParam playback;
    qd::zeroFill(playback);
    // The id by which a later PlaybackControl request names this playback.
    qd::writeText(playback.playGuid, "PLAY-0001");
    playback.playMode = QD_SEARCH_MODE_BY_FILE;
    playback.startTime = element->StartTime;
    playback.stopTime = element->StopTime;
    playback.elementCount = 1;
    playback.elements = element;
    return playback;
}

// Follows one playback over two connections: video and status reports on the one that asked for
// it, positions and control answers on the session's own.
TEST_P(EndToEnd, PlaybackWithStatusPositionsAndControl)
{
    // 25 frames a second and a record of 1000 seconds, from 100000 to 101000, make the 25000
    // frames given below.
    device.Settings().playbackFps = 25;
    // The record's whole length at 25 frames a second: the stream outlasts
    // the test however slowly it runs, so the speed control always finds it.
    device.AddRecording(devicesim::Recording{0, 1, 3, 100000, 101000, 0, "f.h264", 25 * 1000});
    auto client = Connect();
    std::string token;
    ASSERT_EQ(Login(*client, "admin", "s3cret:pass", &token), 0);
    __tagQdRecordElementParam element = SearchedRecord(*client, token);
    __tagQdPlayBackParam playback = RecordPiece(&element);
    auto media = Connect();
    ASSERT_TRUE(media->SendEncoded([&](char* b, int n) {
        return tarvelprotocol::GetPlaybackRecordReqEncode("127.0.0.1", token, 7, kChannel, &playback, b, n);
    }));
    ReceivedPacket packet;
    ASSERT_TRUE(Answer(*media, "PlaybackRecord", &packet));
    ASSERT_EQ(packet.Result(), 9);

    __tagQdPlayBackCtrl control;
    qd::zeroFill(control);
    // Must equal the playGuid that RecordPiece sets, otherwise the control would name another
    // playback.
    qd::writeText(control.playbackId, "PLAY-0001");
    control.code = qd::playback_ctrl::Position;
    ASSERT_TRUE(client->SendEncoded([&](char* b, int n) {
        return tarvelprotocol::GetPlaybackControlReqEncode(token, kChannel, &control, "127.0.0.1", 8, b, n);
    }));
    ASSERT_TRUE(Answer(*client, "PlaybackControl", &packet));
    // 0 confirms the request for positions. The reports themselves come later, under the same
    // name.
    EXPECT_EQ(packet.Result(), 0);

    // Frames and status reports on the media connection, positions from the
    // record's start on the session's, about one a second of media time.
    int frames = 0;
    std::vector<int> statuses;
    while (frames < 10 && media->NextPacket(&packet, kComeMs)) {
        frames += packet.contentType.find("video/h264") != std::string::npos ? 1 : 0;
        // The answer to the request was read above, so further PlaybackRecord documents are status
        // reports.
        if (packet.document && packet.Name() == "PlaybackRecord")
            statuses.push_back(packet.Result());
    }
    EXPECT_EQ(frames, 10);
    std::vector<uint32_t> positions;
    while (positions.size() < 2 && client->NextPacket(&packet, kComeMs)) {
        if (packet.document && packet.Name() == "PlaybackControl") {
            const TiXmlElement* response = tarvelprotocol::GetResponseElement(packet.document.get());
            __tagQdPlayBackCtrl reported = tarvelprotocol::GetPlayBackCtrlParamDecode(response);
            // Control answers of another kind have the same name and are passed over by their
            // code.
            if (reported.code == qd::playback_ctrl::Position)
                positions.push_back(reported.position.time);
        }
    }
    ASSERT_EQ(positions.size(), 2u);
    // For a record that starts at 100000 the reports are 100001 and 100002: seconds of the
    // recording, not of the clock.
    EXPECT_EQ(positions[0], element.StartTime + 1);
    EXPECT_EQ(positions[1], element.StartTime + 2);

    control.code = qd::playback_ctrl::Speed;
    qd::writeText(control.speed, "2/1");
    ASSERT_TRUE(client->SendEncoded([&](char* b, int n) {
        return tarvelprotocol::GetPlaybackControlReqEncode(token, kChannel, &control, "127.0.0.1", 9, b, n);
    }));
    bool paused = false;
    // Position reports go on arriving under the same name, so the answer to the speed request is
    // recognised by its sequence number, 9.
    while (!paused && client->NextPacket(&packet, kComeMs))
        paused = packet.document && packet.Name() == "PlaybackControl" && packet.Seq() == 9;
    ASSERT_TRUE(paused);
    EXPECT_EQ(packet.Result(), 0);
    EXPECT_TRUE(device.WaitForRequest(0x0051, kComeMs, nullptr, 2)) << "the speed reaches the device";

    // Runs only if the frames above were all read before a status came; otherwise the list already
    // has an entry.
    while (statuses.empty() && media->NextPacket(&packet, kComeMs)) {
        if (packet.document && packet.Name() == "PlaybackRecord")
            statuses.push_back(packet.Result());
    }
    ASSERT_FALSE(statuses.empty()) << "the stream's start is reported as a status";
    // The device's own events (its "online" with the stream's description)
    // are no playback status.
    for (int status : statuses)
        EXPECT_EQ(status, 9);

    media->Disconnect();
    // The session is still open here, so some registrations remain; the playback's own must go
    // with its connection.
    EXPECT_TRUE(Eventually([] { return hostkit::OpenRegistrations() <= 2; }))
        << hostkit::OpenRegistrations() << " registrations left";
}

// Two playback requests that must fail, each with a result of its own: 23 for an unknown channel
// and 12 when no record piece is given.
TEST_P(EndToEnd, RecordedVideoRefusals)
{
    device.AddRecording(devicesim::Recording{0, 1, 3, 100000, 101000, 0, "f.h264", 5});
    auto client = Connect();
    std::string token;
    ASSERT_EQ(Login(*client, "admin", "s3cret:pass", &token), 0);
    __tagQdRecordElementParam element = SearchedRecord(*client, token);
    __tagQdPlayBackParam playback = RecordPiece(&element);
    // Differs from the valid request in the missing piece alone, so the result can have no other
    // cause. Count and pointer are changed together to keep the record consistent.
    __tagQdPlayBackParam noPiece = playback;
    noPiece.elementCount = 0;
    noPiece.elements = nullptr;
    struct Case {
        const char* name;
        const char* channel;
        const __tagQdPlayBackParam* param;
        int result;
    } cases[] = {{"unknown channel", "NO-SUCH", &playback, 23}, {"piece missing", kChannel, &noPiece, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A connection of its own for each case, as a media request on a connection that already
        // has one would be refused for that reason.
        auto media = Connect();
        ASSERT_TRUE(media->SendEncoded([&](char* b, int n) {
            return tarvelprotocol::GetPlaybackRecordReqEncode("127.0.0.1", token, 7, c.channel, c.param, b, n);
        }));
        ReceivedPacket packet;
        ASSERT_TRUE(Answer(*media, "PlaybackRecord", &packet));
        EXPECT_EQ(packet.Result(), c.result);
    }
}

// Downloads a whole record and checks that it ends of itself: the frames are complete, the end
// mark comes after them, and nothing follows.
TEST_P(EndToEnd, DownloadRunsToItsEnd)
{
    // One second listed, and one second of frames sent: the file is whole.
    device.AddRecording(devicesim::Recording{0, 1, 3, 100000, 100001, 0, "f.h264", 25});
    auto client = Connect();
    std::string token;
    ASSERT_EQ(Login(*client, "admin", "s3cret:pass", &token), 0);
    __tagQdRecordElementParam element = SearchedRecord(*client, token);
    __tagQdPlayBackParam download = RecordPiece(&element);
    auto media = Connect();
    ASSERT_TRUE(media->SendEncoded([&](char* b, int n) {
        return tarvelprotocol::GetDownloadRecordReqEncode("127.0.0.1", token, 7, kChannel, &download, b, n);
    }));
    ReceivedPacket packet;
    ASSERT_TRUE(Answer(*media, "DownloadRecord", &packet));
    ASSERT_EQ(packet.Result(), 9);
    // The device's stream header, the 25 frames in order, and the end mark
    // (a header with no frame) last.
    int frames = 0;
    bool ended = false;
    // Ends at the end mark or when no packet comes within the waiting time; in the second case the
    // check of ended fails.
    while (!ended && media->NextPacket(&packet, kComeMs)) {
        if (packet.contentType.find("video/h264") == std::string::npos)
            continue;
        ASSERT_GE(packet.body.size(), sizeof(__tagQdStreamHeader));
        __tagQdStreamHeader header;
        std::memcpy(&header, packet.body.data(), sizeof(header));
        // A packet whose body is just the header is the end mark. It is excluded from the frame
        // count below, whatever kind its header gives.
        ended = packet.body.size() == sizeof(header);
        if (qd::mediaKindOf(header) == 0 && !ended)
            ++frames;
    }
    EXPECT_TRUE(ended) << "the download ends with its end mark";
    EXPECT_EQ(frames, 25);
    // Reads for half a second more, since video sent after the end mark could still be on its way.
    EXPECT_EQ(VideoWithin(*media, 500), 0) << "video after the end mark";
}

// A download of a high bit rate record to a client that writes it away
// slower than the device sends: far more than the slow-reader bound is
// behind at times, and still the client is not dropped. The device's
// connection waits for it, and every frame arrives, then the end mark.
TEST_P(EndToEndLargeFrames, ADownloadGoesAtTheSpeedOfItsSlowReaderAndArrivesWhole)
{
    // Five seconds listed, and five seconds of frames sent: 15 MB.
    constexpr int kFrames = 125;
    // 125 frames of 120000 bytes are 15,000,000 bytes, far above the 4 MiB at which a live reader
    // is dropped.
    device.AddRecording(devicesim::Recording{0, 1, 3, 100000, 100005, 0, "f.h264", kFrames});
    auto client = Connect();
    std::string token;
    ASSERT_EQ(Login(*client, "admin", "s3cret:pass", &token), 0);
    __tagQdRecordElementParam element = SearchedRecord(*client, token);
    __tagQdPlayBackParam download = RecordPiece(&element);
    // Read by hand below, so that the test controls how fast the data is taken.
    int slow = wardex_testing::ConnectLoopback(port, 4096);
    ASSERT_GE(slow, 0);
    std::vector<char> request(1 << 16);
    int length = tarvelprotocol::GetDownloadRecordReqEncode("127.0.0.1", token, 7, kChannel, &download,
                                                            request.data(), static_cast<int>(request.size()));
    ASSERT_GT(length, 0);
    ASSERT_EQ(send(slow, request.data(), static_cast<size_t>(length), MSG_NOSIGNAL), length);

    // 16 KiB at a time with a pause between: about 8 MB/s.
    std::string stream;
    int frames = 0;
    bool ended = false;
    bool closed = false;
    std::vector<char> buffer(16 * 1024);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kComeMs);
    while (!ended && !closed && std::chrono::steady_clock::now() < deadline) {
        ssize_t got = recv(slow, buffer.data(), buffer.size(), 0);
        // A closed connection gives 0 and a failed read a negative value; both end the loop and
        // count as having been dropped.
        closed = got <= 0;
        if (got > 0)
            stream.append(buffer.data(), static_cast<size_t>(got));
        // One read may hold several packets or just a part of one, so complete packets are taken
        // from the front until the rest is incomplete.
        for (;;) {
            int available = static_cast<int>(stream.size());
            int header = tarvelprotocol::GetHttpLength(stream.data(), available);
            int packet = tarvelprotocol::GetHttpPacketLength(stream.data(), available);
            // No complete packet yet: the bytes stay in the buffer and the next read adds to them.
            if (header <= 0 || packet <= 0)
                break;
            bool video = tarvelprotocol::GetContentType(stream.data(), packet).find("video/h264") != std::string::npos;
            // What remains of the packet behind its HTTP header. Its size tells a frame from the
            // end mark, as in the ordinary download.
            size_t body = static_cast<size_t>(packet - header);
            __tagQdStreamHeader media;
            if (video && body >= sizeof(media)) {
                std::memcpy(&media, stream.data() + header, sizeof(media));
                ended = body == sizeof(media);
                if (!ended && qd::mediaKindOf(media) == 0)
                    ++frames;
            }
            // Taken off only after the header was copied out, since the erase moves the remaining
            // bytes to the front.
            stream.erase(0, static_cast<size_t>(packet));
        }
        // This pause sets the reader's speed. Without it the client might keep up with the device
        // and the case would not arise.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    close(slow);
    EXPECT_FALSE(closed) << "dropped after " << frames << " frames";
    EXPECT_TRUE(ended) << "the download ends with its end mark";
    EXPECT_EQ(frames, kFrames);
}

// A 640 x 480 H.264 clip as a camera records it: a key frame every ten.
devicesim::H264Clip EncodedClip(int frames)
{
    // Returned empty when the encoder is not available; the test that uses the clip asserts that
    // it is not.
    devicesim::H264Clip clip;
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    AVCodecContext* context = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    if (context == nullptr)
        return clip;
    context->width = 640;
    context->height = 480;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    // One time unit is a frame's duration at 25 frames a second, so the frame number can serve
    // directly as its timestamp.
    context->time_base = AVRational{1, 25};
    context->gop_size = 10;
    // Without B frames the encoded packets come out in the order in which the pictures were put
    // in.
    context->max_b_frames = 0;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    std::vector<char> stream;
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = 640;
    frame->height = 480;
    if (avcodec_open2(context, codec, nullptr) == 0 && av_frame_get_buffer(frame, 0) == 0) {
        // One pass more than there are frames: with 30, the passes 0 to 29 encode pictures and
        // pass 30 sends a null frame. That tells the encoder to give out what it still holds back.
        for (int i = 0; i <= frames; ++i) {
            AVFrame* input = i < frames ? frame : nullptr;
            if (input != nullptr) {
                // The encoder may still refer to the previous picture's buffer; this gives the
                // frame a buffer of its own before it is painted over.
                av_frame_make_writable(frame);
                for (int plane = 0; plane < 3; ++plane) {
                    // In this pixel format the two colour planes have half the height of the
                    // brightness plane.
                    int rows = plane == 0 ? 480 : 240;
                    // Each row gets one value that moves on by 3 per frame, so the pictures differ
                    // from one another. Row 10 of plane 1 in frame 2 gets 10 + 6 + 60 = 76.
                    for (int y = 0; y < rows; ++y)
                        std::memset(frame->data[plane] + y * frame->linesize[plane], (y + i * 3 + plane * 60) & 0xFF,
                                    static_cast<size_t>(frame->linesize[plane]));
                }
                frame->pts = i;
            }
            avcodec_send_frame(context, input);
            // A picture put in may yield no packet or several, so the encoder is emptied after
            // each one.
            while (avcodec_receive_packet(context, packet) == 0) {
                stream.insert(stream.end(), packet->data, packet->data + packet->size);
                av_packet_unref(packet);
            }
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    // Splits the collected stream into the units in which the simulated device sends it.
    clip.SetUnits(devicesim::H264Clip::Split(stream));
    return clip;
}

// True when libavcodec decodes the bytes as a JPEG picture.
bool DecodesAsJpeg(const std::string& bytes)
{
    // The decoder is libavcodec's, independent of the code that made the picture.
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool decoded = false;
    if (avcodec_open2(context, codec, nullptr) == 0 && av_new_packet(packet, static_cast<int>(bytes.size())) == 0) {
        std::memcpy(packet->data, bytes.data(), bytes.size());
        // The size must be that of the pictures EncodedClip makes, so a JPEG from somewhere else
        // would not pass.
        decoded = avcodec_send_packet(context, packet) == 0 && avcodec_receive_frame(context, frame) == 0
                  && frame->width == 640 && frame->height == 480;
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return decoded;
}

// Asks for the pictures of two record pieces, one of them on an unknown channel, and checks that
// both get a packet, in the order of the request.
TEST_P(EndToEnd, RecordPicturesAreJpegsOfTheFirstKeyFrame)
{
    devicesim::H264Clip clip = EncodedClip(30);
    ASSERT_FALSE(clip.Empty());
    // Synthetic frames cannot be decoded as video, so they are switched off and the device gets a
    // really encoded clip.
    device.Settings().syntheticFrameSize = 0;
    device.SetClip(clip);
    device.AddRecording(devicesim::Recording{0, 1, 3, 100000, 101000, 0, "f.h264", 30});
    auto client = Connect();
    std::string token;
    ASSERT_EQ(Login(*client, "admin", "s3cret:pass", &token), 0);
    __tagQdRecordElementParam items[2];
    items[0] = SearchedRecord(*client, token);
    // The second item is the first with another channel id, so the missing picture can only be due
    // to the channel.
    items[1] = items[0];
    qd::writeText(items[1].ChannelGuid, "NO-SUCH");
    auto media = Connect();
    ASSERT_TRUE(media->SendEncoded([&](char* b, int n) {
        return tarvelprotocol::GetDownloadPictureReqEncode("127.0.0.1", token, 7, items, 2, b, n);
    }));
    ReceivedPacket packet;
    ASSERT_TRUE(Answer(*media, "DownloadPicture", &packet));
    EXPECT_EQ(packet.Result(), 0);
    std::vector<std::string> pictures;
    // The pictures follow the answer as packets of their own; other packets in between are
    // skipped.
    while (pictures.size() < 2 && media->NextPacket(&packet, kComeMs)) {
        if (packet.contentType.find("image/jpg") != std::string::npos)
            pictures.push_back(packet.body);
    }
    ASSERT_EQ(pictures.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const std::string& body = pictures[static_cast<size_t>(i)];
        // The picture's bytes begin at 44: four bytes of count, four of index, and 36 for the
        // channel id.
        ASSERT_GE(body.size(), 44u);
        int count = 0;
        int index = -1;
        // Copied byte by byte, since the body need not be aligned for an int.
        std::memcpy(&count, body.data(), 4);
        std::memcpy(&index, body.data() + 4, 4);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(index, i);
        EXPECT_EQ(body.substr(8, std::strlen(i == 0 ? kChannel : "NO-SUCH")), i == 0 ? kChannel : "NO-SUCH");
    }
    EXPECT_TRUE(DecodesAsJpeg(pictures[0].substr(44)));
    EXPECT_EQ(pictures[1].size(), 44u) << "no picture for an unknown channel";
}

// A device that stops answering holds a record search open: a second
// request under its key is refused, and a close with it pending leaves no
// registration behind.
TEST_P(EndToEnd, PendingRequestKeyAndCloseWhilePending)
{
    device.AddRecording(devicesim::Recording{0, 1, 3, 100000, 101000, 0, "f.h264", 5});
    // The service's own event registration stays; nothing else may.
    const size_t idle = hostkit::OpenRegistrations();
    auto client = Connect();
    std::string token;
    ASSERT_EQ(Login(*client, "admin", "s3cret:pass", &token), 0);
    // Reaches the device once while it still answers, so that what hangs below is the next search
    // and not the first contact.
    SearchedRecord(*client, token);
    device.InjectFault(devicesim::Fault::Silent);
    __tagQdSearchRecordParam search{};
    search.stopTime = 200000;
    ASSERT_TRUE(client->SendEncoded([&](char* b, int n) {
        return tarvelprotocol::GetSearchRecordReqEncode("127.0.0.1", token, 9, kChannel, &search, b, n);
    }));
    ASSERT_TRUE(Eventually([&] { return hostkit::OpenRegistrations() > idle; }));
    // The credentials are correct and the connection is the same. The login has the sequence
    // number 9 of the search that is still open, and that is why it gets 1.
    EXPECT_EQ(Login(*client, "admin", "s3cret:pass", nullptr, 9), 1) << "the key is pending";

    // The connection closes before the device answers again, so the search is still open at that
    // moment; the late answer then finds no client.
    client->Disconnect();
    device.InjectFault(devicesim::Fault::Resume);
    // Compared for equality and not as an upper limit: idle was taken before the login, so the
    // session's registrations have to be gone as well.
    EXPECT_TRUE(Eventually([&] { return hostkit::OpenRegistrations() == idle; }))
        << hostkit::OpenRegistrations() << " registrations left";
}

// Runs the alarm service beside the service under test, on the same database, and follows an alarm
// from the device to a subscribed client.
TEST_P(EndToEnd, ADeviceAlarmIsPushedAsNotificationContent300)
{
    serverhost::AlarmLink alarms;
    hostkit::Settings settings;
    // The alarm service is given the same database as the fixture, since it has to find the seeded
    // device there.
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
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kComeMs);
    // Three things can end the wait: the alarm has been found, the time is up, or no packet came.
    while (alarmChannel.empty() && std::chrono::steady_clock::now() < deadline && client->NextPacket(&packet, kComeMs)) {
        if (packet.Name() != "NotificationContent")
            continue;
        const TiXmlElement* element = tarvelprotocol::GetResponseElement(packet.document.get());
        for (const char* name : {"Notifications", "MessageNotification"})
            element = element != nullptr ? element->FirstChildElement(name) : nullptr;
        // Stays -1 when the element or its attribute is missing, which is not the type looked for.
        int type = -1;
        if (element != nullptr)
            element->QueryIntAttribute("MessageType", &type);
        if (type == 300)
            alarmChannel
                = qd::readText(tarvelprotocol::GetAlarmDataDecode(element->FirstChildElement("AlarmData")).channelGuid);
    }
    // The pushes are stopped before the alarm service and before the result is checked, so that a
    // failed check leaves neither of them running.
    device.StopAlarmPushes(0);
    alarms.Stop();
    EXPECT_EQ(alarmChannel, kChannel);

    // The alarm service shared the server SDK's database object: its release
    // leaves that object to the server SDK.
    auto next = Connect();
    // A new login needs the database, so it shows that the database still works after the alarm
    // service has gone.
    EXPECT_EQ(Login(*next, "admin", "s3cret:pass", nullptr), 0);
}

// Starts one stream before the alarm service, one beside it and one after it, and checks that its
// end stops none of them.
TEST_P(EndToEnd, StoppingTheAlarmServiceLeavesTheLiveStreamsRunning)
{
    hostkit::Settings settings;
    settings.host = database.settings().host;
    settings.port = static_cast<int>(database.settings().port);
    settings.user = database.settings().user;
    settings.password = database.settings().password;
    settings.database = database.name();
    auto client = Connect();
    std::string token;
    ASSERT_EQ(Login(*client, "admin", "s3cret:pass", &token), 0);
    auto startLive = [&](TarvelTestClient& media, unsigned int seq) { return StartLive(media, token, seq); };
    // Started before and after the alarm service: the client SDK is held by
    // both, whichever came first.
    auto before = Connect();
    ASSERT_TRUE(startLive(*before, 1));
    ASSERT_GT(VideoWithin(*before, kComeMs, 1), 0);
    {
        // The inner scope makes the alarm service's object end with it, so the checks after the
        // block also cover its destruction.
        serverhost::AlarmLink alarms;
        ASSERT_EQ(alarms.Start(settings), 0);
        auto during = Connect();
        ASSERT_TRUE(startLive(*during, 2));
        ASSERT_GT(VideoWithin(*during, kComeMs, 1), 0);
        alarms.Stop();
        // Reads away what was sent before the stop and still waits in the connection. The frames
        // counted on the next line are therefore new ones.
        VideoWithin(*during, 200);
        EXPECT_GT(VideoWithin(*during, kComeMs, 11), 10) << "the stream started beside the alarm service ended with it";
    }
    // The same emptying for the older stream, which was not read while the alarm service ran and
    // may have much more waiting.
    VideoWithin(*before, 200);
    EXPECT_GT(VideoWithin(*before, kComeMs, 11), 10) << "the stream ended with the alarm service";
    auto after = Connect();
    ASSERT_TRUE(startLive(*after, 3));
    // The third stream shows that a new one can still be started, not merely that old ones go on.
    EXPECT_GT(VideoWithin(*after, kComeMs, 1), 0);
}

// Uploads a map picture, waits for it to be stored and downloads it again on another connection.
TEST_P(EndToEnd, EMapPictureRoundTrip)
{
    auto client = Connect();
    std::string token;
    ASSERT_EQ(Login(*client, "admin", "s3cret:pass", &token), 0);
    // Multiplying by 7 runs through all 256 byte values, zero among them, so a picture treated as
    // text anywhere on the way would come back cut short or changed.
    std::string picture(5000, '\0');
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<char>(i * 7);
    // 36 characters long, as ids are here. It is also the name of the file the picture is stored
    // under.
    const std::string mapId = "0123456789ABCDEF0123456789ABCDEF0123";
    ASSERT_TRUE(client->SendEncoded([&](char* buffer, int size) {
        return tarvelprotocol::GetUploadPictureDataEncode("127.0.0.1", 1, 0, mapId, "image/map", picture.data(),
                                                          static_cast<int>(picture.size()), buffer, size);
    }));
    std::vector<ReceivedPacket> before;
    // The heartbeat's answer closes the wait: whatever came before it would have been an answer to
    // the upload.
    ASSERT_TRUE(client->PacketsBeforeHeartbeat(50, &before));
    EXPECT_TRUE(before.empty()) << "an upload is never answered";
    // Nothing answers an upload: it is stored once its pending request ran.
    std::string stored = testing::TempDir() + "/" + mapId;
    EXPECT_TRUE(Eventually([&] { return access(stored.c_str(), R_OK) == 0; }));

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
    // The picture follows its answer directly, with no other packet in between.
    ASSERT_TRUE(media->NextPacket(&packet, kComeMs));
    EXPECT_NE(packet.contentType.find("image/map"), std::string::npos);
    ASSERT_GE(packet.body.size(), picture.size());
    // Compares the end of the body, so the check does not depend on what precedes the picture
    // there.
    EXPECT_EQ(packet.body.substr(packet.body.size() - picture.size()), picture);
}

// The number of elements at the end of the path below the answer's response.
int CountAt(const ReceivedPacket& packet, std::initializer_list<const char*> path)
{
    // The walk lags one name behind the path. For {"servers", "server"} it descends to servers and
    // keeps server as the name to count. A step that is missing makes the pointer null and the
    // count 0.
    const TiXmlElement* element = tarvelprotocol::GetResponseElement(packet.document.get());
    const char* last = nullptr;
    for (const char* name : path) {
        if (last != nullptr)
            element = element != nullptr ? element->FirstChildElement(last) : nullptr;
        last = name;
    }
    int count = 0;
    for (const TiXmlElement* e = element != nullptr ? element->FirstChildElement(last) : nullptr; e != nullptr;
         e = e->NextSiblingElement(last))
        ++count;
    return count;
}

// Runs the management requests one after another on a single connection and checks the answers,
// and for those that write, the rows in the database.
TEST_P(EndToEnd, ManagementRequestsAgainstTheDatabase)
{
    auto& db = database;
    // These three tables are filled by SQL, because none of the requests below writes to them.
    ASSERT_GE(db.admin().Execute(db.name(), "INSERT INTO serverinfo (Guid, DisplayName, PrivateAddress, PrivatePort) "
                                            "VALUES ('SRV-1', 'main', '127.0.0.1', 6858)"),
              0);
    ASSERT_GE(db.admin().Execute(db.name(), "INSERT INTO usercameras (Guid, User_Guid, Camera_Guid, Access) "
                                            "VALUES ('R-1', 'USER-0001', 'CH-0001', 1)"),
              0);
    ASSERT_GE(db.admin().Execute(db.name(), "INSERT INTO alarminfo (Guid, ChannelGuid, DeviceGuid, AlarmMethod, "
                                            "AlarmLevel, BeginTime, EndTime, AlarmContent) VALUES ('A-1', 'CH-0001', "
                                            "'DEV-0001', 4, 1, '20260101000000', '', '')"),
              0);
    auto client = Connect();
    std::string token;
    ASSERT_EQ(Login(*client, "admin", "s3cret:pass", &token), 0);
    const std::string a = "127.0.0.1";

    __tagQdUserChannelRights rightsKey;
    qd::zeroFill(rightsKey);
    qd::writeText(rightsKey.userGuid, "USER-0001");
    __tagQdViewGroupInfo groupsKey;
    qd::zeroFill(groupsKey);
    qd::writeText(groupsKey.userGuid, "USER-0001");
    qd::writeText(groupsKey.guid, "VG-1");

    // The view tree is built from the inside out by pointers: view, group, then tree. The records
    // are locals and have to stay in place until the last step has encoded them.
    QD_VIEW_RECORD view;
    qd::zeroFill(view);
    qd::writeText(view.guid, "V-1");
    qd::writeText(view.name, "one");
    QD_GROUP_RECORD group;
    qd::zeroFill(group);
    qd::writeText(group.guid, "G-1");
    qd::writeText(group.name, "Default");
    group.views = &view;
    group.viewCount = 1;
    __tagQdViewGroup tree;
    qd::zeroFill(tree);
    // The tree is stored under the key with which the two requests after it look for it.
    tree.info = groupsKey;
    qd::writeText(tree.info.name, "Shared");
    tree.data.groups = &group;
    tree.data.count = 1;

    __tagQdStorageInfo storage;
    qd::zeroFill(storage);
    qd::writeText(storage.Channel_Guid, kChannel);
    qd::writeText(storage.DatabasePath, "/var/rec");
    __tagQdChannelScheduleInfo schedule;
    qd::zeroFill(schedule);
    qd::writeText(schedule.Guid, "S-1");
    qd::writeText(schedule.Camera_Guid, kChannel);
    __tagQdArchiveinfo archive;
    qd::zeroFill(archive);
    qd::writeText(archive.Guid, "AR-1");
    qd::writeText(archive.ArchiveTime, "20260101");

    __tagQdEMapInfo map;
    qd::zeroFill(map);
    qd::writeText(map.mapGuid, "M-1");
    qd::writeText(map.userGuid, "USER-0001");
    qd::writeText(map.mapName, "floor");
    // Used twice: as the record that SetEMapInfo stores and as the key for GetEMapInfo. Its user
    // id is the one within the map record.
    __tagQdUserEMapInfo maps;
    qd::zeroFill(maps);
    qd::writeText(maps.userGuid, "USER-0001");
    maps.maps = &map;
    maps.mapCount = 1;

    __tagQdChannelParam alarmChannel;
    qd::zeroFill(alarmChannel);
    qd::writeText(alarmChannel.guid, kChannel);
    __tagQdSearchAlarmParam alarmSearch;
    qd::zeroFill(alarmSearch);
    // Begin time, method and level are those of the alarm row inserted above.
    qd::writeText(alarmSearch.BeginTime, "20260101000000");
    alarmSearch.AlarmMethod = 4;
    alarmSearch.AlarmLevel = 1;
    alarmSearch.LastRow = 10;
    alarmSearch.channels = &alarmChannel;
    alarmSearch.channelCount = 1;

    using Encode = std::function<int(unsigned int, char*, int)>;
    struct Step {
        const char* name;
        Encode encode;
        std::function<void(const ReceivedPacket&)> check;
    };
    using namespace tarvelprotocol;
    // The order matters: view groups and maps are written before they are read back. The lambdas
    // refer to the records and the token by reference, so they see the values as they stand when
    // the step runs.
    const Step steps[] = {
        {"GetServerInfo", [&](unsigned q, char* b, int n) { return GetServerInfoReqEncode(a, token, q, b, n); },
         [](const ReceivedPacket& p) { EXPECT_EQ(CountAt(p, {"servers", "server"}), 1); }},
        {"GetUserInfo", [&](unsigned q, char* b, int n) { return GetUserInfoReqEncode(a, token, q, b, n); },
         [](const ReceivedPacket& p) {
             // One user is expected, the seeded one, and the answer must not contain the password.
             EXPECT_EQ(CountAt(p, {"User"}), 1);
             __tagQdUserInfo user = GetUserInfoParamDecode(p.document.get());
             EXPECT_EQ(qd::readText(user.userName), "admin");
             EXPECT_EQ(qd::readText(user.password), "");
         }},
        {"GetChannelRightsInfo",
         [&](unsigned q, char* b, int n) { return GetChannelRightsInfoReqEncode(a, token, q, &rightsKey, 1, b, n); },
         [](const ReceivedPacket& p) { EXPECT_EQ(CountAt(p, {"ChannelRights", "Channels", "Channel"}), 1); }},
        {"SetViewGroupData",
         [&](unsigned q, char* b, int n) { return GetSetViewGroupDataReqEncode(a, token, q, &tree, b, n); },
         [&](const ReceivedPacket&) {
             // Polled, so the check holds whether the row is written before or after the answer is
             // sent.
             EXPECT_TRUE(Eventually([&] { return db.scalar("SELECT COUNT(*) AS c FROM viewinfo", "c") == "1"; }));
         }},
        {"GetViewGroups", [&](unsigned q, char* b, int n) { return GetViewGroupsReqEncode(a, token, q, &groupsKey, b, n); },
         [](const ReceivedPacket& p) { EXPECT_EQ(CountAt(p, {"ViewGroupInfo"}), 1); }},
        {"GetViewGroupData",
         [&](unsigned q, char* b, int n) { return GetViewGroupDataReqEncode(a, token, q, &groupsKey, b, n); },
         [](const ReceivedPacket& p) {
             __tagQdViewGroupData data = GetViewGroupDataParamDecode(p.document.get());
             ASSERT_EQ(data.count, 1);
             EXPECT_EQ(qd::readText(data.groups[0].guid), "G-1");
             ASSERT_EQ(data.groups[0].viewCount, 1);
             EXPECT_EQ(qd::readText(data.groups[0].views[0].name), "one");
             // The decoder allocates the groups and views, so they are released after the last
             // check has read them.
             ReleaseViewGroupDataParam(&data);
         }},
        {"AddStorage", [&](unsigned q, char* b, int n) { return GetAddStorageReqEncode(a, q, &storage, 1, b, n); },
         [&](const ReceivedPacket&) {
             EXPECT_TRUE(Eventually([&] {
                 return db.scalar("SELECT DatabasePath AS p FROM storage WHERE Channel_Guid='CH-0001'", "p") == "/var/rec";
             }));
         }},
        {"AddSchedule", [&](unsigned q, char* b, int n) { return GetAddScheduleReqEncode(a, q, &schedule, 1, b, n); },
         [&](const ReceivedPacket&) {
             // Looks the row up by its camera, so the check covers both the stored id and the link
             // to the channel.
             EXPECT_TRUE(Eventually([&] {
                 return db.scalar("SELECT Guid AS g FROM cameraschedule WHERE Camera_Guid='CH-0001'", "g") == "S-1";
             }));
         }},
        {"AddArchiveInfo", [&](unsigned q, char* b, int n) { return GetAddArchiveReqEncode(a, q, &archive, 1, b, n); },
         [&](const ReceivedPacket&) {
             EXPECT_TRUE(Eventually([&] {
                 return db.scalar("SELECT ArchiveTime AS t FROM archiveInfo WHERE Guid='AR-1'", "t") == "20260101";
             }));
         }},
        {"SetEMapInfo", [&](unsigned q, char* b, int n) { return GetSetEMapInfoReqEncode(a, token, q, &maps, b, n); },
         [](const ReceivedPacket&) {}},
        {"GetEMapInfo", [&](unsigned q, char* b, int n) { return GetEMapInfoReqEncode(a, token, q, &maps, b, n); },
         [](const ReceivedPacket& p) {
             __tagQdUserEMapInfo* found = GetEMapInfoRespDecode(p.document.get());
             ASSERT_NE(found, nullptr);
             ASSERT_EQ(found->mapCount, 1);
             EXPECT_EQ(qd::readText(found->maps[0].mapName), "floor");
             EMapInfoDecodeRelease(found);
         }},
        {"SearchHistoryAlarm",
         [&](unsigned q, char* b, int n) { return GetSearchHistoryAlarmReqEncode(a, token, q, &alarmSearch, b, n); },
         [](const ReceivedPacket& p) {
             __tagQdSearchAlarmResult* found = GetSearchHistoryAlarmRespDecode(p.document.get());
             ASSERT_NE(found, nullptr);
             ASSERT_EQ(found->count, 1);
             EXPECT_EQ(qd::readText(found->alarms[0].alarmGuid), "A-1");
             tarvelprotocol::ReleaseSearchAlarmParam(found);
         }},
    };
    unsigned int seq = 20;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        unsigned int q = seq++;
        // The buffer of 1 MiB leaves room for the requests that hold whole trees of records.
        ASSERT_TRUE(client->SendEncoded([&](char* b, int n) { return step.encode(q, b, n); }, 1 << 20));
        ReceivedPacket answer;
        ASSERT_TRUE(Answer(*client, step.name, &answer));
        EXPECT_EQ(answer.Seq(), q);
        EXPECT_EQ(answer.Result(), 0);
        // Called after name, number and result have been checked, so a step's own check can look
        // at the content alone.
        step.check(answer);
    }
}

// The large-frame tests run in one reporting mode only; their subject is the speed of the readers.
INSTANTIATE_TEST_SUITE_P(Reports, EndToEndLargeFrames, ::testing::Values(false),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("Threaded"); });
// Both values of the parameter, so each test of this suite runs once per reporting mode; the
// function below turns the value into the name shown for the run.
INSTANTIATE_TEST_SUITE_P(Reports, EndToEnd, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Inline" : "Threaded";
                         });

} // namespace
