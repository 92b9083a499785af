// The plug-in's entries over the real cloud SDK and the simulated cloud:
// connect, live video through punching and through the relay, the start
// events, a record search into host records and the cache, and the faults
// of a device that is offline or a region service that is missing.
#include "CloudWorld.h"
#include "RecordFileList.h"

#include <CloudSettings.h>
#include <NimbrelProTask.h>
#include <qd/QdAccessPlugin.h>
#include <qd/QdContext.h>

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using cloud_test::CloudWorld;

// Goes into the record's mac field, from which QdConnectDevice takes the serial number.
const char* kDevice = "WDX0123456789";

// Plays the host client and is passed as the user pointer of the callbacks. They run on other
// threads while the test reads the results, so the fields are touched under the mutex.
struct Host {
    std::mutex mutex;
    std::vector<__tagQdDataParam> frames;
    size_t bytes = 0;
    std::string payload;
    std::vector<int> events;
    std::vector<std::vector<__tagQdRecordElementParam>> records;

    static int OnData(__tagQdChannelContext*, __tagQdDataParam* data, void* user)
    {
        auto* host = static_cast<Host*>(user);
        std::lock_guard<std::mutex> lock(host->mutex);
        // Copies the record but not the bytes it points to; those go into payload below, so no
        // test has to follow the data pointer after the callback has returned.
        host->frames.push_back(*data);
        host->bytes += data->length;
        // The end marker of a download has null data and length 0: it counts as a frame but adds
        // nothing to the payload.
        if (data->data != nullptr && data->length > 0)
            host->payload.append(reinterpret_cast<const char*>(data->data), data->length);
        return 0;
    }
    static int OnEvent(__tagQdEventInfo* event, int, int, void* user)
    {
        auto* host = static_cast<Host*>(user);
        std::lock_guard<std::mutex> lock(host->mutex);
        host->events.push_back(event->type);
        return 0;
    }
    static int OnRecords(__tagQdRecordParam* list, void* user)
    {
        auto* host = static_cast<Host*>(user);
        std::lock_guard<std::mutex> lock(host->mutex);
        // Copies the elements out of the list. An empty list still adds an empty vector, so
        // ResultCount counts answers, not recordings.
        host->records.emplace_back(list->elements, list->elements + list->count);
        return 0;
    }
    // Takes the mutex itself, which is not recursive: calling this or ResultCount while holding
    // the lock would deadlock.
    size_t FrameCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return frames.size();
    }
    size_t ResultCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return records.size();
    }
};

// Polls about every 5 ms and asks once more after the limit, so a condition that came true during
// the last sleep still counts.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

struct DeviceFree {
    void operator()(__tagQdDeviceContext* c) const { Free_DEVICE_CONTEXT(c); }
};
struct ChannelFree {
    void operator()(__tagQdChannelContext* c) const { Free_CHANNEL_CONTEXT(c); }
};

// PUNCHED leaves the device's punching as it is; RELAY turns it off, so that the video has to take
// the relay.
enum Path { PUNCHED, RELAY };

