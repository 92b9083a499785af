// Downloads, export files, pictures, playback control and a server's lists.
#include "SdkTestSupport.h"

#include <NalUnits.h>

#include <algorithm>

using namespace sdk_test;

namespace {

// Gathers what a download hands to its callback, so that a test can check it afterwards. The
// callback fills it while the test thread polls done(), so both go through the mutex. Its address
// travels as the callback's user pointer, so it has to outlive the download.
struct Blocks {
    std::mutex mutex;
    std::vector<uint32_t> stamps;
    bool ended = false;
    uint32_t endStamp = 0;
    // Counts any block that comes once the end block has been seen, a second end block included;
    // it stays 0 when the end really is the last thing delivered.
    int afterEnd = 0;

    static int callback(int, __tagQdDataParam* data, void* user)
    {
        auto* blocks = static_cast<Blocks*>(user);
        std::lock_guard<std::mutex> lock(blocks->mutex);
        if (blocks->ended)
            ++blocks->afterEnd;
        // A block with neither data nor length marks the end. Its stamp is kept apart, so
        // stamps.size() stays the plain number of frames.
        if (data->data == nullptr && data->length == 0) {
            blocks->ended = true;
            blocks->endStamp = data->header.timeStamp;
        } else {
            blocks->stamps.push_back(data->header.timeStamp);
        }
        return 0;
    }

    bool done()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return ended;
    }
};

// The number of access units in the clip, which is the number of blocks a whole download of it
// must deliver. The file is read and split again at each call.
int clipFrames()
{
    return static_cast<int>(display_test::accessUnits(display_test::readFile(clipPath()), false).size());
}

} // namespace

// Downloads ten seconds over the server route and checks each block's stamp. The callback is set
// between QdSdkDownload and QdSdkStartDownload, so that the first block already finds it.
TEST(SdkDownload, BlocksAreStampedInSecondsFromTheStartAndEndWithTheStopTime)
{
    SdkRun sdk;
    std::vector<__tagQdDeviceParam> devices = {serverRecord(), deviceRecord(13, 201, "10.0.3.1")};
    int connection = QdSdkConnectDevice(devices.data(), 2);
    ASSERT_EQ(0, QdSdkLoginDevice(connection));
    __tagQdChannelParam channel = channelRecord("ch-d1");
    __tagQdPlayBackParam range = playbackRecord(1700000000, 1700000010);
    Blocks blocks;
    int download = QdSdkDownload(connection, &channel, &range);
    ASSERT_GT(download, 0);
    QdSdkSetDownloadCallback(download, &Blocks::callback, &blocks);
    ASSERT_EQ(0, QdSdkStartDownload(download));
    ASSERT_TRUE(eventually([&] { return blocks.done(); }));
    QdSdkStopDownload(download);
    QdSdkDisConnectDevice(connection);

    // Taken only after the download is stopped and the connection is gone, so no callback has to
    // wait on this mutex during the stop.
    std::lock_guard<std::mutex> lock(blocks.mutex);
    // One block for each access unit. The stamps are whole seconds by integer division: frames 0
    // to 24 carry 1700000000, and frame 25 is the first with 1700000001.
    ASSERT_EQ(static_cast<size_t>(clipFrames()), blocks.stamps.size());
    // 25 frames a second: frame n at start + n / 25, whatever the clock said.
    for (size_t n = 0; n < blocks.stamps.size(); ++n)
        EXPECT_EQ(1700000000u + n / 25, blocks.stamps[n]) << n;
    // The end block carries the stop time that was asked for, not the stamp of the last frame.
    EXPECT_EQ(1700000010u, blocks.endStamp);
    EXPECT_EQ(0, blocks.afterEnd);
}

