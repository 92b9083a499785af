/*
 * Runs the plug-in's exported entries against a fake cloud SDK that notes each command sent and
 * lets a test push replies and frames back. The fixture writes the cloud settings, installs the
 * fake and only then initialises the plug-in, since the login reads the settings and must reach
 * the fake. Device and channel contexts carry the connection from call to call, and Host gathers
 * what the callbacks deliver, under one mutex. The tests without the fixture cover frame, speed
 * and message conversion, a failed initialisation and the record cache on its own.
 */
#include "FakeSdk.h"
#include "P2PImplementNew.h"
#include "RecordFileList.h"

#include <CloudSettings.h>
#include <NimbrelProImplement.h>
#include <TestPaths.h>
#include <qd/QdAccessPlugin.h>
#include <qd/QdContext.h>
#include <qd/QdEvents.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

using facade_test::FakeSdk;
using facade_test::WaitUntil;
using netaccess_nimbrelpro::TaskTimings;
using netaccess_p2p::CRecordFileList;
using netaccess_p2p::P2PImplementNew;

namespace {

// Pairs the context with its matching free function, so a failed ASSERT, which returns from the
// test at once, does not leak it.
struct DeviceFree {
    void operator()(__tagQdDeviceContext* c) const { Free_DEVICE_CONTEXT(c); }
};
struct ChannelFree {
    void operator()(__tagQdChannelContext* c) const { Free_CHANNEL_CONTEXT(c); }
};
using DeviceContext = std::unique_ptr<__tagQdDeviceContext, DeviceFree>;
using ChannelContext = std::unique_ptr<__tagQdChannelContext, ChannelFree>;

// The serial goes into the mac field, and that is the name the fake sees as the target of
// commands: a context made with "SN0001" sends to "SN0001".
DeviceContext CloudDevice(const std::string& serial)
{
    __tagQdDeviceParam record;
    qd::zeroFill(record);
    qd::writeText(record.guid, "device-guid");
    qd::writeText(record.mac, serial);
    qd::writeText(record.userName, "admin");
    // The quote in the password is deliberate test data: it has to leave as pw\"1 in the JSON
    // command, which the connect test checks.
    qd::writeText(record.password, "pw\"1");
    record.channelCount = 1;
    return DeviceContext(Alloc_DEVICE_CONTEXT(&record, 1));
}

// The number comes back as channel_id in commands and stream type 1 as stream_id, so
// CloudChannel(2) is expected to ask for channel 2, stream 1.
ChannelContext CloudChannel(int number)
{
    __tagQdChannelParam record;
    qd::zeroFill(record);
    qd::writeText(record.guid, "channel-guid-" + std::to_string(number));
    qd::writeText(record.deviceGuid, "device-guid");
    record.number = number;
    record.streamType = static_cast<__enumQdStreamType>(1);
    return ChannelContext(Alloc_CHANNEL_CONTEXT(0, &record, 1));
}

// Receives the callbacks, with its own address as the user pointer. It must outlive each
// registration that names it, and the callbacks take the mutex because they may run on another
// thread than the test.
struct Host {
    std::mutex mutex;
    std::vector<__tagQdDataParam> frames;
    std::vector<std::pair<int, __tagQdMessageParam>> events;
    std::vector<std::vector<__tagQdRecordElementParam>> records;

