// Sound through the video tile, end to end: real tiles in a play view on an
// X display, the real client SDK straight to the simulated device (a tone
// per channel beside its pictures), heard on a private PulseAudio null
// sink. The speaker is worked through the tile's action slot, as its menu
// and tool bar work it.
#include "DeviceSimGrid.h"

#include <ListeningSink.h>
#include <PulseServer.h>
#include <Screenshot.h>
#include <SinkRecorder.h>
#include <SoundMeasure.h>

#include <PlayController.h>
#include <VideoWndActionType.h>

#include <QElapsedTimer>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <ctime>
#include <functional>

using grid_test::DeviceSimGrid;
using grid_test::simChannel;
using wardex_testing::ListeningSink;
using wardex_testing::SinkRecorder;
using wardex_testing::SoundMeasure;

namespace {

// The simulated channels' tones (channels 0 and 1).
constexpr double kTones[] = {400.0, 600.0};
// A tone is there above the first level (the device sends it at -12 dB)
// and absent below the second; silence is below the third.
constexpr double kHeardDb = -30.0;
constexpr double kAbsentDb = -50.0;
constexpr double kSilenceDb = -60.0;
constexpr const char* kDay = "2026-03-14";
constexpr int kListenMs = 800;
// Sound is looked at in stretches of this length for gaps, and in
// stretches of 10 ms (a whole number of every tone's periods) for jumps.
constexpr int kStretchMs = 20;
constexpr int kPhaseStretchMs = 10;
// A tone's phase from one 10 ms stretch to the next moves by less than
// this unless sound was dropped or repeated between them.
constexpr double kJumpRadians = 0.3;

class TileSound : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs the xcb platform";
        if (!wardex_testing::PulseServer::installed())
            GTEST_SKIP() << "PulseAudio is not installed";
        ASSERT_TRUE(m_sink.start());
    }
    void TearDown() override
    {
        EXPECT_TRUE(m_grid.stop());
        EXPECT_TRUE(m_sink.stop());
    }

    VideoWnd* playingTile(int cell)
    {
        VideoWnd* tile = m_grid.tileIn(cell);
        EXPECT_NE(nullptr, tile) << "cell " << cell;
        if (tile != nullptr) {
            EXPECT_TRUE(yq_test::waitFor([&] { return tile->isPlaying(); }, 60000)) << "cell " << cell;
        }
        return tile;
    }

    // The speaker opens once the stream's first picture has opened its
    // display; a click before that leaves it closed, and the operator
    // clicks again.
    static bool openSpeaker(VideoWnd* tile)
    {
        QElapsedTimer sinceClick;
        return yq_test::waitFor(
            [&] {
                if (!tile->isSpeakerOpen() && (!sinceClick.isValid() || sinceClick.elapsed() > 200)) {
                    tile->onToolBarBtnClicked(SpeakerAction);
                    sinceClick.start();
                }
                return tile->isSpeakerOpen();
            },
            60000);
    }

    static void closeSpeaker(VideoWnd* tile)
    {
        tile->onToolBarBtnClicked(SpeakerAction);
        EXPECT_FALSE(tile->isSpeakerOpen());
    }

    // What the sink plays over the next ms; the event loop runs meanwhile.
    std::vector<int16_t> listen(int ms)
    {
        const size_t from = m_sink.heardSoFar();
        const size_t want = from + static_cast<size_t>(SinkRecorder::kRate) * static_cast<size_t>(ms) / 1000;
        yq_test::waitFor([&] { return m_sink.heardSoFar() >= want; });
        return m_sink.heardSince(from);
    }

    // Listens kListenMs at a time until what the sink plays meets `holds`.
    // A speaker just opened or closed, or a restart of the device's sending,
    // reaches the sink after the player's and the sound server's buffers;
    // and on a loaded machine the player keeps live sound's delay bounded
    // by dropping some now and then (a gap and a jump each time). Sound
    // that never gets there, or a hop that drops audio frames in every
    // listen, fails at the bound.
    bool heardUntil(const std::function<bool(const std::vector<int16_t>&)>& holds)
    {
        return yq_test::waitFor([&] { return holds(listen(kListenMs)); });
    }

    // The channel's tone sounds in every stretch of a short listen: what
    // the sound is waited for before a test goes on.
    bool waitHeard(int channel)
    {
        return yq_test::waitFor([&] { return gaps(listen(200), channel) == 0; });
    }

    // The channel's tone runs on: in every stretch, and without a jump.
    static bool runsOn(const std::vector<int16_t>& heard, int channel)
    {
        return gaps(heard, channel) == 0 && jumps(heard, channel) == 0;
    }

    static bool dominantIs(const std::vector<int16_t>& heard, int channel)
    {
        return std::abs(kTones[channel] - SoundMeasure::dominantFrequency(heard, SinkRecorder::kRate)) <= 5.0;
    }

    static double level(const std::vector<int16_t>& heard, int channel)
    {
        return SoundMeasure::toneLevelDbfs(heard, SinkRecorder::kRate, kTones[channel]);
    }

    // Stretches in which the channel's tone is missing: sound dropped on
    // the way, or a seek's pause.
    static int gaps(const std::vector<int16_t>& heard, int channel)
    {
        const size_t stretch = static_cast<size_t>(SinkRecorder::kRate) * kStretchMs / 1000;
        int missing = 0;
        for (size_t at = 0; at + stretch <= heard.size(); at += stretch) {
            const std::vector<int16_t> part(heard.begin() + static_cast<std::ptrdiff_t>(at),
                                            heard.begin() + static_cast<std::ptrdiff_t>(at + stretch));
            if (level(part, channel) < kHeardDb)
                ++missing;
        }
        return missing;
    }

    // Places where the channel's tone jumps in phase from one stretch to
    // the next: a piece of sound dropped or repeated on the way, which
    // may leave no silence behind.
    static int jumps(const std::vector<int16_t>& heard, int channel)
    {
        const size_t stretch = static_cast<size_t>(SinkRecorder::kRate) * kPhaseStretchMs / 1000;
        const double step = 2.0 * M_PI * kTones[channel] / SinkRecorder::kRate;
        // The amplitude of a tone at kHeardDb.
        const double floor = 32768.0 * std::sqrt(2.0) * std::pow(10.0, kHeardDb / 20.0);
        std::complex<double> previous;
        bool sounding = false;
        int count = 0;
        for (size_t at = 0; at + stretch <= heard.size(); at += stretch) {
            std::complex<double> sum;
            for (size_t i = at; i < at + stretch; ++i)
                sum += static_cast<double>(heard[i]) * std::polar(1.0, -step * static_cast<double>(i));
            if (2.0 * std::abs(sum) / static_cast<double>(stretch) <= floor)
                continue;
            // Against a tone that runs from sample 0: sound held back
            // (a pause between) shifts the phase as well.
            if (sounding && std::abs(std::arg(sum / previous)) > kJumpRadians)
                ++count;
            previous = sum;
            sounding = true;
        }
        return count;
    }

    static void screenshot(const std::string& name)
    {
        const char* display = std::getenv("DISPLAY");
        EXPECT_FALSE(wardex_testing::Screenshot::ofScreen(display != nullptr ? display : "", name).empty()) << name;
    }

    ListeningSink m_sink;
    DeviceSimGrid m_grid;
};

} // namespace

