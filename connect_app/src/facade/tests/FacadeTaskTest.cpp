/*
 * Drives the P2P facade against a scripted SDK and checks both ends of it: the JSON commands that
 * go out and the messages, frames and record lists that come back. A fixture builds a new fake SDK
 * and facade for its tests, which script refusals and pushes, call the facade as the plug-in would
 * and poll until the expected effect shows. Host collects what the callbacks deliver, under a
 * mutex because playback frames are handed over by a worker thread. Playback tests add a
 * remembered request and period, since later calls must present a matching record. Frame
 * conversion, the time zone and the pacing table are checked without the fixture.
 */
#include "FakeSdk.h"
#include "NimbrelProImplement.h"

#include <gtest/gtest.h>
#include <qd/QdBase.h>

#include <stdlib.h>
#include <time.h>

#include <atomic>
#include <memory>

using namespace netaccess_nimbrelpro;
using facade_test::FakeSdk;
using facade_test::WaitUntil;

namespace {

// What the plug-in would see through a request's callbacks.
struct Host {
    // Guards the four vectors below. It is not recursive, so a test that holds it must read the
    // vectors directly and not through FrameCount() or Messages().
    std::mutex mutex;
    std::vector<int> messages;
    std::vector<__tagNewP2PDataParam> frames;
    std::vector<std::string> payloads;
    std::vector<std::vector<__tagNewP2pRecordInfo>> results;

    static int OnFrame(__tagNewP2PDataParam* frame, void* user)
    {
        auto* host = static_cast<Host*>(user);
        std::lock_guard<std::mutex> lock(host->mutex);
        host->frames.push_back(*frame);
        // The record copied above keeps just the pointer to the data, so the bytes are saved here
        // at the same index. A frame without data, such as the end marker of a download, becomes
        // an empty string.
        host->payloads.emplace_back(reinterpret_cast<char*>(frame->data), frame->data ? frame->length : 0);
        return 0;
    }
    static int OnMessage(__tagNewP2PMessageParam* message, void* user)
    {
        auto* host = static_cast<Host*>(user);
        std::lock_guard<std::mutex> lock(host->mutex);
        host->messages.push_back(message->code);
        return 0;
    }
    static int OnRecords(__tagNewP2pRecordParam* records, void* user)
    {
        auto* host = static_cast<Host*>(user);
        std::lock_guard<std::mutex> lock(host->mutex);
        // One entry per answer, even for an answer without records. Tests can thus tell "answered
        // with nothing" (one empty entry) from "not answered" (no entry).
        host->results.emplace_back(records->items, records->items + records->count);
        return 0;
    }
    size_t FrameCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return frames.size();
    }
    std::vector<int> Messages()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return messages;
    }
};

class FacadeTasks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The timings are shared by the whole process and some tests change them, so all five are
        // set again here. They must be in place before a task is created.
        TaskTimings& timings = TaskTimings::Current();
        timings.retry_pause_ms = 1;
        timings.status_wait_ms = 1;
        timings.live_silence_ms = 15000;
        timings.playback_silence_ms = 30000;
        timings.continue_gap_ms = 30000;
        sdk = FakeSdk::Install();
        impl = std::make_unique<NimbrelProImplement>();
        sdk->SdkInit(impl.get());
    }
    void TearDown() override
    {
        // Tasks are ended while the facade and the host they report to still exist; the members of
        // the fixture are destroyed after this.
        impl->UninitP2P();
        impl.reset();
    }

    // Builds a request for device SNA. Without callbacks both pointers stay null from the zero
    // fill. The user pointer is part of what identifies a request, so a copy with another one is a
    // stranger to a running task.
    __tagNewP2PPlayParam Request(int channel, bool callbacks = true)
    {
        __tagNewP2PPlayParam param;
        qd::zeroFill(param);
        qd::writeText(param.deviceId, "SNA");
        qd::writeText(param.deviceUser, "admin");
        qd::writeText(param.devicePassword, "pw");
        param.channel = channel;
        if (callbacks) {
            param.frameCallback = Host::OnFrame;
            param.messageCallback = Host::OnMessage;
        }
        param.user = &host;
        return param;
    }
    // Times are in seconds, while the commands and frames carry milliseconds: an end of 2000 is
    // sent as 2000000.
    static __tagNewP2pPlayBackParam Period(uint32_t begin, uint32_t end)
    {
        __tagNewP2pPlayBackParam period;
        qd::zeroFill(period);
        period.begin = begin;
        period.end = end;
        return period;
    }
    __tagNewP2pSearchRecordParam Search(int channel)
    {
        __tagNewP2pSearchRecordParam search;
        qd::zeroFill(search);
        qd::writeText(search.deviceId, "SNA");
        search.channel = channel;
        search.begin = 1000;
        search.end = 2000;
        search.fileType = 4;
        return search;
    }
    // A successful stream_info push. For a session status question it counts as status 0, as a
    // session_status push with code 0 does.
    static std::string StreamInfo(int channel = 2)
    {
        return "{\"type\":\"stream_info\",\"device_id\":\"SNA\",\"channel_id\":" + std::to_string(channel) +
               ",\"code\":0,\"HD\":1,\"BD\":0,\"fluent\":1}";
    }

    FakeSdk* sdk = nullptr;
    std::unique_ptr<NimbrelProImplement> impl;
    Host host;
};

