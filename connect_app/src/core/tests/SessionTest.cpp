// Device sessions through the SDK interface against the simulated cloud:
// establishment by gate type and fault, the commands with their bodies,
// refusals and pushes, and the sweep of dead sessions.
#include <gtest/gtest.h>

#include <string.h>

#include <chrono>
#include <thread>

#include "AppDevSession.h"
#include "CloudWorld.h"
#include "GlobalResourceSingleton.h"
#include "LogCapture.h"
#include "RQ.CmdMessage.pb.h"

namespace {

using namespace std::chrono_literals;
using cloud_test::CloudWorld;

const char* kDevice = "WDX0123456789";

enum : uint32_t {
    CMD_P2P = 0x20000001,
    CMD_CREATE = 0x20000010,
    CMD_CLOSE = 0x20000014,
    CMD_STREAM = 0x2000001E,
    CMD_AUDIO_PLAY = 0x20000024,
    CMD_AUDIO_STOP = 0x2000002C,
    CMD_PTZ = 0x2000005C,
};

// The login travels inside each command. The password is a parameter so that a test can send a
// wrong one; the default matches the one in options().
std::string command(const std::string& cmd, const std::string& extra, const std::string& password = "pw-4711")
{
    return CloudWorld::Command(kDevice, cmd, extra, "viewer", password);
}

// With divisor 20 a time-out of 10 s takes half a second. The login given here is the one
// command() sends by default, so the two must change together.
cloud_test::WorldOptions options(int gate_type = 2)
{
    cloud_test::WorldOptions o;
    o.divisor = 20;
    o.gate_type = gate_type;
    o.user = "viewer";
    o.password = "pw-4711";
    return o;
}

// Reads four bytes in the host's order; memcpy is used because the offset need not be aligned in
// the string. Data that is too short gives 0, which looks like a real zero, so the callers assert
// the size first.
uint32_t u32(const std::string& data, size_t offset)
{
    uint32_t v = 0;
    if (data.size() >= offset + 4)
        memcpy(&v, data.data() + offset, 4);
    return v;
}

int sessionStatus()
{
    GlobalResourceSingleton* resources = GlobalResourceSingleton::GetInstance();
    int status = -1;
    // The session is looked up and read within one ground task, and just the number leaves it: the
    // sweep may delete the session later, so its pointer must not be kept. No session gives -1.
    resources->RunOnGround([&] {
        AppDevSession* s = resources->GetAppDevSession(std::string(kDevice));
        status = s != nullptr ? s->SessionStatus() : -1;
    });
    return status;
}

// Polls every 5 ms and checks once more at the end, for conditions that have no notification to
// wait on, such as the device's command list or the session count.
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

class Sessions : public ::testing::Test {
protected:
    // Returns void because the ASSERT macros leave the function they stand in with a plain return.
    // The simulated cloud has to run before the SDK starts against it.
    void Begin(cloud_test::WorldOptions o)
    {
        world.reset(new CloudWorld(o));
        ASSERT_TRUE(world->Start());
        ASSERT_NE(world->StartSdk(), nullptr);
    }
    int Send(const std::string& json) { return world->sdk->SendCommAsyncRequest(kDevice, json.c_str()); }
    // The first command for a device is refused and just creates its session, so the command is
    // repeated until it is accepted. The accepted one is a real request: it brings a stream_info
    // push for channel 2, which later checks must allow for.
    bool Ready() { return world->SendUntilAccepted(command("cmd_get_stream_info", "\"channel_id\":2"), 5000ms); }
    cloudsim::CloudDevice& device() { return *world->device; }