TEST_F(TileSound, OpenTilesSoundTheirChannelsAndClosedOnesAreSilent)
{
    ASSERT_TRUE(m_grid.start({"--clips", grid_test::channelClips(), "--audio", "ulaw"}, 2,
                             {{"v",
                               QD_LAYOUT_2X2,
                               QD_ASPECT_1_1,
                               0,
                               {{0, QD_CAMERA_VIEW_ITEM, simChannel(0)},
                                {1, QD_CAMERA_VIEW_ITEM, simChannel(1)},
                                {2, QD_EMPTY_VIEW_ITEM, ""},
                                {3, QD_EMPTY_VIEW_ITEM, ""}}}},
                             YQ::RealPlayTab))
        << m_grid.failure();
    m_grid.open("v");
    VideoWnd* tiles[] = {playingTile(0), playingTile(1)};
    ASSERT_TRUE(tiles[0] != nullptr && tiles[1] != nullptr);
    ASSERT_TRUE(tiles[0]->isPlaying() && tiles[1]->isPlaying());

    struct Step {
        const char* what;
        bool open[2];
    } steps[] = {
        {"nothing open yet", {false, false}},   {"cell 0 open", {true, false}},  {"both open", {true, true}},
        {"cell 0 closed again", {false, true}}, {"both closed", {false, false}},
    };
    for (const Step& step : steps) {
        for (int cell = 0; cell < 2; ++cell) {
            if (step.open[cell] && !tiles[cell]->isSpeakerOpen()) {
                EXPECT_TRUE(openSpeaker(tiles[cell])) << step.what << ", cell " << cell;
                EXPECT_TRUE(waitHeard(cell)) << step.what << ", cell " << cell;
            } else if (!step.open[cell] && tiles[cell]->isSpeakerOpen()) {
                closeSpeaker(tiles[cell]);
            }
        }
        EXPECT_TRUE(heardUntil([&](const std::vector<int16_t>& heard) {
            for (int cell = 0; cell < 2; ++cell) {
                const bool met = step.open[cell] ? runsOn(heard, cell) : level(heard, cell) < kAbsentDb;
                if (!met)
                    return false;
            }
            if (!step.open[0] && !step.open[1])
                return SoundMeasure::levelDbfs(heard) < kSilenceDb;
            return step.open[1] || dominantIs(heard, 0);
        })) << step.what;
        if (step.open[0] && step.open[1])
            screenshot("two-tiles-open");
    }
}

