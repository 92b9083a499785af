// Gate-type-3 devices and their older relay servers: unit classification
// and assembly, calendar fields, the framing a firmware version selects,
// and live and record streams through the simulated older relay in both
// framings, with its faults.
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "AppDevSession.h"
#include "CloudSettings.h"
#include "CloudWorld.h"
#include "GlobalResourceSingleton.h"
#include "NimbrelRecordVideoStream.h"
#include "NimbrelUnits.h"
#include "OlderRelayService.h"

namespace {

using namespace std::chrono_literals;
using cloud_test::CloudWorld;

// The same id goes into each command built here, so a session opened by SetUp serves the commands
// a test sends later.
const char* kDevice = "WDX0123456789";
const uint32_t kSn = 0x00ABCDEF;

// A copy of one delivered frame. The bytes are copied into a string during the callback, so a test
// can compare frames after feed() has moved on to later bodies.
struct Got {
    uint32_t type, rate, codec, length;
    uint64_t stamp;
    std::string data;
};

// Builds a body with a 60-byte header, zero except for the 16-bit frame rate at offset 16. The
// start code follows at 60 and the unit's type byte at 64, so length must be at least 64 to hold
// the start code. Frames come out without the header: a 100-byte body yields 40 bytes.
std::string headed(unsigned char nal, size_t length, uint16_t rate = 25)
{
    std::string body(length, '\x11');
    memset(&body[0], 0, 60);
    memcpy(&body[16], &rate, 2);
    memcpy(&body[60], "\0\0\0\1", 4);
    body[64] = static_cast<char>(nal);
    return body;
}

// Builds a body without a header: the start code is at offset 0 and the type byte at 4. No frame
// rate travels with it, and the classification table expects 25 for such units.
std::string bare(unsigned char nal, size_t length)
{
    std::string body(length, '\x22');
    memcpy(&body[0], "\0\0\0\1", 4);
    body[4] = static_cast<char>(nal);
    return body;
}

// Passes the bodies one by one through the same units object, so what one body leaves collected
// carries over to the next. A null clock stands for live video; record tests pass one to get
// computed stamps.
std::vector<Got> feed(NimbrelUnits& units, const std::vector<std::string>& bodies,
                      const NimbrelUnits::Clock* clock = nullptr)
{
    std::vector<Got> got;
    for (const std::string& body : bodies) {
        units.OnBody(body.data(), body.size(), clock, [&](FramePacket& f) {
            got.push_back({f.frame_type, f.frame_rate, f.codec, f.data_len, f.time_stamp,
                           std::string(f.data, f.data_len)});
            return true;
        });
    }
    return got;
}

// Small parameter sets wait for the slice that needs them and leave in the same frame: 40 + 10 +
// 5000 bytes without headers make the 5050 of the first frame. The later slice finds nothing
// collected and goes alone with its 1000 bytes, which is why Collected() ends at 0.
TEST(OlderRelayUnits, ParameterSetsAndSlicesBecomeFrames)
{
    NimbrelUnits units;
    std::vector<std::string> bodies = {headed(0x67, 100), headed(0x68, 70), headed(0x65, 5060), headed(0x41, 1060)};
    std::vector<Got> got = feed(units, bodies);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].type, 1u);
    EXPECT_EQ(got[0].length, 5050u);
    EXPECT_EQ(got[0].data, bodies[0].substr(60) + bodies[1].substr(60) + bodies[2].substr(60));
    EXPECT_EQ(got[0].codec, 1u);
    EXPECT_EQ(got[1].type, 2u);
    EXPECT_EQ(got[1].length, 1000u);
    EXPECT_EQ(units.Collected(), 0u);
}