    static int OnData(__tagQdChannelContext*, __tagQdDataParam* data, void* user)
    {
        auto* host = static_cast<Host*>(user);
        std::lock_guard<std::mutex> lock(host->mutex);
        // Keeps a plain struct copy, so later checks can read the header fields and the length
        // after the callback has returned.
        host->frames.push_back(*data);
        return 0;
    }
    static int OnEvent(__tagQdEventInfo* event, int, int, void* user)
    {
        auto* host = static_cast<Host*>(user);
        std::lock_guard<std::mutex> lock(host->mutex);
        // The cast is unchecked: it relies on events delivered here carrying a message record as
        // their data.
        host->events.emplace_back(event->type, *static_cast<__tagQdMessageParam*>(event->data));
        return 0;
    }
    static int OnRecords(__tagQdRecordParam* list, void* user)
    {
        auto* host = static_cast<Host*>(user);
        std::lock_guard<std::mutex> lock(host->mutex);
        EXPECT_EQ(list->flag, 1);
        // A list must have a null element pointer exactly when its count is 0, never one without
        // the other.
        EXPECT_EQ(list->count == 0, list->elements == nullptr);
        // With a count of 0 the range is empty and an empty vector is added, so an answer without
        // records still counts as one answer.
        host->records.emplace_back(list->elements, list->elements + list->count);
        return 0;
    }
};

class PeerdockEntries : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Short waits keep the case of a device that never answers from slowing the suite.
        TaskTimings::Current().retry_pause_ms = 1;
        TaskTimings::Current().status_wait_ms = 1;
        // A file of this process's own: the other tests of this suite run
        // beside it and rewrite theirs.
        ini = testing_support::workDir() + "/peerdock-cloud-" + std::to_string(getpid()) + ".ini";
        WriteSettings("[cloud]\nregion_host=127.0.0.1\nplatform_user=wardex\n");
        // Must come before the initialisation below, so that the platform login is made against
        // the fake.
        sdk = FakeSdk::Install();
        // The device answers every status query with its stream information.
        sdk->OnSend([this](const std::string& command) {
            // The flag is read at each command, so a test can take the device offline later by
            // clearing it; the query then gets no answer and connecting fails. The reply names
            // SN0001 whichever device was asked.
            if (command == "cmd_get_stream_info" && online)
                sdk->Push("{\"type\":\"stream_info\",\"device_id\":\"SN0001\",\"channel_id\":200,\"code\":0}");
        });
        ASSERT_EQ(QdNetAccessInitialize(0), 0);
    }
    void TearDown() override
    {
        EXPECT_EQ(QdNetAccessCleanup(0), 0);
        // Cleanup must also drop the shared record cache, or records found in one test would still
        // be there in the next.
        EXPECT_EQ(CRecordFileList::GetInstence(), nullptr);
        std::remove(ini.c_str());
    }
    void WriteSettings(const std::string& text)
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before Reload reads it.
        std::ofstream(ini) << text;
        setenv("WARDEX_CLOUD_INI", ini.c_str(), 1);
        CloudSettings::Reload();
    }

    std::string ini;
    FakeSdk* sdk = nullptr;
    bool online = true;
    Host host;
};

TEST_F(PeerdockEntries, InitLogsThePlatformIn)
{
    // The settings give only the host and the user, so the port 9988 has to come from outside the
    // ini file.
    EXPECT_EQ(sdk->Login(), "wardex@127.0.0.1:9988");
}

