// Live delay: from the device's send of a frame to its picture on the
// screen, sixteen 1080p25 tiles of the live view in a 4x4 grid beside
// sixteen bare windows opened straight through the client SDK over the
// same road, directly to the device and through the server host, on a
// quiet machine and beside `stress-ng --cpu 2x the cores` (bounded by its
// own timeout), side by side in one run on a private X server with the
// real access plug-ins, display bridge, server host and simulated device.
//
// Every channel plays the seconds clip as the device's clock (devicesim
// --live-clock): the clip's second S leaves the device at second S of the
// monotonic clock, and one point of every window is sampled about every
// 2 ms (ClockWatch), so each change of colour on a window gives the delay
// of that picture (modulo the clip's 8 s). A side that falls behind shows
// growing delays; one that drops frames instead keeps them short.
// Rounds and seconds: PLAYVIEW_BENCH_ROUNDS (default 3) and
// PLAYVIEW_BENCH_SECONDS (the measured time of each side, default 20).
// Needs Xvfb, ffmpeg, stress-ng and a MariaDB server as the other live-view
// benchmarks do. Run by hand.
#include "../support/EnvNumber.h"
#include "../support/LoadAverage.h"
#include "../support/Range.h"
#include "BareGrid.h"
#include "ClockWatch.h"
#include "PlayingGrid.h"
#include "PlayViewBenchWorld.h"
#include "RunOnDisplay.h"
#include "SecondsClip.h"
#include "ViewGrid.h"

#include <ProgramRun.h>

#include <LayoutItem.h>
#include <PlayView.h>
#include <VideoWnd.h>
#include <VideoWndPlayWidget.h>

#include <IClientUiElement.h>

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib defines macros that Qt's headers use as names.
#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kPlayingWait = 90s;
// Before the measured time: the streams have started and settled.
constexpr auto kWarmUp = 3s;

PlayViewBenchWorld& TheWorld()
{
    static PlayViewBenchWorld world;
    return world;
}

// Clear of the tile's texts, inside the picture whatever bars keep its aspect.
ClockWatch::Point pointIn(unsigned long window, int width, int height)
{
    return {window, width / 5, height * 38 / 100};
}

struct Delays {
    std::vector<double> ms;
    double seconds = 0;
    // Pictures of a new second seen per window and second (1: none lost).
    double changesPerWindowSecond = 0;

    double percentile(double p) const
    {
        if (ms.empty())
            return -1;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const auto at = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
        return sorted[std::min(at, sorted.size() - 1)];
    }
};

// Watches the windows for the measured time, after the warm-up.
Delays watch(const std::vector<ClockWatch::Point>& points, std::chrono::seconds time)
{
    ClockWatch clock(TheWorld().display());
    clock.start(points);
    runFor(kWarmUp);
    const auto from = Clock::now();
    runFor(time);
    clock.stop();
    Delays delays;
    delays.seconds = std::chrono::duration<double>(Clock::now() - from).count();
    const std::vector<ClockWatch::Change> changes = clock.changesSince(from);
    for (const ClockWatch::Change& change : changes)
        delays.ms.push_back(ClockWatch::delayMs(change));
    delays.changesPerWindowSecond =
        static_cast<double>(changes.size()) / (delays.seconds * static_cast<double>(points.size()));
    return delays;
}

bool tilesSide(std::chrono::seconds time, Delays* delays)
{
    PlayingGrid grid(TheWorld().channels());
    if (!grid.waitPlaying(kPlayingWait))
        return false;
    std::vector<ClockWatch::Point> points;
    for (int i = 0; i < PlayingGrid::kCells; ++i) {
        auto* surface = grid.tile(i)->findChild<VideoWndPlayWidget*>();
        points.push_back(pointIn(Grid::surfaceOf(grid.tile(i)), surface->width(), surface->height()));
    }
    *delays = watch(points, time);
    return true;
}

bool bareSide(bool direct, std::chrono::seconds time, Delays* delays, std::string* error)
{
    constexpr int width = PlayingGrid::kWidth / 4;
    constexpr int height = PlayingGrid::kHeight / 4;
    BareGrid bare(width, height, width, height);
    if (!bare.play(TheWorld(), direct, error))
        return false;
    std::vector<ClockWatch::Point> points;
    for (const auto& stream : bare.streams())
        points.push_back(pointIn(stream->window(), width, height));
    *delays = watch(points, time);
    return true;
}