// A refusal count of -1 makes the fake refuse every send, so the counts show the full number of
// attempts: 15 for status, search, playback and live video, 10 for a stop and a single one for
// live audio.
TEST_F(FacadeTasks, RefusedCommandsAreTriedAsOftenAsTheirKindAllows)
{
    sdk->Refuse("cmd_get_stream_info", -1);
    auto status = Request(200);
    EXPECT_EQ(impl->GetSessionStatus(&status), -1);
    EXPECT_EQ(sdk->Count("cmd_get_stream_info"), 15);

    sdk->Refuse("cmd_start_record_search", -1);
    auto search = Search(1);
    auto request = Request(1);
    EXPECT_EQ(impl->P2PSearchRecord(&request, &search, Host::OnRecords, &host), -1);
    EXPECT_EQ(sdk->Count("cmd_start_record_search"), 15);
    // A search that could not be sent must not stay registered, or it would wait for an answer
    // that cannot come.
    EXPECT_EQ(impl->SearchTaskCount(), 0u);

    sdk->Refuse("cmd_play_record_stream", -1);
    sdk->Refuse("cmd_stop_record_stream", -1);
    auto period = Period(1000, 2000);
    auto playback = Request(3);
    EXPECT_EQ(impl->PlaybackRecord(&playback, &period), -1);
    EXPECT_EQ(sdk->Count("cmd_play_record_stream"), 15);
    // The failed playback start also sends its stop, and since that is refused too, all 10
    // attempts are used up.
    EXPECT_EQ(sdk->Count("cmd_stop_record_stream"), 10);

    sdk->Refuse("cmd_play_live_video", -1);
    auto live = Request(4);
    EXPECT_EQ(impl->P2PStartVideo(&live), 0);  // the audio answer decides
    EXPECT_EQ(sdk->Count("cmd_play_live_video"), 15);
    EXPECT_EQ(sdk->Count("cmd_play_live_audio"), 1);
}

TEST_F(FacadeTasks, SessionStatusFollowsThePushes)
{
    // Three sends are refused and the fourth is accepted. The hook pushes the answer during that
    // fourth send, so the status is already there when the task looks for it.
    sdk->Refuse("cmd_get_stream_info", 3);
    sdk->OnSend([this](const std::string& command) {
        if (command == "cmd_get_stream_info" && sdk->Count(command) == 4)
            sdk->Push(StreamInfo(200));
    });
    auto status = Request(200);
    EXPECT_EQ(impl->GetSessionStatus(&status), 0);
    EXPECT_EQ(sdk->Count("cmd_get_stream_info"), 4);
    // The task stays registered with the status it learned, so a second question is answered from
    // it and the send count remains 4.
    EXPECT_EQ(impl->GetSessionStatus(&status), 0);
    EXPECT_EQ(sdk->Count("cmd_get_stream_info"), 4);
    EXPECT_EQ(impl->PlayTaskCount(), 1u);

    // A live start on a channel that has a task starts nothing.
    EXPECT_EQ(impl->P2PStartVideo(&status), 0);
    EXPECT_EQ(sdk->Count("cmd_play_live_video"), 0);

    sdk->OnSend([this](const std::string& command) {
        if (command == "cmd_get_stream_info")
            sdk->Push("{\"type\":\"session_status\",\"device_id\":\"SNB\",\"code\":4}");
    });
    auto other = Request(200);
    qd::writeText(other.deviceId, "SNB");
    // A code other than 0 is returned as it came; it ends the question just as success does.
    EXPECT_EQ(impl->GetSessionStatus(&other), 4);

    // Nothing came: -1 after the waits.
    sdk->OnSend(nullptr);
    // Another device id means a new task, whose status starts at -1. Reusing SNA or SNB would
    // return the status already stored.
    qd::writeText(other.deviceId, "SNC");
    EXPECT_EQ(impl->GetSessionStatus(&other), -1);
}