    std::unique_ptr<CloudWorld> world;
};

TEST_F(Sessions, GateTypeThreeIsReadyAfterTheBasicInformation)
{
    Begin(options(3));
    EXPECT_EQ(Send(command("cmd_get_stream_info", "\"channel_id\":0")), -1);
    ASSERT_TRUE(world->handler.WaitForPush({"session_status", kDevice, "\"code\":0"}, 60000ms));
    EXPECT_TRUE(Ready());
    // The session became ready without any command reaching the device, so for this gate type
    // there is no create-session step.
    EXPECT_TRUE(device().Commands().empty());
    // Channel 0 of this gate type is answered without asking the device.
    EXPECT_EQ(Send(command("cmd_get_stream_info", "\"channel_id\":0")), 0);
    EXPECT_TRUE(world->handler.WaitForPush({"stream_info", "\"channel_id\":0", "\"HD\":1,\"BD\":1,\"fluent\":0"}, 60000ms));
    EXPECT_EQ(device().Count(CMD_STREAM), 0);
}

TEST_F(Sessions, ThreeBasicInfoTimeOutsAndOneCreateTimeOutKillTheSession)
{
    Begin(options());
    // The first three basic information requests stay unanswered and the fourth gets through,
    // which is why the gateway counts 4 below. The device then ignores the create command, and a
    // single time-out there is enough to end the session with code 200.
    world->cloud.gateway.SilenceBasicInfo(3);
    device().SetSilent(CMD_CREATE, true);
    EXPECT_EQ(Send(command("cmd_get_stream_info", "\"channel_id\":2")), -1);
    ASSERT_TRUE(world->handler.WaitForPush({"session_status", "\"code\":200"}, 60000ms));
    EXPECT_EQ(world->cloud.gateway.Count(1027), 4);
    EXPECT_EQ(device().Count(CMD_CREATE), 1);
    EXPECT_EQ(world->handler.Count({"session_status"}), 1);
    // Dead until the sweep has removed it; the command after that starts anew.
    device().SetSilent(CMD_CREATE, false);
    ASSERT_TRUE(waitUntil([] { return GlobalResourceSingleton::GetInstance()->SessionCount() == 0; }, 3000ms));
    EXPECT_TRUE(Ready());
    // The new session needs one more request, as the gateway answers again: 4 + 1 = 5.
    EXPECT_EQ(world->cloud.gateway.Count(1027), 5);
}

TEST_F(Sessions, CodeFourClosesAndCreatesAgainWithoutAPush)
{
    Begin(options());
    // Just the first create command is answered with 4. The session closes and creates again by
    // itself, and the second create succeeds.
    device().QueueCreateSessionCodes({4});
    ASSERT_TRUE(Ready());
    std::vector<uint32_t> sequence;
    for (const cloudsim::DeviceCommand& c : device().Commands()) {
        if (c.cmd == CMD_CREATE || c.cmd == CMD_CLOSE)
            sequence.push_back(c.cmd);
    }
    EXPECT_EQ(sequence, (std::vector<uint32_t>{CMD_CREATE, CMD_CLOSE, CMD_CREATE}));
    // The two counts together show that the one status push is the success, so code 4 never
    // reached the handler.
    EXPECT_EQ(world->handler.Count({"session_status"}), 1);
    EXPECT_EQ(world->handler.Count({"session_status", "\"code\":0"}), 1);
}

TEST_F(Sessions, AWrongDeviceLoginIsPushedAndTheSweptSessionIsMadeAgain)
{
    Begin(options());
    // Capturing starts before the first command, so the checks at the end cover both passwords
    // through both session attempts.
    cloud_test::LogCapture log;
    // The login of the command that creates the session is the session's:
    // a later command with the right one does not change it.
    EXPECT_EQ(Send(command("cmd_get_stream_info", "\"channel_id\":2", "wrong-pw")), -1);
    ASSERT_TRUE(world->handler.WaitForPush({"session_status", "\"code\":7"}, 60000ms));
    // The push comes before the sweep, so the dead session can still be found here, and the
    // command that follows is refused rather than starting a new one.
    EXPECT_EQ(sessionStatus(), AppDevSession::STATUS_DEAD);
    EXPECT_EQ(Send(command("cmd_get_stream_info", "\"channel_id\":2")), -1);
    ASSERT_TRUE(waitUntil([] { return GlobalResourceSingleton::GetInstance()->SessionCount() == 0; }, 3000ms));
    EXPECT_TRUE(Ready());
    // One create carried the wrong login and one the right login; the refused command in between
    // sent none.
    EXPECT_EQ(device().Count(CMD_CREATE), 2);
    EXPECT_FALSE(log.Contains("wrong-pw"));
    EXPECT_FALSE(log.Contains("pw-4711"));
}

TEST_F(Sessions, GateTypeFourSendsItsMessageAndStaysCreating)
{
    Begin(options(4));
    EXPECT_EQ(Send(command("cmd_get_stream_info", "\"channel_id\":2")), -1);
    ASSERT_TRUE(waitUntil([&] { return device().Count(CMD_CREATE) == 1; }, 3000ms));
    // Leaves time for a status change or a push to arrive before the checks that neither did.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(sessionStatus(), AppDevSession::STATUS_CREATING);
    EXPECT_EQ(Send(command("cmd_get_stream_info", "\"channel_id\":2")), -1);
    EXPECT_EQ(world->handler.Count({"session_status"}), 0);
    RQ::CmdMessage::TransmitCreateSessionReq request;
    // Here the body of the create command is a protobuf message, not the fixed 104 bytes that the
    // default gate type sends.
    ASSERT_TRUE(request.ParseFromString(device().Commands()[0].data));
    EXPECT_EQ(request.username(), "wardex");
    EXPECT_EQ(request.dev_user_name(), "viewer");
    EXPECT_EQ(request.dev_passwd(), "pw-4711");
    EXPECT_EQ(request.cookie_check_or_not(), 0u);
    EXPECT_NE(request.cookie(), 0u);
    EXPECT_EQ(request.app_login_id(), world->cloud.gateway.AppLoginId(-1));
}

TEST_F(Sessions, EstablishmentSendsTheCreateBodyTheReportAndTheP2PRecord)
{
    Begin(options());
    ASSERT_TRUE(Ready());
    // The session is ready before the P2P record goes out, so the record needs a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return device().Count(CMD_P2P) >= 1; }, 3000ms));
    std::vector<cloudsim::DeviceCommand> seen = device().Commands();
    ASSERT_EQ(seen[0].cmd, CMD_CREATE);
    const std::string& create = seen[0].data;
    // Fixed layout: a 32-byte name field, the app's login id at 32, a zero word at 36, the device
    // user at 40 and the password at 72. The last two fields take 32 bytes each, and 72 + 32 =
    // 104.
    ASSERT_EQ(create.size(), 104u);
    uint32_t app = world->cloud.gateway.AppLoginId(-1);
    EXPECT_EQ(std::string(create.data(), 6), "wardex");
    // The zero after the six letters shows that the name is terminated inside its field.
    EXPECT_EQ(create[6], '\0');
    EXPECT_EQ(u32(create, 32), app);
    EXPECT_EQ(u32(create, 36), 0u);
    EXPECT_EQ(std::string(create.data() + 40, 6), "viewer");
    EXPECT_EQ(std::string(create.data() + 72, 7), "pw-4711");
    EXPECT_EQ(world->cloud.gateway.Reports(), (std::vector<std::string>{kDevice}));
    for (const cloudsim::DeviceCommand& c : seen) {
        if (c.cmd != CMD_P2P)
            continue;
        ASSERT_EQ(c.data.size(), 40u);
        EXPECT_EQ(u32(c.data, 0), app);
        EXPECT_EQ(u32(c.data, 4), 0u);
        // The two bytes are combined because either one alone may be zero in a valid port: 0x1F00
        // has a zero low byte.
        EXPECT_NE(c.data[24] | c.data[25], 0);  // a mapped port
        EXPECT_EQ(c.from, app);
    }
}

TEST_F(Sessions, CommandsOfAReadySession)
{
    Begin(options());
    ASSERT_TRUE(Ready());
    cloud_test::LogCapture log;
    device().SetSilent(CMD_STREAM, true);
    struct Case {
        std::string json;
        int result;
        uint32_t cmd;      // the device command it sends, 0 for none
        std::string body;  // its msg_data
        const char* log;   // a line it logs, or null
    };
    // The lengths are given because the literals contain zero bytes: without one, the string for 1
    // would stop after its first byte.
    std::string one("\x01\x00\x00\x00", 4), zero(4, '\0'), two("\x02\x00\x00\x00", 4), six("\x06\x00\x00\x00", 4);
    // The audio bodies are a zero word and then the channel; the pan-tilt body is the command and
    // then the channel, so 6 and 1. A result of 0 does not mean that something was sent: a missing
    // parameter, or a channel given as text, is accepted by the interface and then just logged.
    // Skip and continue are invalid here because no record stream is playing.
    Case cases[] = {
        {command("cmd_play_live_audio", "\"channel_id\":1"), 0, CMD_AUDIO_PLAY, zero + one, nullptr},
        {command("cmd_stop_live_audio", "\"channel_id\":2"), 0, CMD_AUDIO_STOP, zero + two, nullptr},
        {command("cmd_ptz_control", "\"channel_id\":1, \"ptz_cmd\":6"), 0, CMD_PTZ, six + one, nullptr},
        {command("cmd_ptz_control", "\"channel_id\":1"), 0, 0, "", "no required param."},
        {command("cmd_play_live_audio", "\"channel_id\":\"1\""), 0, 0, "", "no required param."},
        {command("cmd_skip_record_stream",
                 "\"channel_id\":1, \"time_zone\": 28800, \"start_time\":1000, \"end_time\":2000, \"duration\":10"),
         0, 0, "", "invalid cmd."},
        {command("cmd_continue_record_stream", "\"channel_id\":1"), 0, 0, "", "invalid cmd."},
        {command("cmd_stop_live_video", "\"channel_id\":1"), 0, 0, "", nullptr},
        {command("cmd_stop_record_stream", "\"channel_id\":1"), 0, 0, "", nullptr},
        {command("cmd_unknown", "\"channel_id\":1"), -1, 0, "", "error cmd id."},
        {"{\"device_id\":\"WDX0123456789\"}", -1, 0, "", "json break out....."},
        {"{not json", -1, 0, "", "parse json error!"},
    };
    // The P2P exchange runs beside the commands; its messages are left out.
    auto commands = [&](size_t from) {
        std::vector<cloudsim::DeviceCommand> seen;
        std::vector<cloudsim::DeviceCommand> all = device().Commands();
        for (size_t i = from; i < all.size(); ++i) {
            // A command of the audio play type with 40 bytes belongs to the P2P exchange; the real
            // audio command in the table has 8.
            if (all[i].cmd != CMD_P2P && !(all[i].cmd == CMD_AUDIO_PLAY && all[i].data.size() == 40))
                seen.push_back(all[i]);
        }
        return seen;
    };
    for (const Case& c : cases) {
        // Counted on the unfiltered list, because commands() uses it as an index into that list.
        size_t before = device().Commands().size();
        EXPECT_EQ(Send(c.json), c.result) << c.json;
        if (c.cmd != 0) {
            ASSERT_TRUE(waitUntil([&] { return commands(before).size() == 1; }, 2000ms)) << c.json;
            EXPECT_EQ(commands(before)[0].cmd, c.cmd) << c.json;
            EXPECT_EQ(commands(before)[0].data, c.body) << c.json;
        } else {
            // Time for an unwanted command to reach the device before the list is checked to be
            // empty.
            std::this_thread::sleep_for(50ms);
            EXPECT_TRUE(commands(before).empty()) << c.json;
        }
        if (c.log != nullptr) {
            EXPECT_TRUE(log.Contains(c.log)) << c.json;
        }
    }
}

TEST_F(Sessions, StreamInformationIsAskedOnceAndATimeOutIsPushedAsFailure)
{
    Begin(options());
    ASSERT_TRUE(Ready());
    // This push answers the command Ready() got accepted. The device was not asked for it, as the
    // count of 0 below shows.
    EXPECT_TRUE(world->handler.WaitForPush({"stream_info", "\"channel_id\":2", "\"code\":0,\"HD\":1,\"BD\":1,\"fluent\":0"},
                                           60000ms));
    EXPECT_EQ(device().Count(CMD_STREAM), 0);
    device().SetSilent(CMD_STREAM, true);
    // The silent device lets this request time out. The failure push names channel 0 although
    // channel 1 was asked for.
    EXPECT_EQ(Send(command("cmd_get_stream_info", "\"channel_id\":1")), 0);
    EXPECT_TRUE(world->handler.WaitForPush({"stream_info", "\"channel_id\":0", "\"code\":200,\"HD\":0,\"BD\":0"},
                                           60000ms));
    device().SetSilent(CMD_STREAM, false);
    EXPECT_EQ(Send(command("cmd_get_stream_info", "\"channel_id\":1")), 0);
    // The answer's push names channel 0 whichever channel asked.
    EXPECT_TRUE(world->handler.WaitForPush({"stream_info", "\"channel_id\":0", "\"code\":0,\"HD\":1,\"BD\":1,\"fluent\":0"},
                                           60000ms));
    // The request that timed out and the one that was answered. The failure was not remembered as
    // an answer, or the second would not have been sent.
    EXPECT_EQ(device().Count(CMD_STREAM), 2);
    EXPECT_EQ(device().Commands().back().data, std::string("\x01\x00\x00\x00", 4));
    EXPECT_EQ(Send(command("cmd_get_stream_info", "\"channel_id\":0")), 0);
    // Two pushes are asked for because the answer just before already matches these texts. The
    // count of device commands stays at 2, so channel 0 was answered from what the session had
    // learned.
    EXPECT_TRUE(world->handler.WaitForPush({"stream_info", "\"channel_id\":0", "\"code\":0,\"HD\":1"}, 60000ms, 2));
    EXPECT_EQ(device().Count(CMD_STREAM), 2);
}

TEST_F(Sessions, ARecordFileEndNoticeIsPushedWithItsChannel)
{
    Begin(options());
    ASSERT_TRUE(Ready());
    device().SendFileEnd(3);
    // The text is the whole push, so the order and the spelling of its fields are checked too.
    EXPECT_TRUE(world->handler.WaitForPush({"{\"type\":\"file_end\",\"device_id\":\"WDX0123456789\",\"channel_id\":3}"},
                                           60000ms));
}

TEST_F(Sessions, AnswersShorterThanWhatIsReadAreIgnored)
{
    Begin(options());
    // A create-session result of 11 bytes: nothing is evaluated.
    device().SetTruncatedAnswers(true);
    // The command creates the session. Its create request reaches the device, but the short answer
    // neither makes the session ready nor kills it.
    EXPECT_EQ(Send(command("cmd_get_stream_info", "\"channel_id\":2")), -1);
    ASSERT_TRUE(waitUntil([&] { return device().Count(CMD_CREATE) == 1; }, 3000ms));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(sessionStatus(), AppDevSession::STATUS_CREATING);
    EXPECT_EQ(world->handler.Count({"session_status"}), 0);
}

TEST_F(Sessions, ShortStreamInformationAndNoticesOfAReadySessionAreIgnored)
{
    Begin(options());
    ASSERT_TRUE(Ready());
    // Stream bits in 4 bytes, a channel in 3.
    device().SetTruncatedAnswers(true);
    // Channel 0 does reach the device here, since no stream information has been learned yet.
    EXPECT_EQ(Send(command("cmd_get_stream_info", "\"channel_id\":0")), 0);
    device().SendFileEnd(3);
    ASSERT_TRUE(waitUntil([&] { return device().Count(CMD_STREAM) == 1; }, 2000ms));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(world->handler.Count({"stream_info", "\"channel_id\":0"}), 0);
    EXPECT_EQ(world->handler.Count({"file_end"}), 0);
    // Ignoring the short messages must not cost the session its ready state.
    EXPECT_EQ(sessionStatus(), AppDevSession::STATUS_READY);
}

TEST_F(Sessions, ConnectToDevicesMakesTheSessionAheadOfTheFirstCommand)
{
    Begin(options());
    cloud_test::LogCapture log;
    // Null, broken JSON, an object without the expected key and an array are each refused.
    EXPECT_EQ(world->sdk->ConnectToDevices(nullptr), -1);
    EXPECT_EQ(world->sdk->ConnectToDevices("{nope"), -1);
    EXPECT_EQ(world->sdk->ConnectToDevices("{\"other\":1}"), -1);
    EXPECT_EQ(world->sdk->ConnectToDevices("[1]"), -1);
    // The value of id is itself JSON held as text, so its quotes are escaped once for the outer
    // JSON and once more for the C++ literal.
    std::string inner = "{\\\"device_id\\\":\\\"WDX0123456789\\\",\\\"dev_username\\\":\\\"viewer\\\","
                        "\\\"dev_passwd\\\":\\\"pw-4711\\\"}";
    EXPECT_EQ(world->sdk->ConnectToDevices(("{\"id\":\"" + inner + "\"}").c_str()), 0);
    ASSERT_TRUE(world->handler.WaitForPush({"session_status", "\"code\":0"}, 60000ms));
    // The first command is accepted at once; without the connect call it would return -1 and just
    // create the session.
    EXPECT_EQ(Send(command("cmd_get_stream_info", "\"channel_id\":2")), 0);
    EXPECT_TRUE(log.Contains("dev: WDX0123456789"));
    EXPECT_FALSE(log.Contains("pw-4711"));
}

}  // namespace
