// Live and record streams through the SDK interface against the simulated
// cloud: the media path each play picks (LAN, punched UDP, relay) with the
// clip byte-exact over each, the device command bodies, record search in
// one and several parts, play, skip, continue and stop, the relay messages,
// and the faults of the relay and the gateway.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "AppDevSession.h"
#include "AppDevSubSession.h"
#include "ClipFrames.h"
#include "CloudWorld.h"
#include "GlobalResourceSingleton.h"
#include "LiveVideoStream.h"
#include "LocalDeviceSearchSingleton.h"
#include "OTP2PModule.h"
#include "RecordVideoStream.h"
#include "TcpRelayConnection.h"

namespace {

using namespace std::chrono_literals;
using cloud_test::CloudWorld;

const char* kDevice = "WDX0123456789";  // 13 characters: play time-outs count

enum : uint32_t {
    CMD_LIVE_PLAY = 0x20000020,
    CMD_LIVE_STOP = 0x20000028,
    CMD_RELAY_SESSION = 0x20000019,
    CMD_SEARCH = 0x20000038,
    CMD_RECORD_PLAY = 0x2000003C,
    CMD_CONTINUE = 0x2000003E,
    CMD_RECORD_STOP = 0x20000048,
};

// A file that cannot be opened gives an empty string, not an error.
std::string fileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Polls every 5 ms for conditions that no push announces, with a last check once the time is up.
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

// Gives "01 a0" for the bytes 1 and 160, which makes a failed comparison of binary bodies
// readable. The loop variable is unsigned because a negative char, shifted, would index before the
// table.
std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string command(const std::string& cmd, const std::string& extra)
{
    return CloudWorld::Command(kDevice, cmd, extra);
}

// These values come back in the expected bodies below, in little-endian order: 28800 is 0x7080, so
// 80 70; 1000 is e8 03; 9000 is 28 23; and the duration 30 is 1e.
const char* kSearch = "\"channel_id\":1, \"file_type\":1, \"time_zone\":28800, \"start_time\":1000, \"end_time\":9000";
const char* kPlay =
    "\"channel_id\":1, \"time_zone\":28800, \"start_time\":1000, \"end_time\":9000, \"duration\":30";

// The path a test wants the SDK to choose. Begin brings it about by taking the others away, not by
// asking for it.
enum Path { LAN, PUNCHED, RELAY };

class Streams : public ::testing::Test {
protected:
    // LAN turns the local search on and punching off, PUNCHED leaves punching on without the
    // search, and RELAY has neither, so the relay is what remains. Without a clip the device has
    // no frames to send, which is enough for tests of command bodies and pushes.
    void Begin(Path path, bool with_clip = true)
    {
        clip = CloudWorld::ClipPath("clip_480p.h264");
        if (with_clip && access(clip.c_str(), R_OK) != 0)
            GTEST_SKIP() << "no test clip " << clip << " (made by the media_clips fixture)";
        cloud_test::WorldOptions o;
        o.divisor = 20;
        o.clip = with_clip ? clip : std::string();
        o.lan_search = path == LAN;
        world.reset(new CloudWorld(o));
        ASSERT_TRUE(world->Start());
        // Set before the SDK starts, so that no session can punch through in the meantime.
        if (path != PUNCHED)
            device().SetPunching(false);
        ASSERT_NE(world->StartSdk(), nullptr);
        resources = GlobalResourceSingleton::GetInstance();
        // Gets the session ready first, because the first command for a device is refused and just
        // creates it.
        ASSERT_TRUE(world->SendUntilAccepted(command("cmd_get_stream_info", "\"channel_id\":2"), 5000ms));
        if (path == LAN) {
            // A play picks its path from what is known at that moment, so the device's local
            // address has to be found before the test goes on.
            ASSERT_TRUE(waitUntil(
                [] {
                    std::string ip;
                    int port = 0;
                    return LocalDeviceSearchSingleton::get_instance()->get_local_tcp_conn_addr(kDevice, ip, port) == 0;
                },
                5000ms));
        }
        if (path == PUNCHED) {
            // The punched path likewise has to be open before the first play, or the play would
            // take another one.
            ASSERT_TRUE(waitUntil([&] { return Punched(); }, 5000ms));
        }
    }
    int Send(const std::string& json) { return world->sdk->SendCommAsyncRequest(kDevice, json.c_str()); }
    cloudsim::CloudDevice& device() { return *world->device; }
    // The session and its P2P module may each be missing, which counts as not punched. All of it
    // is read on the ground, and just the flag is carried out.
    bool Punched()
    {
        bool punched = false;
        resources->RunOnGround([&] {
            AppDevSession* s = resources->GetAppDevSession(std::string(kDevice));
            punched = s != nullptr && s->P2PModule() != nullptr && s->P2PModule()->punched();
        });
        return punched;
    }
    // The last body the device got for the command.
    std::string LastBody(uint32_t cmd)
    {
        // Stays empty if the device never got the command, so a size or content check fails
        // instead of reading stale data.
        std::string body;
        for (const cloudsim::DeviceCommand& c : device().Commands()) {
            if (c.cmd == cmd)
                body = c.data;
        }
        return body;
    }
    // The relay connection of the channel's live stream, on the ground.
    void WithRelay(int channel, const std::function<void(TcpRelayConnection*)>& work)
    {
        // The work gets null if the session, the channel, a live stream or a relay connection is
        // missing; the casts also give null for a record stream or another kind of connection. The
        // pointer is good within the call, not after it.
        resources->RunOnGround([&] {
            AppDevSession* s = resources->GetAppDevSession(std::string(kDevice));
            AppDevSubSession* sub = s != nullptr ? s->SubSession(channel) : nullptr;
            LiveVideoStream* live = sub != nullptr ? dynamic_cast<LiveVideoStream*>(sub->Stream()) : nullptr;
            work(live != nullptr ? dynamic_cast<TcpRelayConnection*>(live->Connection()) : nullptr);
        });
    }