TEST(OlderRelayUnits, ClassificationTable)
{
    // The H.264 type is the low five bits of the byte after the start code, so 0x67 gives 7 and
    // 0x65 gives 5. The H.265 type is the six bits above the lowest one: 0x40 >> 1 is 32 and 0x42
    // >> 1 is 33. Codec 1 stands for H.264 and 2 for H.265 in the expected values.
    struct Case {
        std::string body;
        int frames;  // delivered at once
        uint32_t type, codec, rate;
    } cases[] = {
        {bare(0x67, 30), 1, 4, 1, 25},             // bare SPS
        {bare(0x65, 300), 1, 1, 1, 25},            // bare IDR
        {bare(0x68, 10), 1, 2, 1, 25},             // bare PPS
        {bare(0x06, 20), 0, 0, 0, 0},              // bare SEI: H.265 test, other type, dropped
        {headed(0x67, 300), 1, 1, 1, 25},          // big headed SPS goes at once
        {headed(0x40, 90), 1, 1, 2, 25},           // H.265 VPS (32)
        {headed(0x02, 90), 1, 2, 2, 25},           // H.265 trailing slice (1)
        {headed(0x42, 90), 1, 0, 2, 25},           // H.265 SPS: type 0
        {headed(0x41, 64), 0, 0, 0, 0},            // headed under 65 bytes: dropped
        {headed(0x41, 100, 0), 1, 2, 1, 25},       // frame rate 0 counts as 25
        {std::string("\0\0\0\1", 4), 0, 0, 0, 0},  // start code only
    };
    for (const Case& c : cases) {
        // Each row gets its own units object, because a unit collected by one row would otherwise
        // be joined to the frame of the next.
        NimbrelUnits units;
        std::vector<Got> got = feed(units, {c.body});
        ASSERT_EQ(static_cast<int>(got.size()), c.frames) << c.body.size();
        if (c.frames == 0)
            continue;
        EXPECT_EQ(got[0].type, c.type) << c.body.size();
        EXPECT_EQ(got[0].codec, c.codec) << c.body.size();
        EXPECT_EQ(got[0].rate, c.rate) << c.body.size();
    }
}

// Each SEI body adds 299940 bytes without its header. Three make 899820, below the 1048576 of the
// cap, while a fourth would reach 1199760. The frame of 940 bytes shows that the IDR carries none
// of the earlier SEI bytes.
TEST(OlderRelayUnits, CollectedUnitsBeyondTheCapAreDroppedNotOverrun)
{
    NimbrelUnits units;
    std::string big = headed(0x06, 300000);  // SEI: always collected
    std::vector<std::string> bodies(4, big);
    bodies.push_back(headed(0x65, 1000));
    std::vector<Got> got = feed(units, bodies);
    // Three fit the 1 MiB, the fourth drops the collection; the IDR then
    // goes with what is left (itself).
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].length, 940u);
}

// A record stamp is the clock's base plus the number of frames counted so far times the frame
// interval, 40 ms at 25 frames a second. The count rises after the stamp is taken, so the IDR
// still gets 1000 and the two slices get 1040 and 1080.
TEST(OlderRelayUnits, RecordStampsCountDirectDeliveries)
{
    NimbrelUnits units;
    uint32_t count = 0;
    // The clock holds a pointer to the count, so the caller keeps the number and can read it after
    // the feed.
    NimbrelUnits::Clock clock = {1000, &count};
    std::vector<Got> got =
        feed(units, {bare(0x67, 20), bare(0x65, 400), headed(0x41, 200), headed(0x41, 200)}, &clock);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].stamp, 1000u);  // the SPS is not counted
    EXPECT_EQ(got[1].stamp, 1000u);
    EXPECT_EQ(got[2].stamp, 1040u);
    EXPECT_EQ(got[3].stamp, 1080u);
    EXPECT_EQ(count, 3u);
}

TEST(OlderRelayDates, CalendarFieldsBothWays)
{
    // ToFields takes milliseconds and a zone offset in seconds. 1500000000 is 02:40:00 UTC, and
    // 28800 seconds more make it 10:40:00.
    NimbrelDate d = NimbrelBasicStream::ToFields(1500000000000ull, 28800);
    EXPECT_EQ(d.year, 2017u);
    EXPECT_EQ(d.month, 7u);
    EXPECT_EQ(d.day, 14u);
    EXPECT_EQ(d.hour, 10u);
    EXPECT_EQ(d.minute, 40u);
    EXPECT_EQ(d.second, 0u);
    // Answers are local time (TZ is pinned to UTC+8 in tests).
    NimbrelDate local = {2017, 7, 14, 10, 0, 0};
    // FromFields returns seconds, not milliseconds. 10:00 is 2400 seconds before the 10:40 above,
    // hence 1500000000 - 2400 = 1499997600.
    EXPECT_EQ(NimbrelBasicStream::FromFields(local), 1499997600);
}

// One search result entry of 64 bytes: the start date at offset 4 and the end date at 28, each as
// six 4-byte fields. The bytes not written stay zero.
std::string entry(const NimbrelDate& start, const NimbrelDate& end)
{
    std::string e(64, '\0');
    memcpy(&e[4], &start, 24);
    memcpy(&e[28], &end, 24);
    return e;
}

