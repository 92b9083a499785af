// The device link and the LAN-only SDK against the simulated LAN device:
// link limits, answers, time-outs and sequence numbers; sessions, the
// thirteen commands with their bodies, media, parameters and faults through
// the SDK interface.
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "CloudWorld.h"
#include "LanDevice.h"
#include "LocalAppDevSession.h"
#include "LocalGlobalResourceSingleton.h"
#include "RqToDevice.h"

namespace {

using namespace std::chrono_literals;
using cloud_test::CloudWorld;

// The condition runs on the test's thread, so one that reads fields of a link has to fetch them
// through the loop's Call.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

// A file that cannot be opened gives an empty string, not an error.
std::string fileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Builds the 12-byte header of magic, type and length, each 4 bytes in host order, followed by the
// body. The length is a separate argument so that a header can announce more than is attached, as
// the 4096 case does.
std::string linkMessage(uint32_t type, const std::string& body, uint32_t length)
{
    std::string out(12, '\0');
    uint32_t magic = LINK_MAGIC;
    memcpy(&out[0], &magic, 4);
    memcpy(&out[4], &type, 4);
    memcpy(&out[8], &length, 4);
    return out + body;
}

// A link fed bytes directly on a loop of its own.
struct FedLink {
    cloudsim::SimLoop loop{"linktest"};
    RqToDevice* link = nullptr;
    int drops = 0;
    int reason = 0;
    int connected = 0;

