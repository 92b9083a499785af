// Pacing accuracy: a recording of 25 fps (60 s of video unless
// WARDEX_PACER_SECONDS says otherwise) pushed into the pacer as fast as it
// takes frames, at speeds 1x, 2x, 4x, 8x, 16x and 1/4x. Reported against
// the nominal schedule of the same run (25 × 2^speed frames per second):
// the delivered rate in percent of it, the drift of the last frame and the
// largest distance of any frame from its nominal moment.
#include <CZULCallbackRecord.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

using netaccess_zul::CZULCallbackRecord;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFrameRate = 25;
constexpr int kFrameBytes = 20000;

int mediaSeconds()
{
    const char* value = std::getenv("WARDEX_PACER_SECONDS");
    int seconds = value != nullptr ? std::atoi(value) : 0;
    return seconds > 0 ? seconds : 60;
}

struct Arrivals {
    std::mutex mutex;
    std::vector<Clock::time_point> times;

    static int Callback(__tagQdChannelContext*, __tagQdDataParam* data, void* user)
    {
        if (qd::mediaKindOf(data->header) != 0)
            return 0;
        auto* self = static_cast<Arrivals*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->times.push_back(Clock::now());
        return 0;
    }
};

// The pacer prints a line per frame: sent to /dev/null while it runs.
class QuietStdout {
public:
    QuietStdout()
    {
        std::fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
    }

private:
    int m_saved;
};

void BM_PacerSchedule(benchmark::State& state)
{
    const int speed = static_cast<int>(state.range(0));
    const int frames = mediaSeconds() * kFrameRate;
    const double nominalFps = kFrameRate * std::pow(2.0, speed);
    std::vector<char> bytes(kFrameBytes, 0);
    for (auto _ : state) {
        Arrivals arrivals;
        arrivals.times.reserve(static_cast<size_t>(frames));
        {
            QuietStdout quiet;
            CZULCallbackRecord pacer(nullptr, &Arrivals::Callback, &arrivals);
            pacer.SetSpeed(speed);
            pacer.Startthread();
            _QD_STREAM_INFO header{};
            header.kind = 2;
            header.frameRate = kFrameRate;
            header.videoCodec = 96;
            while (pacer.CallbackDataHeader(bytes.data(), 24, &header) == -1)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            _QD_STREAM_INFO frame{};
            frame.frameRate = kFrameRate;
            frame.videoCodec = 96;
            // As the playback stream does: the rate first, then the frame,
            // retried while the queue is full.
            for (int i = 0; i < frames; ++i) {
                pacer.SetFrameRate(kFrameRate);
                while (pacer.CallbackDataFrame(bytes.data(), kFrameBytes, &frame) == -1)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            while (pacer.Pending() > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            pacer.Stopthread();
        }
        const std::vector<Clock::time_point>& t = arrivals.times;
        if (t.size() < 2) {
            state.SkipWithError("no frames delivered");
            return;
        }
        double span = std::chrono::duration<double>(t.back() - t.front()).count();
        double nominalSpan = static_cast<double>(t.size() - 1) / nominalFps;
        double worst = 0;
        for (size_t i = 0; i < t.size(); ++i) {
            double at = std::chrono::duration<double>(t[i] - t.front()).count();
            worst = std::max(worst, std::fabs(at - static_cast<double>(i) / nominalFps));
        }
        state.SetIterationTime(span);
        state.counters["frames"] = static_cast<double>(t.size());
        state.counters["nominal_fps"] = nominalFps;
        state.counters["delivered_fps"] = static_cast<double>(t.size() - 1) / span;
        state.counters["rate_pct"] = 100.0 * nominalSpan / span;
        state.counters["drift_ms"] = 1000.0 * (span - nominalSpan);
        state.counters["worst_ms"] = 1000.0 * worst;
    }
}

}  // namespace

BENCHMARK(BM_PacerSchedule)
    ->ArgName("speed")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(-2)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