TEST(OlderRelayDates, SearchResultTextAndItsFailures)
{
    NimbrelRecordVideoStream stream(nullptr, "ABCDEFGHIJKLM", 1);
    // The body opens with a 4-byte count, low byte first, and the entries follow directly. The
    // length is given explicitly because the string constructor would otherwise stop at the first
    // zero byte.
    std::string body("\x02\0\0\0", 4);
    body += entry({2017, 7, 14, 10, 40, 0}, {2017, 7, 14, 10, 45, 0});
    body += entry({2017, 7, 14, 11, 40, 0}, {2017, 7, 14, 11, 40, 30});
    std::string text;
    ASSERT_EQ(stream.GenerateRecordJson(text, body.data(), body.size()), 0);
    EXPECT_EQ(text,
              "{\"type\":\"cmd_start_record_search\",\"device_id\":\"ABCDEFGHIJKLM\",\"channel_id\":0,\"code\":0,"
              "\"data\":[{\"ST\":1500000000000,\"ET\":1500000300000,\"TT\":300000},"
              "{\"ST\":1500003600000,\"ET\":1500003630000,\"TT\":30000}]}");
    // A count beyond the body reads only the entries it holds.
    std::string lying = body;
    // Only the low byte of the count changes, so it claims 50 entries while the body still holds
    // two. The text must come out the same as with the honest count.
    lying[0] = 50;
    std::string cut;
    ASSERT_EQ(stream.GenerateRecordJson(cut, lying.data(), lying.size()), 0);
    EXPECT_EQ(cut, text);
    std::string none;
    ASSERT_EQ(stream.GenerateRecordJson(none, "\0\0\0\0", 4), 0);
    EXPECT_NE(none.find("\"data\":[]}"), std::string::npos);
    std::string backwards("\x01\0\0\0", 4);
    // An entry that ends before it starts makes the whole conversion fail with -1, unlike an empty
    // list, which is a valid answer.
    backwards += entry({2018, 1, 1, 0, 0, 0}, {2017, 1, 1, 0, 0, 0});
    std::string failed;
    EXPECT_EQ(stream.GenerateRecordJson(failed, backwards.data(), backwards.size()), -1);
}

// 1.2.8 is the lowest version here that selects the newer framing, and 2.0.10 passes although its
// last two parts do not decide alone. A missing third part, an empty text or a prefix other than
// "version_" selects the older framing, even where the number is higher, as in v1.2.9.
TEST(OlderRelayFraming, TheFirmwareVersionChoosesIt)
{
    struct {
        const char* version;
        bool newer;
    } cases[] = {{"version_1.2.8", true}, {"version_1.2.7", false}, {"version_1.2", false}, {"", false},
                 {"version_2.0.10", true}, {"v1.2.9", false}};
    for (const auto& c : cases)
        EXPECT_EQ(Nimbrel::IsNewRelayVersion(c.version), c.newer) << c.version;
}

// Polls every 5 ms until the limit. The last check after the loop counts a condition that came
// true during the final sleep, and it also gives a zero limit one try.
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

std::string command(const std::string& cmd, const std::string& extra)
{
    return CloudWorld::Command(kDevice, cmd, extra);
}

struct FramingCase {
    const char* version;
    bool newer;
    const char* name;
};

// GoogleTest finds this overload by argument type and uses it to show the parameter by name;
// without it the struct would be printed as raw bytes.
void PrintTo(const FramingCase& c, std::ostream* out) { *out << c.name; }

