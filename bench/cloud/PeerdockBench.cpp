// QdOpenRealplay to the first data callback through plug-in, facade, SDK
// and the simulated cloud, once over a punched path and once through the
// relay, with the delays shortened. And with the real delays, as a user
// meets them: QdConnectDevice on a fresh SDK to the first live frame, cold
// and with the platform login already done.
#include <benchmark/benchmark.h>

#include <CloudSettings.h>
#include <CloudWorld.h>
#include <NimbrelProTask.h>
#include <qd/QdAccessPlugin.h>
#include <qd/QdContext.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Atomic because the callback may run on another thread than the benchmark that polls it. The
// benchmarks share it, so they reset it before opening a stream.
std::atomic<int> g_frames{0};

int CountFrame(__tagQdChannelContext*, __tagQdDataParam*, void*)
{
    g_frames.fetch_add(1);
    return 0;
}

void firstData(benchmark::State& state, bool punched)
{
    // These timings are process-wide and outlive this function; connectToFirstFrame puts the
    // defaults back before it measures.
    netaccess_nimbrelpro::TaskTimings::Current().retry_pause_ms = 50;
    netaccess_nimbrelpro::TaskTimings::Current().status_wait_ms = 50;
    cloud_test::WorldOptions options;
    options.divisor = 20;
    options.clip = cloud_test::CloudWorld::ClipPath("clip_480p.h264");
    cloud_test::CloudWorld world(options);
    if (!world.Start()) {
        state.SkipWithError("no simulated cloud");
        return;
    }
    // Set before the SDK is initialised, so no punched path can come up before the relay run
    // begins.
    if (!punched)
        world.device->SetPunching(false);
    // Appends, so what the world already wrote to its settings stays. The stream closes with the
    // statement, before Reload reads the file.
    std::ofstream(world.settings_path, std::ios::app) << "region_host=" << world.address << "\nplatform_user=bench\n";
    CloudSettings::Reload();
    QdNetAccessInitialize(0);
    __tagQdDeviceParam record;
    qd::zeroFill(record);
    qd::writeText(record.mac, world.options.device_id);
    qd::writeText(record.userName, "admin");
    qd::writeText(record.password, "admin");
    record.channelCount = 1;
    __tagQdDeviceContext* device = Alloc_DEVICE_CONTEXT(&record, 1);
    __tagQdChannelParam channelRecord;
    qd::zeroFill(channelRecord);
    channelRecord.number = 1;
    __tagQdChannelContext* channel = Alloc_CHANNEL_CONTEXT(0, &channelRecord, 1);
    // SkipWithError does not return: the code runs on to the cleanup at the end, while the timed
    // loop is left out.
    if (QdConnectDevice(device) != 0)
        state.SkipWithError("device not reached");
    if (punched) {
        // Waits at most 200 * 10 ms = 2 s, outside the timed part, so the first open already finds
        // the punched path.
        for (int i = 0; i < 200 && !world.device->Punched(); ++i)
            std::this_thread::sleep_for(10ms);
        if (!world.device->Punched())
            state.SkipWithError("no punched path");
    }
    for (auto _ : state) {
        if (state.error_occurred())
            break;
        g_frames.store(0);
        auto begin = Clock::now();
        QdOpenRealplay(device, channel, CountFrame, nullptr);
        // Polling every 200 us bounds the precision: the time may run over by about one sleep.
        while (g_frames.load() == 0 && Clock::now() - begin < 10s)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        QdCloseRealplay(device, channel);
        // Lets the closed stream run dry. A late frame arriving after the next reset would end
        // that measurement too early.
        std::this_thread::sleep_for(300ms);
    }
    // The plug-in is shut down before the contexts it was given are freed, and the simulated cloud
    // goes last, when the function returns.
    QdDisConnectDevice(device);
    QdNetAccessCleanup(0);
    Free_CHANNEL_CONTEXT(channel);
    Free_DEVICE_CONTEXT(device);
}

