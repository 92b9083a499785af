// Frames from the SDK's ProcessFrame through facade and P2P plug-in into a
// host callback that reads every payload byte, beside that callback called
// directly with the same frames; and the delivery intervals of a playback
// at normal speed.
#include <benchmark/benchmark.h>

#include <CloudSettings.h>
#include <FakeSdk.h>
#include <NimbrelProImplement.h>
#include <qd/QdAccessPlugin.h>
#include <qd/QdContext.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <numeric>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Written through volatile, so the compiler cannot prove the summing loop unused and drop it.
volatile uint64_t g_sum = 0;

// Sums into a local and touches the volatile only once per frame, so the cost is that of reading
// the payload. A length of zero reads nothing.
int ReadEveryByte(__tagQdChannelContext*, __tagQdDataParam* data, void*)
{
    uint64_t sum = 0;
    for (int i = 0; i < data->length; ++i)
        sum += data->data[i];
    g_sum = g_sum + sum;
    return 0;
}

struct World {
    facade_test::FakeSdk* sdk = nullptr;
    __tagQdDeviceContext* device = nullptr;
    __tagQdChannelContext* channel = nullptr;

    World()
    {
        // The process id in the name keeps two concurrent runs from overwriting each other's
        // settings.
        std::string ini = "/tmp/wardex-facade-bench-" + std::to_string(getpid()) + ".ini";
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before Reload runs.
        std::ofstream(ini) << "[cloud]\nregion_host=127.0.0.1\nplatform_user=bench\n";
        setenv("WARDEX_CLOUD_INI", ini.c_str(), 1);
        CloudSettings::Reload();
        netaccess_nimbrelpro::TaskTimings::Current().retry_pause_ms = 1;
        sdk = facade_test::FakeSdk::Install();
        // Installed ahead of QdConnectDevice, so a stream-info request sent while connecting
        // already finds its answer.
        sdk->OnSend([this](const std::string& command) {
            if (command == "cmd_get_stream_info")
                sdk->Push("{\"type\":\"stream_info\",\"device_id\":\"SN0001\",\"channel_id\":200,\"code\":0}");
        });
        QdNetAccessInitialize(0);
        __tagQdDeviceParam record;
        qd::zeroFill(record);
        qd::writeText(record.mac, "SN0001");
        record.channelCount = 1;
        device = Alloc_DEVICE_CONTEXT(&record, 1);
        __tagQdChannelParam channelRecord;
        qd::zeroFill(channelRecord);
        channelRecord.number = 1;
        channel = Alloc_CHANNEL_CONTEXT(0, &channelRecord, 1);
        QdConnectDevice(device);
        unlink(ini.c_str());
    }
};

// Built by the first benchmark that calls it and then shared; BM_FramesDirect never does, so it
// runs without the fake SDK.
World& world()
{
    static World w;
    return w;
}

// One large payload and 15 small ones, 120000 + 15 * 12000 = 300000 bytes a round, or 18750 a
// frame on average.
std::vector<std::string> Frames()
{
    std::vector<std::string> frames;
    for (int i = 0; i < 16; ++i)
        frames.emplace_back(i == 0 ? 120000 : 12000, static_cast<char>(i));
    return frames;
}

void BM_FramesThroughPlugin(benchmark::State& state)
{
    World& w = world();
    QdOpenRealplay(w.device, w.channel, ReadEveryByte, nullptr);
    auto frames = Frames();
    int64_t bytes = 0;
    size_t i = 0;
    for (auto _ : state) {
        const std::string& payload = frames[i++ % frames.size()];
        // i has already moved on here, so the first stamp is the base plus 40. Stamps keep rising
        // while the 16 payloads repeat.
        w.sdk->FrameHere("SN0001", 1, 1, 1765000000000ull + i * 40, payload);
        bytes += payload.size();
    }
    QdCloseRealplay(w.device, w.channel);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_FramesThroughPlugin)->MinTime(1.0);

void BM_FramesDirect(benchmark::State& state)
{
    auto frames = Frames();
    int64_t bytes = 0;
    size_t i = 0;
    for (auto _ : state) {
        std::string& payload = frames[i++ % frames.size()];
        // Filling the descriptor belongs to the measured cost, as it is done anew for every frame.
        __tagQdDataParam data;
        qd::zeroFill(data);
        data.data = reinterpret_cast<uint8_t*>(payload.data());
        data.length = static_cast<int>(payload.size());
        ReadEveryByte(nullptr, &data, nullptr);
        bytes += payload.size();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_FramesDirect)->MinTime(1.0);

// Delivery intervals at speed step 0 with 25 fps frames: the mean interval
// and the 99th percentile of lateness over 37 ms.
std::vector<Clock::time_point> g_delivered;

int RecordDelivery(__tagQdChannelContext*, __tagQdDataParam*, void*)
{
    g_delivered.push_back(Clock::now());
    return 0;
}

void BM_PlaybackIntervals(benchmark::State& state)
{
    World& w = world();
    const int count = 80;
    for (auto _ : state) {
        g_delivered.clear();
        // Room for all 80 stamps up front, so no reallocation shows up as a late delivery.
        g_delivered.reserve(count);
        __tagQdPlayBackParam playback{};
        playback.startTime = 1000;
        playback.stopTime = 2000;
        QdPlaybackRecord(w.device, w.channel, &playback, RecordDelivery, nullptr);
        __tagQdPlayBackCtrl speed{};
        speed.code = 3;
        qd::writeText(speed.speed, "1/1");
        QdPlaybackCtrl(w.device, w.channel, &speed);
        // The frames are pushed without pause; only their stamps lie 40 ms apart. The spacing
        // measured is therefore made behind FrameHere, not by this loop.
        for (int i = 0; i < count; ++i)
            w.sdk->FrameHere("SN0001", 1, 1, 1000000ull + i * 40, "frame");
        auto start = Clock::now();
        while (g_delivered.size() < static_cast<size_t>(count) && Clock::now() - start < std::chrono::seconds(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QdPlaybackStop(w.device, w.channel);
        std::vector<double> intervals;
        // Starts at 2 to leave out the gap between the first two deliveries: 80 stamps give 78
        // intervals, and fewer than three give none.
        for (size_t i = 2; i < g_delivered.size(); ++i)
            intervals.push_back(std::chrono::duration<double, std::milli>(g_delivered[i] - g_delivered[i - 1]).count());
        if (intervals.empty())
            continue;
        double mean = std::accumulate(intervals.begin(), intervals.end(), 0.0) / intervals.size();
        std::vector<double> late;
        // An early frame counts as 0 and cannot offset a late one: 41.5 ms gives 4.5, 36 ms gives
        // 0.
        for (double v : intervals)
            late.push_back(std::max(0.0, v - 37.0));
        std::sort(late.begin(), late.end());
        state.counters["mean_ms"] = mean;
        // For 78 values the index is 78 * 99 / 100 = 77, the last one; up to 100 values this is
        // simply the maximum.
        state.counters["p99_late_ms"] = late[std::min(late.size() - 1, late.size() * 99 / 100)];
    }
}
BENCHMARK(BM_PlaybackIntervals)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