// Asks for a range that starts inside one recorded file and stops inside the next, then checks the
// order of the plug-in calls, the files they ask for and where the frames are cut.
TEST(SdkDownload, DeviceRangeIsDownloadedFileByFileEachSearchedFirst)
{
    SdkRun sdk;
    TestPluginControl& plugin = sdk.plugin(TestRoute::Device);
    // Files as long as the clip, so that each one's download is whole.
    const uint32_t t = 1700000000;
    // The clip's length in whole seconds at 25 frames a second; the division drops a last partial
    // second.
    const uint32_t d = static_cast<uint32_t>(clipFrames() / 25);
    // With d at 2 or more, d / 2 is at least 1, so the range below really starts after the first
    // file's first second.
    ASSERT_GE(d, 2u);
    // Three files back to back, with inclusive stop times. For d = 4 they cover t to t + 3, t + 4
    // to t + 7 and t + 8 to t + 11, and the range asked for is t + 2 to t + 6, so the third file
    // must not be fetched.
    plugin.setRecords({recordElement("ch-d2", t, t + d - 1), recordElement("ch-d2", t + d, t + 2 * d - 1),
                       recordElement("ch-d2", t + 2 * d, t + 3 * d - 1)},
                      When::Inside);
    __tagQdDeviceParam camera = deviceRecord(13, 201, "10.0.3.2");
    int connection = QdSdkConnectDevice(&camera, 1);
    QdSdkLoginDevice(connection);
    __tagQdChannelParam channel = channelRecord("ch-d2");
    // From the middle of the first file to the middle of the second.
    __tagQdPlayBackParam range = playbackRecord(t + d / 2, t + d + d / 2);
    Blocks blocks;
    int download = QdSdkDownload(connection, &channel, &range);
    QdSdkSetDownloadCallback(download, &Blocks::callback, &blocks);
    ASSERT_EQ(0, QdSdkStartDownload(download));
    ASSERT_TRUE(eventually([&] { return blocks.done(); }));
    QdSdkStopDownload(download);
    QdSdkDisConnectDevice(connection);

    std::vector<PluginCall> calls = plugin.calls();
    // Keeps only the search and download calls, so connecting and logging in do not disturb the
    // comparison of the order.
    std::vector<std::string> names = entries(calls, [](const PluginCall& c) {
        return c.entry == "QdSearchRecord" || c.entry == "QdDownloadRecord" || c.entry == "QdDownloadStop";
    });
    // One search comes on its own, then each of the two files brings a search, a download and a
    // stop. The first file's stop comes before the second file's search, so the two downloads
    // never overlap.
    EXPECT_EQ((std::vector<std::string>{"QdSearchRecord", "QdSearchRecord", "QdDownloadRecord", "QdDownloadStop",
                                        "QdSearchRecord", "QdDownloadRecord", "QdDownloadStop"}),
              names);
    std::vector<std::pair<uint32_t, uint32_t>> downloads;
    for (const PluginCall& call : calls) {
        if (call.entry == "QdDownloadRecord")
            downloads.emplace_back(call.start, call.stop);
    }
    // The plug-in is asked for each file whole, although the range begins and ends in the middle
    // of one; the cut shows only in the blocks that reach the callback.
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{t, t + d - 1}, {t + d, t + 2 * d - 1}}), downloads);
    // Each file sends the clip from its first frame: the range keeps the
    // first file's frames from the key frame at or before its start and
    // the second file's up to the end of its stop second.
    const auto units = display_test::accessUnits(display_test::readFile(clipPath()), false);
    // Starts at the first frame of the range's start second (frame 50 for d = 4) and steps back to
    // the nearest key frame, because H.264 cannot be decoded from a frame that depends on earlier
    // ones. Frame 0 is the limit when none is found.
    size_t key = (d / 2) * 25;
    while (key > 0 && !videobitstream::isKeyFrame(units[key].data(), units[key].size(), videobitstream::Codec::H264))
        --key;
    const size_t frames = units.size();
    // The stop second counts in full, hence the + 1: for d = 4 the second file gives (2 + 1) * 25
    // = 75 frames, numbers 0 to 74.
    const size_t secondFile = std::min(frames, static_cast<size_t>(d / 2 + 1) * 25);
    std::lock_guard<std::mutex> lock(blocks.mutex);
    // With a clip of 100 frames and a key frame at 50, the first file gives 50 blocks and the
    // second 75, so 125 in all.
    ASSERT_EQ(frames - key + secondFile, blocks.stamps.size());
    // This can lie before the start asked for: a key frame at 40 would give t + 1 where the range
    // begins at t + 2.
    EXPECT_EQ(t + key / 25, blocks.stamps.front());
    // The block right after the first file's share is the second file's first frame, and its stamp
    // counts from that file's own start.
    EXPECT_EQ(t + d, blocks.stamps[frames - key]);
    EXPECT_EQ(t + d + d / 2, blocks.stamps.back());
    EXPECT_EQ(t + d + d / 2, blocks.endStamp);
}

