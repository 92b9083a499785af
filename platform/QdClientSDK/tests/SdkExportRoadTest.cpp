// A download of a device file cut to a range and written into an export
// file over the whole road (simulated device, device plug-in, client SDK,
// display bridge, player), for a stream with B-frames and open GOPs and its
// sound: the file starts at the key frame at or before the range's start,
// holds every picture through the last one shown in the stop second, in
// order and as ffmpeg decodes the clip, carries the sound as a second
// stream, and names the wall-clock time of its first picture.
#include "SdkTestSupport.h"

#include <DeviceSim.h>
#include <H264Clip.h>
#include <MovieProbe.h>

#include <atomic>
#include <cstdio>

using namespace sdk_test;
using namespace wardex_testing;

namespace {

constexpr uint32_t kT0 = 1700000000;
constexpr uint32_t kEast8 = 8 * 3600;      // the device's wall clock, as the tests' zone
constexpr int kFps = 25;
constexpr size_t kTailLimit = 16;          // B-pictures after the stop at most

struct ExportFile {
    int file = -1;
    std::atomic<bool> done{false};
    static int callback(int, __tagQdDataParam* data, void* user)
    {
        auto* self = static_cast<ExportFile*>(user);
        if (data->data == nullptr) {
            self->done = true;
            return 0;
        }
        QdSdkInputRecordData(self->file, data);
        return 0;
    }
};

} // namespace

TEST(SdkExportRoad, ARangeOfABFrameStreamEndsWithTheLastPictureOfItsStopSecondAndKeepsTheSound)
{
    if (!MovieProbe::installed())
        GTEST_SKIP() << "ffmpeg is not installed";
    const std::string clipFile = testing_support::workDir() + "/media/clip_x264_bf3.h264";
    const std::vector<std::string> expected = MovieProbe::pictureMd5s(clipFile);
    ASSERT_EQ(expected.size(), 300u);
    devicesim::DeviceSettings settings;
    settings.sendAudio = true;
    devicesim::DeviceSim device(settings);
    devicesim::H264Clip clip;
    ASSERT_TRUE(clip.Load(clipFile));
    device.SetClip(clip);
    devicesim::Recording recording;
    recording.fileNumber = 1;
    recording.recordType = 2;
    recording.start = kT0 + kEast8;
    recording.stop = kT0 + 12 + kEast8;
    recording.name = "file1.h264";
    recording.frames = 12 * kFps;
    device.AddRecording(recording);
    ASSERT_TRUE(device.Start());

    SdkOptions options;
    options.display = realDisplayPath();
    options.device = testing_support::binDir() + "/libZULAccess.so";
    SdkRun sdk(options);
    ASSERT_EQ(0, sdk.initResult());
    __tagQdDeviceParam record = deviceRecord(QD_VENDER_QUENDRA, QD_DEVICE_TYPE_IPC, "127.0.0.1");
    record.port = device.Port();
    record.port2 = device.Port();
    qd::writeText(record.password, "123456");
    const int connection = QdSdkConnectDevice(&record, 1);
    ASSERT_GT(connection, 0);
    ASSERT_EQ(0, QdSdkLoginDevice(connection));

    const std::string path = testing_support::workDir() + "/sdk_export_road_" + std::to_string(getpid()) + ".mov";
    std::remove(path.c_str());
    __tagQdExportRecordParam target;
    qd::zeroFill(target);
    qd::writeText(target.path, path);
    target.fileType = 3;
    ExportFile file;
    file.file = QdSdkCreateRecord(&target);
    ASSERT_GT(file.file, 0);
    __tagQdChannelParam channel = channelRecord("ch-0", 0);
    // 3 s to the end of second 7 of the file; its only key frame before
    // 10 s is its first picture.
    __tagQdPlayBackParam range = playbackRecord(kT0 + 3, kT0 + 7);
    const int download = QdSdkDownload(connection, &channel, &range);
    ASSERT_GT(download, 0);
    QdSdkSetDownloadCallback(download, &ExportFile::callback, &file);
    ASSERT_EQ(0, QdSdkStartDownload(download));
    ASSERT_TRUE(eventually([&] { return file.done.load(); }, std::chrono::seconds(60)));
    EXPECT_EQ(0, QdSdkCloseRecord(file.file));
    QdSdkStopDownload(download);
    QdSdkDisConnectDevice(connection);
    device.Stop();

    // Pictures 0 to 199 (the last of second 7), then at most the reference
    // pictures decoded before the last B-pictures of the range.
    const size_t inRange = 8 * kFps;
    const std::vector<std::string> exported = MovieProbe::pictureMd5s(path);
    ASSERT_GE(exported.size(), inRange);
    ASSERT_LE(exported.size(), inRange + kTailLimit);
    for (size_t i = 0; i < inRange; ++i)
        ASSERT_EQ(exported[i], expected[i]) << "picture " << i << " of " << exported.size();
    const std::vector<MovieStream> streams = MovieProbe::streams(path);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[1].codec, "pcm_alaw");
    EXPECT_NEAR(streams[1].seconds, static_cast<double>(inRange) / kFps, 0.040 * (kTailLimit + 1));
    EXPECT_EQ(MovieProbe::otherReadersComplaint(path), "");
    // The stamps count from the file's key frame; the header says when it
    // was shown.
    EXPECT_EQ(MovieProbe::creationTime(path), "2023-11-14T22:13:20.000000Z");
    std::remove(path.c_str());
}