// Runs the plug-in against a simulated cloud. Begin starts the cloud, writes the settings,
// initialises the plug-in and builds one device and one channel context; the tests then call the
// entries, and TearDown undoes it in reverse.
class PeerdockCloud : public ::testing::Test {
protected:
    // A skip or a failed ASSERT in here leaves just this function, so each test checks IsSkipped
    // and HasFatalFailure before it goes on.
    void Begin(Path path, bool device = true)
    {
        std::string clip = CloudWorld::ClipPath("clip_480p.h264");
        if (access(clip.c_str(), R_OK) != 0)
            GTEST_SKIP() << "no test clip " << clip;
        clip_path = clip;
        // These timings are shared by the whole process, so the shorter waits would leak into
        // later tests if TearDown did not put the defaults back.
        netaccess_nimbrelpro::TaskTimings::Current().retry_pause_ms = 50;
        netaccess_nimbrelpro::TaskTimings::Current().status_wait_ms = 50;
        cloud_test::WorldOptions options;
        options.divisor = 20;
        options.clip = clip;
        options.device = device;
        world.reset(new CloudWorld(options));
        ASSERT_TRUE(world->Start());
        // Done before the plug-in is initialised, so the first connection already meets a device
        // that cannot be punched.
        if (device && path == RELAY)
            world->device->SetPunching(false);
        // The temporary stream closes the file at the end of this statement, so Reload reads the
        // added lines, and the plug-in starts with them.
        std::ofstream(world->settings_path, std::ios::app) << "region_host=" << world->address
                                                            << "\nplatform_user=wardex\n";
        CloudSettings::Reload();
        ASSERT_EQ(QdNetAccessInitialize(0), 0);
        // Set after the start has succeeded, so TearDown cleans up just what was started.
        initialised = true;
        __tagQdDeviceParam record;
        qd::zeroFill(record);
        qd::writeText(record.guid, "device-guid");
        qd::writeText(record.mac, kDevice);
        qd::writeText(record.userName, "admin");
        qd::writeText(record.password, "admin");
        record.channelCount = 1;
        context.reset(Alloc_DEVICE_CONTEXT(&record, 1));
        __tagQdChannelParam channelRecord;
        qd::zeroFill(channelRecord);
        // This GUID is the key under which the cache files the search results of this channel.
        qd::writeText(channelRecord.guid, "channel-guid");
        qd::writeText(channelRecord.deviceGuid, "device-guid");
        channelRecord.number = 1;
        channel.reset(Alloc_CHANNEL_CONTEXT(0, &channelRecord, 1));
    }
    // The device is disconnected and the plug-in cleaned up while the simulated cloud still runs;
    // the cloud goes after them. After a skipped Begin the pointers are null and these steps do
    // nothing.
    void TearDown() override
    {
        if (context && context->header.object != nullptr)
            QdDisConnectDevice(context.get());
        if (initialised)
            QdNetAccessCleanup(0);
        world.reset();
        netaccess_nimbrelpro::TaskTimings::Current() = netaccess_nimbrelpro::TaskTimings();
    }
    // Connects, opens live video and waits for 25 frames. The event callback is set before the
    // stream opens, as the start events would otherwise be missed.
    void PlayLive()
    {
        ASSERT_EQ(QdConnectDevice(context.get()), 0);
        ASSERT_EQ(QdSetEventCallback(context.get(), Host::OnEvent, &host), 0);
        ASSERT_EQ(QdOpenRealplay(context.get(), channel.get(), Host::OnData, &host), 0);
        ASSERT_TRUE(WaitUntil([&] { return host.FrameCount() >= 25; }, 10s));
        std::lock_guard<std::mutex> lock(host.mutex);
        for (const __tagQdDataParam& frame : host.frames) {
            EXPECT_EQ(frame.venderType, 13);
            EXPECT_EQ(frame.header.videoCodec, 96);
            // Only the two lowest bits may be set: 0 to 3 pass, 4 fails.
            EXPECT_EQ(frame.header.kindAndFrameType & ~3u, 0u);
        }
        // Stops the test before the indexing below if fewer than two events came; 1 must come
        // before 9.
        ASSERT_GE(host.events.size(), 2u);
        EXPECT_EQ(host.events[0], 1);
        EXPECT_EQ(host.events[1], 9);
    }

    // The same span that SearchFirst searches, so playback and download ask for a period with a
    // recording in it.
    __tagQdPlayBackParam Period()
    {
        __tagQdPlayBackParam playback{};
        playback.startTime = 1000;
        playback.stopTime = 9000;
        return playback;
    }
    // The tests use code 1 to pause, 2 to resume, 3 for the speed and 5 to seek. Speed and
    // position start out zeroed, and a test fills in the one its code needs.
    __tagQdPlayBackCtrl Control(int code)
    {
        __tagQdPlayBackCtrl control{};
        control.code = code;
        return control;
    }

