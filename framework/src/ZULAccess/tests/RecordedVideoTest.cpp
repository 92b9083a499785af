// Recorded video through the plug-in: the search result, playback from a
// time, chaining, seek and speed, download with its end mark, PTZ, and the
// file lists of two devices.
#include "HostTestSupport.h"

#include <QDZULAccess.h>

#include <cstdlib>

using namespace zul_test;
using zul_host::ChannelContext;
using zul_host::DataLog;
using zul_host::RecordSink;

namespace {

// Host time (UTC) of the files; the device keeps its own wall-clock time,
// UTC+8 under the zone of these tests.
constexpr uint32_t kT0 = 1700000000;
// 28800 seconds: kT0 is 1700000000 for the host and 1700028800 on the device's clock.
constexpr uint32_t kEast8 = 8 * 3600;

// Takes start and stop in host time and stores them in device time, so the tests can state all
// times as the host sees them. The further value carries the file number in its low bits, for
// example 0xBEEF0002 for file 2, so a search result shows which file it came from.
devicesim::Recording recording(uint32_t number, uint32_t start, uint32_t stop, uint16_t type, int frames,
                               uint8_t channel = 0)
{
    devicesim::Recording file;
    file.channel = channel;
    file.recordType = type;
    file.fileNumber = number;
    file.start = start + kEast8;
    file.stop = stop + kEast8;
    file.further = 0xBEEF0000u + number;
    file.name = "file" + std::to_string(number) + ".h264";
    file.frames = frames;
    return file;
}

// Fields that are not set stay zero. The mode is an int so that it can be a plain default
// argument, and is cast to the enum here.
__tagQdSearchRecordParam searchRequest(uint32_t start, uint32_t stop, int mode = QD_RECORD_MODE_NORMAL)
{
    __tagQdSearchRecordParam search;
    qd::zeroFill(search);
    search.startTime = start;
    search.stopTime = stop;
    search.recordMode = static_cast<__enumQdRecordMode>(mode);
    return search;
}

// Playback passes only a start and leaves the stop at 0; a download needs both, and they must
// match a file exactly.
__tagQdPlayBackParam playbackRequest(uint32_t start, uint32_t stop = 0)
{
    __tagQdPlayBackParam request;
    qd::zeroFill(request);
    request.startTime = start;
    request.stopTime = stop;
    return request;
}

// One builder for all controls: Speed uses the text, Seek uses the position in host time, and the
// others need only the code.
__tagQdPlayBackCtrl control(int code, const char* speed = "", uint32_t position = 0)
{
    __tagQdPlayBackCtrl ctrl;
    qd::zeroFill(ctrl);
    ctrl.code = code;
    qd::writeText(ctrl.speed, speed);
    ctrl.position.time = position;
    return ctrl;
}

// Playback starts the device received: (file number, start offset).
std::vector<std::pair<uint32_t, uint32_t>> playbackStarts(const devicesim::DeviceSim& device)
{
    std::vector<std::pair<uint32_t, uint32_t>> starts;
    for (const devicesim::ReceivedPacket& packet : requests(device, kPlaybackRequest)) {
        // Starts, speeds and seeks share one request code, so the option type has to be checked
        // first. Bytes 20 to 23 hold the file number in a start but the value itself in a speed or
        // seek request.
        if (readAt<uint16_t>(packet.body, 0) == kOptionStart)
            starts.emplace_back(readAt<uint32_t>(packet.body, 20), readAt<uint32_t>(packet.body, 28));
    }
    return starts;
}

// Collects the values of the requests of one option type in the order they arrived, so back() is
// the latest and a growing size shows a new one.
std::vector<uint32_t> playbackOptions(const devicesim::DeviceSim& device, uint16_t type)
{
    std::vector<uint32_t> values;
    for (const devicesim::ReceivedPacket& packet : requests(device, kPlaybackRequest)) {
        if (readAt<uint16_t>(packet.body, 0) == type)
            values.push_back(readAt<uint32_t>(packet.body, 20));
    }
    return values;
}

// Three files of one minute with gaps of one minute between them: 0 to 60, 120 to 180 and 240 to
// 300 seconds after kT0, five frames each. The tests search first, because playback looks up its
// file in the list that the last successful search left for the channel.
class RecordedVideo : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The conversion between host and device time depends on the process's zone, so it is set
        // before the login and the first search. tzset makes the C library take over the changed
        // variable.
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
        ASSERT_TRUE(sim.started);
        // The record types 2, 1 and 5 differ on purpose: the search test expects them as normal,
        // alarm and normal.
        sim.device.AddRecording(recording(1, kT0, kT0 + 60, 2, 5));
        sim.device.AddRecording(recording(2, kT0 + 120, kT0 + 180, 1, 5));
        sim.device.AddRecording(recording(3, kT0 + 240, kT0 + 300, 5, 5));
        ASSERT_EQ(host.Open(), 0);
    }
    void TearDown() override
    {
        // Ends a playback that a test left running, before the channel and the log it writes to
        // are destroyed. The result is ignored, as without a playback it is -1.
        plugin().QdPlaybackStop(host.Context(), channel.get());
        host.Close();
        // POSIX counts this offset westward, so CST-8 is UTC+8 as well.
        setenv("TZ", "CST-8", 1);
        tzset();
    }
    // The default range of an hour on either side of kT0 covers the three files of the fixture.
    // The return value is the one the sink's callback gives: 7 for the fixture's sink, so a 7 also
    // proves that the callback ran.
    int search(uint32_t start = kT0 - 3600, uint32_t stop = kT0 + 3600, RecordSink* sink = nullptr,
               int mode = QD_RECORD_MODE_NORMAL)
    {
        __tagQdSearchRecordParam request = searchRequest(start, stop, mode);
        RecordSink* target = sink != nullptr ? sink : &records;
        return plugin().QdSearchRecord(host.Context(), channel.get(), &request, &RecordSink::Callback, target);
    }
    int play(uint32_t start)
    {
        __tagQdPlayBackParam request = playbackRequest(start);
        return plugin().QdPlaybackRecord(host.Context(), channel.get(), &request, &DataLog::Callback, &frames);
    }
    // Takes the record by value because the plug-in wants a pointer, and the result of control()
    // is a temporary whose address cannot be taken.
    int ctrl(__tagQdPlayBackCtrl value) { return plugin().QdPlaybackCtrl(host.Context(), channel.get(), &value); }
    // The playback runs while a control it takes (single frame) is accepted.
    bool playing() { return ctrl(control(qd::playback_ctrl::SingleFrame)) == 0; }

    // The device sends recordings at their own rate, so it always reads
    // the controls that come while the pacer holds the stream back.
    static devicesim::DeviceSettings PacedDevice()
    {
        devicesim::DeviceSettings settings = SimDevice::Synthetic();
        settings.playbackFps = 25;
        return settings;
    }

    // The order of the members matters: the host needs the port of the running device. They are
    // destroyed in reverse, so the device goes last.
    SimDevice sim{PacedDevice()};
    zul_host::HostDevice host{sim.Record("rec-device")};
    ChannelContext channel = zul_host::channelContext(zul_host::channelRecord("rec-channel", 0));
    RecordSink records{7};
    DataLog frames;
};

}  // namespace