TEST_F(PeerdockEntries, MissingContextsOrObjectsGiveMinusOne)
{
    DeviceContext empty = CloudDevice("SN0001");
    ChannelContext channel = CloudChannel(1);
    __tagQdSearchRecordParam search{};
    __tagQdPlayBackParam playback{};
    __tagQdPlayBackCtrl control{};
    __tagQdPtzParam ptz{};
    // Each entry is tried with no context and with one that was never connected. The cast gives
    // both list elements the same type, without which the braced list could not be deduced.
    for (__tagQdDeviceContext* device : {static_cast<__tagQdDeviceContext*>(nullptr), empty.get()}) {
        EXPECT_EQ(QdDisConnectDevice(device), -1);
        EXPECT_EQ(QdLoginDevice(device), -1);
        EXPECT_EQ(QdLogoutDevice(device), -1);
        EXPECT_EQ(QdSetAutoConnect(device, 1), -1);
        EXPECT_EQ(QdGetVersion(device, nullptr), -1);
        EXPECT_EQ(QdOpenRealplay(device, channel.get(), Host::OnData, &host), -1);
        EXPECT_EQ(QdCloseRealplay(device, channel.get()), -1);
        EXPECT_EQ(QdPtzControl(device, channel.get(), &ptz), -1);
        EXPECT_EQ(QdSetEventCallback(device, Host::OnEvent, &host), -1);
        EXPECT_EQ(QdEvent(device), -1);
        EXPECT_EQ(QdCloseEvent(device), -1);
        EXPECT_EQ(QdAddEventParam(device, nullptr, 0, nullptr, 0), -1);
        EXPECT_EQ(QdDelEventParam(device, nullptr, 0, nullptr, 0), -1);
        EXPECT_EQ(QdStartEvent(device), -1);
        EXPECT_EQ(QdStopEvent(device), -1);
        EXPECT_EQ(QdSearchRecord(device, channel.get(), &search, Host::OnRecords, &host), -1);
        EXPECT_EQ(QdPlaybackRecord(device, channel.get(), &playback, Host::OnData, &host), -1);
        EXPECT_EQ(QdPlaybackCtrl(device, channel.get(), &control), -1);
        EXPECT_EQ(QdPlaybackStop(device, channel.get()), -1);
        EXPECT_EQ(QdDownloadRecord(device, channel.get(), &playback, Host::OnData, &host), -1);
        EXPECT_EQ(QdDownloadStop(device, channel.get()), -1);
    }
    // Connect is tried with null only, because an unconnected context is its normal input.
    EXPECT_EQ(QdConnectDevice(nullptr), -1);
    EXPECT_EQ(QdSetDownloadPositionCallback(empty.get(), channel.get(), nullptr, nullptr), -1);
    EXPECT_EQ(QdDownloadPosition(empty.get(), channel.get()), -1);
    // The exception among these entries: it reports success even without a device.
    EXPECT_EQ(QdSetWaitTime(nullptr, 1, 2, 3), 0);

    // A connected device with a channel context that carries no record.
    DeviceContext device = CloudDevice("SN0001");
    ASSERT_EQ(QdConnectDevice(device.get()), 0);
    // Built from no record at all. The device is connected this time, so the refusals below can
    // only come from the channel.
    ChannelContext bare(Alloc_CHANNEL_CONTEXT(0, nullptr, 0));
    EXPECT_EQ(QdOpenRealplay(device.get(), bare.get(), Host::OnData, &host), -1);
    EXPECT_EQ(QdOpenRealplay(device.get(), nullptr, Host::OnData, &host), -1);
    EXPECT_EQ(QdSearchRecord(device.get(), bare.get(), &search, Host::OnRecords, &host), -1);
    EXPECT_EQ(QdPlaybackRecord(device.get(), nullptr, &playback, Host::OnData, &host), -1);
    EXPECT_EQ(QdDisConnectDevice(device.get()), 0);
}

TEST_F(PeerdockEntries, ConnectOncePerContextAndOfflineDevicesFail)
{
    DeviceContext device = CloudDevice("SN0001");
    ASSERT_EQ(QdConnectDevice(device.get()), 0);
    // The context's object slot holds the connection, and a non-null slot is what marks the device
    // as connected.
    void* first = device->header.object;
    ASSERT_NE(first, nullptr);
    auto sent = sdk->Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].first, "SN0001");
    // The quote must be escaped, or it would end the JSON string early and spoil the command.
    EXPECT_NE(sent[0].second.find("\"dev_username\": \"admin\",\"dev_passwd\":\"pw\\\"1\""), std::string::npos);
    // Channel 200 is also the channel named in the fixture's stream_info reply.
    EXPECT_NE(sent[0].second.find("\"channel_id\":200}"), std::string::npos);
    // A second connect is refused and must leave the first object in place; replacing it would
    // lose the live connection.
    EXPECT_EQ(QdConnectDevice(device.get()), -1);
    EXPECT_EQ(device->header.object, first);
    EXPECT_EQ(QdLoginDevice(device.get()), 0);
    EXPECT_EQ(QdSetEventCallback(device.get(), Host::OnEvent, &host), 0);
    EXPECT_EQ(QdEvent(device.get()), 0);
    EXPECT_EQ(QdCloseEvent(device.get()), 0);
    EXPECT_EQ(QdStartEvent(device.get()), 0);
    // These two refuse even a connected device, unlike the login and event entries above.
    EXPECT_EQ(QdGetVersion(device.get(), nullptr), -1);
    EXPECT_EQ(QdSetAutoConnect(device.get(), 1), -1);
    EXPECT_EQ(QdDisConnectDevice(device.get()), 0);
    EXPECT_EQ(device->header.object, nullptr);

    // From here the status query stays unanswered, so connecting has to give up by itself and
    // leave no half-made object in the slot.
    online = false;
    DeviceContext offline = CloudDevice("SN0002");
    EXPECT_EQ(QdConnectDevice(offline.get()), -1);
    EXPECT_EQ(offline->header.object, nullptr);
}