    // Recorded streams of a channel follow a search of it, as in the client.
    void SearchFirst()
    {
        // Start, stop and length in milliseconds, while the search below uses seconds: 1000000 to
        // 9000000 lasts 8000000 and fills the searched period 1000 to 9000.
        world->device->SetRecords({{1000000, 9000000, 8000000}}, 1);
        __tagQdSearchRecordParam search{};
        search.startTime = 1000;
        search.stopTime = 9000;
        ASSERT_EQ(QdSearchRecord(context.get(), channel.get(), &search, Host::OnRecords, &host), 0);
        // Waits for exactly one result, so this must be the first search of the test.
        ASSERT_TRUE(WaitUntil([&] { return host.ResultCount() == 1; }, 10s));
    }

    std::string clip_path;
    std::unique_ptr<CloudWorld> world;
    std::unique_ptr<__tagQdDeviceContext, DeviceFree> context;
    std::unique_ptr<__tagQdChannelContext, ChannelFree> channel;
    bool initialised = false;
    Host host;
};

TEST_F(PeerdockCloud, LiveVideoThroughPunching)
{
    Begin(PUNCHED);
    if (IsSkipped() || HasFatalFailure())
        return;
    PlayLive();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(QdCloseRealplay(context.get(), channel.get()), 0);
    // Frames alone would not tell the two paths apart, since the relay delivers them too; this
    // asks the device whether it was punched.
    EXPECT_TRUE(world->device->Punched());
}

TEST_F(PeerdockCloud, LiveVideoThroughTheRelay)
{
    Begin(RELAY);
    if (IsSkipped() || HasFatalFailure())
        return;
    PlayLive();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(QdCloseRealplay(context.get(), channel.get()), 0);
}

TEST_F(PeerdockCloud, SearchGivesHostRecordsAndACacheEntry)
{
    Begin(RELAY);
    if (IsSkipped() || HasFatalFailure())
        return;
    // Milliseconds on the device become seconds for the host: the first recording is named
    // 1000_1600.h264, and the second's length of 300000 arrives as 300.
    world->device->SetRecords({{1000000, 1600000, 600000}, {2000000, 2300000, 300000}}, 1);
    ASSERT_EQ(QdConnectDevice(context.get()), 0);
    __tagQdSearchRecordParam search{};
    search.startTime = 1000;
    search.stopTime = 9000;
    ASSERT_EQ(QdSearchRecord(context.get(), channel.get(), &search, Host::OnRecords, &host), 0);
    ASSERT_TRUE(WaitUntil([&] { return host.ResultCount() == 1; }, 10s));
    {
        std::lock_guard<std::mutex> lock(host.mutex);
        ASSERT_EQ(host.records[0].size(), 2u);
        EXPECT_STREQ(host.records[0][0].FileName, "1000_1600.h264");
        EXPECT_STREQ(host.records[0][1].FileName, "2000_2300.h264");
        EXPECT_EQ(host.records[0][1].value112, 300u);
    }
    // The cache matches the period of the search, not of the recordings: 9000 is found because the
    // search ended there, though the last recording stops at 2300.
    __tagQdRecordParam* cached = netaccess_p2p::CRecordFileList::GetInstence()->GetRecordFileList("channel-guid", 9000, 0);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->count, 2);
    // The lookup returned a deep copy, which the caller has to release; the cache keeps its own.
    netaccess_p2p::CRecordFileList::DeleteRecordParam(cached);

    // No recordings: the device's empty answer still ends in one callback.
    world->device->SetRecords({}, 0);
    ASSERT_EQ(QdSearchRecord(context.get(), channel.get(), &search, Host::OnRecords, &host), 0);
    ASSERT_TRUE(WaitUntil([&] { return host.ResultCount() == 2; }, 10s));
}

TEST_F(PeerdockCloud, OfflineDeviceFailsToConnect)
{
    netaccess_nimbrelpro::TaskTimings::Current().status_wait_ms = 20;
    Begin(RELAY, false);
    if (IsSkipped() || HasFatalFailure())
        return;
    EXPECT_EQ(QdConnectDevice(context.get()), -1);
    // The failed connect must leave the slot empty, or TearDown would try to disconnect the
    // device.
    EXPECT_EQ(context->header.object, nullptr);
}