TEST_F(TileSound, PlaybackSoundsTheRecordingAtNormalSpeedOnlyAndNotWhilePaused)
{
    ASSERT_TRUE(m_grid.start({"--clips", grid_test::channelClips(), "--recordings", kDay, "--audio", "alaw"}, 1,
                             {{"one", QD_LAYOUT_1X1, QD_ASPECT_1_1, 0, {{0, QD_CAMERA_VIEW_ITEM, simChannel(0)}}}},
                             YQ::PlayBackTab))
        << m_grid.failure();
    m_grid.open("one");
    ASSERT_NE(nullptr, m_grid.tileIn(0));
    // A minute into the day's first recording, chosen on the time line as
    // the playback page chooses it: its controller first, then the tiles.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(wardex_testing::DeviceSimProcess::ClientTimeOf(kDay, 60));
    PlayController* controller = yqPlayController(m_grid.view);
    controller->setPlayTime(start);
    controller->playForward();
    m_grid.send(YQ::NotifySeekTime, &start);
    VideoWnd* tile = playingTile(0);
    ASSERT_TRUE(tile != nullptr && tile->isPlaying());
    ASSERT_TRUE(openSpeaker(tile));
    ASSERT_TRUE(waitHeard(0)) << "no sound from the opened speaker";

    // Playing on at 1/1 the sound runs on. A speed change back to 1/1 and
    // a resume (which seeks to the play time) restart the device's
    // sending: a short pause and a jump of the tone's phase, so there only
    // the tone in every stretch is waited for.
    enum Control { None, Speed1_1, Speed2_1, Pause, Resume };
    struct Step {
        const char* what;
        Control control;
        bool heard;
        bool runsOn;
    } steps[] = {
        {"playing at 1/1", None, true, true}, {"2/1", Speed2_1, false, false},  {"1/1 again", Speed1_1, true, false},
        {"paused", Pause, false, false},      {"resumed", Resume, true, false},
    };
    for (const Step& step : steps) {
        if (step.control == Speed1_1 || step.control == Speed2_1) {
            const YQ::PlaySpeed speed = step.control == Speed1_1 ? YQ::PlaySpeed1_1 : YQ::PlaySpeed2_1;
            controller->setPlaySpeed(speed);
            const int value = speed;
            m_grid.send(YQ::NotifyPlaySpeed, &value);
            EXPECT_EQ(speed, tile->playSpeed()) << step.what;
        } else if (step.control != None) {
            if (step.control == Pause)
                controller->pause();
            else
                controller->resume();
            const int value = step.control == Pause ? YQ::PlayControlPause : YQ::PlayControlForward;
            m_grid.send(YQ::NotifyPlayControl, &value);
        }
        EXPECT_TRUE(heardUntil([&](const std::vector<int16_t>& heard) {
            if (!step.heard)
                return SoundMeasure::levelDbfs(heard) < kSilenceDb;
            if (step.runsOn)
                return runsOn(heard, 0) && dominantIs(heard, 0);
            return gaps(heard, 0) == 0;
        })) << step.what;
        if (step.control == None)
            screenshot("playback-tile-sounding");
    }
    EXPECT_TRUE(tile->isSpeakerOpen());
}