    // The callbacks capture nothing and find this object through link->user. They are set before
    // the first Feed, so no event can reach a link without them.
    FedLink()
    {
        link = ToDeviceCreate(loop.Ground());
        link->disconnected = [](RqToDevice*, DownToDevFlags why, void* self) {
            static_cast<FedLink*>(self)->drops++;
            static_cast<FedLink*>(self)->reason = why;
        };
        link->connected = [](RqToDevice*, uint32_t, void* self) { static_cast<FedLink*>(self)->connected++; };
        link->user = this;
    }
    ~FedLink() { ToDeviceDestroy(link); }
    void Feed(const std::string& bytes)
    {
        // Received bytes are handled on the link's own loop. Feed relies on Call returning after
        // the lambda has run, which is why the tests can read the counters right after it.
        loop.Call([&] {
            link->received += bytes;
            ToDeviceProcessReceived(link);
        });
    }
};

TEST(DeviceLink, ReceivedMessagesTable)
{
    // A body may have up to 4095 bytes; a header announcing 4096 drops the link without waiting
    // for the body. An accepted login is a 1 byte and a 4-byte id, here 9, so 4 bytes are too
    // short and a leading 0 is a refusal. A transmit message must be longer than its own 16-byte
    // header. The explicit string lengths keep the zero bytes, at which a plain literal would end.
    struct Case {
        std::string bytes;
        int drops;
        int connected;
        const char* name;
    } cases[] = {
        {linkMessage(LINK_HEARTBEAT_ACK, std::string(4095, 'x'), 4095), 0, 0, "4095 is a body"},
        {linkMessage(LINK_HEARTBEAT_ACK, std::string(), 4096), 1, 0, "4096 drops"},
        {linkMessage(LINK_HEARTBEAT_ACK, std::string(), 0), 0, 0, "empty heartbeat answer"},
        {linkMessage(0x10000077, std::string(), 0), 1, 0, "empty unregistered type"},
        {linkMessage(LINK_LOGIN_ACK, std::string("\0\x09\0\0\0", 5), 5), 1, 0, "refused login"},
        {linkMessage(LINK_LOGIN_ACK, std::string("\x01\x09\0\0", 4), 4), 1, 0, "short acknowledgement"},
        {linkMessage(LINK_LOGIN_ACK, std::string("\x01\x09\0\0\0", 5), 5), 0, 1, "login"},
        {linkMessage(LINK_TRANSMIT, std::string(16, '\0'), 16), 1, 0, "transmit of 16 bytes"},
        {std::string(12, '\x55'), 1, 0, "bad magic"},
    };
    for (const Case& c : cases) {
        // Each case gets a new link, so a drop or a login in one cannot affect the next.
        FedLink fed;
        fed.Feed(c.bytes);
        EXPECT_EQ(fed.drops, c.drops) << c.name;
        // The reason means something only after a drop; otherwise it still has its initial 0.
        if (c.drops != 0) {
            EXPECT_EQ(fed.reason, DownToDevBadPacket) << c.name;
        }
        EXPECT_EQ(fed.connected, c.connected) << c.name;
    }
}

TEST(DeviceLink, UnsolicitedMessagesOfUnknownTypesLeaveTheLinkUp)
{
    FedLink fed;
    fed.Feed(linkMessage(LINK_LOGIN_ACK, std::string("\x01\x09\0\0\0", 5), 5));
    // The 16-byte transmit header carries the command at offset 8. With the two bytes of data the
    // body has 18 bytes, past the 16 that would drop the link, so the unknown command is the one
    // unusual thing here.
    std::string transmit(16, '\0');
    uint32_t cmd = 0x20000099;
    memcpy(&transmit[8], &cmd, 4);
    transmit += "xy";
    fed.Feed(linkMessage(LINK_TRANSMIT, transmit, static_cast<uint32_t>(transmit.size())));
    EXPECT_EQ(fed.drops, 0);
    uint32_t id = 0;
    // The id from the acknowledgement is still there, which shows that the link kept its login.
    fed.loop.Call([&] { id = fed.link->login_id; });
    EXPECT_EQ(id, 9u);
}

// A link connected to the simulated LAN device, on a loop of its own.
class LinkToDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.Start("127.0.0.1"));
        link = ToDeviceCreate(loop.Ground());
        // A return of 0 means just that connecting has begun. The login completes later on the
        // loop, so the next line waits for a login id other than 0.
        ASSERT_EQ(ConnectToDevice(link, "127.0.0.1", device.Port(), nullptr, nullptr, nullptr), 0);
        ASSERT_TRUE(waitUntil([&] { return LoginId() != 0; }, 2000ms));
    }
    // The link's fields belong to its ground: read there.
    uint32_t LoginId()
    {
        uint32_t id = 0;
        loop.Call([&] { id = link->login_id; });
        return id;
    }
    void TearDown() override
    {
        // The link goes before the device stops, so the test's own shutdown does not reach it as a
        // lost connection.
        ToDeviceDestroy(link);
        device.Stop();
    }
    struct Answers {
        std::vector<std::pair<int, std::string>> got;  // (timed out, payload)
    };
    // Runs on the link's loop and appends to the Answers passed as user, which must therefore
    // outlive the request. A call without data is recorded as an empty payload.
    static void Record(RqToDevice*, char timed_out, void* data, size_t length, int, uint64_t, void* user)
    {
        static_cast<Answers*>(user)->got.push_back(
            {timed_out, data != nullptr ? std::string(static_cast<char*>(data), length) : std::string()});
    }

    cloudsim::SimLoop loop{"linktest"};
    cloudsim::SimLoop device_loop{"landevice"};
    cloudsim::LanDevice device{device_loop, "u", "p", ""};
    RqToDevice* link = nullptr;
};

