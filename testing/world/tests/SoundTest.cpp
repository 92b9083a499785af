// Private sound servers: a tone played into one is heard on its own sink's
// monitor at its pitch and level, two at once keep to themselves, and no
// daemon outlives its test. The measures are checked on made signals too.
#include "ProgramRun.h"
#include "PulseServer.h"
#include "SinkRecorder.h"
#include "SoundMeasure.h"
#include "XvfbServer.h"

#include "Artefacts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

using namespace wardex_testing;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The amplitude is a share of full scale and must not exceed 1, or the samples leave the 16-bit
// range: 0.25 peaks at 8192. 500 ms at 16000 Hz make 8000 samples.
std::vector<int16_t> tone(double frequency, double amplitude, int rate, int ms)
{
    std::vector<int16_t> samples(static_cast<size_t>(rate) * ms / 1000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(std::lround(amplitude * 32767.0 * std::sin(2.0 * kPi * frequency * i / rate)));
    return samples;
}

// A sine's RMS level: its peak less 3.01 dB.
double sineLevel(double amplitude)
{
    // An amplitude of 0.5 peaks at -6.02 dB and so gives -9.03.
    return 20.0 * std::log10(amplitude / std::sqrt(2.0));
}

// Checks the measures against signals whose pitch and level are known from their making, with no
// sound server involved.
TEST(SoundMeasure, LevelPitchAndWhereTheSoundIs)
{
    struct Case {
        double frequency;
        double amplitude;
        int rate;
    } cases[] = {{440.0, 0.25, 16000}, {1000.0, 0.5, 16000}, {97.0, 0.9, 16000}, {3150.0, 0.05, 48000}};
    for (const Case& c : cases) {
        std::vector<int16_t> samples = tone(c.frequency, c.amplitude, c.rate, 500);
        EXPECT_NEAR(sineLevel(c.amplitude), SoundMeasure::levelDbfs(samples), 0.1) << c.frequency;
        EXPECT_NEAR(c.frequency, SoundMeasure::dominantFrequency(samples, c.rate), 2.0) << c.frequency;
        EXPECT_NEAR(sineLevel(c.amplitude), SoundMeasure::toneLevelDbfs(samples, c.rate, c.frequency), 0.5)
            << c.frequency;
        // Nothing sounds at one and a half times the pitch (660 Hz for 440), so the level there
        // must be at least 40 dB lower. A measure that took in the whole signal would fail here.
        EXPECT_LT(SoundMeasure::toneLevelDbfs(samples, c.rate, c.frequency * 1.5), sineLevel(c.amplitude) - 40.0)
            << c.frequency;
    }
    // Two tones at once: each keeps its own level.
    std::vector<int16_t> low = tone(400.0, 0.2, 16000, 500);
    std::vector<int16_t> high = tone(600.0, 0.05, 16000, 500);
    // The peaks add up to at most a quarter of full scale (0.2 + 0.05), so the sum cannot overflow
    // 16 bits.
    for (size_t i = 0; i < low.size(); ++i)
        low[i] = static_cast<int16_t>(low[i] + high[i]);
    EXPECT_NEAR(sineLevel(0.2), SoundMeasure::toneLevelDbfs(low, 16000, 400.0), 0.5);
    EXPECT_NEAR(sineLevel(0.05), SoundMeasure::toneLevelDbfs(low, 16000, 600.0), 0.5);
    // The logarithm of zero has no finite value, so -120 is the expected floor for silence, and
    // for an empty recording too.
    EXPECT_EQ(-120.0, SoundMeasure::toneLevelDbfs(std::vector<int16_t>(1600, 0), 16000, 400.0));
    EXPECT_EQ(-120.0, SoundMeasure::levelDbfs(std::vector<int16_t>(1600, 0)));
    EXPECT_EQ(-120.0, SoundMeasure::levelDbfs({}));
    EXPECT_EQ(0.0, SoundMeasure::dominantFrequency({}, 16000));

    // 300 ms of silence, 200 ms of tone, 300 ms of silence: the loudest
    // 200 ms are the tone.
    std::vector<int16_t> recording(4800, 0);
    std::vector<int16_t> burst = tone(600.0, 0.5, 16000, 200);
    recording.insert(recording.end(), burst.begin(), burst.end());
    recording.insert(recording.end(), 4800, 0);
    // 200 ms at 16000 Hz are 3200 samples. A span half off the tone would measure about 3 dB too
    // low and fail the 0.1 dB check.
    std::vector<int16_t> span = SoundMeasure::loudestSpan(recording, 16000, 200);
    ASSERT_EQ(3200u, span.size());
    EXPECT_NEAR(sineLevel(0.5), SoundMeasure::levelDbfs(span), 0.1);
    // The recording lasts only 800 ms, so asking for 5000 must give it back whole.
    EXPECT_EQ(recording, SoundMeasure::loudestSpan(recording, 16000, 5000));
}

// Plays samples into the server's sink with pacat, as a client plays.
class Playback {
public:
    // The name becomes the file's name, so two playbacks at the same time need different ones.
    Playback(const PulseServer& server, const std::vector<int16_t>& samples, const std::string& name)
    {
        std::string file = Artefacts::path(name + ".raw");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before pacat opens it. Each sample takes two bytes.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
        ProgramOptions options;
        options.environment = server.clientEnvironment();
        // A raw file has no header, so rate, format and channels must be told here. Samples made
        // at a rate other than 48000 would play at the wrong pitch.
        m_started = m_pacat.start({"pacat", "--playback", "--device=" + server.sinkName(), "--format=s16le",
                                   "--rate=48000", "--channels=1", "--raw", file},
                                  options);
    }
    // The exit status once it has played everything.
    int finish() { return m_started ? m_pacat.wait(std::chrono::seconds(15)) : -1; }

private:
    ProgramRun m_pacat;
    // Stays false when pacat did not start; finish() then gives -1, which no check for status 0
    // accepts.
    bool m_started = false;
};

// Plays a different tone into each of two servers and expects each recorder to hear its own pitch
// and level.
TEST(PulseServer, TwoServersHearOnlyTheirOwnTone)
{
    if (!PulseServer::installed() || findProgram("pacat").empty())
        GTEST_SKIP() << "PulseAudio is not installed";
    PulseServer first("wardex_first");
    PulseServer second("wardex_second");
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(second.started());
    ASSERT_NE(first.runtimeFolder(), second.runtimeFolder());
    // Copied now for the process checks that follow stop().
    const std::string firstFolder = first.runtimeFolder();
    const std::string secondFolder = second.runtimeFolder();
    {
        // The recorders and players live in this inner scope, so they are gone before the servers
        // are stopped.
        SinkRecorder firstEar(first);
        SinkRecorder secondEar(second);
        ASSERT_TRUE(firstEar.start());
        ASSERT_TRUE(secondEar.start());
        // Both playbacks start before either is waited for, so the tones can overlap and a leak
        // from one server to the other would show.
        Playback low(first, tone(440.0, 0.25, 48000, 800), "low");
        Playback high(second, tone(1000.0, 0.5, 48000, 800), "high");
        EXPECT_EQ(0, low.finish());
        EXPECT_EQ(0, high.finish());
        // What was played last reaches the monitor a moment later.
        EXPECT_TRUE(firstEar.waitFor(std::chrono::milliseconds(1200), std::chrono::seconds(10)));
        EXPECT_TRUE(secondEar.waitFor(std::chrono::milliseconds(1200), std::chrono::seconds(10)));
        // A span of 500 ms fits inside the 800 ms tone, so the silence around it does not pull the
        // level down.
        std::vector<int16_t> heardLow = SoundMeasure::loudestSpan(firstEar.samples(), SinkRecorder::kRate, 500);
        std::vector<int16_t> heardHigh = SoundMeasure::loudestSpan(secondEar.samples(), SinkRecorder::kRate, 500);
        EXPECT_NEAR(440.0, SoundMeasure::dominantFrequency(heardLow, SinkRecorder::kRate), 3.0);
        EXPECT_NEAR(1000.0, SoundMeasure::dominantFrequency(heardHigh, SinkRecorder::kRate), 3.0);
        // The expected levels are about -15.05 and -9.03 dB, 6 dB apart, so a tolerance of 1 dB
        // still tells the tones apart.
        EXPECT_NEAR(sineLevel(0.25), SoundMeasure::levelDbfs(heardLow), 1.0);
        EXPECT_NEAR(sineLevel(0.5), SoundMeasure::levelDbfs(heardHigh), 1.0);
    }
    EXPECT_TRUE(first.stop());
    EXPECT_TRUE(second.stop());
    EXPECT_EQ(0, PulseServer::processesNaming(firstFolder));
    EXPECT_EQ(0, PulseServer::processesNaming(secondFolder));
}

TEST(PulseServer, SilenceWhileNothingPlays)
{
    if (!PulseServer::installed())
        GTEST_SKIP() << "PulseAudio is not installed";
    PulseServer server;
    ASSERT_TRUE(server.started());
    SinkRecorder ear(server);
    ASSERT_TRUE(ear.start());
    // Must hold before the level is looked at: an empty recording measures -120 and would pass as
    // silence with nothing heard.
    ASSERT_TRUE(ear.waitFor(std::chrono::milliseconds(300), std::chrono::seconds(10)));
    // One step of a 16-bit sample is about -90.3 dB, so only a stir in the lowest bit is let
    // through.
    EXPECT_LT(SoundMeasure::levelDbfs(ear.samples()), -90.0);
    ear.stop();
    const std::string folder = server.runtimeFolder();
    EXPECT_TRUE(server.stop());
    EXPECT_EQ(0, PulseServer::processesNaming(folder));
}

TEST(ProgramRun, EnvironmentStatusAndAStubbornChild)
{
    // Set in the test's own environment, so that the child would inherit it if it were not
    // removed.
    setenv("WARDEX_PROBE_REMOVED", "still here", 1);
    ProgramOptions options;
    // An entry with "=" sets a variable; a bare name takes it away from the child.
    options.environment = {"WARDEX_PROBE_SET=set", "WARDEX_PROBE_REMOVED"};
    std::string output;
    // The shell puts "gone" only for a variable that is unset, not for an empty one, so the output
    // proves a real removal.
    EXPECT_EQ(3, ProgramRun::run({"sh", "-c", "echo \"$WARDEX_PROBE_SET:${WARDEX_PROBE_REMOVED-gone}\"; exit 3"},
                                 std::chrono::seconds(10), options, &output));
    EXPECT_EQ("set:gone\n", output);
    unsetenv("WARDEX_PROBE_REMOVED");
    EXPECT_EQ(127, ProgramRun::run({"/nonexistent/program"}, std::chrono::seconds(5)));

    // A child that ignores SIGTERM, with a child of its own: both go.
    ProgramRun stubborn;
    ProgramOptions capture;
    capture.captureOutput = true;
    // An ignored signal stays ignored in programs the shell starts, so the sleep does not end on
    // SIGTERM either. The echo follows the trap, so once "started" is read the signal is surely
    // ignored.
    ASSERT_TRUE(stubborn.start({"sh", "-c", "trap '' TERM; sleep 60 & echo started; wait"}, capture));
    ASSERT_TRUE(stubborn.waitForOutput("started", std::chrono::seconds(10)));
    EXPECT_EQ(ProgramRun::kNotExited, stubborn.wait(std::chrono::milliseconds(100)));
    auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(stubborn.stop(std::chrono::milliseconds(300)));
    // Far less than the 60 seconds of the sleep, so stop() must have ended the child and not
    // waited it out.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    EXPECT_FALSE(stubborn.running());
}

} // namespace