// Checks both directions of the time conversion: the request must carry device time, and the
// elements must come back in host time.
TEST_F(RecordedVideo, SearchHandsOneElementPerFileInHostTime)
{
    ASSERT_EQ(search(), 7);  // the record callback's result
    devicesim::ReceivedPacket request = requests(sim.device, kRecordSearch).back();
    EXPECT_EQ(readAt<uint16_t>(request.body, 2), 2);  // normal records
    // 1700000000 - 3600 + 28800 = 1700025200, the start of the range on the device's clock.
    EXPECT_EQ(readAt<uint32_t>(request.body, 12), kT0 - 3600 + kEast8);
    EXPECT_EQ(readAt<uint32_t>(request.body, 16), kT0 + 3600 + kEast8);

    std::vector<RecordSink::Result> results = records.Results();
    ASSERT_EQ(results.size(), 1u);
    const RecordSink::Result& result = results.front();
    EXPECT_EQ(qd::readText(result.list.ChannelGuid), "rec-channel");
    EXPECT_EQ(result.list.flag, 1);
    ASSERT_EQ(result.list.count, 3);
    const int modes[] = {QD_RECORD_MODE_NORMAL, QD_RECORD_MODE_ALARM, QD_RECORD_MODE_NORMAL};
    for (int i = 0; i < 3; ++i) {
        const __tagQdRecordElementParam& element = result.elements[static_cast<size_t>(i)];
        // The element is checked through byte offsets and not through its fields, because the
        // position of each value is part of what the host relies on. Two texts of 48 bytes come
        // first, then five values of 4 bytes from 96 to 115, then the name of 128 bytes at 116.
        const auto* bytes = reinterpret_cast<const uint8_t*>(&element);
        EXPECT_EQ(qd::readText(reinterpret_cast<const char*>(bytes), 48), "rec-channel");
        EXPECT_EQ(qd::readText(reinterpret_cast<const char*>(bytes + 48), 48), "rec-channel");
        uint32_t value = 0;
        // Copied instead of read through a cast pointer, which would break the aliasing rules.
        std::memcpy(&value, bytes + 96, 4);
        EXPECT_EQ(value, 1u);
        std::memcpy(&value, bytes + 100, 4);
        EXPECT_EQ(static_cast<int>(value), modes[i]) << i;
        std::memcpy(&value, bytes + 104, 4);
        // For i = 1 the element must run from kT0 + 120 to kT0 + 180, with the eight hours of the
        // device's clock taken off again.
        EXPECT_EQ(value, kT0 + 120u * static_cast<uint32_t>(i)) << i;
        std::memcpy(&value, bytes + 108, 4);
        EXPECT_EQ(value, kT0 + 120u * static_cast<uint32_t>(i) + 60) << i;
        std::memcpy(&value, bytes + 112, 4);
        EXPECT_EQ(value, 0xBEEF0001u + static_cast<uint32_t>(i));
        EXPECT_EQ(qd::readText(reinterpret_cast<const char*>(bytes + 116), 128), "file" + std::to_string(i + 1) + ".h264");
        int32_t index = -1;
        std::memcpy(&index, bytes + 1464, 4);
        EXPECT_EQ(index, i);
        EXPECT_EQ(element.PictureInfo.PictureData, nullptr);
        EXPECT_EQ(element.PictureInfo.PictureSize, 0);
        // The name ends at 116 + 128 = 244. From there up to byte 1447 everything must be zero, so
        // leftover memory in an element would be found.
        for (size_t b = 244; b < 1448; ++b)
            ASSERT_EQ(bytes[b], 0) << b;
    }

    // Alarm records are asked as record type 1.
    ASSERT_EQ(search(kT0 - 3600, kT0 + 3600, nullptr, QD_RECORD_MODE_ALARM), 7);
    EXPECT_EQ(readAt<uint16_t>(requests(sim.device, kRecordSearch).back().body, 2), 1);
}