// Each test of this fixture runs once per framing. The world and the relay share one event loop,
// and the relay is declared after the world so that it is destroyed first.
class OlderRelay : public ::testing::TestWithParam<FramingCase> {
protected:
    void SetUp() override
    {
        clip = CloudWorld::ClipPath("clip_480p.h264");
        // Skipping here leaves world and relay null and the test body does not run, but TearDown
        // still does, hence its check of world.
        if (access(clip.c_str(), R_OK) != 0)
            GTEST_SKIP() << "no test clip " << clip << " (made by the media_clips fixture)";
        cloud_test::WorldOptions o;
        o.divisor = 20;
        o.gate_type = 3;
        world.reset(new CloudWorld(o));
        ASSERT_TRUE(world->Start());
        relay.reset(new cloudsim::OlderRelayService(world->loop));
        // The mask and the patterns come from the current settings, so the simulated relay checks
        // the serial number by the same values the tests compare with.
        CloudSettings s = CloudSettings::Current();
        ASSERT_TRUE(relay->Start(world->address, 0, kSn, s.relay_sn_mask, s.relay_sn_cmd_pattern,
                                 s.relay_sn_media_pattern, clip));
        // Port() can be passed on only after the relay has started. The device learns the relay's
        // address and firmware version before the SDK starts, so the first session already sees
        // them.
        world->device->SetOlderRelay(world->address, relay->Port(), kSn, GetParam().version);
        ASSERT_NE(world->StartSdk(), nullptr);
        // Repeats a harmless command until the SDK accepts it. The tests then expect Send to
        // return 0 at the first attempt.
        ASSERT_TRUE(world->SendUntilAccepted(command("cmd_get_stream_info", "\"channel_id\":0"), 5000ms));
    }
    void TearDown() override
    {
        if (world)
            world->StopSdk();
        relay.reset();
    }
    int Send(const std::string& json) { return world->sdk->SendCommAsyncRequest(kDevice, json.c_str()); }
    // Returns the body of the first request of this type. "none" marks a type that was not
    // received, so that it differs from a request with an empty body.
    std::string Request(uint32_t type)
    {
        for (const cloudsim::OlderRelayRequest& r : relay->Requests()) {
            if (r.type == type)
                return r.body;
        }
        return std::string("none");
    }
    // The clip as the relay sends it: each unit with a 4-byte start code.
    std::string Expected()
    {
        cloudsim::ClipFrames frames;
        frames.Load(clip);
        std::string out;
        for (const cloudsim::ClipFrame& f : frames.Frames()) {
            for (const std::string& nal : cloudsim::ClipFrames::NalUnits(f.bytes)) {
                // The low five bits of the first byte are the H.264 type. Slices, IDR, SEI, SPS
                // and PPS are kept; an empty unit counts as type 0 and is left out, as are
                // delimiters (9).
                unsigned t = nal.empty() ? 0 : static_cast<unsigned char>(nal[0]) & 0x1F;
                if (t == 1 || t == 5 || t == 6 || t == 7 || t == 8)
                    out += std::string("\0\0\0\1", 4) + nal;
            }
        }
        return out;
    }

    std::string clip;
    std::unique_ptr<CloudWorld> world;
    std::unique_ptr<cloudsim::OlderRelayService> relay;
};

TEST_P(OlderRelay, LiveThroughTheOlderRelay)
{
    ASSERT_EQ(Send(command("cmd_play_live_video", "\"channel_id\":1, \"stream_id\":0")), 0);
    std::string expected = Expected();
    // Waits for the number of bytes first and compares afterwards, since the payload grows while
    // frames arrive. The comparison through EXPECT_TRUE keeps a mismatch from printing the whole
    // binary clip.
    ASSERT_TRUE(world->handler.WaitFor([&] { return world->handler.Payload().size() >= expected.size(); }, 10000ms))
        << world->handler.Payload().size() << " of " << expected.size();
    EXPECT_TRUE(world->handler.Payload() == expected);
    EXPECT_EQ(Request(1), std::string("\x01\0\x01\0", 4));
    std::vector<uint32_t> words = relay->CheckWords();
    // The newer framing opens two connections, each with its own check word. The words differ, yet
    // the first agrees with the serial number in the bits of the mask. The older framing opens one
    // connection and sends the serial number unchanged.
    if (GetParam().newer) {
        ASSERT_EQ(words.size(), 2u);
        EXPECT_NE(words[0], words[1]);
        CloudSettings s = CloudSettings::Current();
        EXPECT_EQ(words[0] & s.relay_sn_mask, kSn & s.relay_sn_mask);
    } else {
        ASSERT_EQ(words.size(), 1u);
        EXPECT_EQ(words[0], kSn);
    }
    EXPECT_TRUE(world->handler.WaitForPush({"live_playing_percent", "\"code\":0,\"percent\":30"}, 60000ms));
    EXPECT_TRUE(waitUntil([&] { return relay->Heartbeats() >= 1; }, 2000ms));
    ASSERT_EQ(Send(command("cmd_stop_live_video", "\"channel_id\":1")), 0);
    // The stop must reach the relay before the failure pushes are counted, so the count covers the
    // whole play, including its end.
    EXPECT_TRUE(waitUntil([&] { return Request(3) != "none"; }, 2000ms));
    EXPECT_EQ(world->handler.Count({"\"code\":200"}), 0);
}