TEST_F(PeerdockCloud, PlaybackPausesChangesSpeedAndSeeks)
{
    Begin(RELAY);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_EQ(QdConnectDevice(context.get()), 0);
    ASSERT_EQ(QdSetEventCallback(context.get(), Host::OnEvent, &host), 0);
    SearchFirst();
    __tagQdPlayBackParam playback = Period();
    ASSERT_EQ(QdPlaybackRecord(context.get(), channel.get(), &playback, Host::OnData, &host), 0);
    ASSERT_TRUE(WaitUntil([&] { return host.FrameCount() >= 10; }, 10s));
    __tagQdPlayBackCtrl pause = Control(1);
    ASSERT_EQ(QdPlaybackCtrl(context.get(), channel.get(), &pause), 0);
    // Gives frames already under way time to arrive before the count is taken; after that, 300 ms
    // must pass without a new one.
    std::this_thread::sleep_for(150ms);
    size_t held = host.FrameCount();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(host.FrameCount(), held);
    // The speed is changed while paused and must be accepted there. "4/1" is step 2 on the scale
    // where "1/16" is -4 and "16/1" is 4.
    __tagQdPlayBackCtrl faster = Control(3);
    qd::writeText(faster.speed, "4/1");
    EXPECT_EQ(QdPlaybackCtrl(context.get(), channel.get(), &faster), 0);
    __tagQdPlayBackCtrl resume = Control(2);
    ASSERT_EQ(QdPlaybackCtrl(context.get(), channel.get(), &resume), 0);
    ASSERT_TRUE(WaitUntil([&] { return host.FrameCount() > held + 10; }, 10s));
    // Counted before the seek, because starting the playback may have sent this command already;
    // the seek must make the device receive at least one more.
    int plays = world->device->Count(0x2000003C);
    __tagQdPlayBackCtrl seek = Control(5);
    seek.position.time = 5000;
    EXPECT_EQ(QdPlaybackCtrl(context.get(), channel.get(), &seek), 0);
    EXPECT_TRUE(WaitUntil([&] { return world->device->Count(0x2000003C) > plays; }, 5s));
    // Stopped before the lock is taken, so a frame callback waiting for the mutex cannot hold up
    // the stop.
    EXPECT_EQ(QdPlaybackStop(context.get(), channel.get()), 0);
    std::lock_guard<std::mutex> lock(host.mutex);
    ASSERT_GE(host.events.size(), 2u);
    EXPECT_EQ(host.events[0], 1);
    EXPECT_EQ(host.events[1], 9);
}

TEST_F(PeerdockCloud, DownloadHoldsTheClipsFramesAndEndsWithTheMarker)
{
    Begin(RELAY);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_EQ(QdConnectDevice(context.get()), 0);
    SearchFirst();
    __tagQdPlayBackParam playback = Period();
    ASSERT_EQ(QdDownloadRecord(context.get(), channel.get(), &playback, Host::OnData, &host), 0);
    std::ifstream file(clip_path, std::ios::binary);
    std::string clip((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WaitUntil([&] { return host.FrameCount() >= 50; }, 10s));
    // The clip's frames do not end the download by themselves here: the device is told to send its
    // end of file, which must reach the host as a frame of length 0.
    world->device->SendFileEnd(1);
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::lock_guard<std::mutex> lock(host.mutex);
            return !host.frames.empty() && host.frames.back().length == 0;
        },
        5s));
    {
        std::lock_guard<std::mutex> lock(host.mutex);
        const __tagQdDataParam& marker = host.frames.back();
        EXPECT_EQ(marker.data, nullptr);
        // The marker carries the stop time of the requested period, 9000, as its time stamp.
        EXPECT_EQ(marker.header.timeStamp, 9000u);
        // Compares the part that both have: the download may hold less than the whole clip, or
        // more. With 300 bytes received of a 500-byte clip, the first 300 must match.
        std::string got = host.payload.substr(0, std::min(host.payload.size(), clip.size()));
        EXPECT_EQ(got, clip.substr(0, got.size()));
    }
    EXPECT_EQ(QdDownloadStop(context.get(), channel.get()), 0);
}