// A search that finds nothing, or one without a callback, answers -1 and must not replace the list
// of the earlier search.
TEST_F(RecordedVideo, SearchWithoutFilesOrCallbackKeepsTheList)
{
    ASSERT_EQ(search(), 7);
    RecordSink none;
    // The range lies after the last file, and the callback is not called at all for an empty
    // result.
    EXPECT_EQ(search(kT0 + 10000, kT0 + 20000, &none), -1);
    EXPECT_TRUE(none.Results().empty());
    __tagQdSearchRecordParam request = searchRequest(kT0 - 3600, kT0 + 3600);
    EXPECT_EQ(plugin().QdSearchRecord(host.Context(), channel.get(), &request, nullptr, nullptr), -1);
    // Playback still finds the files of the first search.
    EXPECT_EQ(play(kT0 + 130), 0);
    ASSERT_TRUE(eventually([&] { return !playbackStarts(sim.device).empty(); }, 3000));
    // kT0 + 130 lies in file 2, which starts at kT0 + 120, so playback begins 10 seconds into it.
    EXPECT_EQ(playbackStarts(sim.device).front(), std::make_pair(2u, 10u));
}

// A time before the first file is moved forward to its start, while a time in a gap or after the
// last file is refused. The stop time still belongs to its file: kT0 + 300 plays file 3 at offset
// 60, and kT0 + 301 is refused.
TEST_F(RecordedVideo, PlaybackStartsAtTheFileThatHoldsTheTime)
{
    ASSERT_EQ(search(), 7);
    struct Case {
        const char* name;
        uint32_t time;
        int result;
        uint32_t file;
        uint32_t offset;
    } cases[] = {
        {"before the first file", kT0 - 500, 0, 1, 0},
        {"inside the second file", kT0 + 150, 0, 2, 30},
        {"at the end of the third", kT0 + 300, 0, 3, 60},
        {"between two files", kT0 + 100, -1, 0, 0},
        {"after the last file", kT0 + 301, -1, 0, 0},
    };
    for (const Case& c : cases) {
        // The device's log keeps the starts of the earlier rows, so a new one shows only as a
        // larger count.
        size_t before = playbackStarts(sim.device).size();
        EXPECT_EQ(play(c.time), c.result) << c.name;
        if (c.result == 0) {
            ASSERT_TRUE(eventually([&] { return playbackStarts(sim.device).size() > before; }, 3000)) << c.name;
            EXPECT_EQ(playbackStarts(sim.device).back(), std::make_pair(c.file, c.offset)) << c.name;
        } else {
            // Gives a wrongly sent start time to arrive before the count is compared.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_EQ(playbackStarts(sim.device).size(), before) << c.name;
        }
        // Frees the channel for the next row; after a refused start it answers -1, which does not
        // matter here.
        plugin().QdPlaybackStop(host.Context(), channel.get());
    }
    // Without a search of this channel there is nothing to play.
    ChannelContext other = zul_host::channelContext(zul_host::channelRecord("other", 5));
    __tagQdPlayBackParam request = playbackRequest(kT0);
    EXPECT_EQ(plugin().QdPlaybackRecord(host.Context(), other.get(), &request, &DataLog::Callback, &frames), -1);
}