TEST_F(PeerdockEntries, LiveFramesAndStartEventsReachTheHost)
{
    DeviceContext device = CloudDevice("SN0001");
    ChannelContext channel = CloudChannel(2);
    ASSERT_EQ(QdConnectDevice(device.get()), 0);
    // Registered before the stream is opened, so the start events cannot be missed.
    ASSERT_EQ(QdSetEventCallback(device.get(), Host::OnEvent, &host), 0);
    ASSERT_EQ(QdOpenRealplay(device.get(), channel.get(), Host::OnData, &host), 0);
    std::string payload = "\x00\x00\x00\x01\x67payload";
    sdk->Frame("SN0001", 2, 1, 1765000000123ull, payload, 8, 30);
    // The third argument tells the frames apart: 1 arrives at the host as kind 0 and 5 as kind 1.
    sdk->Frame("SN0001", 2, 5, 1765000000200ull, "audio");
    {
        // The lock ends with this block, before the stream is closed. The callbacks take the same
        // mutex, which is not recursive, so holding it across the close could block one for good.
        std::lock_guard<std::mutex> lock(host.mutex);
        ASSERT_EQ(host.frames.size(), 2u);
        const __tagQdDataParam& video = host.frames[0];
        EXPECT_EQ(video.venderType, 13);
        EXPECT_EQ(video.header.kindAndFrameType, 0u);  // frame-type bits are not carried
        EXPECT_EQ(video.header.videoCodec, 150);
        EXPECT_EQ(video.header.audioCodec, 2);
        // The time arrives in milliseconds and is cut to whole seconds: 1765000000123 / 1000 gives
        // 1765000000.
        EXPECT_EQ(video.header.timeStamp, 1765000000u);
        // Keeps the low 32 bits of the millisecond time: 1765000000123 less 410 times 2^32 leaves
        // 4063408763.
        EXPECT_EQ(video.header.word28, static_cast<uint32_t>(1765000000123ull));
        EXPECT_EQ(video.header.frameRate, 30);
        EXPECT_EQ(video.length, static_cast<int>(payload.size()));
        EXPECT_EQ(host.frames[1].header.kindAndFrameType, 1u);
        ASSERT_EQ(host.events.size(), 2u);
        EXPECT_EQ(host.events[0].first, 1);
        EXPECT_EQ(host.events[1].first, 9);
        // The event names the channel by the guids of the context the stream was opened with, not
        // by its number.
        EXPECT_STREQ(host.events[1].second.channelGuid, "channel-guid-2");
        EXPECT_STREQ(host.events[1].second.deviceGuid, "device-guid");
    }
    auto sent = sdk->Sent();
    // Searches the whole list, since the commands sent while connecting are in it too.
    bool live = false;
    for (auto& s : sent)
        live |= s.second.find("\"cmd_play_live_video\", \"channel_id\":2, \"stream_id\":1}") != std::string::npos;
    EXPECT_TRUE(live);
    EXPECT_EQ(QdCloseRealplay(device.get(), channel.get()), 0);
    EXPECT_EQ(sdk->Count("cmd_stop_live_video"), 1);
    EXPECT_EQ(QdDisConnectDevice(device.get()), 0);
}

// The host never closes the stream here, so disconnecting has to send the stop command itself,
// exactly once, and detach the callback.
TEST_F(PeerdockEntries, DisconnectEndsAStreamLeftRunning)
{
    DeviceContext device = CloudDevice("SN0001");
    ChannelContext channel = CloudChannel(1);
    ASSERT_EQ(QdConnectDevice(device.get()), 0);
    ASSERT_EQ(QdOpenRealplay(device.get(), channel.get(), Host::OnData, &host), 0);
    EXPECT_EQ(QdDisConnectDevice(device.get()), 0);
    EXPECT_EQ(sdk->Count("cmd_stop_live_video"), 1);
    // Sent after the disconnect: the host may already have freed what its user pointer refers to,
    // so the frame must not reach it.
    sdk->Frame("SN0001", 1, 1, 5000);
    EXPECT_TRUE(host.frames.empty());

    // A search still waiting for its result is withdrawn as well.
    ASSERT_EQ(QdConnectDevice(device.get()), 0);
    // The fixture's handler does not answer searches, so this one is still pending at the
    // disconnect. The result pushed afterwards matches its device and channel and must still be
    // dropped.
    __tagQdSearchRecordParam search{};
    ASSERT_EQ(QdSearchRecord(device.get(), channel.get(), &search, Host::OnRecords, &host), 0);
    EXPECT_EQ(QdDisConnectDevice(device.get()), 0);
    sdk->Push("{\"type\":\"cmd_start_record_search\",\"device_id\":\"SN0001\",\"channel_id\":1,\"code\":0}");
    EXPECT_TRUE(host.records.empty());
}