// The listing promises 600 seconds, but the plug-in sends only the clip. The shortfall must show
// as a Closed event, because an end block would tell the caller that the download is complete.
TEST(SdkDownload, ADeviceFileCutShortEndsWithAClosedEventAndNoEndBlock)
{
    SdkRun sdk;
    TestPluginControl& plugin = sdk.plugin(TestRoute::Device);
    // The file is listed far longer than the clip its download sends.
    const uint32_t t = 1700000000;
    plugin.setRecords({recordElement("ch-d4", t, t + 600)}, When::Inside);
    EventLog events;
    __tagQdDeviceParam camera = deviceRecord(13, 201, "10.0.3.4");
    int connection = QdSdkConnectDevice(&camera, 1);
    QdSdkSetEventCallback(connection, &EventLog::callback, &events);
    QdSdkLoginDevice(connection);
    __tagQdChannelParam channel = channelRecord("ch-d4");
    __tagQdPlayBackParam range = playbackRecord(t, t + 600);
    Blocks blocks;
    int download = QdSdkDownload(connection, &channel, &range);
    QdSdkSetDownloadCallback(download, &Blocks::callback, &blocks);
    ASSERT_EQ(0, QdSdkStartDownload(download));
    // There is no end block to poll for here, so the event is what tells the test that the
    // download is over.
    EXPECT_TRUE(events.waitFor(qd::stream_event::Closed));
    QdSdkStopDownload(download);
    QdSdkDisConnectDevice(connection);
    EXPECT_FALSE(blocks.done()) << "no end block for a cut-off file";
    std::lock_guard<std::mutex> lock(blocks.mutex);
    // The frames that did arrive are still handed over, every one of them.
    EXPECT_EQ(static_cast<size_t>(clipFrames()), blocks.stamps.size());
}

// QdSdkStartDownload returns 0 even though the plug-in refuses the download, so a caller learns of
// the refusal from the StartFailed event and not from the return value.
TEST(SdkDownload, RefusedDownloadReportsAFailure)
{
    SdkRun sdk;
    sdk.plugin(TestRoute::Server).setResult("QdDownloadRecord", -1);
    EventLog events;
    __tagQdDeviceParam server = serverRecord();
    int connection = QdSdkConnectDevice(&server, 1);
    QdSdkSetEventCallback(connection, &EventLog::callback, &events);
    QdSdkLoginDevice(connection);
    __tagQdChannelParam channel = channelRecord("ch-d3");
    __tagQdPlayBackParam range = playbackRecord(1700000000, 1700000010);
    Blocks blocks;
    int download = QdSdkDownload(connection, &channel, &range);
    QdSdkSetDownloadCallback(download, &Blocks::callback, &blocks);
    EXPECT_EQ(0, QdSdkStartDownload(download));
    EXPECT_TRUE(events.waitFor(qd::stream_event::StartFailed));
    QdSdkStopDownload(download);
    QdSdkDisConnectDevice(connection);
    EXPECT_FALSE(blocks.done());
    // A piece download names its piece.
    __tagQdPlayBackParam piece = playbackRecord(0, 0, QD_SEARCH_MODE_BY_FILE);
    EXPECT_EQ(-1, QdSdkDownload(connection, &channel, &piece));
}