// Playback moves on from file to file by itself and ends after the last. The host gets no event
// for that end; it notices only that later controls and the stop are refused.
TEST_F(RecordedVideo, PlaybackChainsThroughTheFilesAndStopsQuietlyAfterTheLast)
{
    ASSERT_EQ(search(), 7);
    host.Events().Clear();
    ASSERT_EQ(play(kT0 - 10), 0);
    // Three files: a stream header and five frames each, all delivered.
    ASSERT_TRUE(frames.WaitForSize(18, 60000)) << frames.Size();
    // playing() sends a single-frame step and so may itself push out a frame. It is asked only
    // after all 18 have arrived, where it can no longer change the counts.
    ASSERT_TRUE(eventually([&] { return !playing(); }, 5000));
    EXPECT_EQ(frames.CountKind(2), 3u);
    EXPECT_EQ(frames.CountKind(0), 15u);
    for (const DataLog::Entry& entry : frames.Entries()) {
        // Playback records carry vendor type 0, whereas live and download records carry
        // QD_VENDER_QUENDRA.
        EXPECT_EQ(entry.record.venderType, 0);
        EXPECT_EQ(entry.channel, channel.get());
    }
    std::vector<std::pair<uint32_t, uint32_t>> starts = playbackStarts(sim.device);
    // Files reached by chaining start at offset 0.
    std::vector<std::pair<uint32_t, uint32_t>> expected = {{1, 0}, {2, 0}, {3, 0}};
    EXPECT_EQ(starts, expected);
    // Nothing was sent to the host for the end: only the streams' starts.
    for (int type : host.Events().Types())
        EXPECT_TRUE(type == qd::plugin_event::DeviceOnline || type == qd::plugin_event::StreamStarted) << type;
    EXPECT_EQ(plugin().QdPlaybackStop(host.Context(), channel.get()), -1);
    EXPECT_EQ(ctrl(control(qd::playback_ctrl::Pause)), -1);
}

