// The SDK over the real display bridge and player, decoding without a
// window: playback positions after a seek, and a download written into an
// export file that players read back with the clip's frames and duration.
#include "SdkTestSupport.h"

#include <atomic>
#include <chrono>

using namespace sdk_test;

namespace {

SdkOptions realBridge()
{
    SdkOptions options;
    options.display = realDisplayPath();
    return options;
}

struct Positions {
    std::mutex mutex;
    std::vector<uint32_t> times;
    static int callback(__tagQdPositionParam* position, void* user)
    {
        auto* self = static_cast<Positions*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->times.push_back(position->time);
        return 0;
    }
    size_t size()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return times.size();
    }
};

// A playback of the channel's hour of recordings from 100 s in, opened on a
// device at the address and its positions recorded; the source sends four
// times faster than real time.
struct RecordedPlayback {
    RecordedPlayback(TestPluginControl& plugin, const char* guid, const char* address, Positions& positions)
        : camera(deviceRecord(13, 201, address)), channel(channelRecord(guid))
    {
        plugin.setPace(4);
        plugin.setRecords({recordElement(guid, 1700000000, 1700003600)}, When::Inside);
        connection = QdSdkConnectDevice(&camera, 1);
        QdSdkLoginDevice(connection);
        __tagQdPlayBackParam playback = playbackRecord(1700000100, 1700086500);
        stream = QdSdkPlayback(connection, &channel, &playback);
        QdSdkSetPlayerPositionCallback(stream, &Positions::callback, &positions);
    }
    ~RecordedPlayback()
    {
        QdSdkStopPlayback(stream);
        QdSdkDisConnectDevice(connection);
    }
    RecordedPlayback(const RecordedPlayback&) = delete;
    RecordedPlayback& operator=(const RecordedPlayback&) = delete;

    // A playback control of the code (a seek to the time) on this playback.
    int control(int code, uint64_t time = 0)
    {
        __tagQdPlayBackCtrl control;
        qd::zeroFill(control);
        qd::writeText(control.playbackId, "playback-guid");
        control.code = code;
        control.position.time = time;
        return QdSdkPlaybackControl(connection, &camera, 1, &channel, &control);
    }

    __tagQdDeviceParam camera;
    __tagQdChannelParam channel;
    int connection = -1;
    int stream = -1;
};
} // namespace

TEST(SdkBridge, PositionIsTheStartOrLastSeekPlusTheMediaTimePlayed)
{
    SdkRun sdk(realBridge());
    Positions positions;
    RecordedPlayback recorded(sdk.plugin(TestRoute::Device), "ch-b1", "10.0.7.1", positions);
    ASSERT_EQ(0, QdSdkStartPlayback(recorded.stream));
    ASSERT_TRUE(eventually([&] { return positions.size() >= 60; }));
    {
        std::lock_guard<std::mutex> lock(positions.mutex);
        EXPECT_EQ(1700000100u, positions.times.front());
        // 60 decoded frames at 25 a second: two seconds of media, however
        // fast they came.
        EXPECT_EQ(1700000102u, positions.times[59]);
        positions.times.clear();
    }
    ASSERT_EQ(0, recorded.control(qd::playback_ctrl::Seek, 1700002000));
    ASSERT_TRUE(eventually([&] { return positions.size() >= 30; }));
    {
        std::lock_guard<std::mutex> lock(positions.mutex);
        EXPECT_GE(positions.times.back(), 1700002000u);
        EXPECT_LE(positions.times.back(), 1700002004u);
    }
    int width = 0;
    int height = 0;
    EXPECT_GE(QdSdkGetVideoSize(recorded.stream, &width, &height), 0);
    EXPECT_EQ(640, width);
    EXPECT_EQ(480, height);
}

// The source sends faster than real time, so the player holds seconds of
// pictures queued: a pause must stop those too, not only what comes next
// (the test plug-in goes on sending), and a resume plays on.
TEST(SdkBridge, APauseHoldsThePicturesThePlayerHasQueuedAndAResumePlaysOn)
{
    SdkRun sdk(realBridge());
    Positions positions;
    RecordedPlayback recorded(sdk.plugin(TestRoute::Device), "ch-b3", "10.0.7.3", positions);
    ASSERT_EQ(0, QdSdkStartPlayback(recorded.stream));
    ASSERT_TRUE(eventually([&] { return positions.size() >= 30; }));
    ASSERT_EQ(0, recorded.control(qd::playback_ctrl::Pause));
    // The decoder may still give out the few pictures it held back; then
    // nothing more comes for a whole second.
    size_t seen = positions.size();
    auto stillSince = std::chrono::steady_clock::now();
    EXPECT_TRUE(eventually([&] {
        const size_t now = positions.size();
        if (now != seen) {
            seen = now;
            stillSince = std::chrono::steady_clock::now();
        }
        return std::chrono::steady_clock::now() - stillSince >= std::chrono::seconds(1);
    })) << "the pictures went on after the pause";
    ASSERT_EQ(0, recorded.control(qd::playback_ctrl::Resume));
    EXPECT_TRUE(eventually([&] { return positions.size() >= seen + 25; })) << "no picture after the resume";
}

TEST(SdkBridge, DownloadWrittenThroughAnExportFilePlaysWithTheClipsFramesAndDuration)
{
    SdkRun sdk(realBridge());
    std::vector<__tagQdDeviceParam> devices = {serverRecord(), deviceRecord(13, 201, "10.0.7.2")};
    int connection = QdSdkConnectDevice(devices.data(), 2);
    ASSERT_EQ(0, QdSdkLoginDevice(connection));
    std::string path = testing_support::workDir() + "/sdk_export_" + std::to_string(getpid()) + ".mov";
    std::remove(path.c_str());
    struct Export {
        int file = -1;
        std::atomic<bool> done{false};
        std::atomic<uint32_t> last{0};
        static int callback(int, __tagQdDataParam* data, void* user)
        {
            auto* self = static_cast<Export*>(user);
            if (data->data == nullptr) {
                self->last = data->header.timeStamp;
                self->done = true;
                return 0;
            }
            QdSdkInputRecordData(self->file, data);
            return 0;
        }
    } target;
    __tagQdExportRecordParam record;
    qd::zeroFill(record);
    qd::writeText(record.path, path);
    record.fileType = 3;
    target.file = QdSdkCreateRecord(&record);
    ASSERT_GT(target.file, 0);
    __tagQdChannelParam channel = channelRecord("ch-b2");
    __tagQdPlayBackParam range = playbackRecord(1700000000, 1700000004);
    int download = QdSdkDownload(connection, &channel, &range);
    QdSdkSetDownloadCallback(download, &Export::callback, &target);
    ASSERT_EQ(0, QdSdkStartDownload(download));
    ASSERT_TRUE(eventually([&] { return target.done.load(); }, std::chrono::seconds(30)));
    EXPECT_EQ(0, QdSdkCloseRecord(target.file));
    QdSdkStopDownload(download);
    QdSdkDisConnectDevice(connection);

    EXPECT_EQ(1700000004u, target.last.load());
    size_t frames = display_test::accessUnits(display_test::readFile(clipPath()), false).size();
    EXPECT_EQ(std::to_string(frames), display_test::probe(path, "nb_read_frames"));
    EXPECT_EQ("h264", display_test::probe(path, "codec_name"));
    double duration = std::stod(display_test::probe(path, "duration"));
    EXPECT_NEAR(static_cast<double>(frames) / 25.0, duration, 0.1);
    std::remove(path.c_str());
}