TEST(PeerdockConversion, CodecsAndMessages)
{
    // Some codes are translated and the rest pass through. Video 98 becomes 96 and audio 3 becomes
    // 2, an unset 0 falls back to the same 96 and 2, while pairs such as 26 and 32 stay as they
    // are.
    struct Case {
        uint8_t video, audio, wantVideo, wantAudio;
    } cases[] = {{98, 3, 96, 2}, {150, 7, 150, 7}, {26, 32, 26, 32}, {99, 1, 99, 1}, {0, 0, 96, 2}};
    for (const Case& c : cases) {
        __tagNewP2PDataParam frame{};
        // Sets a single flag bit, value 4, which must not show up in the kind field.
        frame.flags = 1 << 2;
        frame.videoCodec = c.video;
        frame.audioCodec = c.audio;
        __tagQdDataParam out;
        P2PImplementNew::ConvertFrame(frame, &out);
        EXPECT_EQ(out.header.videoCodec, c.wantVideo);
        EXPECT_EQ(out.header.audioCodec, c.wantAudio);
        EXPECT_EQ(out.header.kindAndFrameType, 0u);
    }
    // The step is the power of two of the speed: 1/16 is 2^-4 and gives -4, 16/1 gives 4. Text
    // that is no such ratio, like 3/1 or an empty field, counts as normal speed, step 0.
    const std::pair<const char*, int> speeds[] = {{"1/16", -4}, {"1/8", -3}, {"1/4", -2}, {"1/2", -1}, {"1/1", 0},
                                                  {"2/1", 1},   {"4/1", 2},  {"8/1", 3},  {"16/1", 4}, {"3/1", 0},
                                                  {"", 0}};
    for (auto& [text, step] : speeds) {
        char field[8] = {0};
        // Copies at most seven characters into a zeroed field of eight, so the text is always
        // terminated.
        strncpy(field, text, sizeof(field) - 1);
        EXPECT_EQ(P2PImplementNew::SpeedStep(field, sizeof(field)), step) << text;
    }
    char unterminated[8];
    // All eight bytes are filled and no terminator follows, so the parser has to stop at the given
    // size and fall back to step 0.
    memset(unterminated, '1', sizeof(unterminated));
    EXPECT_EQ(P2PImplementNew::SpeedStep(unterminated, sizeof(unterminated)), 0);

    P2PImplementNew object;
    Host host;
    object.SetAlarmCallback(Host::OnEvent, &host);
    // Four messages go in and three events come out: 1, 9 and 10 are passed to the host, 19 is
    // swallowed.
    for (int code : {1, 9, 10, 19}) {
        __tagNewP2PMessageParam message{};
        message.code = code;
        netaccess_p2p::newP2PMessageCallback(&message, &object);
    }
    ASSERT_EQ(host.events.size(), 3u);
    EXPECT_EQ(host.events[0].first, 1);
    EXPECT_EQ(host.events[1].first, 9);
    EXPECT_EQ(host.events[2].first, 10);
    EXPECT_EQ(host.events[2].second.messageType, 10);
}