// A seek inside the playing file is sent as an option of the running stream, while a seek into
// another file starts that file anew. A time that no file holds is refused.
TEST_F(RecordedVideo, SeekInsideThePlayingFileAndIntoAnother)
{
    // 100000 frames at 25 per second last more than an hour, so neither file can end and chain
    // onward during the test.
    sim.device.AddRecording(recording(4, kT0 + 1000, kT0 + 2000, 2, 100000));
    sim.device.AddRecording(recording(5, kT0 + 3000, kT0 + 4000, 2, 100000));
    // The range starts after file 3 has ended, so the list holds only files 4 and 5.
    ASSERT_EQ(search(kT0 + 900, kT0 + 5000), 7);
    ASSERT_EQ(play(kT0 + 1000), 0);
    ASSERT_TRUE(frames.WaitForSize(3, 60000));
    ASSERT_EQ(playbackStarts(sim.device).size(), 1u);

    EXPECT_EQ(ctrl(control(qd::playback_ctrl::Seek, "", kT0 + 1500)), 0);
    ASSERT_TRUE(eventually([&] { return !playbackOptions(sim.device, kOptionSeek).empty(); }, 3000));
    // The device gets the offset within the file: 1500 - 1000 = 500 seconds.
    EXPECT_EQ(playbackOptions(sim.device, kOptionSeek).back(), 500u);
    EXPECT_EQ(playbackStarts(sim.device).size(), 1u);

    // Into the other file: that file is started at the offset.
    size_t before = frames.Size();
    EXPECT_EQ(ctrl(control(qd::playback_ctrl::Seek, "", kT0 + 3250)), 0);
    ASSERT_TRUE(eventually([&] { return playbackStarts(sim.device).size() == 2; }, 3000));
    // File 5 starts at kT0 + 3000, so the offset is 3250 - 3000 = 250.
    EXPECT_EQ(playbackStarts(sim.device).back(), std::make_pair(5u, 250u));
    EXPECT_TRUE(frames.WaitForSize(before + 3, 60000));
    EXPECT_TRUE(playing());

    // kT0 + 2500 lies between files 4 and 5. The refused seek leaves the playback running, which
    // the 0 from the stop below confirms.
    EXPECT_EQ(ctrl(control(qd::playback_ctrl::Seek, "", kT0 + 2500)), -1);
    EXPECT_EQ(plugin().QdPlaybackStop(host.Context(), channel.get()), 0);
    EXPECT_EQ(ctrl(control(qd::playback_ctrl::Seek, "", kT0 + 1500)), -1);
}