// Feeds five frames and an end block into an export file, then reads from the display's call log
// how they were timed and how the file was closed.
TEST(SdkExportFile, FramesAreTimedByTheirCount)
{
    SdkRun sdk;
    __tagQdExportRecordParam record;
    qd::zeroFill(record);
    qd::writeText(record.path, testing_support::workDir() + "/export_timing.mov");
    record.fileType = 3;
    int file = QdSdkCreateRecord(&record);
    ASSERT_GT(file, 0);
    std::unique_ptr<display_test::Clip> clip = display_test::loadClip("clip_480p.h264", 96, 640, 480);
    for (size_t i = 0; i < 5; ++i) {
        // Copies the frame's record so that its stamp can be changed without touching the clip.
        // The data pointer is copied too, so the bytes still belong to the clip.
        __tagQdDataParam frame = *clip->frame(i);
        // All five frames get the same stamp, so the spacing checked below can come only from
        // their count: 1000 / 25 = 40 ms, which puts frame 4 at 160.
        frame.header.timeStamp = 1700000000; // a block as a download hands it: seconds
        EXPECT_EQ(0, QdSdkInputRecordData(file, &frame));
    }
    __tagQdDataParam end;
    qd::zeroFill(end);
    // The zeroed block has the form of a download's end block, no data and no length. It is
    // accepted, but adds no sixth stamp to the list below.
    EXPECT_EQ(0, QdSdkInputRecordData(file, &end));
    EXPECT_EQ(0, QdSdkCloseRecord(file));
    // The handle is dead once the record is closed, even for a valid frame.
    EXPECT_EQ(-1, QdSdkInputRecordData(file, clip->frame(5)));

    std::vector<DisplayCall> calls = sdk.display()->calls();
    std::vector<int> stamps;
    for (const DisplayCall& call : calls) {
        if (call.entry == "QdCreateRecordObject") {
            EXPECT_EQ(1, call.value) << "the first frame was left in the slot";
        }
        if (call.entry == "QdInputRecordData")
            stamps.push_back(call.value);
    }
    EXPECT_EQ((std::vector<int>{0, 40, 80, 120, 160}), stamps);
    std::vector<std::string> names = displayEntries(calls);
    EXPECT_EQ("FreeCodecContext", names.back());
    // The record object is closed before the codec context is freed, and the context is the last
    // thing to go.
    EXPECT_EQ("QdCloseRecordObject", names[names.size() - 2]);

    qd::writeText(record.path, testing_support::workDir() + "/no/such/folder/export.mov");
    // A folder that does not exist is reported when the record is created, before any frame is
    // fed.
    EXPECT_EQ(-1, QdSdkCreateRecord(&record));
    qd::writeText(record.path, "");
    EXPECT_EQ(-1, QdSdkCreateRecord(&record));
}

// The size field works both ways: the caller puts in the room of its buffer and reads back how
// much was filled. Both picture calls must cut a larger picture to that room.
TEST(SdkTransfer, PictureSizesNeverExceedTheRoomGiven)
{
    SdkRun sdk;
    TestPluginControl& plugin = sdk.plugin(TestRoute::Server);
    // The 64 bytes and the size of 100000 are both larger than the 32 and 16 bytes of room offered
    // below.
    plugin.setPicture(std::vector<uint8_t>(64, 0xab), 100000);
    __tagQdDeviceParam server = serverRecord();
    int connection = QdSdkConnectDevice(&server, 1);
    QdSdkLoginDevice(connection);
    std::vector<uint8_t> buffer(32);
    __tagQdRecordElementParam element = recordElement("ch-p", 1700000000, 1700000100);
    element.PictureInfo.PictureData = buffer.data();
    element.PictureInfo.PictureSize = static_cast<int32_t>(buffer.size());
    EXPECT_EQ(0, QdSdkDownloadPicture2(connection, &element, 1));
    EXPECT_EQ(32, element.PictureInfo.PictureSize);
    // The last byte of the buffer is checked too, so the 32 reported was really written.
    EXPECT_EQ(0xab, buffer[31]);

    std::vector<uint8_t> image(16);
    __tagQdEMapInfo map;
    qd::zeroFill(map);
    map.imageData = image.data();
    map.imageSize = 16;
    EXPECT_EQ(0, QdSdkDownloadEMapPicture(connection, &map, 1));
    EXPECT_EQ(16, map.imageSize);
    QdSdkDisConnectDevice(connection);
    // Pictures travel on contexts of their own.
    int connects = 0;
    for (const PluginCall& call : plugin.calls())
        connects += call.entry == "QdConnectDevice" ? 1 : 0;
    // The connection's own connect plus one for each of the two picture calls.
    EXPECT_EQ(3, connects);
}