// The pushes end the waits: with looks and retry pauses far longer than the
// test may take, the answer still comes, so it came with the pushes.
TEST_F(FacadeTasks, StatusAndLoginPushesEndTheWaitsOfASessionStatusQuestion)
{
    // Starts from the default timings and then makes both waits a full minute. A case that
    // finishes in under 30 seconds cannot have sat through even one of them.
    TaskTimings::Current() = TaskTimings();
    TaskTimings::Current().status_wait_ms = 60000;
    TaskTimings::Current().retry_pause_ms = 60000;
    const std::string login = "{\"type\":\"login\",\"code\":0}";
    const std::string ready = "{\"type\":\"session_status\",\"device_id\":\"SNA\",\"code\":0}";
    const std::string failed = "{\"type\":\"session_status\",\"device_id\":\"SNA\",\"code\":4}";
    struct Case {
        const char* name;
        std::vector<std::string> pushes;  // one after each send, 50 ms later
        int status;
    } cases[] = {
        {"session status", {ready}, 0},
        {"stream info", {StreamInfo(200)}, 0},
        {"a failed session", {failed}, 4},
        {"refused before the platform login", {login, ready}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sdk->Clear();
        // One send fewer than there are pushes is refused. With {login, ready} the first send is
        // refused, the login push releases the retry, the second send is accepted and the ready
        // push ends the status wait. With a single push nothing is refused.
        sdk->Refuse("cmd_get_stream_info", static_cast<int>(c.pushes.size()) - 1);
        std::vector<std::thread> pushers;
        std::mutex lock;
        sdk->OnSend([&](const std::string& command) {
            // The number of pushers started so far doubles as the index of the next push, so the
            // check and the append have to happen under one lock.
            std::lock_guard<std::mutex> guard(lock);
            if (command != "cmd_get_stream_info" || pushers.size() >= c.pushes.size())
                return;
            std::string push = c.pushes[pushers.size()];
            // Pushing from another thread after 50 ms gives the asking thread time to enter its
            // wait. A push made inside the send would be there before the wait and would not show
            // that it wakes anything.
            pushers.emplace_back([this, push] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                sdk->Push(push);
            });
        });
        auto status = Request(200);
        auto begin = std::chrono::steady_clock::now();
        EXPECT_EQ(impl->GetSessionStatus(&status), c.status);
        auto took = std::chrono::steady_clock::now() - begin;
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 30000);
        EXPECT_EQ(sdk->Count("cmd_get_stream_info"), static_cast<int>(c.pushes.size()));
        // The pushers use the fake and the facade, so they are joined before either is replaced.
        for (std::thread& pusher : pushers)
            pusher.join();
        sdk->OnSend(nullptr);
        // A remembered status would answer the next case without a send, so each round gets a new
        // facade. The fake is installed anew as well, because UninitP2P leaves no SDK instance
        // behind.
        impl->UninitP2P();
        sdk = FakeSdk::Install();
        impl = std::make_unique<NimbrelProImplement>();
        sdk->SdkInit(impl.get());
    }
}

TEST_F(FacadeTasks, StopEndsTheRetriesOfAStart)
{
    // With 5 ms between attempts, 15 of them span about 70 ms, which leaves room for the stop to
    // arrive while the start is still retrying.
    TaskTimings::Current().retry_pause_ms = 5;
    sdk->Refuse("cmd_play_live_video", -1);
    auto live = Request(1);
    std::thread starter([&] { impl->P2PStartVideo(&live); });
    ASSERT_TRUE(WaitUntil([&] { return sdk->Count("cmd_play_live_video") >= 2; }));
    // The stop must find a registered task. A stop that matches nothing also returns 0, so without
    // this wait the test could pass that call and stop nothing.
    ASSERT_TRUE(WaitUntil([&] { return impl->PlayTaskCount() == 1; }));
    EXPECT_EQ(impl->P2PStopVideo(&live), 0);
    starter.join();
    EXPECT_LT(sdk->Count("cmd_play_live_video"), 15);
    EXPECT_EQ(impl->PlayTaskCount(), 0u);
}