TEST_F(PeerdockEntries, SearchResultsBecomeHostRecordsAndStayInTheCache)
{
    DeviceContext device = CloudDevice("SN0001");
    ChannelContext channel = CloudChannel(1);
    ASSERT_EQ(QdConnectDevice(device.get()), 0);
    __tagQdSearchRecordParam search{};
    search.startTime = 1000;
    search.stopTime = 5000;
    search.recordMode = static_cast<__enumQdRecordMode>(2);
    // Answers from inside the send, so the result is expected to be with the host by the time the
    // search call returns, and the checks below need no wait.
    sdk->OnSend([this](const std::string& command) {
        if (command == "cmd_start_record_search")
            sdk->Push("{\"type\":\"cmd_start_record_search\",\"device_id\":\"SN0001\",\"channel_id\":1,\"code\":0,"
                      "\"data\":[{\"ST\":1000000,\"ET\":1600000,\"TT\":600000},"
                      "{\"ST\":2000000,\"ET\":2300000,\"TT\":300000}]}");
    });
    ASSERT_EQ(QdSearchRecord(device.get(), channel.get(), &search, Host::OnRecords, &host), 0);
    // After the search the channel's header carries the id of the device it was used with. memcpy
    // reads it without assuming anything about alignment.
    uint32_t owner;
    memcpy(&owner, channel->header.reserved4, sizeof(owner));
    EXPECT_EQ(owner, device->header.id);
    auto sent = sdk->Sent().back().second;
    // The host's record mode 2 is sent as file type 4.
    EXPECT_NE(sent.find("\"file_type\":4"), std::string::npos);
    // The host counts in seconds and the cloud in milliseconds, so 1000 and 5000 go out multiplied
    // by 1000.
    EXPECT_NE(sent.find("\"start_time\":1000000, \"end_time\":5000000}"), std::string::npos);
    ASSERT_EQ(host.records.size(), 1u);
    ASSERT_EQ(host.records[0].size(), 2u);
    const __tagQdRecordElementParam& first = host.records[0][0];
    EXPECT_STREQ(first.ChannelGuid, "channel-guid-1");
    // The way back divides by 1000: 1000000 and 1600000 become 1000 and 1600, the length 600000
    // becomes 600, and the file name is put together from the two times.
    EXPECT_EQ(first.StartTime, 1000u);
    EXPECT_EQ(first.StopTime, 1600u);
    EXPECT_EQ(first.value112, 600u);
    EXPECT_STREQ(first.FileName, "1000_1600.h264");
    EXPECT_EQ(static_cast<int>(first.RecordType), 1);
    EXPECT_STREQ(host.records[0][1].FileName, "2000_2300.h264");

    CRecordFileList* cache = CRecordFileList::GetInstence();
    ASSERT_NE(cache, nullptr);
    // The cache goes by the period searched, 1000 to 5000, not by the files found, the last of
    // which ends at 2300. The end is included, so 5000 hits and 5001 misses.
    __tagQdRecordParam* copy = cache->GetRecordFileList("channel-guid-1", 5000, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->count, 2);
    EXPECT_STREQ(copy->elements[1].FileName, "2000_2300.h264");
    // The caller owns the returned list and frees it here; the entry in the cache stays.
    CRecordFileList::DeleteRecordParam(copy);
    EXPECT_EQ(cache->GetRecordFileList("channel-guid-1", 5001, 0), nullptr);

    // A failed search still answers once, with no records.
    sdk->OnSend([this](const std::string& command) {
        if (command == "cmd_start_record_search")
            sdk->Push("{\"type\":\"cmd_start_record_search\",\"device_id\":\"SN0001\",\"channel_id\":1,\"code\":200}");
    });
    // Another period than before, so this result gets an entry of its own instead of replacing the
    // first.
    search.startTime = 6000;
    search.stopTime = 7000;
    ASSERT_EQ(QdSearchRecord(device.get(), channel.get(), &search, Host::OnRecords, &host), 0);
    ASSERT_EQ(host.records.size(), 2u);
    EXPECT_TRUE(host.records[1].empty());
    // The failed search is cached as well, as an empty list.
    EXPECT_EQ(cache->Size(), 2u);
    EXPECT_EQ(QdDisConnectDevice(device.get()), 0);
}

