/*
 * Drives CRealPlay and CPlayBack directly against a simulated device on loopback, with a
 * RecordingSink collecting the frames and events they emit. The fixture prepares a clip, a
 * connection record and a recorded-file description; a test adjusts the device settings, starts
 * the device and then opens a channel. Results are checked from both ends: what the sink saw, and
 * the request bytes the device received. Since the channels deliver while the test goes on, tests
 * wait for an event or a frame count before they assert, and close the channel before they check
 * that nothing more was reported.
 */
#include "RecordingSink.h"

#include <CPlayBack.h>
#include <CRealPlay.h>
#include <DeviceSim.h>
#include <TestPaths.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace netaccess_zul;
using devicesim::DeviceSim;
using devicesim::Fault;
using qdzul_test::LogCapture;
using qdzul_test::RecordingSink;

namespace {

// The sink is a member, so it outlives any channel that a test body creates on it.
class StreamChannel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(clip.Load(testing_support::workDir() + "/media/clip_480p.h264"));
        device.SetClip(clip);
        device.Settings().width = 640;
        device.Settings().height = 480;
        std::memset(&record, 0, sizeof(record));
        std::strcpy(record.address, "127.0.0.1");
        std::strcpy(record.userName, "admin");
        record.channel = 2;
        record.streamType = 1;
        std::memset(&file, 0, sizeof(file));
        file.channel = 2;
        file.recordType = 1;
        file.fileNumber = 77;
        file.startTime = 1700000000;
        file.stopTime = 1700000600;
    }
    // Kept out of SetUp so that a test can change the device settings first. The port is known
    // only once the device runs, so it is copied into the record here, before any channel uses
    // that record.
    void Start()
    {
        ASSERT_TRUE(device.Start());
        record.port = device.Port();
    }

    devicesim::H264Clip clip;
    DeviceSim device;
    RecordingSink sink;
    _QD_CLIENTINFO record;
    QD_PLAYBACK_FILE_INFO file;
};

}  // namespace

TEST_F(StreamChannel, LiveSendsDescriptionThenFramesInOrder)
{
    device.Settings().liveFps = 100;
    Start();
    CRealPlay live(&sink);
    live.SetIndexId(5);
    ASSERT_EQ(live.StartRealPlay(&record), 0);
    qdzul_test::SeenEvent running;
    ASSERT_TRUE(sink.WaitEvent(kEventStreamRunning, 60000, &running));
    EXPECT_EQ(running.index, 5);
    EXPECT_EQ(running.framesBefore, 0u) << "the description comes before any frame";
    ASSERT_NE(live.GetStreamInfo(), nullptr);
    EXPECT_EQ(live.GetStreamInfo()->kind, 2);
    EXPECT_EQ(live.GetStreamInfo()->width, 640);
    EXPECT_EQ(live.GetStreamInfo()->height, 480);
    EXPECT_EQ(live.GetStreamInfo()->videoCodec, 96);
    EXPECT_EQ(live.GetStreamInfo()->audioCodec, 2);
    _QD_STREAM_INFO copy{};
    ASSERT_TRUE(live.CopyStreamInfo(copy));
    // Compares the raw bytes, so the copy has to match in all fields and not just in those checked
    // above.
    EXPECT_EQ(0, std::memcmp(&copy, live.GetStreamInfo(), sizeof(copy)));

    const size_t wanted = clip.Units().size() + 5;  // past the end of the clip: it loops
    ASSERT_TRUE(sink.WaitFrames(wanted, 10000));
    live.CloseRealPlay();

    devicesim::ReceivedPacket request;
    ASSERT_TRUE(device.WaitForRequest(0x0102, 100, &request));
    // The body starts with the channel and stream type from the record, 2 and 1.
    EXPECT_EQ(request.body, (std::vector<char>{2, 1, 0, 0}));

    auto frames = sink.Frames();
    // The index wraps with the clip: with N units, frame N must equal unit 0 again. A lost,
    // repeated or swapped frame shifts the sequence and fails the byte comparison.
    for (size_t i = 0; i < wanted; ++i) {
        const auto& unit = clip.Units()[i % clip.Units().size()];
        ASSERT_EQ(frames[i].bytes, unit.bytes) << "frame " << i;
        EXPECT_EQ(frames[i].index, 5);
        EXPECT_EQ(frames[i].info.kind, 0);
        EXPECT_EQ(frames[i].info.rawFrameType, unit.key ? 0 : 1);
        if (i > 0) {
            // Strictly greater, also across the point where the clip starts over.
            EXPECT_GT(frames[i].info.timeStamp, frames[i - 1].info.timeStamp);
        }
    }
    EXPECT_TRUE(clip.Units()[0].key);
    EXPECT_EQ(sink.CountEvents(kEventDisconnected), 0);  // a close is no lost link
}

