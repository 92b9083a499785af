// The stream player's sound, heard on a private PulseAudio null sink: every
// audio codec number gives its tone back, the sound plays only while open,
// at normal speed and not paused, a burst fed faster than real time is cut
// short instead of lagging, and without a server the sound cannot open.
#include <ListeningSink.h>
#include <PulseServer.h>
#include <SinkRecorder.h>
#include <CodedTone.h>
#include <SoundMeasure.h>

#include <Logsmith/Logsmith.h>
#include <avplayer/AvTypes.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace wardex_testing;

namespace {



// One stream player, fed audio frames as a bridge feeds them.
class SoundStream {
public:
    SoundStream()
    {
        _AV_STREAM_INFO info{};
        info.videoCodec = 96;
        info.audioCodec = 2;
        info.frameRate = 25;
        info.value12 = 1;
        QD_OpenStream(&info, &m_handle);
    }
    ~SoundStream()
    {
        if (m_handle != nullptr)
            QD_CloseStream(m_handle);
    }
    void* handle() const { return m_handle; }
    // Frames at their real pace, or all at once.
    void feed(const std::vector<CodedFrame>& frames, int codec, int rate, bool paced = true)
    {
        auto due = std::chrono::steady_clock::now();
        for (const CodedFrame& chunk : frames) {
            const std::vector<uint8_t>& bytes = chunk.bytes;
            _AV_FRAME_INFO frame{};
            frame.audioCodec = static_cast<uint16_t>(codec);
            frame.sampleRate = static_cast<uint16_t>(rate);
            frame.mediaKind = 1;
            QD_InputData(m_handle, bytes.data(), static_cast<int>(bytes.size()), &frame);
            if (paced) {
                due += std::chrono::milliseconds(chunk.ms);
                std::this_thread::sleep_until(due);
            }
        }
    }

private:
    void* m_handle = nullptr;
};

// How far a tone may be heard from its pitch: a sample rate taken wrongly
// (8000 for 16000, 44.1 for 48 kHz) is 8 % off or more, while a sound
// server that fell behind on a loaded machine leaves a gap that moves the
// peak a few hertz.
constexpr double kPitchShare = 0.015;

class PlayerSound : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PulseServer::installed())
            GTEST_SKIP() << "PulseAudio is not installed";
        ASSERT_TRUE(m_sink.start());
    }
    void TearDown() override { EXPECT_TRUE(m_sink.stop()); }

    // The recording from here on, after `ms` more of it.
    std::vector<int16_t> listen(size_t from, int ms) { return m_sink.heardFor(from, ms); }
    size_t heardSoFar() { return m_sink.heardSoFar(); }

    ListeningSink m_sink;
};

TEST_F(PlayerSound, EveryAudioCodecGivesItsTone)
{
    struct Case {
        int number;
        AVCodecID encoder;
        int rate;
        double frequency;
    } cases[] = {
        {1, AV_CODEC_ID_PCM_MULAW, 8000, 500.0},
        {2, AV_CODEC_ID_PCM_ALAW, 8000, 700.0},
        {19, AV_CODEC_ID_AAC, 16000, 900.0},
        {20, AV_CODEC_ID_ADPCM_G726, 8000, 1100.0},
    };
    SoundStream stream;
    ASSERT_NE(nullptr, stream.handle());
    ASSERT_EQ(0, QD_OpenSound(stream.handle()));
    for (const Case& c : cases) {
        std::vector<CodedFrame> frames = encodeTone(c.encoder, c.rate, c.frequency, 1200);
        ASSERT_GT(frames.size(), 10u) << c.number;
        size_t from = heardSoFar();
        stream.feed(frames, c.number, c.rate);
        std::vector<int16_t> heard = SoundMeasure::loudestSpan(listen(from, 300), SinkRecorder::kRate, 500);
        EXPECT_NEAR(c.frequency, SoundMeasure::dominantFrequency(heard, SinkRecorder::kRate), c.frequency * kPitchShare)
            << c.number;
        EXPECT_GT(SoundMeasure::levelDbfs(heard), -20.0) << c.number;
    }
}