// Speeds are sent as a power of two in one byte, negative steps in two's complement: 16/1 is step
// 4, and 1/16 is step -4, sent as 256 - 4 = 252. An unknown or empty text is accepted and means
// normal speed, step 0.
TEST_F(RecordedVideo, SpeedTextsBecomeSteps)
{
    sim.device.AddRecording(recording(4, kT0 + 1000, kT0 + 2000, 2, 100000));
    ASSERT_EQ(search(kT0 + 900, kT0 + 5000), 7);
    ASSERT_EQ(play(kT0 + 1000), 0);
    ASSERT_TRUE(frames.WaitForSize(2, 60000));
    struct Case {
        const char* text;
        uint32_t deviceByte;
    } cases[] = {
        {"3/1", 0}, {"1/16", 252}, {"1/8", 253}, {"1/2", 255}, {"1/1", 0}, {"2/1", 1}, {"16/1", 4}, {"", 0},
    };
    for (const Case& c : cases) {
        // Two rows in a row may expect the same value, so the wait is for one more request and not
        // for a certain value.
        size_t before = playbackOptions(sim.device, kOptionSpeed).size();
        EXPECT_EQ(ctrl(control(qd::playback_ctrl::Speed, c.text)), 0) << c.text;
        ASSERT_TRUE(eventually([&] { return playbackOptions(sim.device, kOptionSpeed).size() > before; }, 3000));
        EXPECT_EQ(playbackOptions(sim.device, kOptionSpeed).back(), c.deviceByte) << c.text;
    }
    // An 8-byte text without its terminator matches no speed.
    __tagQdPlayBackCtrl full = control(qd::playback_ctrl::Speed);
    // The text begins with 16/1, so a comparison that looked only at the beginning would give step
    // 4 instead of 0.
    std::memcpy(full.speed, "16/11111", 8);
    // Leaves no zero byte in the position either, so code that read on past the speed text would
    // not happen to find an end there.
    std::memset(&full.position, 'x', sizeof(full.position));
    size_t before = playbackOptions(sim.device, kOptionSpeed).size();
    EXPECT_EQ(ctrl(full), 0);
    ASSERT_TRUE(eventually([&] { return playbackOptions(sim.device, kOptionSpeed).size() > before; }, 3000));
    EXPECT_EQ(playbackOptions(sim.device, kOptionSpeed).back(), 0u);

    // Pause, resume and single frame act on the pacer; other codes are refused.
    EXPECT_EQ(ctrl(control(qd::playback_ctrl::Pause)), 0);
    EXPECT_EQ(ctrl(control(qd::playback_ctrl::SingleFrame)), 0);
    EXPECT_EQ(ctrl(control(qd::playback_ctrl::Resume)), 0);
    // None of these codes is a control the playback knows, and the refusal comes although a
    // playback is running.
    for (int code : {0, 4, 6, 7, 8, 10, -1})
        EXPECT_EQ(ctrl(control(code)), -1) << code;
}

// While the pacer is paused its full queue holds up the stream that feeds it. A stop that waited
// for that stream without releasing it would hang, and so would this test.
TEST_F(RecordedVideo, StopWhilePausedWithAFullQueueReturns)
{
    sim.device.AddRecording(recording(4, kT0 + 1000, kT0 + 2000, 2, 100000));
    ASSERT_EQ(search(kT0 + 900, kT0 + 5000), 7);
    ASSERT_EQ(play(kT0 + 1000), 0);
    ASSERT_TRUE(frames.WaitForSize(2, 60000));
    EXPECT_EQ(ctrl(control(qd::playback_ctrl::Pause)), 0);
    // The stream fills the queue (30 frames at 25 fps) and waits; the stop
    // lets it go.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(plugin().QdPlaybackStop(host.Context(), channel.get()), 0);
    EXPECT_FALSE(playing());
}