TEST_F(FacadeTasks, FailedStartsLeaveNothingRegistered)
{
    // One refusal is enough to fail the start, because the audio command is not retried. The video
    // command was accepted before it, which is why a stop for the video must follow.
    sdk->Refuse("cmd_play_live_audio", 1);
    auto live = Request(1);
    EXPECT_EQ(impl->P2PStartVideo(&live), -1);
    EXPECT_EQ(impl->PlayTaskCount(), 0u);
    EXPECT_EQ(sdk->Count("cmd_stop_live_video"), 1);
    // The next start asks again and this time plays.
    EXPECT_EQ(impl->P2PStartVideo(&live), 0);
    EXPECT_EQ(sdk->Count("cmd_play_live_video"), 2);
    EXPECT_EQ(impl->PlayTaskCount(), 1u);
    // A record that differs in its user pointer stops nothing.
    auto stranger = live;
    stranger.user = nullptr;
    // The return value does not tell whether anything was stopped, so the task count is what
    // proves that the stranger had no effect.
    EXPECT_EQ(impl->P2PStopVideo(&stranger), 0);
    EXPECT_EQ(impl->PlayTaskCount(), 1u);
    EXPECT_EQ(impl->P2PStopVideo(&live), 0);
    EXPECT_EQ(impl->PlayTaskCount(), 0u);
}

TEST_F(FacadeTasks, FirstFrameDuringTheRetriesCountsAsStarted)
{
    // The video command is never accepted. The frame that arrives during the third send is what
    // ends the retries and turns the start into a success, so the count stays at 3 instead of 15.
    sdk->Refuse("cmd_play_live_video", -1);
    sdk->OnSend([this](const std::string& command) {
        if (command == "cmd_play_live_video" && sdk->Count(command) == 3)
            sdk->Frame("SNA", 1, 1, 1765000000000);
    });
    auto live = Request(1);
    EXPECT_EQ(impl->P2PStartVideo(&live), 0);
    EXPECT_EQ(sdk->Count("cmd_play_live_video"), 3);
    EXPECT_EQ(host.Messages(), (std::vector<int>{1, 9}));
    EXPECT_EQ(host.FrameCount(), 1u);

    // Progress pushes: 29 does nothing, 30 with code 0 reports once more.
    sdk->Push("{\"type\":\"live_playing_percent\",\"device_id\":\"SNA\",\"channel_id\":1,\"code\":0,\"percent\":29}");
    EXPECT_EQ(host.Messages().size(), 2u);
    sdk->Push("{\"type\":\"live_playing_percent\",\"device_id\":\"SNA\",\"channel_id\":1,\"code\":0,\"percent\":30}");
    EXPECT_EQ(host.Messages(), (std::vector<int>{1, 9, 1, 9}));
}

TEST_F(FacadeTasks, SilentLiveStreamRestartsAndReportsAFailedRestart)
{
    // After 60 ms without a frame the worker restarts the stream; the fake sends no frames by
    // itself.
    TaskTimings::Current().live_silence_ms = 60;
    auto live = Request(1);
    ASSERT_EQ(impl->P2PStartVideo(&live), 0);
    // The whole restart: its audio start may still be on its way when the
    // video start is recorded.
    ASSERT_TRUE(WaitUntil([&] { return sdk->Commands().size() >= 6; }));
    auto commands = sdk->Commands();
    // Commands 0 and 1 are the original video and audio start. The next four are the restart: both
    // stops first, then both starts.
    std::vector<std::string> restart(commands.begin() + 2, commands.begin() + 6);
    EXPECT_EQ(restart, (std::vector<std::string>{"cmd_stop_live_video", "cmd_stop_live_audio", "cmd_play_live_video",
                                                 "cmd_play_live_audio"}));
    // From here on every audio start is refused, so a later restart fails and the host gets
    // message 10.
    sdk->Refuse("cmd_play_live_audio", -1);
    ASSERT_TRUE(WaitUntil([&] {
        auto m = host.Messages();
        return std::find(m.begin(), m.end(), 10) != m.end();
    }));
    EXPECT_EQ(impl->P2PStopVideo(&live), 0);

    // Without a message callback a silent stream is left alone.
    sdk->Refuse("cmd_play_live_audio", 0);
    sdk->Clear();
    auto quiet = Request(2, false);
    quiet.frameCallback = Host::OnFrame;
    ASSERT_EQ(impl->P2PStartVideo(&quiet), 0);
    // More than three times the silence limit, so a restart would have shown up in the count by
    // now.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(sdk->Count("cmd_play_live_video"), 1);
}