    std::string clip;
    std::unique_ptr<CloudWorld> world;
    GlobalResourceSingleton* resources = nullptr;
};

// The kind is the first word of the live play body, which tells the device the path chosen: 1 for
// LAN, 4 for punched UDP and 6 for the relay.
struct PathCase {
    Path path;
    uint32_t kind;
    const char* name;
};

// GoogleTest finds this by its name and prints the case's name instead of the bytes of the struct.
void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

class LivePaths : public Streams, public ::testing::WithParamInterface<PathCase> {};

TEST_P(LivePaths, ThePlayPicksItsPathAndTheClipArrivesByteExact)
{
    Begin(GetParam().path);
    ASSERT_EQ(Send(command("cmd_play_live_video", "\"channel_id\":1, \"stream_id\":0")), 0);
    ASSERT_TRUE(waitUntil([&] { return device().Count(CMD_LIVE_PLAY) == 1; }, 2000ms));
    std::string body = LastBody(CMD_LIVE_PLAY);
    // Three words: the path kind, the stream and the channel.
    ASSERT_EQ(body.size(), 12u);
    uint32_t kind = 0;
    memcpy(&kind, body.data(), 4);
    EXPECT_EQ(kind, GetParam().kind);
    cloudsim::ClipFrames frames;
    ASSERT_TRUE(frames.Load(clip));
    // The frames are counted against the clip's own list first. The bytes are compared after that,
    // when the whole clip has arrived.
    EXPECT_TRUE(world->handler.WaitFor([&] { return world->handler.FrameCount() >= frames.Frames().size(); }, 20000ms))
        << world->handler.FrameCount() << " of " << frames.Frames().size();
    // Compared inside EXPECT_TRUE so that a mismatch does not print the whole clip.
    EXPECT_TRUE(world->handler.Payload() == fileBytes(clip));
    EXPECT_EQ(world->handler.LastDevice(), kDevice);
    EXPECT_EQ(world->handler.Count({"live_playing_percent", "\"code\":0,\"percent\":30"}), 1);
    EXPECT_EQ(world->handler.Count({"\"code\":200"}), 0);
    if (GetParam().path == RELAY) {
        // One pair at the relay and one relay session command: the play did not have to try a
        // second time.
        EXPECT_EQ(world->cloud.relay.Pairs(), 1);
        EXPECT_EQ(device().Count(CMD_RELAY_SESSION), 1);
    }
    // Stopping sends the live stop and ends the media connection.
    ASSERT_EQ(Send(command("cmd_stop_live_video", "\"channel_id\":1")), 0);
    EXPECT_TRUE(waitUntil([&] { return device().Count(CMD_LIVE_STOP) == 1; }, 2000ms));
    // A zero word and then channel 1. The length is given because the literal starts with a zero
    // byte.
    EXPECT_EQ(LastBody(CMD_LIVE_STOP), std::string("\0\0\0\0\1\0\0\0", 8));
}

INSTANTIATE_TEST_SUITE_P(Paths, LivePaths,
                         ::testing::Values(PathCase{LAN, 1, "lan"}, PathCase{PUNCHED, 4, "punched"},
                                           PathCase{RELAY, 6, "relay"}),
                         [](const ::testing::TestParamInfo<PathCase>& info) { return info.param.name; });

TEST_F(Streams, DeviceCommandBodies)
{
    Begin(RELAY, false);
    struct Case {
        std::string json;
        uint32_t cmd;
        std::string body;
    };
    // 26 bytes: 2 for the channel, 4 for the time zone, 8 each for start and end, and a last word
    // of 4, although kSearch gives file type 1.
    std::string search = std::string("\x01\x00", 2) + std::string("\x80\x70\x00\x00", 4) +
                         std::string("\xe8\x03\0\0\0\0\0\0", 8) + std::string("\x28\x23\0\0\0\0\0\0", 8) +
                         std::string("\x04\0\0\0", 4);
    // The common part of a record play, 4 + 4 + 8 + 4 = 20 bytes: channel, time zone, start and
    // duration. The path kind follows at offset 20 and the end time at 24, so later tests read the
    // kind with substr(20, 4).
    std::string range = std::string("\x01\0\0\0", 4) + std::string("\x80\x70\x00\x00", 4) +
                        std::string("\xe8\x03\0\0\0\0\0\0", 8) + std::string("\x1e\0\0\0", 4);
    std::string end9000("\x28\x23\0\0\0\0\0\0", 8);
    // The order of the cases counts: continue needs the record play before it, and without one it
    // is refused as an invalid command and nothing is sent.
    Case cases[] = {
        {command("cmd_play_live_video", "\"channel_id\":2, \"stream_id\":1"), CMD_LIVE_PLAY,
         std::string("\x06\0\0\0\x01\0\0\0\x02\0\0\0", 12)},
        {command("cmd_start_record_search", kSearch), CMD_SEARCH, search},
        {command("cmd_play_record_stream", kPlay), CMD_RECORD_PLAY, range + std::string("\x06\0\0\0", 4) + end9000},
        {command("cmd_continue_record_stream", "\"channel_id\":1"), CMD_CONTINUE, std::string("\x01\0\0\0", 4)},
        {command("cmd_stop_record_stream", "\"channel_id\":1"), CMD_RECORD_STOP, std::string("\x01\0\0\0", 4)},
    };
    for (const Case& c : cases) {
        int before = device().Count(c.cmd);
        ASSERT_EQ(Send(c.json), 0) << c.json;
        ASSERT_TRUE(waitUntil([&] { return device().Count(c.cmd) > before; }, 2000ms)) << c.json;
        EXPECT_EQ(hex(LastBody(c.cmd)), hex(c.body)) << c.json;
    }
}

TEST_F(Streams, ASkipNamesTheRelayKindAndKeepsTheOpenConnection)
{
    Begin(LAN);
    ASSERT_EQ(Send(command("cmd_start_record_search", kSearch)), 0);
    ASSERT_EQ(Send(command("cmd_play_record_stream", kPlay)), 0);
    ASSERT_TRUE(waitUntil([&] { return device().Count(CMD_RECORD_PLAY) == 1; }, 2000ms));
    // The word at offset 20 is the path kind, here 1 for LAN.
    EXPECT_EQ(LastBody(CMD_RECORD_PLAY).substr(20, 4), std::string("\x01\0\0\0", 4));
    // The skip has to meet a stream that is really playing, so the progress push and a first frame
    // are awaited.
    ASSERT_TRUE(world->handler.WaitForPush({"record_playing_percent", "\"code\":0,\"percent\":30"}, 60000ms));
    ASSERT_TRUE(world->handler.WaitFor([&] { return world->handler.FrameCount() > 0; }, 5000ms));
    size_t starts = device().MediaStarts().size();
    ASSERT_EQ(starts, 1u);
    // A record start names type 3 and stream 0.
    EXPECT_EQ(hex(device().MediaStarts()[0].substr(16, 12)), hex(std::string("\0\0\0\0\x01\0\0\0\x03\0\0\0", 12)));
    ASSERT_EQ(Send(command("cmd_skip_record_stream",
                           "\"channel_id\":1, \"time_zone\":28800, \"start_time\":5000, \"end_time\":9000, "
                           "\"duration\":30")),
              0);
    ASSERT_TRUE(waitUntil([&] { return device().Count(CMD_RECORD_PLAY) == 2; }, 2000ms));
    // The skip names kind 6 even though the stream runs over the LAN.
    EXPECT_EQ(LastBody(CMD_RECORD_PLAY).substr(20, 4), std::string("\x06\0\0\0", 4));
    std::this_thread::sleep_for(100ms);
    // No further media start reached the device, so the skip went on over the connection already
    // open.
    EXPECT_EQ(device().MediaStarts().size(), starts);
}

// A device with files: a search lists those of its channel in the period, a
// record play sends them from the key frame at or before its start, each
// frame stamped with its own recorded time, up to its end, and then the
// file end by itself.
TEST_F(Streams, ARecordPlaySendsTheFilesOfItsPeriodThenTheFileEnd)
{
    Begin(RELAY);
    cloudsim::ClipFrames frames;
    ASSERT_TRUE(frames.Load(clip));
    const std::vector<cloudsim::ClipFrame>& units = frames.Frames();
    // Two files back to back, one of another channel, one after a gap.
    device().AddRecordFile(1, 100000, 104000);
    device().AddRecordFile(1, 104000, 108000);
    device().AddRecordFile(2, 100000, 108000);
    device().AddRecordFile(1, 200000, 204000);
    ASSERT_EQ(Send(command("cmd_start_record_search", "\"channel_id\":1, \"file_type\":4, \"time_zone\":28800, "
                                                      "\"start_time\":102000, \"end_time\":105000")),
              0);
    // The period from 102000 to 105000 touches the first two files. They are listed whole, with
    // their full 4000, not cut to the period; the third belongs to channel 2 and the fourth starts
    // at 200000.
    EXPECT_TRUE(world->handler.WaitForPush(
        {"cmd_start_record_search",
         "\"data\":[{\"ST\":100000,\"ET\":104000,\"TT\":4000},{\"ST\":104000,\"ET\":108000,\"TT\":4000}]}"},
        60000ms));

    ASSERT_EQ(Send(command("cmd_play_record_stream", "\"channel_id\":1, \"time_zone\":28800, "
                                                     "\"start_time\":102500, \"end_time\":105000, \"duration\":10")),
              0);
    // Frames are 40 apart, so the start lies 2500 / 40 = 62 frames into the first file. The loop
    // steps back from there to a key frame, since decoding can start at no other. The index is
    // taken modulo the clip's length because a file may hold more frames than the clip, which then
    // repeats.
    size_t key = 2500 / 40;
    while (key > 0 && !units[key % units.size()].key)
        --key;
    std::vector<uint64_t> expected;
    // The first file holds 4000 / 40 = 100 frames, so its last stamp is 103960.
    for (size_t i = key; i < 100; ++i)
        expected.push_back(100000 + i * 40);
    // The second file adds the stamps from 104000 to 105000 with both ends included, which makes
    // 26.
    for (uint64_t stamp = 104000; stamp <= 105000; stamp += 40)
        expected.push_back(stamp);
    EXPECT_TRUE(world->handler.WaitFor([&] { return world->handler.FrameCount() >= expected.size(); }, 5000ms));
    // The stamps are compared after the file end has come, so frames sent beyond the end time
    // would show as extra entries.
    ASSERT_TRUE(world->handler.WaitForPush({"file_end", "\"channel_id\":1"}, 60000ms));
    std::vector<uint64_t> stamps;
    // The packed stamp is copied: push_back's reference may not bind to it.
    for (const FramePacket& frame : world->handler.Frames())
        stamps.push_back(uint64_t{frame.time_stamp});
    EXPECT_EQ(stamps, expected);
    ASSERT_FALSE(stamps.empty());
    EXPECT_EQ(world->handler.Frames().front().frame_type, 1u) << "the first frame is a key frame";
    EXPECT_EQ(device().FileEndsSent(), 1);
}

// The number of records and the number expected in the push are kept apart, so a case can state
// what a part with a wrong count should yield.
struct SearchCase {
    int records;
    int parts;
    bool lying;
    size_t expected;  // records in the pushed result
    const char* name;
};

void PrintTo(const SearchCase& c, std::ostream* out) { *out << c.name; }

class RecordSearch : public Streams, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(RecordSearch, PartsBecomeOneResultText)
{
    Begin(RELAY, false);
    std::vector<cloudsim::RecordEntry> records;
    for (int i = 0; i < GetParam().records; ++i)
        records.push_back({1000u + 100u * i, 1050u + 100u * i, 50u});
    device().SetRecords(records, GetParam().parts, GetParam().lying);
    ASSERT_EQ(Send(command("cmd_start_record_search", kSearch)), 0);
    ASSERT_TRUE(world->handler.WaitForPush({"cmd_start_record_search", "\"code\":0"}, 60000ms));
    // With no records the list is expected as an empty array, not left out.
    std::string expected = "{\"type\":\"cmd_start_record_search\",\"device_id\":\"WDX0123456789\",\"channel_id\":1,"
                           "\"code\":0,\"data\":[";
    for (size_t i = 0; i < GetParam().expected; ++i) {
        if (i > 0)
            expected += ",";
        expected += "{\"ST\":" + std::to_string(1000 + 100 * i) + ",\"ET\":" + std::to_string(1050 + 100 * i) +
                    ",\"TT\":50}";
    }
    expected += "]}";
    std::vector<std::string> pushes = world->handler.Pushes();
    int results = 0;
    for (const std::string& p : pushes) {
        if (p.find("cmd_start_record_search") == std::string::npos)
            continue;
        ++results;
        // The whole text is compared, and the count below has to be 1, so a push for each part
        // would fail as surely as a lost record.
        EXPECT_EQ(p, expected);
    }
    EXPECT_EQ(results, 1);
    // The request ended with its final part: no time-out follows.
    std::this_thread::sleep_for(1000ms);
    EXPECT_EQ(world->handler.Count({"cmd_start_record_search"}), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordSearch,
    ::testing::Values(SearchCase{2, 1, false, 2, "one_part"}, SearchCase{5, 3, false, 5, "three_parts"},
                      SearchCase{0, 1, false, 0, "none"}, SearchCase{3, 1, true, 3, "count_beyond_the_part"}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

TEST_F(Streams, ASearchWithoutAFinalPartEndsAsAFailedSearch)
{
    Begin(RELAY, false);
    device().SetSilent(CMD_SEARCH, true);
    ASSERT_EQ(Send(command("cmd_start_record_search", kSearch)), 0);
    EXPECT_TRUE(world->handler.WaitForPush({"cmd_start_record_search", "\"channel_id\":1", "\"code\":200"}, 60000ms));
    // The failure push leaves the data list out entirely, unlike a search that found nothing.
    EXPECT_EQ(world->handler.Count({"\"data\""}), 0);
}

TEST(RelayMessages, HelloStartAndRelaySessionBytes)
{
    std::string hello = TcpRelayConnection::Hello("ABCDEFGHIJKLM", "482915736");
    ASSERT_EQ(hello.size(), 90u);
    // The third word is the length after the 12-byte header: 0x4e is 78, which is 14 for the
    // device id and 64 for the access text, and 12 + 78 = 90.
    EXPECT_EQ(hex(hello.substr(0, 12)), "78 56 34 12 10 00 00 10 4e 00 00 00");
    EXPECT_EQ(hello.substr(12, 14), std::string("ABCDEFGHIJKLM\0", 14));
    EXPECT_EQ(hello.substr(26, 64), std::string("482915736") + std::string(55, '\0'));
    std::string shortId = TcpRelayConnection::Hello("ABCDEFGHIJ", "482915736");
    // An id of 10 characters is filled with zeros to 14, so the access text stays at offset 26.
    EXPECT_EQ(shortId.substr(12, 14), std::string("ABCDEFGHIJ\0\0\0\0", 14));
    AppSubSessionReq request = {0x11, 2, 3, 1};
    std::string start = TcpRelayConnection::SubSessionStart(request);
    ASSERT_EQ(start.size(), 90u);
    // The four fields of the request stand as words from offset 24, in the order they were given.
    // The message is as long as a hello, with zeros from 40 on.
    EXPECT_EQ(hex(start.substr(0, 40)),
              "78 56 34 12 14 00 00 10 10 00 00 00 cd ab 45 23 18 00 00 20 10 00 00 00 "
              "11 00 00 00 02 00 00 00 03 00 00 00 01 00 00 00");
    EXPECT_EQ(start.substr(40), std::string(50, '\0'));
    std::string body = TcpRelayConnection::RelaySessionBody(2, "10.1.2.3", 4000, 7, 9);
    // 4 + 4 + 2 + 4 + 4 = 18 bytes. The address goes out in reverse, 03 02 01 0a, and the port
    // takes two bytes: 4000 is 0x0fa0, so a0 0f. The session number 7 therefore starts at offset
    // 10.
    EXPECT_EQ(hex(body), "02 00 00 00 03 02 01 0a a0 0f 07 00 00 00 09 00 00 00");
}

TEST_F(Streams, TheRelaySessionGivenIsTheOneTheDeviceIsToldAndTheHelloCarriesTheAccessText)
{
    Begin(RELAY, false);
    ASSERT_EQ(Send(command("cmd_play_live_video", "\"channel_id\":1, \"stream_id\":0")), 0);
    ASSERT_TRUE(waitUntil([&] { return device().Count(CMD_RELAY_SESSION) == 1; }, 3000ms));
    std::string body = LastBody(CMD_RELAY_SESSION);
    ASSERT_EQ(body.size(), 18u);
    EXPECT_EQ(hex(body.substr(10, 4)), "07 00 00 00");  // the relay's first session
    std::vector<std::string> hellos = world->cloud.relay.Hellos();
    ASSERT_EQ(hellos.size(), 1u);
    // Offset 26 follows the 12 header bytes and the 14 of the device id.
    EXPECT_EQ(hellos[0].substr(26, 9), cloud_test::kRelayAccess);
    ASSERT_TRUE(waitUntil([&] { return world->cloud.relay.Starts().size() == 1; }, 3000ms));
    EXPECT_TRUE(waitUntil([&] { return world->cloud.relay.Heartbeats() >= 2; }, 3000ms));
}

TEST_F(Streams, ARelayDroppedMidStreamIsReportedOnceAndItsHeartbeatEnds)
{
    Begin(RELAY);
    ASSERT_EQ(Send(command("cmd_play_live_video", "\"channel_id\":1, \"stream_id\":0")), 0);
    ASSERT_TRUE(world->handler.WaitFor([&] { return world->handler.FrameCount() > 0; }, 5000ms));
    // At least one heartbeat is awaited first, or the check that they stop would also pass if they
    // had never begun.
    ASSERT_TRUE(waitUntil([&] { return world->cloud.relay.Heartbeats() >= 1; }, 3000ms));
    world->cloud.relay.DropAll();
    ASSERT_TRUE(world->handler.WaitForPush({"live_playing_percent", "\"code\":200,\"percent\":0"}, 60000ms));
    int beats = -1;
    // -2 stands for a missing relay connection and -1 for work that never ran. The later check for
    // at least 0 rules out two equal error values passing as a stopped heartbeat.
    WithRelay(1, [&](TcpRelayConnection* relay) { beats = relay != nullptr ? relay->HeartbeatsSent() : -2; });
    std::this_thread::sleep_for(1500ms);  // three heartbeat periods
    int later = -1;
    WithRelay(1, [&](TcpRelayConnection* relay) {
        later = relay != nullptr ? relay->HeartbeatsSent() : -2;
        // The connection may still exist after the drop, but it must not be open.
        EXPECT_FALSE(relay != nullptr && relay->Open());
    });
    EXPECT_GE(beats, 0);
    EXPECT_EQ(later, beats);
    EXPECT_EQ(world->handler.Count({"live_playing_percent", "\"code\":200"}), 1);
}

TEST_F(Streams, ADeviceThatNeverJoinsGetsTheStartAfterTheTimeOutButSendsNothing)
{
    Begin(RELAY);
    // The device neither joins the relay nor answers the relay session command, so the SDK has
    // just its time-out to go by.
    device().SetRelayJoin(false);
    device().SetSilent(CMD_RELAY_SESSION, true);
    ASSERT_EQ(Send(command("cmd_play_live_video", "\"channel_id\":1, \"stream_id\":0")), 0);
    // The relay session request times out after 10 s (0.5 s here) and the
    // start goes out all the same.
    EXPECT_TRUE(waitUntil([&] { return world->cloud.relay.Starts().size() == 1; }, 3000ms));
    EXPECT_EQ(world->cloud.relay.Pairs(), 0);
    EXPECT_EQ(world->handler.FrameCount(), 0u);
    // The play command itself was answered, so no failure is pushed even though no frame comes.
    EXPECT_EQ(world->handler.Count({"\"code\":200"}), 0);
}

TEST_F(Streams, TheFourthPlayTimeOutInARowEndsTheSessionAndTheNextCommandStartsANewOne)
{
    Begin(RELAY, false);
    device().SetSilent(CMD_LIVE_PLAY, true);
    for (int i = 1; i <= 4; ++i) {
        ASSERT_EQ(Send(command("cmd_play_live_video", "\"channel_id\":1, \"stream_id\":0")), 0) << i;
        // Pushes add up over the rounds, so round i waits for i of them; waiting for one would
        // return at once from the second round on.
        ASSERT_TRUE(world->handler.WaitForPush({"live_playing_percent", "\"code\":200,\"percent\":0"}, 60000ms, i))
            << i;
        int status = -1;
        resources->RunOnGround([&] {
            AppDevSession* s = resources->GetAppDevSession(std::string(kDevice));
            status = s != nullptr ? s->SessionStatus() : -1;
        });
        // The status is not checked after the fourth time-out, as the sweep may already have
        // removed the session; the wait below checks that it goes.
        if (i < 4) {
            EXPECT_EQ(status, AppDevSession::STATUS_READY) << i;
        }
    }
    EXPECT_TRUE(waitUntil([&] { return resources->SessionCount() == 0; }, 3000ms));
    EXPECT_EQ(world->handler.FrameCount(), 0u);
    // With the old session gone, this command is again a first one: refused, but it starts the new
    // session that the next line waits for.
    EXPECT_EQ(Send(command("cmd_get_stream_info", "\"channel_id\":2")), -1);
    EXPECT_TRUE(world->SendUntilAccepted(command("cmd_get_stream_info", "\"channel_id\":2"), 5000ms));
}

TEST_F(Streams, AGatewayRestartDuringAStreamEndsTheSessionsAndTheNextCommandRebuilds)
{
    Begin(LAN, true);
    ASSERT_EQ(Send(command("cmd_play_live_video", "\"channel_id\":1, \"stream_id\":0")), 0);
    ASSERT_TRUE(world->handler.WaitFor([&] { return world->handler.FrameCount() > 0; }, 5000ms));
    world->cloud.gateway.Restart(300);
    EXPECT_TRUE(waitUntil([&] { return resources->SessionCount() == 0; }, 5000ms));
    EXPECT_TRUE(world->SendUntilAccepted(command("cmd_get_stream_info", "\"channel_id\":2"), 8000ms));
    // The rebuilt session is the single one; none from before the restart is left beside it.
    EXPECT_EQ(resources->SessionCount(), 1u);
}

TEST(StreamsWithoutRegion, NoLoginAndCommandsRefused)
{
    cloud_test::WorldOptions o;
    o.divisor = 20;
    o.device = false;
    CloudWorld world(o);
    ASSERT_TRUE(world.Start());
    // Taken down before the SDK starts, so that the login has no chance to succeed.
    world.cloud.region.SetMode(cloudsim::RegionService::DOWN);
    ASSERT_NE(world.StartSdk(false), nullptr);
    std::string json = command("cmd_play_live_video", "\"channel_id\":1, \"stream_id\":0");
    // Five tries over half a second show that the refusal lasts and that repeated commands do not
    // bring the session up.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(world.sdk->SendCommAsyncRequest(kDevice, json.c_str()), -1);
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(world.handler.Count({"\"type\":\"login\",\"code\":0"}), 0);
    EXPECT_EQ(world.handler.Count({"live_playing_percent"}), 0);
}

// While its region service is down a world keeps the service's address: a
// parallel test's cloud, looking for a free loopback address, cannot listen
// there and answer this world's SDK in its place.
TEST(StreamsWithoutRegion, TheDownServiceKeepsItsAddressFromOtherWorlds)
{
    cloud_test::WorldOptions o;
    o.device = false;
    CloudWorld world(o);
    ASSERT_TRUE(world.Start());
    world.cloud.region.SetMode(cloudsim::RegionService::DOWN);
    auto listenThere = [&] {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        // Old connections still in TIME_WAIT must not make the address look taken, so the option
        // is set.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(9988);
        inet_pton(AF_INET, world.address.c_str(), &where.sin_addr);
        // Listening has to succeed as well as binding: on Linux two sockets with SO_REUSEADDR may
        // both bind an address as long as neither listens.
        const bool listening = bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 && listen(fd, 1) == 0;
        // Closed whatever the result, so a successful try does not hold the address itself.
        close(fd);
        return listening;
    };
    EXPECT_FALSE(listenThere());
    world.cloud.region.SetMode(cloudsim::RegionService::ANSWER);
    // The counter-check: the same attempt succeeds once the service has stopped, so the refusal
    // above came from the service and not from a faulty helper.
    world.cloud.region.Stop();
    EXPECT_TRUE(listenThere()) << "the stopped service lets the address go";
}

}  // namespace