// Runs a download beside a live stream on the same login and checks that each callback sees only
// its own channel. A download is accepted only for the exact start and stop of a file, and its end
// is marked by a record without data.
TEST_F(RecordedVideo, DownloadOfAnExactRangeWithItsFramesAndEndMark)
{
    // Another login holds handle 0, so the download's handle shows its parts.
    _QD_CLIENTINFO other{};
    qd::writeText(other.address, "127.0.0.1");
    other.port = sim.device.Port();
    qd::writeText(other.userName, "admin");
    qd::writeText(other.password, "123456");
    int otherLogin = QD_NET_Login(&other);
    ASSERT_GE(otherLogin, 0);
    zul_host::HostDevice second(sim.Record("second-device"));
    int login = 0;
    // The login handle is not returned by Open, so it is taken from the line the plug-in prints
    // during the login.
    std::string out = capturedStdout([&] { login = second.Open(); });
    ASSERT_EQ(login, 0);
    int handle = loginHandleOf(out);
    // With handle 0 the upper half of the stream value below would be empty and the check would
    // prove little.
    ASSERT_GE(handle, 1);

    ChannelContext live = zul_host::channelContext(zul_host::channelRecord("live", 0));
    DataLog liveFrames;
    // Opened before the download so that it takes stream index 0 of this login.
    ASSERT_EQ(plugin().QdOpenRealplay(second.Context(), live.get(), &DataLog::Callback, &liveFrames), 0);
    ChannelContext download = zul_host::channelContext(zul_host::channelRecord("download", 0));
    __tagQdSearchRecordParam request = searchRequest(kT0 - 3600, kT0 + 3600);
    RecordSink sink;
    ASSERT_EQ(plugin().QdSearchRecord(second.Context(), download.get(), &request, &RecordSink::Callback, &sink), 0);

    DataLog downloaded;
    // The stop is one second before the end of file 2, which is enough for a refusal; no request
    // reaches the device.
    __tagQdPlayBackParam inexact = playbackRequest(kT0 + 120, kT0 + 179);
    EXPECT_EQ(plugin().QdDownloadRecord(second.Context(), download.get(), &inexact, &DataLog::Callback, &downloaded),
              -1);
    EXPECT_TRUE(requests(sim.device, kDownloadRequest).empty());

    __tagQdPlayBackParam exact = playbackRequest(kT0 + 120, kT0 + 180);
    int stream = plugin().QdDownloadRecord(second.Context(), download.get(), &exact, &DataLog::Callback, &downloaded);
    // The live stream has index 0; the download comes next.
    EXPECT_EQ(stream, (handle << 16) | 1);
    // The end is recognised by a last record whose data pointer is null, not by a count of frames.
    ASSERT_TRUE(downloaded.WaitUntil(
        [](const std::vector<DataLog::Entry>& entries) { return !entries.empty() && entries.back().dataNull; },
        10000));
    std::vector<DataLog::Entry> entries = downloaded.Entries();
    EXPECT_EQ(readAt<uint32_t>(requests(sim.device, kDownloadRequest).front().body, 0), 2u);
    // The header, the five frames of file 2 and the end mark.
    ASSERT_EQ(entries.size(), 1u + 5u + 1u);
    EXPECT_EQ(qd::mediaKindOf(entries.front().record.header), 2);
    // Stops one short of the end because the mark has vendor type 0 and would fail the first
    // check.
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        EXPECT_EQ(entries[i].record.venderType, QD_VENDER_QUENDRA);
        EXPECT_EQ(entries[i].channel, download.get());
    }
    const DataLog::Entry& mark = entries.back();
    __tagQdDataParam expected;
    qd::zeroFill(expected);
    // The stop time of the file in host time is the only value in the mark; the rest of the record
    // is zero.
    expected.header.timeStamp = kT0 + 180;
    // The comparison covers the whole record, padding included, so the expected one has to be
    // zero-filled first.
    EXPECT_EQ(std::memcmp(&mark.record, &expected, sizeof(expected)), 0);
    EXPECT_EQ(mark.channel, download.get());
    // Live frames never reached the download, nor the download's the live.
    for (const DataLog::Entry& entry : liveFrames.Entries())
        EXPECT_EQ(entry.channel, live.get());

    // Reaching the end mark does not end the download: the first stop still finds it and answers
    // 0, and only the second answers -1.
    EXPECT_EQ(plugin().QdDownloadStop(second.Context(), download.get()), 0);
    EXPECT_EQ(plugin().QdDownloadStop(second.Context(), download.get()), -1);
    plugin().QdCloseRealplay(second.Context(), live.get());
    second.Close();
    QD_NET_Logout(otherLogin);
}

