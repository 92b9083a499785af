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

const char* kDevice = "WDX0123456789";

struct Host {
    std::mutex mutex;
    std::vector<__tagQdDataParam> frames;
    size_t bytes = 0;
    std::vector<int> events;
    std::vector<std::vector<__tagQdRecordElementParam>> records;

    static int OnData(__tagQdChannelContext*, __tagQdDataParam* data, void* user)
    {
        auto* host = static_cast<Host*>(user);
        std::lock_guard<std::mutex> lock(host->mutex);
        host->frames.push_back(*data);
        host->bytes += data->length;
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
        host->records.emplace_back(list->elements, list->elements + list->count);
        return 0;
    }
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

enum Path { PUNCHED, RELAY };

class PeerdockCloud : public ::testing::Test {
protected:
    void Begin(Path path, bool device = true)
    {
        std::string clip = CloudWorld::ClipPath("clip_480p.h264");
        if (access(clip.c_str(), R_OK) != 0)
            GTEST_SKIP() << "no test clip " << clip;
        netaccess_nimbrelpro::TaskTimings::Current().retry_pause_ms = 50;
        netaccess_nimbrelpro::TaskTimings::Current().status_wait_ms = 50;
        cloud_test::WorldOptions options;
        options.divisor = 20;
        options.clip = clip;
        options.device = device;
        world.reset(new CloudWorld(options));
        ASSERT_TRUE(world->Start());
        if (device && path == RELAY)
            world->device->SetPunching(false);
        std::ofstream(world->settings_path, std::ios::app) << "region_host=" << world->address
                                                            << "\nplatform_user=wardex\n";
        CloudSettings::Reload();
        ASSERT_EQ(QdNetAccessInitialize(0), 0);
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
        qd::writeText(channelRecord.guid, "channel-guid");
        qd::writeText(channelRecord.deviceGuid, "device-guid");
        channelRecord.number = 1;
        channel.reset(Alloc_CHANNEL_CONTEXT(0, &channelRecord, 1));
    }
    void TearDown() override
    {
        if (context && context->header.object != nullptr)
            QdDisConnectDevice(context.get());
        if (initialised)
            QdNetAccessCleanup(0);
        world.reset();
        netaccess_nimbrelpro::TaskTimings::Current() = netaccess_nimbrelpro::TaskTimings();
    }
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
            EXPECT_EQ(frame.header.kindAndFrameType & ~3u, 0u);
        }
        ASSERT_GE(host.events.size(), 2u);
        EXPECT_EQ(host.events[0], 1);
        EXPECT_EQ(host.events[1], 9);
    }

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
    __tagQdRecordParam* cached = netaccess_p2p::CRecordFileList::GetInstence()->GetRecordFileList("channel-guid", 9000, 0);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->count, 2);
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
    EXPECT_EQ(context->header.object, nullptr);
}

}  // namespace