TEST_F(PlayerSound, OnlyWhileOpenAtNormalSpeedAndNotPaused)
{
    std::vector<CodedFrame> frames = encodeTone(AV_CODEC_ID_PCM_ALAW, 8000, 600.0, 800);
    SoundStream stream;
    ASSERT_NE(nullptr, stream.handle());
    struct Step {
        const char* what;
        bool open;
        long speed;
        bool paused;
        bool heard;
    } steps[] = {
        {"not opened", false, 0, false, false},   {"open", true, 0, false, true},
        {"at 2/1", true, 1, false, false},        {"at 1/2", true, -1, false, false},
        {"paused", true, 0, true, false},         {"closed again", false, 0, false, false},
    };
    for (const Step& step : steps) {
        if (step.open)
            ASSERT_EQ(0, QD_OpenSound(stream.handle())) << step.what;
        else
            QD_CloseSound(stream.handle());
        QD_SetSpeed(stream.handle(), step.speed);
        QD_Pause(stream.handle(), step.paused ? 1 : 0);
        size_t from = heardSoFar();
        stream.feed(frames, 2, 8000);
        std::vector<int16_t> heard = listen(from, 300);
        if (step.heard) {
            std::vector<int16_t> span = SoundMeasure::loudestSpan(heard, SinkRecorder::kRate, 500);
            EXPECT_NEAR(600.0, SoundMeasure::dominantFrequency(span, SinkRecorder::kRate), 600.0 * kPitchShare) << step.what;
            EXPECT_GT(SoundMeasure::levelDbfs(span), -20.0) << step.what;
        } else {
            EXPECT_LT(SoundMeasure::levelDbfs(heard), -70.0) << step.what;
        }
    }
}

TEST_F(PlayerSound, ABurstIsCutShortNotPlayedLate)
{
    // Three seconds of sound handed over at once, as a stalled network
    // delivers it: what is heard stays within the bounded delay.
    std::vector<CodedFrame> frames = encodeTone(AV_CODEC_ID_PCM_ALAW, 8000, 800.0, 3000);
    SoundStream stream;
    ASSERT_EQ(0, QD_OpenSound(stream.handle()));
    size_t from = heardSoFar();
    const auto feedStart = std::chrono::steady_clock::now();
    stream.feed(frames, 2, 8000, false);
    // Decoded as it is handed over: what arrives during a slow hand-over
    // (a loaded machine, the race detector) is played as it comes.
    const auto handOver =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - feedStart);
    std::vector<int16_t> heard = listen(from, 1500);
    // The audible 10 ms blocks.
    const size_t block = SinkRecorder::kRate / 100;
    int loud = 0;
    for (size_t at = 0; at + block <= heard.size(); at += block) {
        std::vector<int16_t> part(heard.begin() + static_cast<std::ptrdiff_t>(at),
                                  heard.begin() + static_cast<std::ptrdiff_t>(at + block));
        loud += SoundMeasure::levelDbfs(part) > -40.0 ? 1 : 0;
    }
    EXPECT_GT(loud, 3);
    EXPECT_LT(loud, 40 + handOver.count() / 10)
        << "a 3 s burst handed over in " << handOver.count() << " ms played for " << loud * 10 << " ms";
}

TEST(PlayerSoundServer, WithoutAServerTheSoundStaysOff)
{
    setenv("PULSE_SERVER", "unix:/nonexistent/wardex-no-sound", 1);
    std::mutex mutex;
    std::vector<std::string> lines;
    Logsmith::SetCaptureHook([&](int, const std::string& function, const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        if (text.find("sound") != std::string::npos)
            lines.push_back(function + ": " + text);
    });
    {
        SoundStream stream;
        ASSERT_NE(nullptr, stream.handle());
        EXPECT_EQ(-1, QD_OpenSound(stream.handle()));
        // Frames after the failed open are taken and go nowhere.
        stream.feed(encodeTone(AV_CODEC_ID_PCM_ALAW, 8000, 600.0, 200), 2, 8000, false);
        EXPECT_EQ(0, QD_CloseSound(stream.handle()));
    }
    Logsmith::SetCaptureHook(nullptr);
    unsetenv("PULSE_SERVER");
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("cannot be opened")) << lines[0];
}

} // namespace