// Each pair of kind and command is translated into one code byte for the device. Pairs without a
// translation are still sent, with code 0, and the call answers 0.
TEST_F(RecordedVideo, PtzCommandsReachTheDeviceOnTheLiveChannel)
{
    __tagQdPtzParam ptz{1, 13, 0};
    // Without a live stream the protocol client refuses.
    EXPECT_EQ(plugin().QdPtzControl(host.Context(), channel.get(), &ptz), -1);
    ChannelContext live = zul_host::channelContext(zul_host::channelRecord("ptz", 3));
    DataLog liveFrames;
    ASSERT_EQ(plugin().QdOpenRealplay(host.Context(), live.get(), &DataLog::Callback, &liveFrames), 0);
    // The first record shows that the live stream is up before commands are sent over it.
    ASSERT_TRUE(liveFrames.WaitForSize(1, 60000));
    struct Case {
        int kind;
        int command;
        uint8_t code;
    } cases[] = {
        {1, 13, 10}, {1, 3, 0},  {1, 7, 20},  {1, 12, 25}, {1, 17, 14}, {1, 18, 16}, {1, 19, 15},
        {1, 20, 17}, {1, 21, 0}, {2, 7, 26},  {2, 9, 27},  {2, 10, 27}, {2, 11, 0},  {0, 13, 0},
        {1, 0, 0},   {1, 22, 0}, {1, -1, 0},  {2, 22, 0},
    };
    for (const Case& c : cases) {
        size_t before = requests(sim.device, kPtzControl).size();
        // The third value is 99 in each row, yet byte 4 of the request must be 0: it is not passed
        // on to the device.
        __tagQdPtzParam request{c.kind, c.command, 99};
        EXPECT_EQ(plugin().QdPtzControl(host.Context(), live.get(), &request), 0) << c.kind << "/" << c.command;
        // Checked without waiting, so the device must have logged the request by the time the call
        // returns.
        ASSERT_EQ(requests(sim.device, kPtzControl).size(), before + 1);
        devicesim::ReceivedPacket sent = requests(sim.device, kPtzControl).back();
        // The device counts channels from 1, so index 3 is sent as 4.
        EXPECT_EQ(static_cast<uint8_t>(sent.body.at(0)), 4) << "channel 3, sent plus one";
        EXPECT_EQ(static_cast<uint8_t>(sent.body.at(1)), c.code) << c.kind << "/" << c.command;
        EXPECT_EQ(static_cast<uint8_t>(sent.body.at(4)), 0);
    }
    plugin().QdCloseRealplay(host.Context(), live.get());
}

// Searches two devices alternately and checks that each playback uses the list of its own device,
// at its start and when it moves on to the next file.
TEST_F(RecordedVideo, TwoDevicesSearchedInTurnKeepTheirOwnLists)
{
    SimDevice otherSim;
    // File 9 covers the same time as file 1, so a mixed-up list would still find a file, but under
    // the wrong number.
    otherSim.device.AddRecording(recording(9, kT0, kT0 + 600, 2, 100000));
    zul_host::HostDevice other(otherSim.Record("other-device"));
    ASSERT_EQ(other.Open(), 0);
    ChannelContext otherChannel = zul_host::channelContext(zul_host::channelRecord("other-channel", 0));
    sim.device.AddRecording(recording(4, kT0 + 1000, kT0 + 2000, 2, 100000));

    ASSERT_EQ(search(), 7);
    RecordSink otherRecords;
    __tagQdSearchRecordParam request = searchRequest(kT0 - 3600, kT0 + 3600);
    ASSERT_EQ(plugin().QdSearchRecord(other.Context(), otherChannel.get(), &request, &RecordSink::Callback,
                                      &otherRecords),
              0);
    // This device plays its own file 1, not the other's file 9.
    EXPECT_EQ(play(kT0 + 10), 0);
    ASSERT_TRUE(eventually([&] { return !playbackStarts(sim.device).empty(); }, 3000));
    // kT0 + 10 is 10 seconds into file 1; with the other device's list this would be file 9.
    EXPECT_EQ(playbackStarts(sim.device).front(), std::make_pair(1u, 10u));
    // A search of the other device while this one plays changes nothing
    // for the chaining here: file 1 ends and file 2 follows.
    ASSERT_EQ(plugin().QdSearchRecord(other.Context(), otherChannel.get(), &request, &RecordSink::Callback,
                                      &otherRecords),
              0);
    ASSERT_TRUE(eventually([&] { return playbackStarts(sim.device).size() >= 2; }, 10000));
    // The second start is the one made by chaining, so it has offset 0.
    EXPECT_EQ(playbackStarts(sim.device)[1], std::make_pair(2u, 0u));
    // The other device was only searched, so a single playback request there would mean that a
    // start went to the wrong login.
    EXPECT_TRUE(requests(otherSim.device, kPlaybackRequest).empty());
    other.Close();
}
