// Sound through the client SDK's sound calls, with the device plug-in, the
// display bridge and the player against the simulated device, heard on a
// private PulseAudio null sink: an open stream sounds its channel's tone,
// two open streams both tones, a closed one nothing; a playback sounds the
// recording's tone at 1/1 and nothing at 2/1.
#include "SdkTestSupport.h"

#include <DeviceSimProcess.h>
#include <ListeningSink.h>
#include <PulseServer.h>
#include <SinkRecorder.h>
#include <SoundMeasure.h>

#include <qd/QdRecords.h>

#include <ctime>
#include <functional>

using namespace sdk_test;
using namespace wardex_testing;

namespace {

// The simulated channels' tones (channel 0 and 1).
constexpr double kTones[] = {400.0, 600.0};
// A tone is there above the first level (the device sends it at -12 dB)
// and absent below the second; silence is below the third.
constexpr double kHeardDb = -30.0;
constexpr double kAbsentDb = -50.0;
constexpr double kSilenceDb = -60.0;
constexpr const char* kDay = "2026-03-14";
constexpr int kListenMs = 800;


class SdkSound : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PulseServer::installed())
            GTEST_SKIP() << "PulseAudio is not installed";
        ASSERT_TRUE(m_sink.start());
        ASSERT_TRUE(m_device.Start({"--clips", testing_support::workDir() + "/media/channels", "--channels", "2",
                                    "--recordings", kDay}))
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
        for (int stream : m_live)
            QdSdkStopRealplay(stream);
        if (m_playback > 0)
            QdSdkStopPlayback(m_playback);
        if (m_connection > 0)
            QdSdkDisConnectDevice(m_connection);
        m_sdk.reset();
        EXPECT_TRUE(m_device.Stop());
        EXPECT_TRUE(m_sink.stop());
    }

    int startLive(int channel)
    {
        __tagQdChannelParam record = channelRecord("ch-" + std::to_string(channel), channel);
        int stream = QdSdkRealplay(m_connection, &record);
        EXPECT_GT(stream, 0);
        EXPECT_EQ(0, QdSdkStartRealplay(stream));
        m_live.push_back(stream);
        return stream;
    }

    // The sound opens once the stream's first frame has opened its display.
    static bool openSound(int stream)
    {
        return eventually([&] { return QdSdkOpenSound(stream) == 0; });
    }

    // Listens to the sink kListenMs at a time until what it plays meets
    // `holds`: sound opened, closed or restarted reaches the sink after the
    // player's and the sound server's buffers, which a loaded machine
    // stretches; sound that never gets there fails at the bound.
    bool heardUntil(const std::function<bool(const std::vector<int16_t>&)>& holds)
    {
        return eventually([&] { return holds(m_sink.heardFor(m_sink.heardSoFar(), kListenMs)); });
    }

    static double level(const std::vector<int16_t>& heard, int channel)
    {
        return SoundMeasure::toneLevelDbfs(heard, SinkRecorder::kRate, kTones[channel]);
    }

    ListeningSink m_sink;
    DeviceSimProcess m_device;
    std::unique_ptr<SdkRun> m_sdk;
    EventLog m_events;
    int m_connection = -1;
    std::vector<int> m_live;
    int m_playback = -1;
};

} // namespace

TEST_F(SdkSound, LiveStreamsSoundTheirChannelsWhileOpen)
{
    int streams[] = {startLive(0), startLive(1)};
    ASSERT_TRUE(m_events.waitFor(qd::stream_event::Started, 2));
    ASSERT_TRUE(openSound(streams[0]));
    ASSERT_TRUE(openSound(streams[1]));
    QdSdkCloseSound(streams[1]);
    struct Step {
        const char* what;
        bool open[2];
    } steps[] = {
        {"channel 0 open", {true, false}},
        {"both open", {true, true}},
        {"channel 1 open", {false, true}},
        {"both closed", {false, false}},
    };
    for (const Step& step : steps) {
        for (int channel = 0; channel < 2; ++channel) {
            if (step.open[channel])
                EXPECT_EQ(0, QdSdkOpenSound(streams[channel])) << step.what;
            else
                QdSdkCloseSound(streams[channel]);
        }
        EXPECT_TRUE(heardUntil([&](const std::vector<int16_t>& heard) {
            for (int channel = 0; channel < 2; ++channel) {
                const bool met = step.open[channel] ? level(heard, channel) > kHeardDb
                                                    : level(heard, channel) < kAbsentDb;
                if (!met)
                    return false;
            }
            return step.open[0] || step.open[1] || SoundMeasure::levelDbfs(heard) < kSilenceDb;
        })) << step.what;
    }
}

TEST_F(SdkSound, PlaybackSoundsAtNormalSpeedOnly)
{
    // A minute into the day's first recording (50 minutes long).
    uint32_t start = wardex_testing::DeviceSimProcess::ClientTimeOf(kDay, 60);
    __tagQdChannelParam channel = channelRecord("ch-0", 0);
    __tagQdPlayBackParam playback = playbackRecord(start, start + 86400);
    m_playback = QdSdkPlayback(m_connection, &channel, &playback);
    ASSERT_GT(m_playback, 0);
    ASSERT_EQ(0, QdSdkStartPlayback(m_playback));
    ASSERT_TRUE(m_events.waitFor(qd::stream_event::Started));
    ASSERT_TRUE(openSound(m_playback));
    struct Step {
        const char* speed;
        bool heard;
    } steps[] = {{"1/1", true}, {"2/1", false}, {"1/1", true}};
    for (const Step& step : steps) {
        __tagQdPlayBackCtrl control;
        qd::zeroFill(control);
        qd::writeText(control.playbackId, qd::readText(playback.playGuid));
        control.code = qd::playback_ctrl::Speed;
        qd::writeText(control.speed, step.speed);
        EXPECT_GE(QdSdkPlaybackControl(m_connection, nullptr, 0, &channel, &control), 0) << step.speed;
        EXPECT_TRUE(heardUntil([&](const std::vector<int16_t>& heard) {
            return step.heard ? level(heard, 0) > kHeardDb : SoundMeasure::levelDbfs(heard) < kSilenceDb;
        })) << step.speed;
    }
}