TEST_F(PeerdockEntries, PlaybackControlCodes)
{
    DeviceContext device = CloudDevice("SN0001");
    ChannelContext channel = CloudChannel(1);
    ASSERT_EQ(QdConnectDevice(device.get()), 0);
    __tagQdPlayBackParam playback{};
    playback.startTime = 1000;
    playback.stopTime = 2000;
    ASSERT_EQ(QdPlaybackRecord(device.get(), channel.get(), &playback, Host::OnData, &host), 0);
    __tagQdPlayBackCtrl control{};
    // The comma expression sets the code before each call; these four need no position.
    for (int code : {1, 2, 3, 9})
        EXPECT_EQ((control.code = code, QdPlaybackCtrl(device.get(), channel.get(), &control)), 0) << code;
    control.code = 5;
    // Code 5 jumps to a position, given here in the host's seconds. The check stops at the time
    // zone, leaving the value after it open.
    control.position.time = 1500;
    EXPECT_EQ(QdPlaybackCtrl(device.get(), channel.get(), &control), 0);
    EXPECT_NE(sdk->Sent().back().second.find("cmd_skip_record_stream\", \"channel_id\":1, \"time_zone\": "),
              std::string::npos);
    // An unknown code is refused, and the playback stays open for the stop that follows.
    control.code = 7;
    EXPECT_EQ(QdPlaybackCtrl(device.get(), channel.get(), &control), -1);
    EXPECT_EQ(QdPlaybackStop(device.get(), channel.get()), 0);
    EXPECT_EQ(sdk->Count("cmd_stop_record_stream"), 1);

    // Download ends with the same stop command as playback, so the count goes from 1 to 2.
    ASSERT_EQ(QdDownloadRecord(device.get(), channel.get(), &playback, Host::OnData, &host), 0);
    EXPECT_EQ(QdDownloadStop(device.get(), channel.get()), 0);
    EXPECT_EQ(sdk->Count("cmd_stop_record_stream"), 2);
    EXPECT_EQ(QdDisConnectDevice(device.get()), 0);
}

// Does not use the fixture, whose SetUp insists on a successful initialisation. With no region
// host in the settings, init must fail before any login is tried.
TEST(PeerdockInit, UnresolvableRegionHostFailsInit)
{
    std::string ini = testing_support::workDir() + "/peerdock-noregion-" + std::to_string(getpid()) + ".ini";
    std::ofstream(ini) << "[cloud]\nplatform_user=wardex\n";
    setenv("WARDEX_CLOUD_INI", ini.c_str(), 1);
    CloudSettings::Reload();
    FakeSdk* sdk = FakeSdk::Install();
    EXPECT_EQ(QdNetAccessInitialize(0), -1);
    EXPECT_EQ(sdk->Login(), "");
    // Cleanup has to succeed after a failed initialisation too.
    EXPECT_EQ(QdNetAccessCleanup(0), 0);
}

}  // namespace

// Works on a local cache, apart from the shared instance the plug-in uses.
TEST(RecordCache, ReplacesOnlyTheSamePeriod)
{
    CRecordFileList cache;
    // Lists and elements come from calloc and the info from new. The test keeps no pointer to
    // them: InputRecordFile takes them over. For a count of 0 the zeroed list leaves its elements
    // null.
    auto entry = [](uint32_t start, uint32_t stop, int count) {
        auto* list = static_cast<__tagQdRecordParam*>(calloc(1, sizeof(__tagQdRecordParam)));
        qd::writeText(list->ChannelGuid, "ch");
        list->count = count;
        if (count > 0)
            list->elements = static_cast<__tagQdRecordElementParam*>(calloc(count, sizeof(__tagQdRecordElementParam)));
        return new netaccess_p2p::p2p_record_info{start, stop, list};
    };
    EXPECT_EQ(cache.InputRecordFile(entry(100, 200, 1)), 0);
    // Same channel and same period, so the list of one is replaced by the list of three and the
    // size stays 1.
    EXPECT_EQ(cache.InputRecordFile(entry(100, 200, 3)), 0);
    EXPECT_EQ(cache.Size(), 1u);
    EXPECT_EQ(cache.InputRecordFile(entry(300, 400, 0)), 0);
    EXPECT_EQ(cache.Size(), 2u);
    __tagQdRecordParam* found = cache.GetRecordFileList("ch", 200, 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->count, 3);
    CRecordFileList::DeleteRecordParam(found);
    // 350 lies within 300 to 400, whose list is empty. An empty list means searched with nothing
    // found, whereas null means the time is not cached.
    found = cache.GetRecordFileList("ch", 350, 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->count, 0);
    EXPECT_EQ(found->elements, nullptr);
    CRecordFileList::DeleteRecordParam(found);
    EXPECT_EQ(cache.GetRecordFileList("other", 150, 0), nullptr);
    // 250 falls in the gap between the periods 100 to 200 and 300 to 400.
    EXPECT_EQ(cache.GetRecordFileList("ch", 250, 0), nullptr);
    // Both delete functions must accept null.
    CRecordFileList::DeleteRecordInfo(nullptr);
    CRecordFileList::DeleteRecordParam(nullptr);
}