// Plays 50 frames, then seeks three times with controls that match the playback less and less, and
// checks through the position callback that playing goes on from the new time.
TEST(SdkTransfer, PlaybackControlFindsItsStreamAndSeekMovesThePosition)
{
    SdkRun sdk;
    sdk.display()->setReportPositions(true);
    TestPluginControl& plugin = sdk.plugin(TestRoute::Server);
    plugin.setPace(0);
    plugin.setFrameLimit(50);
    std::vector<__tagQdDeviceParam> devices = {serverRecord(), deviceRecord(13, 201, "10.0.3.4")};
    int connection = QdSdkConnectDevice(devices.data(), 2);
    QdSdkLoginDevice(connection);
    __tagQdChannelParam channel = channelRecord("ch-pb");
    __tagQdPlayBackParam playback = playbackRecord(1700000000, 1700086400);
    int stream = QdSdkPlayback(connection, &channel, &playback);
    // Gathers the times the position callback reports, under a mutex because the test thread polls
    // size() meanwhile.
    struct Positions {
        std::mutex mutex;
        std::vector<uint32_t> times;
        static int callback(__tagQdPositionParam* position, void* user)
        {
            auto* p = static_cast<Positions*>(user);
            std::lock_guard<std::mutex> lock(p->mutex);
            p->times.push_back(position->time);
            return 0;
        }
        size_t size()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return times.size();
        }
    } positions;
    QdSdkSetPlayerPositionCallback(stream, &Positions::callback, &positions);
    ASSERT_EQ(0, QdSdkStartPlayback(stream));
    // The frame limit makes the count settle at exactly 50, so nothing is still on its way when
    // the positions are checked and cleared.
    ASSERT_TRUE(eventually([&] { return positions.size() == 50; }));
    {
        std::lock_guard<std::mutex> lock(positions.mutex);
        EXPECT_EQ(1700000000u, positions.times.front());
        EXPECT_EQ(1700000001u, positions.times[25]);
        // Fifty frames last two seconds at 25 a second: frames 0 to 24 report the start, frames 25
        // to 49 one second later.
        EXPECT_EQ(1700000001u, positions.times.back());
        // Cleared before the seeks, so that whatever is found later was reported after them. The
        // lock ends with this block, since the callback needs it again.
        positions.times.clear();
    }
    __tagQdPlayBackCtrl control;
    qd::zeroFill(control);
    qd::writeText(control.playbackId, "playback-guid");
    control.code = qd::playback_ctrl::Seek;
    control.position.time = 1700005000;
    EXPECT_EQ(0, QdSdkPlaybackControl(connection, devices.data(), 2, &channel, &control));
    qd::writeText(control.playbackId, "another");
    EXPECT_EQ(0, QdSdkPlaybackControl(connection, devices.data(), 2, &channel, &control)) << "found by channel";
    __tagQdChannelParam other = channelRecord("ch-other");
    // Neither the id nor the channel fits now; the control still reaches the stream because it is
    // the only playback on the connection.
    EXPECT_EQ(0, QdSdkPlaybackControl(connection, devices.data(), 2, &other, &control)) << "the only playback";
    // Every seek drops what the display holds of the position left.
    int displaySeeks = 0;
    for (const DisplayCall& call : sdk.display()->calls())
        displaySeeks += call.entry == "QdPlayerCtrl" && call.value == qd::playback_ctrl::Seek ? 1 : 0;
    EXPECT_EQ(3, displaySeeks);
    ASSERT_TRUE(eventually([&] { return positions.size() >= 10; }));
    {
        std::lock_guard<std::mutex> lock(positions.mutex);
        EXPECT_GE(positions.times.front(), 1700005000u);
        // The 50 frames sent after a seek last two seconds, so ten seconds leaves room while still
        // ruling out positions far from the target.
        EXPECT_LT(positions.times.back(), 1700005010u);
    }
    QdSdkStopPlayback(stream);
    // With the playback stopped, even the fallback to the only playback finds nothing.
    EXPECT_EQ(-1, QdSdkPlaybackControl(connection, devices.data(), 2, &channel, &control)) << "no playback left";
    QdSdkDisConnectDevice(connection);
}