TEST_P(OlderRelay, RecordSearchPlaySkipAndStop)
{
    // The relay is given seconds, while commands and pushes use milliseconds: 1500000000 to
    // 1500000300 comes back as an ST and ET 300000 apart.
    relay->SetRecords({{1500000000, 1500000300}});
    ASSERT_EQ(Send(command("cmd_start_record_search",
                           "\"channel_id\":1, \"file_type\":1, \"time_zone\":28800, \"start_time\":1500000000000, "
                           "\"end_time\":1500003600000")),
              0);
    ASSERT_TRUE(world->handler.WaitForPush({"cmd_start_record_search", "\"code\":0"}, 60000ms));
    EXPECT_EQ(world->handler.Count({"\"data\":[{\"ST\":1500000000000,\"ET\":1500000300000,\"TT\":300000}]"}), 1);
    std::string search = Request(15);
    ASSERT_EQ(search.size(), 64u);
    uint32_t year = 0, hour = 0, play = 0;
    // The request has the layout of a result entry: the start date begins at 4, so its hour, the
    // fourth field, is at 4 + 3 * 4 = 16. The word at 52 follows the end date. Hour 10 shows that
    // the command's time zone was applied, since the same instant is hour 2 in UTC.
    memcpy(&year, search.data() + 4, 4);
    memcpy(&hour, search.data() + 16, 4);
    memcpy(&play, search.data() + 52, 4);
    EXPECT_EQ(year, 2017u);
    EXPECT_EQ(hour, 10u);
    EXPECT_EQ(play, 1u);
    ASSERT_EQ(Send(command("cmd_play_record_stream",
                           "\"channel_id\":1, \"time_zone\":28800, \"start_time\":1500000000000, "
                           "\"end_time\":1500000300000, \"duration\":30")),
              0);
    EXPECT_TRUE(world->handler.WaitForPush({"record_playing_percent", "\"code\":0,\"percent\":30"}, 60000ms));
    EXPECT_TRUE(world->handler.WaitFor([&] { return world->handler.FrameCount() >= 2; }, 5000ms));
    if (GetParam().newer) {
        EXPECT_TRUE(world->handler.WaitForPush({"file_end", "\"channel_id\":1"}, 60000ms));
    }
    std::vector<FramePacket> frames = world->handler.Frames();
    ASSERT_GE(frames.size(), 2u);
    // This is the stamp of the second frame, not a number of seconds. It may not lie before the
    // requested start.
    uint64_t second = frames[1].time_stamp;
    EXPECT_GE(second, 1500000000000ull);
    ASSERT_EQ(Send(command("cmd_skip_record_stream",
                           "\"channel_id\":1, \"time_zone\":28800, \"start_time\":1500000100000, "
                           "\"end_time\":1500000300000, \"duration\":30")),
              0);
    // The size check also waits for arrival, because the "none" of a missing request is only four
    // characters long.
    EXPECT_TRUE(waitUntil([&] { return Request(19).size() == 56; }, 2000ms));
    ASSERT_EQ(Send(command("cmd_stop_record_stream", "\"channel_id\":1")), 0);
    EXPECT_TRUE(waitUntil([&] { return Request(17) != "none"; }, 2000ms));
    // The stop body is 64 bytes: the channel in the first two, low byte first, and zeros in the
    // rest.
    EXPECT_EQ(Request(17), std::string("\x01\0", 2) + std::string(62, '\0'));
}

TEST_P(OlderRelay, AFailedSnCheckEndsThePlayWithOneFailurePush)
{
    relay->SetCheckFails(true);
    ASSERT_EQ(Send(command("cmd_play_live_video", "\"channel_id\":1, \"stream_id\":0")), 0);
    ASSERT_TRUE(world->handler.WaitForPush({"live_playing_percent", "\"code\":200,\"percent\":0"}, 60000ms));
    // Leaves time for a second failure push to show up; without the pause the count of one would
    // prove little.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(world->handler.Count({"live_playing_percent", "\"code\":200"}), 1);
    EXPECT_EQ(Request(1), "none");
}

TEST_P(OlderRelay, AnOversizeAnswerDropsTheRelayInsteadOfAllocatingIt)
{
    relay->SetOversizeAnswer(true);
    ASSERT_EQ(Send(command("cmd_start_record_search",
                           "\"channel_id\":1, \"file_type\":1, \"time_zone\":28800, \"start_time\":1500000000000, "
                           "\"end_time\":1500003600000")),
              0);
    // The search fails through the playing push with code 200, and no successful search answer may
    // appear beside it.
    EXPECT_TRUE(world->handler.WaitForPush({"record_playing_percent", "\"code\":200,\"percent\":0"}, 60000ms));
    EXPECT_EQ(world->handler.Count({"cmd_start_record_search", "\"code\":0"}), 0);
}

// The name of each case becomes part of the test's name, so it may hold only letters, digits and
// underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(Framings, OlderRelay,
                         ::testing::Values(FramingCase{"version_1.2.8", true, "two_connections"},
                                           FramingCase{"version_1.2.7", false, "one_connection"}),
                         [](const ::testing::TestParamInfo<FramingCase>& info) { return info.param.name; });

}  // namespace