TEST_F(FacadeTasks, PushesReachEveryTaskOfTheDeviceFramesOnlyTheirChannel)
{
    auto one = Request(1);
    auto two = Request(2);
    // A second host for channel 2 shows which task a frame went to. The SNB frame on channel 1
    // must reach neither, since the device has to match as well as the channel.
    Host other;
    two.user = &other;
    ASSERT_EQ(impl->P2PStartVideo(&one), 0);
    ASSERT_EQ(impl->P2PStartVideo(&two), 0);
    sdk->Frame("SNA", 2, 1, 5000);
    sdk->Frame("SNB", 1, 1, 5000);
    EXPECT_EQ(host.FrameCount(), 0u);
    EXPECT_EQ(other.FrameCount(), 1u);

    // Text that cannot be parsed has to be dropped without disturbing the running tasks.
    sdk->Push("this is not json");
    sdk->Push("{\"type\":\"stream_info\",\"device_id\":\"SNA\",\"channel_id\":9,\"code\":200}");
    auto status = Request(200);
    sdk->Clear();
    EXPECT_EQ(impl->GetSessionStatus(&status), -1);  // a new task, nothing came for it
    // A copy of the request stops the task as well: requests are matched by content, not by
    // address.
    auto again = one;
    EXPECT_EQ(impl->P2PStopVideo(&again), 0);
    EXPECT_EQ(impl->P2PStopVideo(&two), 0);
}

TEST(FacadeFrames, ConversionTable)
{
    // Expected results by frame type and codec. Type 9 sets no flag at all, and codecs 2 and 8
    // give 150 while 0 and 98 give 96.
    struct Case {
        uint32_t type, codec;
        uint32_t flags;
        uint8_t video;
    } cases[] = {
        {1, 0, 0 | 1 << 2, 96}, {7, 2, 4 << 2, 150}, {0, 8, 2 << 2, 150}, {2, 98, 2 << 2, 96},
        {3, 0, 2 << 2, 96},     {4, 0, 2 << 2, 96},  {5, 0, 1, 96},       {9, 0, 0, 96},
    };
    std::string payload = "abc";
    for (const Case& c : cases) {
        FramePacket frame{};
        frame.frame_type = c.type;
        frame.codec = c.codec;
        frame.time_stamp = 1765000000123ull;
        frame.frame_rate = 30;
        frame.data = payload.data();
        frame.data_len = 3;
        __tagNewP2PDataParam out;
        // Channel 258 is 256 + 2 and comes out as 2, so just the low byte is kept. The time
        // 1765000000123 ms is kept whole in timeMs and cut to 1765000000 in timeSeconds.
        NimbrelProImplement::ConvertFrame(frame, 258, &out);
        EXPECT_EQ(out.flags, c.flags) << c.type;
        EXPECT_EQ(out.videoCodec, c.video) << c.codec;
        EXPECT_EQ(out.audioCodec, 2);
        EXPECT_EQ(out.channel, 2);
        EXPECT_EQ(out.timeSeconds, 1765000000u);
        EXPECT_EQ(out.timeMs, 1765000000123ull);
        EXPECT_EQ(out.frameRate, 30);
        EXPECT_EQ(out.length, 3);
        // The payload is not copied: the converted record points into the source packet and is
        // valid no longer than its data.
        EXPECT_EQ(out.data, reinterpret_cast<uint8_t*>(payload.data()));
    }
}