TEST_F(PeerdockCloud, RelayDroppedMidStreamComesBackAfterTheRestart)
{
    Begin(RELAY);
    if (IsSkipped() || HasFatalFailure())
        return;
    // Set before the stream starts, so that a silent stream is noticed well within the 15 seconds
    // allowed below.
    netaccess_nimbrelpro::TaskTimings::Current().live_silence_ms = 500;
    PlayLive();
    if (HasFatalFailure())
        return;
    world->cloud.relay.DropAll();
    // Lets frames that were already under way arrive first, so the count below grows by frames
    // sent after the drop.
    std::this_thread::sleep_for(100ms);
    size_t before = host.FrameCount();
    EXPECT_TRUE(WaitUntil([&] { return host.FrameCount() > before + 25; }, 15s));
    // One for the first start of the stream and at least one more for the restart, which shows
    // that the device was asked again.
    EXPECT_GE(world->device->Count(0x20000020), 2);
}

TEST_F(PeerdockCloud, GatewayRestartedSessionsAreRebuilt)
{
    Begin(RELAY);
    if (IsSkipped() || HasFatalFailure())
        return;
    netaccess_nimbrelpro::TaskTimings::Current().live_silence_ms = 500;
    PlayLive();
    if (HasFatalFailure())
        return;
    world->cloud.gateway.Restart(300);
    // Here too the count is taken a little after the interruption, so that 26 further frames prove
    // the stream was rebuilt.
    std::this_thread::sleep_for(400ms);
    size_t before = host.FrameCount();
    EXPECT_TRUE(WaitUntil([&] { return host.FrameCount() > before + 25; }, 20s));
}

TEST_F(PeerdockCloud, RegionDownAtStartThenUp)
{
    netaccess_nimbrelpro::TaskTimings::Current().status_wait_ms = 20;
    cloud_test::WorldOptions options;
    (void)options;
    Begin(RELAY);
    if (IsSkipped() || HasFatalFailure())
        return;
    // Begin logged in already; a fresh start with the region service down.
    QdNetAccessCleanup(0);
    world->cloud.region.SetMode(cloudsim::RegionService::DOWN);
    // Initialising succeeds even without the region service; its absence shows at the connect,
    // which gives -1 and leaves the context free for another try.
    ASSERT_EQ(QdNetAccessInitialize(0), 0);
    EXPECT_EQ(QdConnectDevice(context.get()), -1);
    world->cloud.region.SetMode(cloudsim::RegionService::ANSWER);
    bool connected = false;
    // The first tries after the service returns may still fail, so up to 10 are made. The loop
    // stops at the first success, because connecting a connected context gives -1.
    for (int i = 0; i < 10 && !connected; ++i)
        connected = QdConnectDevice(context.get()) == 0;
    EXPECT_TRUE(connected);
}

TEST_F(PeerdockCloud, FailedSearchEndsInOneEmptyResult)
{
    Begin(RELAY);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_EQ(QdConnectDevice(context.get()), 0);
    // The device leaves this command unanswered, so the search is sent with success and fails
    // later; the host must still get its one callback.
    world->device->SetSilent(0x20000038, true);
    __tagQdSearchRecordParam search{};
    search.startTime = 1000;
    search.stopTime = 9000;
    ASSERT_EQ(QdSearchRecord(context.get(), channel.get(), &search, Host::OnRecords, &host), 0);
    ASSERT_TRUE(WaitUntil([&] { return host.ResultCount() == 1; }, 15s));
    // Leaves time for a wrongly repeated callback to show up before the results are counted.
    std::this_thread::sleep_for(200ms);
    std::lock_guard<std::mutex> lock(host.mutex);
    EXPECT_EQ(host.records.size(), 1u);
    EXPECT_TRUE(host.records[0].empty());
}

}  // namespace