TEST_F(LinkToDevice, LimitsAndSequenceNumbers)
{
    // The link from SetUp is already connected, so the call is refused whatever the port.
    EXPECT_EQ(ConnectToDevice(link, "127.0.0.1", 1, nullptr, nullptr, nullptr), -1);  // has a connection
    RqToDevice* other = ToDeviceCreate(loop.Ground());
    // An address of 32 characters is refused as too long, before any connection is tried.
    EXPECT_EQ(ConnectToDevice(other, std::string(32, '1').c_str(), 1, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(SendToDevice(other, 0x20000028, "x", 1), 0u);  // not logged in
    ToDeviceDestroy(other);
    // One byte over the limit. 4068 bytes of data plus the 16-byte transmit header and the 12-byte
    // link header come to 4096.
    std::string big(4069, 'b');
    size_t refused = 1, taken = 0, wrapped = 0;
    loop.Call([&] {
        // SendToDevice returns the number of data bytes taken, and 0 for a refusal. refused starts
        // at 1 so that the 0 must come from the call.
        refused = SendToDevice(link, 0x20000028, big.data(), big.size());
        taken = SendToDevice(link, 0x20000028, big.data(), 4068);
        // The highest positive number: the next message must be numbered 1, so the count skips 0
        // and does not turn negative.
        link->seq = 0x7FFFFFFF;
        wrapped = SendToDevice(link, 0x2000002C, "abcd", 4);
    });
    EXPECT_EQ(refused, 0u);
    EXPECT_EQ(taken, 4068u);
    EXPECT_EQ(wrapped, 4u);
    // This command was sent last, so once it has arrived the one before it has too. The count of 1
    // at the end then shows that the refused message was not sent.
    ASSERT_TRUE(waitUntil([&] { return device.Count(0x2000002C) == 1; }, 2000ms));
    std::vector<cloudsim::LanCommand> commands = device.Commands();
    EXPECT_EQ(commands.back().seq, 1);
    EXPECT_EQ(commands.back().login_id, LoginId());
    EXPECT_EQ(device.Count(0x20000028), 1);
}

TEST_F(LinkToDevice, AnswersTimeOutsAndCancel)
{
    device.SetRecords({{1, 2, 3}, {4, 5, 6}}, 2);
    Answers kept, once, late;
    // 300 ms, despite the name; all three requests get the same limit.
    struct timeval second = {0, 300000};
    uint64_t search = 0, play = 0, silent = 0;
    std::string body(26, '\0');
    device.SetSilent(0x2000001E, true);
    loop.Call([&] {
        // The argument after the size is the once flag: 0 keeps the request open after an answer,
        // 1 ends it with the first one.
        search = RequestToDevice(link, 0x20000038, body.data(), body.size(), 0, Record, &second, &kept);
        play = RequestToDevice(link, 0x2000003C, "\x01\0\0\0", 4, 1, Record, &second, &once);
        silent = RequestToDevice(link, 0x2000001E, "\0\0\0\0", 4, 1, Record, &second, &late);
    });
    ASSERT_GT(search, 0u);
    // Three entries in kept are the two answers and the time-out. The vectors are read on the loop
    // because Record fills them there; once both conditions hold, no request is open and the test
    // reads them directly.
    ASSERT_TRUE(waitUntil(
        [&] {
            bool all = false;
            loop.Call([&] { all = kept.got.size() == 3 && late.got.size() == 1; });
            return all;
        },
        3000ms));
    // A request without the once flag gets every answer, then its time-out.
    EXPECT_EQ(kept.got[0].first, 0);
    EXPECT_EQ(kept.got[1].first, 0);
    EXPECT_EQ(kept.got[2].first, 1);
    // The limit has passed for this request as well, yet there is one entry: an answered once
    // request gets no time-out afterwards.
    ASSERT_EQ(once.got.size(), 1u);
    EXPECT_EQ(once.got[0].second, std::string("\x01\0\0\0", 4));
    EXPECT_EQ(late.got[0].first, 1);
    int cancel = 0;
    // The play request ended with its answer, so there is nothing left to cancel and the result is
    // -1.
    loop.Call([&] { cancel = RequestToDeviceCancel(link, play); });
    EXPECT_EQ(cancel, -1);
    (void)silent;
}

// The LAN-only SDK with one or two simulated LAN devices.
class LanOnly : public ::testing::Test {
protected:
    void SetUp() override
    {
        clip = CloudWorld::ClipPath("clip_480p.h264");
        cloud_test::WorldOptions o;
        // The world supplies the address, settings and loop; the LAN devices a and b stand in for
        // its cloud device.
        o.device = false;
        o.divisor = 20;
        world.reset(new CloudWorld(o));
        ASSERT_TRUE(world->Start());
        // Without the clip the devices get an empty path and the other tests still run; the media
        // test skips itself.
        std::string path = access(clip.c_str(), R_OK) == 0 ? clip : std::string();
        a.reset(new cloudsim::LanDevice(world->loop, "admin", "pw-1", path));
        b.reset(new cloudsim::LanDevice(world->loop, "admin", "pw-1", path));
        ASSERT_TRUE(a->Start(world->address));
        ASSERT_TRUE(b->Start(world->address));
        // Gives b an id far from those of a, so that the media test can tell whose login a media
        // connection used.
        b->SetFirstLoginId(9001);
        // The instance is not stored in world->sdk, so the world will not destroy it; TearDown has
        // to.
        sdk = TarvellSdkInterface::GetLocalSdkImpl();
        sdk->SdkInit(&world->handler);
    }
    void TearDown() override
    {
        // The SDK goes first, while both devices and the handler it calls still exist. The devices
        // go before the world, on whose loop they run.
        TarvellSdkInterface::DestroySdkImpl();
        a.reset();
        b.reset();
    }
    // Unlike CloudWorld::Command this adds the device's address and port, by which the LAN-only
    // SDK reaches it. Without a device argument the command goes to a.
    std::string Command(const std::string& id, const std::string& cmd, const std::string& extra,
                        cloudsim::LanDevice* device = nullptr, const std::string& password = "pw-1")
    {
        cloudsim::LanDevice* d = device != nullptr ? device : a.get();
        std::string text = "{\"device_id\":\"" + id + "\",\"dev_username\":\"admin\",\"dev_passwd\":\"" + password +
                           "\",\"dev_local_ip\":\"" + world->address +
                           "\",\"dev_local_port\":" + std::to_string(d->Port()) + ",\"cmd\":\"" + cmd + "\"";
        if (!extra.empty())
            text += "," + extra;
        return text + "}";
    }
    int Send(const std::string& id, const std::string& json) { return sdk->SendCommAsyncRequest(id.c_str(), json.c_str()); }
    // The first command makes the session and returns -1; repeating it until it returns 0 waits
    // for the login. The device may thus already have received a cmd_ptz_control when a test
    // begins.
    bool Ready(const std::string& id, cloudsim::LanDevice* device = nullptr)
    {
        std::string json = Command(id, "cmd_ptz_control", "\"channel_id\":1", device);
        return waitUntil([&] { return Send(id, json) == 0; }, 3000ms);
    }
    // Returns the data of the latest matching command. "none" means that no such command arrived,
    // which an empty string could not tell from a command without data.
    std::string LastBody(uint32_t cmd, cloudsim::LanDevice& device)
    {
        std::string body = "none";
        for (const cloudsim::LanCommand& c : device.Commands()) {
            if (c.cmd == cmd)
                body = c.data;
        }
        return body;
    }

    std::string clip;
    std::unique_ptr<CloudWorld> world;
    std::unique_ptr<cloudsim::LanDevice> a, b;
    TarvellSdkInterface* sdk = nullptr;
};

TEST_F(LanOnly, TheFirstCommandMakesTheSessionAndTheRetryIsCarriedOut)
{
    // The return is -1 although the session is being made; the same command is accepted after the
    // session_status push.
    EXPECT_EQ(Send("A1", Command("A1", "cmd_ptz_control", "\"channel_id\":1")), -1);
    // Without a login nothing is created.
    EXPECT_EQ(Send("B1", Command("B1", "cmd_ptz_control", "\"channel_id\":1", nullptr, "")), -1);
    EXPECT_TRUE(world->handler.WaitForPush({"session_status", "\"device_id\":\"A1\"", "\"code\":0"}, 60000ms));
    EXPECT_EQ(Send("A1", Command("A1", "cmd_ptz_control", "\"channel_id\":1")), 0);
    EXPECT_EQ(Send("A1", Command("A1", "cmd_unknown", "")), -1);
    // Accepted with 0 although stream_id is missing, but nothing is sent: the check for 0x20000020
    // at the end finds no such command on the device.
    EXPECT_EQ(Send("A1", Command("A1", "cmd_play_live_video", "\"channel_id\":1")), 0);  // no stream_id
    // A1 alone has a session; the command for B1 with its empty password left none.
    EXPECT_EQ(LocalGlobalResourceSingleton::GetInstance()->SessionCount(), 1u);
    std::string create = LastBody(0x20000010, *a);
    ASSERT_EQ(create.size(), 104u);
    // The length of 10 includes the terminating zero, so the name field is checked to end there.
    EXPECT_EQ(create.substr(0, 10), std::string("app_local\0", 10));
    EXPECT_EQ(LastBody(0x20000020, *a), "none");
}

TEST_F(LanOnly, AWrongLoginIsPushedAndTheSessionSwept)
{
    // The call returns -1 just as for a good first command. The wrong password shows later, in the
    // push with code 7.
    EXPECT_EQ(Send("A1", Command("A1", "cmd_ptz_control", "\"channel_id\":1", nullptr, "wrong")), -1);
    EXPECT_TRUE(world->handler.WaitForPush({"session_status", "\"code\":7"}, 60000ms));
    // The failed session is removed, so a later command to this device starts from the beginning
    // and not on a dead session.
    EXPECT_TRUE(waitUntil([] { return LocalGlobalResourceSingleton::GetInstance()->SessionCount() == 0; }, 2000ms));
}

TEST_F(LanOnly, CommandBodies)
{
    ASSERT_TRUE(Ready("A1"));
    // Numbers are little-endian: start_time 1000 is 0x3E8, so e8 03, and end_time 2000 is 0x7D0,
    // so d0 07. In the 32-byte skip body the duration at offset 16 comes before the end time at
    // offset 24, unlike the order in the JSON. Stopping live video puts the stream before the
    // channel. get_param sends JSON text, with channel_id renamed to channel.
    struct Case {
        std::string cmd;
        std::string extra;
        uint32_t id;
        std::string body;
    } cases[] = {
        {"cmd_play_live_audio", "\"channel_id\":2", 0x20000024, std::string("\0\0\0\0\x02\0\0\0", 8)},
        {"cmd_stop_live_audio", "\"channel_id\":2", 0x2000002C, std::string("\x02\0\0\0", 4)},
        {"cmd_continue_record_stream", "\"channel_id\":2", 0x2000003E, std::string("\x02\0\0\0", 4)},
        {"cmd_skip_record_stream",
         "\"channel_id\":2,\"time_zone\":8,\"start_time\":1000,\"end_time\":2000,\"duration\":30", 0x2000003C,
         std::string("\x02\0\0\0\x08\0\0\0\xe8\x03\0\0\0\0\0\0\x1e\0\0\0\0\0\0\0\xd0\x07\0\0\0\0\0\0", 32)},
        {"get_param", "\"channel_id\":3", 0x20000050, "{\"channel\":3}"},
        {"cmd_stop_live_video", "\"channel_id\":2,\"stream_id\":1", 0x20000028, std::string("\x01\0\0\0\x02\0\0\0", 8)},
    };
    for (const Case& c : cases) {
        // Waiting for the count to rise above its earlier value makes sure that LastBody sees this
        // command and not an older one with the same id.
        int before = a->Count(c.id);
        ASSERT_EQ(Send("A1", Command("A1", c.cmd, c.extra)), 0) << c.cmd;
        ASSERT_TRUE(waitUntil([&] { return a->Count(c.id) > before; }, 2000ms)) << c.cmd;
        EXPECT_EQ(LastBody(c.id, *a), c.body) << c.cmd;
    }
    EXPECT_TRUE(world->handler.WaitForPush({"\"type\": \"get_param\"", "\"code\": 0", "\"brightness\": 50"}, 60000ms));
    ASSERT_EQ(Send("A1", Command("A1", "set_param", "\"channel_id\":3,\"brightness\":60")), 0);
    ASSERT_TRUE(waitUntil([&] { return a->Count(0x2000004C) == 1; }, 2000ms));
    std::string set = LastBody(0x2000004C, *a);
    // The body is indented JSON; the line break and four spaces are part of what is checked.
    EXPECT_NE(set.find("\n    \"brightness\": 60"), std::string::npos) << set;
    EXPECT_TRUE(world->handler.WaitForPush({"\"type\": \"set_param\"", "\"result\": \"ok\""}, 60000ms));
}

TEST_F(LanOnly, TimeOutsArePushedAsFailures)
{
    ASSERT_TRUE(Ready("X1"));
    // Silenced after Ready, so the login and the session are complete and just these three
    // requests stay unanswered.
    a->SetSilent(0x20000050, true);
    a->SetSilent(0x20000020, true);
    a->SetSilent(0x20000038, true);
    // All three calls return 0, since the commands were sent. The failure arrives later as a push
    // with code 200 that names the device or channel concerned.
    ASSERT_EQ(Send("X1", Command("X1", "get_param", "\"channel_id\":3")), 0);
    ASSERT_EQ(Send("X1", Command("X1", "cmd_play_live_video", "\"channel_id\":4,\"stream_id\":0")), 0);
    ASSERT_EQ(Send("X1", Command("X1", "cmd_start_record_search",
                                 "\"channel_id\":5,\"file_type\":1,\"time_zone\":8,\"start_time\":1,\"end_time\":2")),
              0);
    EXPECT_TRUE(world->handler.WaitForPush({"{\"type\":\"get_param\",\"device\": \"X1\",\"code\": 200}"}, 60000ms));
    EXPECT_TRUE(world->handler.WaitForPush({"live_playing_percent", "\"channel_id\":4", "\"code\":200"}, 60000ms));
    EXPECT_TRUE(world->handler.WaitForPush({"cmd_start_record_search", "\"channel_id\":5", "\"code\":200"}, 60000ms));
    // A live request that timed out must not report a stream as well.
    EXPECT_EQ(world->handler.Count({"stream_info"}), 0);
}

TEST_F(LanOnly, SearchInPartsAndAnEmptyResult)
{
    ASSERT_TRUE(Ready("A1"));
    a->SetRecords({{100, 200, 100}, {300, 400, 100}, {500, 600, 100}}, 2);
    std::string search = "\"channel_id\":2,\"file_type\":1,\"time_zone\":8,\"start_time\":1,\"end_time\":9000";
    ASSERT_EQ(Send("A1", Command("A1", "cmd_start_record_search", search)), 0);
    // The three records come in one push, in order, though the device was told to answer in parts:
    // the SDK gathers the parts before it pushes.
    EXPECT_TRUE(world->handler.WaitForPush(
        {"{\"type\":\"cmd_start_record_search\",\"device_id\":\"A1\",\"channel_id\":2,\"code\":0,\"data\":["
         "{\"ST\":100,\"ET\":200,\"TT\":100},{\"ST\":300,\"ET\":400,\"TT\":100},{\"ST\":500,\"ET\":600,\"TT\":100}]}"},
        60000ms));
    // An empty result is a success with code 0 and an empty list, so it can be told from the
    // time-out's code 200.
    a->SetRecords({}, 1);
    ASSERT_EQ(Send("A1", Command("A1", "cmd_start_record_search", search)), 0);
    EXPECT_TRUE(world->handler.WaitForPush({"\"channel_id\":2,\"code\":0,\"data\":[]}"}, 60000ms));
    // The searches' time-outs follow: neither pushes anything more.
    std::this_thread::sleep_for(800ms);
    EXPECT_EQ(world->handler.Count({"cmd_start_record_search"}), 2);
}

TEST_F(LanOnly, LiveAndRecordMediaEachWithItsOwnSessionsLogin)
{
    if (access(clip.c_str(), R_OK) != 0)
        GTEST_SKIP() << "no test clip " << clip;
    ASSERT_TRUE(Ready("A1"));
    ASSERT_TRUE(Ready("B1", b.get()));
    ASSERT_EQ(Send("A1", Command("A1", "cmd_play_live_video", "\"channel_id\":1,\"stream_id\":0")), 0);
    std::string expected = fileBytes(clip);
    // Waits by size first, then compares the content, so that lost, repeated or reordered media
    // bytes are noticed.
    ASSERT_TRUE(world->handler.WaitFor([&] { return world->handler.Payload().size() >= expected.size(); }, 10000ms));
    // Written without EXPECT_EQ, which would print both videos on a mismatch.
    EXPECT_TRUE(world->handler.Payload() == expected);
    std::vector<std::string> pushes = world->handler.Pushes();
    // Positions are stored plus one, so 0 means not found. With 30 percent at index 2 and 10
    // percent at index 4 they become 3 and 5. The value 30 must be pushed before 10, so the
    // numbers do not rise with progress.
    size_t thirty = 0, ten = 0;
    for (size_t i = 0; i < pushes.size(); ++i) {
        if (pushes[i].find("\"percent\":30") != std::string::npos)
            thirty = i + 1;
        if (pushes[i].find("\"percent\":10") != std::string::npos)
            ten = i + 1;
    }
    EXPECT_GT(thirty, 0u);
    EXPECT_GT(ten, thirty);
    ASSERT_EQ(Send("B1", Command("B1", "cmd_play_record_stream",
                                 "\"channel_id\":2,\"time_zone\":8,\"start_time\":1,\"end_time\":2,\"duration\":3",
                                 b.get())),
              0);
    // b needs this wait because nothing of its media has been received yet. For a, the complete
    // payload above already proves that its media start arrived.
    ASSERT_TRUE(waitUntil([&] { return b->MediaStarts().size() == 1; }, 3000ms));
    EXPECT_TRUE(world->handler.WaitForPush({"record_playing_percent", "\"percent\":10"}, 60000ms));
    uint32_t login_a = 0, login_b = 0, type_b = 0;
    // In the media start message the login id is at offset 12 and the type at offset 24. The ids
    // 5001 and 9001 show that each connection used its own session's login, and type 3 goes with
    // record playback.
    memcpy(&login_a, a->MediaStarts()[0].data() + 12, 4);
    memcpy(&login_b, b->MediaStarts()[0].data() + 12, 4);
    memcpy(&type_b, b->MediaStarts()[0].data() + 24, 4);
    EXPECT_EQ(login_a, 5001u);
    EXPECT_EQ(login_b, 9001u);
    EXPECT_EQ(type_b, 3u);
    a->SendFileEnd(1);
    EXPECT_TRUE(world->handler.WaitForPush({"file_end", "\"device_id\":\"A1\"", "\"channel_id\":1"}, 60000ms));
}

TEST_F(LanOnly, ADroppedLinkEndsTheSessionAndTheNextCommandStartsANewOne)
{
    ASSERT_TRUE(Ready("A1"));
    // Cuts the link from the device's side; the SDK has to notice that by itself and remove the
    // session.
    a->DropAll();
    EXPECT_TRUE(waitUntil([] { return LocalGlobalResourceSingleton::GetInstance()->SessionCount() == 0; }, 3000ms));
    // No other call is needed to recover: the first command makes a new session and the repeated
    // one is accepted.
    EXPECT_TRUE(Ready("A1"));
    // One link from before the drop and one after it, so the new session did not open more
    // connections than it needed.
    EXPECT_EQ(a->Links(), 2);
}

}  // namespace