// A seek on the device route first searches the device's record list, and
// the device goes on sending the position left meanwhile: what it sent then
// reaches the display before the display drops what it holds, so no
// picture of the old position (a key frame among those) follows the seek.
TEST(SdkTransfer, DeviceSeekDropsWhatCameDuringItsSearch)
{
    SdkRun sdk;
    TestPluginControl& plugin = sdk.plugin(TestRoute::Device);
    plugin.setPace(0);
    // A small limit, so that the number of frames fed before the seek comes to rest at a known
    // value.
    plugin.setFrameLimit(5);
    // One file of an hour that holds both the playback's start and the seek's target.
    plugin.setRecords({recordElement("ch-sk", 1700000000, 1700003600)}, When::Inside);
    __tagQdDeviceParam camera = deviceRecord(13, 201, "10.0.3.9");
    __tagQdChannelParam channel = channelRecord("ch-sk");
    int connection = QdSdkConnectDevice(&camera, 1);
    QdSdkLoginDevice(connection);
    __tagQdPlayBackParam playback = playbackRecord(1700000100, 1700086500);
    int stream = QdSdkPlayback(connection, &channel, &playback);
    ASSERT_EQ(0, QdSdkStartPlayback(stream));
    // Frames fed to the display before its first seek.
    auto fedBeforeSeek = [&] {
        int fed = 0;
        // The log is in call order, so the count stops at the first seek; while none is logged, it
        // covers every frame fed so far.
        for (const DisplayCall& call : sdk.display()->calls()) {
            if (call.entry == "QdPlayerCtrl" && call.value == qd::playback_ctrl::Seek)
                break;
            fed += call.entry == "QdInputData" ? 1 : 0;
        }
        return fed;
    };
    ASSERT_TRUE(eventually([&] { return fedBeforeSeek() == 5; }));
    // Turned on only after the first five frames have arrived, so that a frame fed during a search
    // can come only from the seek's own search.
    plugin.setResult("QdSearchRecord.feedsPlayback", 1);
    __tagQdPlayBackCtrl control;
    qd::zeroFill(control);
    qd::writeText(control.playbackId, "playback-guid");
    control.code = qd::playback_ctrl::Seek;
    control.position.time = 1700002000;
    EXPECT_EQ(0, QdSdkPlaybackControl(connection, &camera, 1, &channel, &control));
    plugin.setResult("QdSearchRecord.feedsPlayback", 0);
    // Five frames from the start and one from the search. If the display were told to seek before
    // the search, the sixth would come after it and the count would stay at 5.
    EXPECT_EQ(6, fedBeforeSeek());
    QdSdkStopPlayback(stream);
    QdSdkDisConnectDevice(connection);
}