// stress-ng on twice the cores for the side's time and a margin; it ends
// by its own timeout whatever happens here.
class CpuLoad {
public:
    bool start(std::chrono::seconds time)
    {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        return m_run.start({"stress-ng", "--cpu", std::to_string(2 * cores), "--timeout",
                            std::to_string(time.count() + 20) + "s", "--quiet"});
    }
    ~CpuLoad() { m_run.stop(); }

private:
    wardex_testing::ProgramRun m_run;
};

struct Side {
    const char* name;
    bool tiles;
    bool direct;
};

const Side kSides[] = {
    {"tiles direct", true, true},
    {"bare direct", false, true},
    {"tiles server", true, false},
    {"bare server", false, false},
};

struct SideRanges {
    benchsupport::Range p50;
    benchsupport::Range p99;
    benchsupport::Range max;
    benchsupport::Range changes;
};

bool runSide(const Side& side, bool loaded, std::chrono::seconds time, Delays* delays, std::string* error)
{
    PlayViewBenchWorld& world = TheWorld();
    world.setConnectDirectly(side.direct);
    if (!side.direct && !world.putDeviceBehindServer(error))
        return false;
    CpuLoad load;
    if (loaded && !load.start(time + kWarmUp + 30s)) {
        *error = "stress-ng did not start";
        return false;
    }
    if (side.tiles) {
        if (!tilesSide(time, delays)) {
            *error = "not every tile played";
            return false;
        }
    } else if (!bareSide(side.direct, time, delays, error)) {
        return false;
    }
    return true;
}

void liveDelay(benchmark::State& state, bool loaded)
{
    const std::chrono::seconds time(envNumber("PLAYVIEW_BENCH_SECONDS", 20));
    SideRanges ranges[std::size(kSides)];
    int round = 0;
    for (auto _ : state) {
        ++round;
        double tileP50 = 0;
        for (size_t s = 0; s < std::size(kSides); ++s) {
            Delays delays;
            std::string error;
            if (!runSide(kSides[s], loaded, time, &delays, &error)) {
                state.SkipWithError((std::string(kSides[s].name) + ": " + error).c_str());
                return;
            }
            // The side's streams have closed; the server and device are idle.
            runFor(1s);
            if (s == 0)
                tileP50 = delays.percentile(0.5);
            ranges[s].p50.Add(delays.percentile(0.5));
            ranges[s].p99.Add(delays.percentile(0.99));
            ranges[s].max.Add(delays.percentile(1));
            ranges[s].changes.Add(delays.changesPerWindowSecond);
            std::fprintf(stderr,
                         "live delay %s round %d, %s: p50 %.0f ms, p99 %.0f ms, max %.0f ms over %zu pictures of a "
                         "new second (%.2f per window and second), load %s\n",
                         loaded ? "under CPU load" : "quiet", round, kSides[s].name, delays.percentile(0.5),
                         delays.percentile(0.99), delays.percentile(1), delays.ms.size(),
                         delays.changesPerWindowSecond, loadAverage().c_str());
        }
        state.SetIterationTime(tileP50 / 1000);
    }
    for (size_t s = 0; s < std::size(kSides); ++s) {
        std::string name = kSides[s].name;
        std::replace(name.begin(), name.end(), ' ', '_');
        state.counters[name + "_p50_max_ms"] = ranges[s].p50.high;
        state.counters[name + "_p99_min_ms"] = ranges[s].p99.low;
        state.counters[name + "_p99_max_ms"] = ranges[s].p99.high;
        state.counters[name + "_max_ms"] = ranges[s].max.high;
    }
}

} // namespace

int main(int argc, char** argv)
{
    auto prepare = [](std::string* error) {
        if (!secondsclip::make(error))
            return false;
        TheWorld().setClockClip(secondsclip::path());
        return true;
    };
    return runOnDisplay(argc, argv, TheWorld(), "live delay bench", &dropNotification, prepare, [] {
        const int rounds = envNumber("PLAYVIEW_BENCH_ROUNDS", 3);
        benchmark::RegisterBenchmark("BM_LiveDelaySixteenTilesQuiet", [](benchmark::State& s) { liveDelay(s, false); })
            ->UseManualTime()
            ->Iterations(rounds)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_LiveDelaySixteenTilesUnderCpuLoad",
                                     [](benchmark::State& s) { liveDelay(s, true); })
            ->UseManualTime()
            ->Iterations(rounds)
            ->Unit(benchmark::kMillisecond);
    });
}