TEST(FacadeTime, ZoneIsSecondsWestOfUtc)
{
    const char* old = getenv("TZ");
    // Copied because a later setenv may invalidate the pointer from getenv. The zone belongs to
    // the whole process and is put back at the end for the other tests.
    std::string saved = old ? old : "";
    setenv("TZ", "UTC-2", 1);
    tzset();
    // POSIX zone strings count westward: "UTC-2" is two hours east of UTC and gives -7200, "UTC+5"
    // is five hours west and gives 18000.
    EXPECT_EQ(NimbrelProImplement::GetTimeZone(), -7200);
    setenv("TZ", "UTC+5", 1);
    tzset();
    EXPECT_EQ(NimbrelProImplement::GetTimeZone(), 18000);
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(FacadePlaybackSpeed, IntervalsFollowRateAndStep)
{
    // The task has no SDK, so this test may call just what ends before a command is sent.
    NimbrelProPlaybackTask task(nullptr);
    EXPECT_EQ(task.DeliveryInterval(), 40);
    struct Case {
        int fps, step, interval;
    } cases[] = {{25, 0, 37}, {25, 1, 17}, {25, -1, 80}, {25, 4, -1}, {25, 9, 37}, {10, -4, 997}, {0, 0, 997}};
    // The intervals agree with 1000 / rate - 3 in whole numbers, the rate doubled or halved per
    // step. 25 fps gives 40 - 3 = 37; step 1 gives 1000 / 50 - 3 = 17; step -1 gives rate 12 and
    // 83 - 3 = 80. A rate that falls to 0 counts as 1, hence 997. Step 4 gives -1, no pacing, and
    // step 9 is treated like 0.
    for (const Case& c : cases) {
        task.SetFrameRate(c.fps);
        task.SetSpeed(c.step);
        EXPECT_EQ(task.DeliveryInterval(), c.interval) << c.fps << " " << c.step;
    }
    EXPECT_EQ(task.PlaybackRecord(nullptr), -1);
    EXPECT_EQ(task.PlaybackSeek(5), -1);
}

class FacadePlayback : public FacadeTasks {
protected:
    void Start(bool download, uint32_t begin = 1000, uint32_t end = 2000)
    {
        request = Request(1);
        period = Period(begin, end);
        int result = download ? impl->DownloadRecord(&request, &period) : impl->PlaybackRecord(&request, &period);
        ASSERT_EQ(result, 0);
    }
    // Each payload is "f" plus its time stamp, so a delivered frame can be matched to its source
    // even if its time was changed on the way. Type 1 is used as video, type 5 as audio.
    void Frames(std::initializer_list<uint64_t> stamps, uint32_t type = 1)
    {
        for (uint64_t stamp : stamps)
            sdk->Frame("SNA", 1, type, stamp, "f" + std::to_string(stamp));
    }
    std::vector<uint64_t> Delivered()
    {
        std::lock_guard<std::mutex> lock(host.mutex);
        std::vector<uint64_t> out;
        for (auto& f : host.frames)
            out.push_back(f.timeMs);
        return out;
    }

    __tagNewP2PPlayParam request;
    __tagNewP2pPlayBackParam period;
};

TEST_F(FacadePlayback, FastestStepDeliversWithoutWaiting)
{
    Start(false);
    impl->PlaybackSpeed(&request, 4);
    // The stamps run from 1000000 to 1001560 and stay inside the first window, so no continue
    // command interferes.
    for (int i = 0; i < 40; ++i)
        sdk->Frame("SNA", 1, 1, 1000000 + i * 40);
    ASSERT_TRUE(WaitUntil([&] { return host.FrameCount() == 40; }, std::chrono::seconds(2)));
    EXPECT_EQ(host.Messages(), (std::vector<int>{1, 9}));
}

TEST_F(FacadePlayback, PauseHoldsFramesSingleFrameLetsOneVideoFrameThrough)
{
    Start(false);
    impl->PlaybackPause(&request, 1);
    Frames({1000000}, 5);  // audio
    Frames({1000040, 1000080});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(host.FrameCount(), 0u);
    // A single step does not count audio: the queued audio frame passes, then one video frame, and
    // 1000080 stays held.
    impl->OneByOne(&request, 1);
    ASSERT_TRUE(WaitUntil([&] { return host.FrameCount() == 2; }));
    // That a frame does not come cannot be polled for, so the test gives it 100 ms to appear
    // wrongly.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Delivered(), (std::vector<uint64_t>{1000000, 1000040}));
    impl->PlaybackPause(&request, 0);
    ASSERT_TRUE(WaitUntil([&] { return host.FrameCount() == 3; }));
}

TEST_F(FacadePlayback, SeekSendsTheRestAndQueuedFramesComeFirst)
{
    Start(false);
    impl->PlaybackPause(&request, 1);
    Frames({1000000, 1000040, 1000080});
    EXPECT_EQ(impl->PlaybackSeek(&request, 1500), 0);
    // The command is checked in two pieces around the time zone value, which depends on the
    // machine. Seeking to 1500 sends start 1500000 and keeps the end of the period, 2000000.
    auto sent = sdk->Sent();
    EXPECT_NE(sent.back().second.find("\"cmd\":\"cmd_skip_record_stream\", \"channel_id\":1, \"time_zone\": "),
              std::string::npos);
    EXPECT_NE(sent.back().second.find("\"start_time\":1500000, \"end_time\":2000000, \"duration\":10}"),
              std::string::npos);
    Frames({1500000});
    impl->PlaybackPause(&request, 0);
    ASSERT_TRUE(WaitUntil([&] { return host.FrameCount() == 4; }));
    EXPECT_EQ(Delivered(), (std::vector<uint64_t>{1000000, 1000040, 1000080, 1500000}));
    auto stranger = request;
    stranger.user = nullptr;
    // Unlike a stop, a seek without a matching task reports failure.
    EXPECT_EQ(impl->PlaybackSeek(&stranger, 1), -1);
}

TEST_F(FacadePlayback, WindowEndAsksForTheNextPiece)
{
    Start(false);
    impl->PlaybackSpeed(&request, 4);
    // The first window is 1000000..1008000, and a frame exactly at its end already asks for more.
    Frames({1000000, 1008000});
    ASSERT_TRUE(WaitUntil([&] { return sdk->Count("cmd_continue_record_stream") == 1; }));
    // Window now 1010000..1018000.
    Frames({1012000, 1018500});
    ASSERT_TRUE(WaitUntil([&] { return sdk->Count("cmd_continue_record_stream") == 2; }));
    // Long after the last continue it plays anew from the window end + 2 s.
    TaskTimings::Current().continue_gap_ms = 0;
    // The window is now 1020000..1028000 and 1028500 lies past it. With the gap at 0 the task
    // starts a new play instead of a continue, at 1028000 + 2000 = 1030000.
    Frames({1028500});
    ASSERT_TRUE(WaitUntil([&] { return sdk->Count("cmd_play_record_stream") == 2; }));
    auto sent = sdk->Sent();
    EXPECT_NE(sent.back().second.find("\"start_time\":1030000"), std::string::npos) << sent.back().second;
}

TEST_F(FacadePlayback, FileEndGivesMessage19)
{
    Start(false);
    sdk->Push("{\"type\":\"file_end\",\"device_id\":\"SNA\",\"channel_id\":1}");
    EXPECT_EQ(host.Messages(), (std::vector<int>{19}));
    // The file end just informs the host; the task stays registered until the host stops it.
    EXPECT_EQ(impl->PlaybackStop(&request), 0);
    EXPECT_EQ(sdk->Count("cmd_stop_record_stream"), 1);
    EXPECT_EQ(impl->PlayTaskCount(), 0u);
}

TEST_F(FacadePlayback, DownloadClampsLateFramesAndEndsWithTheMarker)
{
    Start(true, 1000, 1010);
    impl->PlaybackPause(&request, 1);  // a download is not paced: pause changes nothing
    // The request ends at 1010 s. The frame at 1020000 is still delivered, but with its time
    // pulled back to 1010.
    Frames({1005000, 1009000, 1020000});
    sdk->Push("{\"type\":\"file_end\",\"device_id\":\"SNA\",\"channel_id\":1}");
    ASSERT_TRUE(WaitUntil([&] { return host.FrameCount() == 4; }));
    // Held to the end of the test, so that a late frame cannot make the vector grow and invalidate
    // the marker reference.
    std::lock_guard<std::mutex> lock(host.mutex);
    EXPECT_EQ(host.frames[0].timeSeconds, 1005u);
    EXPECT_EQ(host.payloads[0], "f1005000");
    EXPECT_EQ(host.frames[2].timeSeconds, 1010u);
    const __tagNewP2PDataParam& marker = host.frames[3];
    EXPECT_EQ(marker.length, 0);
    EXPECT_EQ(marker.data, nullptr);
    EXPECT_EQ(marker.flags, 0u);
    EXPECT_EQ(marker.videoCodec, 96);
    EXPECT_EQ(marker.audioCodec, 2);
    EXPECT_EQ(marker.timeSeconds, 1010u);
    // 1009000 lies past the window end (1008000) and inside the request.
    EXPECT_GE(sdk->Count("cmd_continue_record_stream"), 1);
}

TEST_F(FacadePlayback, QueueHoldsAtMost500Frames)
{
    Start(false);
    impl->PlaybackPause(&request, 1);
    // Ten frames more than the queue takes, 1 ms apart so that all of them stay in the first
    // window.
    for (int i = 0; i < 510; ++i)
        sdk->FrameHere("SNA", 1, 1, 1000000 + i);
    // Only observable through delivery: resume and count at top speed.
    impl->PlaybackSpeed(&request, 4);
    // The speed is raised before the pause ends: at the initial 40 ms interval 500 frames would
    // need 20 seconds.
    impl->PlaybackPause(&request, 0);
    // The worker may already hold the first frame outside the queue.
    ASSERT_TRUE(WaitUntil([&] { return host.FrameCount() >= 500; })) << host.FrameCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_LE(host.FrameCount(), 501u);
}

TEST_F(FacadeTasks, SearchResultsGoToTheirChannelFailuresEndEmpty)
{
    Host second;
    auto r1 = Request(1);
    auto r2 = Request(2);
    auto s1 = Search(1);
    auto s2 = Search(2);
    ASSERT_EQ(impl->P2PSearchRecord(&r1, &s1, Host::OnRecords, &host), 0);
    ASSERT_EQ(impl->P2PSearchRecord(&r2, &s2, Host::OnRecords, &second), 0);
    EXPECT_NE(sdk->Sent()[0].second.find("\"file_type\":4, \"time_zone\": "), std::string::npos);
    sdk->Push("{\"type\":\"cmd_start_record_search\",\"device_id\":\"SNA\",\"channel_id\":2,\"code\":0,\"data\":"
              "[{\"ST\":1000000,\"ET\":1600000,\"TT\":600000}]}");
    EXPECT_EQ(impl->SearchTaskCount(), 1u);
    ASSERT_EQ(second.results.size(), 1u);
    ASSERT_EQ(second.results[0].size(), 1u);
    // Records arrive in milliseconds and are handed on in seconds: 1600000 becomes 1600. Answering
    // channel 2 must leave the search on channel 1 waiting.
    EXPECT_EQ(second.results[0][0].end, 1600u);
    EXPECT_TRUE(host.results.empty());

    // A later failure still answers, with nothing.
    sdk->Push("{\"type\":\"cmd_start_record_search\",\"device_id\":\"SNA\",\"channel_id\":1,\"code\":200}");
    ASSERT_EQ(host.results.size(), 1u);
    EXPECT_TRUE(host.results[0].empty());
    EXPECT_EQ(impl->SearchTaskCount(), 0u);

    // A start that fails takes away only its own task.
    ASSERT_EQ(impl->P2PSearchRecord(&r1, &s1, Host::OnRecords, &host), 0);
    sdk->Refuse("cmd_start_record_search", -1);
    EXPECT_EQ(impl->P2PSearchRecord(&r2, &s2, Host::OnRecords, &second), -1);
    EXPECT_EQ(impl->SearchTaskCount(), 1u);
}

TEST_F(FacadeTasks, ResultDuringTheStartIsDeliveredOnce)
{
    // The answer arrives inside the send, before the start has returned. The started and answered
    // flags of the task settle who removes it, so the host gets one result and no task is left. An
    // answer without data counts too.
    sdk->OnSend([this](const std::string& command) {
        if (command == "cmd_start_record_search")
            sdk->Push("{\"type\":\"cmd_start_record_search\",\"device_id\":\"SNA\",\"channel_id\":1,\"code\":0}");
    });
    auto r1 = Request(1);
    auto s1 = Search(1);
    EXPECT_EQ(impl->P2PSearchRecord(&r1, &s1, Host::OnRecords, &host), 0);
    EXPECT_EQ(host.results.size(), 1u);
    EXPECT_EQ(impl->SearchTaskCount(), 0u);
}

TEST_F(FacadeTasks, UninitEndsRunningTasksFirst)
{
    auto live = Request(1);
    auto playback = Request(2);
    auto period = Period(1000, 2000);
    ASSERT_EQ(impl->P2PStartVideo(&live), 0);
    ASSERT_EQ(impl->PlaybackRecord(&playback, &period), 0);
    std::atomic<bool> run{true};
    // Feeds the live task from a second thread while both tasks run. It is joined before UninitP2P
    // because it calls into the fake.
    std::thread frames([&] {
        while (run.load()) {
            sdk->FrameHere("SNA", 1, 1, 1000000);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    run.store(false);
    frames.join();
    EXPECT_EQ(impl->PlayTaskCount(), 2u);
    impl->UninitP2P();
    EXPECT_EQ(impl->PlayTaskCount(), 0u);
    // Besides ending the tasks, UninitP2P must clear the global SDK pointer.
    EXPECT_EQ(TarvellSdkInterface::_sdk_instance, nullptr);
    // TearDown's second Uninit finds nothing to do.
}

}  // namespace