// Checks a list delivered through the callback, an answer that arrives after the disconnect, and a
// request made without a callback.
TEST(SdkTransfer, ServerListsComeThroughTheResultCallback)
{
    SdkRun sdk;
    TestPluginControl& plugin = sdk.plugin(TestRoute::Server);
    ServerContent content;
    content.devices = {deviceRecord(13, 201, "10.0.3.5", "dev-a"), deviceRecord(13, 102, "10.0.3.6", "dev-b")};
    content.channels = {channelRecord("ch-a1"), channelRecord("ch-a2"), channelRecord("ch-b1")};
    plugin.setServerContent(content, When::Later);
    __tagQdDeviceParam server = serverRecord();
    int connection = QdSdkConnectDevice(&server, 1);
    ASSERT_EQ(0, QdSdkLoginDevice(connection));
    // Keeps the last answer's type and counts, and how many answers came.
    struct Lists {
        std::mutex mutex;
        int calls = 0;
        int devices = 0;
        int channels = 0;
        int type = 0;
        static int callback(__tagQdDeviceOperResult result, __tagQdCallbackData* data, void* user)
        {
            auto* l = static_cast<Lists*>(user);
            std::lock_guard<std::mutex> lock(l->mutex);
            ++l->calls;
            l->type = result.requestType;
            l->devices = data->count;
            l->channels = data->count2;
            return 0;
        }
        int count()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return calls;
        }
    } lists;
    EXPECT_EQ(0, QdSdkGetDeviceParam(connection, dev_req_get_user_device_info, &Lists::callback, &lists));
    // count() takes the mutex the callback wrote under, so once it returns 1 the other fields can
    // be read here as that call left them.
    ASSERT_TRUE(eventually([&] { return lists.count() == 1; }));
    EXPECT_EQ(2, lists.devices);
    EXPECT_EQ(3, lists.channels);
    EXPECT_EQ(dev_req_get_user_device_info, lists.type);

    // An answer that comes after the disconnect reaches nobody.
    Lists late;
    EXPECT_EQ(0, QdSdkGetServerParam(connection, dev_req_get_server_info, &Lists::callback, &late));
    QdSdkDisConnectDevice(connection);
    // That nothing happens cannot be polled for, so the test gives a late answer time to show up
    // before it checks the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(0, late.count());

    __tagQdDeviceParam camera = deviceRecord(13, 201, "10.0.3.7");
    int device = QdSdkConnectDevice(&camera, 1);
    __tagQdDeviceNetParam net;
    qd::zeroFill(net);
    // No callback is passed, so the answer has to be in net when the call returns.
    EXPECT_EQ(0, QdSdkGetNetParam(device, dev_req_get_net_param, &net, 1, nullptr, nullptr));
    EXPECT_EQ(8554, net.port2);
    QdSdkDisConnectDevice(device);
}

// A PTZ command must carry the same plug-in channel as the live stream opened for that camera
// channel, which is read from the plug-in's call log.
TEST(SdkTransfer, PtzTravelsOverTheChannelsLiveStream)
{
    SdkRun sdk;
    TestPluginControl& plugin = sdk.plugin(TestRoute::Device);
    __tagQdDeviceParam camera = deviceRecord(13, 201, "10.0.3.8");
    int connection = QdSdkConnectDevice(&camera, 1);
    QdSdkLoginDevice(connection);
    __tagQdChannelParam channel = channelRecord("ch-ptz");
    int stream = QdSdkRealplay(connection, &channel);
    QdSdkStartRealplay(stream);
    __tagQdPtzParam ptz{1, 13, 0};
    EXPECT_EQ(0, QdSdkPtzControl(connection, &camera, 1, &channel, &ptz));
    // The two start values differ, so the comparison at the end fails if neither call was logged.
    uint32_t liveChannel = 0;
    uint32_t ptzChannel = 1;
    for (const PluginCall& call : plugin.calls()) {
        if (call.entry == "QdOpenRealplay")
            liveChannel = call.channel;
        if (call.entry == "QdPtzControl") {
            ptzChannel = call.channel;
            // The 13 is the second value of ptz above, passed on unchanged.
            EXPECT_EQ(13, call.type);
        }
    }
    EXPECT_EQ(liveChannel, ptzChannel);
    QdSdkStopRealplay(stream);
    QdSdkDisConnectDevice(connection);
}