TEST_F(StreamChannel, StreamInfoCopiesAreWholeWhileTheDescriptionArrives)
{
    Start();
    CRealPlay live(&sink);
    _QD_STREAM_INFO copy{};
    // Before the first start there is no description, and the copy reports that by returning
    // false.
    EXPECT_FALSE(live.CopyStreamInfo(copy));
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    // Polls without a pause while the channel is started and closed, to catch a copy taken halfway
    // through an update. A refused copy is fine; a successful one must already show 640 by 480.
    std::thread reader([&] {
        while (!done.load()) {
            _QD_STREAM_INFO seen{};
            if (live.CopyStreamInfo(seen) && (seen.width != 640 || seen.height != 480))
                ++torn;
        }
    });
    // Restarts the same channel object. The sink keeps its events over the runs, so after run 2
    // the count must be exactly 2.
    for (int run = 1; run <= 3; ++run) {
        ASSERT_EQ(live.StartRealPlay(&record), 0);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (sink.CountEvents(kEventStreamRunning) < run && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(sink.CountEvents(kEventStreamRunning), run);
        live.CloseRealPlay();
    }
    // The reader leaves its loop only on this flag, so it must be set before the join.
    done.store(true);
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

TEST_F(StreamChannel, LiveRefusalAndDeviceCloseGiveTheirEvents)
{
    // The connection itself succeeds, so the start still returns 0; the refusal arrives later as
    // an event, and no running event goes with it.
    device.Settings().liveStatus = 3;
    Start();
    {
        CRealPlay live(&sink);
        ASSERT_EQ(live.StartRealPlay(&record), 0);
        EXPECT_TRUE(sink.WaitEvent(kEventStreamRefused, 60000));
        EXPECT_EQ(sink.CountEvents(kEventStreamRunning), 0);
    }
    // A second device with default settings, because the first one refuses live streams. The
    // record is pointed at its port, and a separate sink keeps the earlier refusal out of the
    // counts.
    DeviceSim accepting;
    accepting.SetClip(clip);
    ASSERT_TRUE(accepting.Start());
    record.port = accepting.Port();
    RecordingSink second;
    CRealPlay live(&second);
    live.SetIndexId(9);
    ASSERT_EQ(live.StartRealPlay(&record), 0);
    ASSERT_TRUE(second.WaitEvent(kEventStreamRunning, 60000));
    accepting.InjectFault(Fault::DropAll);
    qdzul_test::SeenEvent lost;
    ASSERT_TRUE(second.WaitEvent(kEventDisconnected, 60000, &lost));
    EXPECT_EQ(lost.index, 9);
}

TEST_F(StreamChannel, StartFailsWithoutADevice)
{
    CRealPlay live(&sink);
    record.port = 1;  // nothing listens there
    live.SetConnectWaitTime(500);
    EXPECT_EQ(live.StartRealPlay(&record), -1);
}

TEST_F(StreamChannel, PlaybackOptionsGoOutAsTheyShould)
{
    // 100 frames at 10 per second last about ten seconds, so the playback is still running while
    // the controls below are sent.
    device.Settings().playbackFps = 10;
    device.Settings().playbackFrames = 100;
    Start();
    CPlayBack playback(&sink);
    EXPECT_TRUE(playback.IsPlayBack());
    // Controls before the device accepted the start send nothing.
    EXPECT_EQ(playback.PlayBackPause(1), -1);

    ASSERT_EQ(playback.StartPlayBack(&record, &file), 0);
    ASSERT_TRUE(sink.WaitEvent(kEventStreamRunning, 60000));
    EXPECT_TRUE(playback.IsPlayBackReady());

    devicesim::ReceivedPacket start;
    ASSERT_TRUE(device.WaitForRequest(0x0051, 100, &start));
    // Layout checked here: option type at byte 0, value at 20, channel at 24, start and stop time
    // at 28 and 32. In a start the value is the file number.
    ASSERT_EQ(start.body.size(), 52u);
    uint32_t value;
    std::memcpy(&value, start.body.data() + 20, 4);
    EXPECT_EQ(value, 77u);
    EXPECT_EQ(start.body[24], 2);
    uint32_t times[2];
    std::memcpy(times, start.body.data() + 28, 8);
    EXPECT_EQ(times[0], 1700000000u);
    EXPECT_EQ(times[1], 1700000600u);

    // Captureless lambdas convert to plain function pointers, so each control is sent only when
    // the loop reaches its row, not while the table is built.
    struct Case {
        int (*send)(CPlayBack&);
        int result;
        uint16_t type;
        uint32_t value;
    };
    // The speed and frame-reverse values go out as their low byte: 0x1203 becomes 0x03, and 260,
    // which is 0x104, becomes 4. The seek keeps its full value of 70000. The negative speed is
    // refused and sends nothing.
    const Case cases[] = {
        {[](CPlayBack& p) { return p.PlayBackSeek(70000); }, 0, 6, 70000},
        {[](CPlayBack& p) { return p.PlayBackFastForwardSpeed(0x1203); }, 0, 3, 0x03},
        {[](CPlayBack& p) { return p.PlayBackFastReverseSpeed(-1); }, -1, 0, 0},
        {[](CPlayBack& p) { return p.PlayBackFastReverseSpeed(2); }, 0, 2, 2},
        {[](CPlayBack& p) { return p.PlayBackByFrameReverse(260); }, 0, 4, 4},
        {[](CPlayBack& p) { return p.PlayBackByFrame(); }, 0, 5, 0},
        {[](CPlayBack& p) { return p.PlayBackPause(1); }, 0, 8, 0},
        {[](CPlayBack& p) { return p.PlayBackPause(0); }, 0, 7, 0},
    };
    // Counts the 0x0051 requests so far, beginning with the start itself. The first control is
    // therefore request 2, and a refused control must not raise the count.
    int sent = 1;
    for (const Case& c : cases) {
        ASSERT_EQ(c.send(playback), c.result);
        if (c.result != 0)
            continue;
        ++sent;
        devicesim::ReceivedPacket option;
        ASSERT_TRUE(device.WaitForRequest(0x0051, 60000, &option, sent)) << "type " << c.type;
        uint16_t type;
        std::memcpy(&type, option.body.data(), 2);
        std::memcpy(&value, option.body.data() + 20, 4);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(value, c.value) << "type " << c.type;
        EXPECT_EQ(option.body[24], 0) << "only a start carries the file";
    }
    // Closed by its owner: no end event.
    playback.SetStop(true);
    playback.CloseRealPlay();
    // Leaves time for a late end event to arrive before its absence is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(sink.CountEvents(kEventPlaybackEnded), 0);
}

TEST_F(StreamChannel, ControlRepliesAreNotStartRepliesAndARestartIsAccepted)
{
    device.Settings().playbackFps = 10;
    device.Settings().playbackFrames = 1000;
    Start();
    CPlayBack playback(&sink);
    // Each run sends one start, ten seeks and one pause, which makes 12 requests: 12 after the
    // first run and 24 after the second.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(playback.StartPlayBack(&record, &file), 0);
        // Asserted right after the return: with a device that answers, StartPlayBack comes back
        // only once the start has been accepted.
        ASSERT_TRUE(playback.IsPlayBackReady());
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(playback.PlayBackSeek(1000 + i), 0);
        ASSERT_EQ(playback.PlayBackPause(1), 0);
        EXPECT_EQ(playback.LastOptionType(), kOptionPauseOn);
        // Every control answered: a reply taken for a start reply would
        // have sent a second running event.
        ASSERT_TRUE(device.WaitForRequest(0x0051, 60000, nullptr, 12 * run));
        // The device has the requests by now, but its replies may still be on their way to the
        // channel.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(sink.CountEvents(kEventStreamRunning), run);
        playback.SetStop(true);
        playback.CloseRealPlay();
        // Clears the stop mark that was set for the close, before the same object is started
        // again.
        playback.SetStop(false);
    }
}

TEST_F(StreamChannel, PlaybackAndDownloadEndOnceWhenTheDeviceCloses)
{
    device.Settings().playbackFrames = 5;
    Start();
    // Both modes run the same code and differ in the event that ends them. Each pass has its own
    // sink, so the counts start at zero.
    for (bool download : {false, true}) {
        SCOPED_TRACE(download);
        RecordingSink local;
        CPlayBack channel(&local);
        channel.SetIndexId(4);
        if (download)
            channel.SetDownloadType(true);
        ASSERT_EQ(channel.StartPlayBack(&record, &file), 0);
        int endEvent = download ? kEventDownloadEnded : kEventPlaybackEnded;
        qdzul_test::SeenEvent end;
        ASSERT_TRUE(local.WaitEvent(endEvent, 60000, &end));
        EXPECT_EQ(end.index, 4);
        EXPECT_EQ(local.Frames().size(), 5u);
        channel.CloseRealPlay();
        // Closing after the device has already ended the stream must not report the end a second
        // time.
        EXPECT_EQ(local.CountEvents(endEvent), 1);
        EXPECT_EQ(local.CountEvents(download ? kEventPlaybackEnded : kEventDownloadEnded), 0);
    }
    devicesim::ReceivedPacket request;
    ASSERT_TRUE(device.WaitForRequest(0x0052, 100, &request));
    // Little-endian fields: file number 77, then 2 and 1 as 16-bit values, then both times.
    // 1700000000 is 0x6553F100, stored as 00 F1 53 65; the stop time is 600 higher, 0x6553F358.
    const unsigned char expected[16] = {77, 0, 0, 0, 2, 0, 1, 0, 0x00, 0xF1, 0x53, 0x65, 0x58, 0xF3, 0x53, 0x65};
    ASSERT_EQ(request.body.size(), 16u);
    EXPECT_EQ(0, std::memcmp(request.body.data(), expected, 16));
}

TEST_F(StreamChannel, PlaybackStartReturnsEvenWhenTheDeviceIsSilent)
{
    Start();
    device.InjectFault(Fault::Silent);
    LogCapture log;
    CPlayBack playback(&sink);
    auto start = std::chrono::steady_clock::now();
    // A missing answer is not an error for the caller: the start waits for it, logs the time-out
    // and still returns 0. The bound of 2900 ms proves that it did wait.
    EXPECT_EQ(playback.StartPlayBack(&record, &file), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
    EXPECT_TRUE(log.Has("StartPlayBack", "*********Get serial number time out**********\n"));
    playback.SetStop(true);
    playback.CloseRealPlay();
    device.InjectFault(Fault::Resume);
}