// The login matches the one firstData uses. The caller owns the context and releases it with
// Free_DEVICE_CONTEXT.
__tagQdDeviceContext* newDevice(const cloud_test::CloudWorld& world)
{
    __tagQdDeviceParam record;
    qd::zeroFill(record);
    qd::writeText(record.mac, world.options.device_id);
    qd::writeText(record.userName, "admin");
    qd::writeText(record.password, "admin");
    record.channelCount = 1;
    return Alloc_DEVICE_CONTEXT(&record, 1);
}

// The channel sits at index 0 but carries number 1. The caller releases it with
// Free_CHANNEL_CONTEXT.
__tagQdChannelContext* newChannel()
{
    __tagQdChannelParam channelRecord;
    qd::zeroFill(channelRecord);
    channelRecord.number = 1;
    return Alloc_CHANNEL_CONTEXT(0, &channelRecord, 1);
}

// One fresh world and SDK per round, every delay as shipped.
void connectToFirstFrame(benchmark::State& state, bool logged_in)
{
    // Undoes the 50 ms pauses firstData leaves behind when it ran earlier in the same process.
    netaccess_nimbrelpro::TaskTimings::Current() = netaccess_nimbrelpro::TaskTimings();
    for (auto _ : state) {
        cloud_test::WorldOptions options;
        options.divisor = 1;
        options.clip = cloud_test::CloudWorld::ClipPath("clip_480p.h264");
        cloud_test::CloudWorld world(options);
        if (!world.Start()) {
            state.SkipWithError("no simulated cloud");
            break;
        }
        std::ofstream(world.settings_path, std::ios::app) << "region_host=" << world.address << "\nplatform_user=bench\n";
        CloudSettings::Reload();
        // Read before QdNetAccessInitialize, so a login that follows at once still shows as a
        // change of the count.
        int logins = world.cloud.gateway.AppLogins();
        QdNetAccessInitialize(0);
        if (logged_in) {
            // Waits up to 500 * 10 ms = 5 s for the platform login, before the clock starts.
            for (int i = 0; i < 500 && world.cloud.gateway.AppLogins() == logins; ++i)
                std::this_thread::sleep_for(10ms);
            // The login push follows the gateway's answer.
            std::this_thread::sleep_for(50ms);
        }
        __tagQdDeviceContext* device = newDevice(world);
        __tagQdChannelContext* channel = newChannel();
        g_frames.store(0);
        // The clock covers connecting and opening; starting the world, initialising and the login
        // wait stay outside.
        auto begin = Clock::now();
        int connected = QdConnectDevice(device);
        if (connected == 0)
            QdOpenRealplay(device, channel, CountFrame, nullptr);
        // The 20 s limit counts from begin and so includes the time spent connecting. A failed
        // connect skips the wait.
        while (connected == 0 && g_frames.load() == 0 && Clock::now() - begin < 20s)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        if (connected != 0 || g_frames.load() == 0)
            state.SkipWithError(connected != 0 ? "device not reached" : "no frame");
        QdCloseRealplay(device, channel);
        QdDisConnectDevice(device);
        QdNetAccessCleanup(0);
        Free_CHANNEL_CONTEXT(channel);
        Free_DEVICE_CONTEXT(device);
        // Leaves only after the cleanup, so a failed round also releases its contexts and shuts
        // the plug-in down.
        if (state.error_occurred())
            break;
    }
}

void BM_OpenToFirstDataPunched(benchmark::State& state) { firstData(state, true); }
void BM_OpenToFirstDataRelay(benchmark::State& state) { firstData(state, false); }
// With manual time only the value given to SetIterationTime counts, so pauses and closing are not
// in the result.
BENCHMARK(BM_OpenToFirstDataPunched)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenToFirstDataRelay)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_RealTimersConnectToFirstFrameCold(benchmark::State& state) { connectToFirstFrame(state, false); }
void BM_RealTimersConnectToFirstFrameLoggedIn(benchmark::State& state) { connectToFirstFrame(state, true); }
// The count is fixed because a round builds a whole world and runs with full-length delays.
BENCHMARK(BM_RealTimersConnectToFirstFrameCold)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealTimersConnectToFirstFrameLoggedIn)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
