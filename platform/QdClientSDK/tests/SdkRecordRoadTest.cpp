// A local recording over the whole road (simulated device, device plug-in,
// client SDK, display bridge, player) of streams as other encoders make
// them, with their sound: pressed 3 s into a 10 s GOP and stopped at 9 s,
// the file holds the pictures from the key frame before the press on, in
// order and as ffmpeg decodes the clip, and the sound beside them.
#include "SdkTestSupport.h"

#include <DeviceSimProcess.h>
#include <MovieProbe.h>

#include <qd/QdRecords.h>

#include <cstdio>
#include <cstdlib>

using namespace sdk_test;
using namespace wardex_testing;

namespace {

struct Encoder {
    const char* clip;
    const char* sound;
    const char* soundCodec;   // as ffprobe names it in the file
    double soundFrameSeconds;
};

const Encoder kEncoders[] = {
    {"clip_x264_bf3.h264", "clip_tone.aac", "aac", 0.128},
    {"clip_x265.h265", "clip_tone.alaw", "pcm_alaw", 0.040},
};

// Pictures a cut in decode order may leave out at the end (B-frames shown
// before the last reference picture written).
constexpr size_t kTailPictures = 4;

class SdkRecordRoad : public ::testing::TestWithParam<Encoder> {
protected:
    void SetUp() override
    {
        if (!MovieProbe::installed())
            GTEST_SKIP() << "ffmpeg is not installed";
        const std::string media = testing_support::workDir() + "/media/";
        m_clip = media + GetParam().clip;
        ASSERT_TRUE(m_device.Start({"--clip", m_clip, "--sound", media + GetParam().sound, "--channels", "1"}))
            << m_device.Output();
        SdkOptions options;
        options.display = realDisplayPath();
        options.device = testing_support::binDir() + "/libZULAccess.so";
        m_sdk = std::make_unique<SdkRun>(options);
        ASSERT_EQ(0, m_sdk->initResult());
        __tagQdDeviceParam device = deviceRecord(QD_VENDER_QUENDRA, QD_DEVICE_TYPE_IPC, "127.0.0.1");
        device.port = m_device.Port();
        device.port2 = m_device.Port();
        qd::writeText(device.password, "123456");
        m_connection = QdSdkConnectDevice(&device, 1);
        ASSERT_GT(m_connection, 0);
        QdSdkSetEventCallback(m_connection, &EventLog::callback, &m_events);
        ASSERT_EQ(0, QdSdkLoginDevice(m_connection));
    }
    void TearDown() override
    {
        if (m_stream > 0)
            QdSdkStopRealplay(m_stream);
        if (m_connection > 0)
            QdSdkDisConnectDevice(m_connection);
        m_sdk.reset();
        EXPECT_TRUE(m_device.Stop());
    }

    long framesSent() { return std::atol(m_device.Command("frames-sent").c_str()); }
    bool waitForFramesSent(long frames)
    {
        return eventually([&] { return framesSent() >= frames; }, std::chrono::seconds(60));
    }

    std::string m_clip;
    DeviceSimProcess m_device;
    std::unique_ptr<SdkRun> m_sdk;
    EventLog m_events;
    int m_connection = -1;
    int m_stream = -1;
};

TEST_P(SdkRecordRoad, ARecordPressedInsideALongGopHoldsItFromTheKeyFrameBeforeWithItsSound)
{
    const std::vector<std::string> expected = MovieProbe::pictureMd5s(m_clip);
    ASSERT_EQ(expected.size(), 300u);
    __tagQdChannelParam channel = channelRecord("ch-0", 0);
    m_stream = QdSdkRealplay(m_connection, &channel);
    ASSERT_GT(m_stream, 0);
    ASSERT_EQ(0, QdSdkStartRealplay(m_stream));
    ASSERT_TRUE(m_events.waitFor(qd::stream_event::Started, 1, std::chrono::seconds(15)));

    const std::string path = testing_support::workDir() + "/sdk_road_record_" + std::to_string(getpid()) + ".mov";
    std::remove(path.c_str());
    __tagQdExportRecordParam record;
    qd::zeroFill(record);
    qd::writeText(record.path, path);
    record.fileType = 3;
    record.recordValue = 1800;
    // The clip's only key frame before 10 s is its first picture.
    ASSERT_TRUE(waitForFramesSent(75));
    ASSERT_EQ(0, QdSdkStartRecord(m_stream, &record));
    ASSERT_TRUE(waitForFramesSent(225));
    ASSERT_EQ(0, QdSdkStopRecord(m_stream, -1));

    const std::vector<std::string> recorded = MovieProbe::pictureMd5s(path);
    ASSERT_GE(recorded.size(), 200u) << "from the key frame before the press to the stop";
    ASSERT_LE(recorded.size(), expected.size());
    const size_t compared = recorded.size() - kTailPictures;
    EXPECT_EQ(std::vector<std::string>(recorded.begin(), recorded.begin() + static_cast<long>(compared)),
              std::vector<std::string>(expected.begin(), expected.begin() + static_cast<long>(compared)));
    const std::vector<MovieStream> streams = MovieProbe::streams(path);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[1].kind, "audio");
    EXPECT_EQ(streams[1].codec, GetParam().soundCodec);
    EXPECT_NEAR(streams[1].seconds, streams[0].seconds, GetParam().soundFrameSeconds + 0.040)
        << "within a sound frame and the picture the stop came in";
    EXPECT_EQ(MovieProbe::otherReadersComplaint(path), "");
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Encoders, SdkRecordRoad, ::testing::ValuesIn(kEncoders),
                         [](const ::testing::TestParamInfo<Encoder>& info) {
                             return std::string(info.param.clip).find("x265") != std::string::npos ? "x265" : "x264";
                         });

} // namespace
