// Side by side in one run:
// - the 1080p clip's frames reaching the display bridge (no window) through
//   the SDK from an access plug-in's data callback, and the same frames fed
//   straight into a bridge codec context; time until every frame decoded;
// - CClient::GetDeviceParam over 2,000 channels, and a plain hash-map
//   look-up with the same copies.
#include "ClipFrames.h"
#include "TestPluginControl.h"

#include <TestPaths.h>
#include <benchmark/benchmark.h>
#include <qd/QdClientSDK.h>
#include <qd/QdContext.h>
#include <qd/QdDisplayPlugin.h>
#include <sharedata/CClient.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unordered_map>

namespace {

const std::string kClip = display_test::mediaPath("clip_1080p.h264");

// Asks done before looking at the clock, so a condition that is already met returns true at once.
// Gives up with false after 60 s. The 200 microsecond sleep is the most that polling itself adds
// to a run, apart from scheduling.
bool waitUntil(const std::function<bool()>& done)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Shared by both frame benchmarks. user points to a counter on the stack of the current iteration,
// so the stream has to be stopped before that iteration ends; the counter is atomic because the
// benchmark thread polls it meanwhile.
int countDecoded(__tagQdPositionParam*, void* user)
{
    ++*static_cast<std::atomic<int>*>(user);
    return 0;
}

// Brings the SDK up with the test plug-ins for the lifetime of the object and keeps its own handle
// on the device plug-in, through which the benchmark steers what that plug-in delivers.
class SdkWorld {
public:
    SdkWorld()
    {
        std::string bin = testing_support::binDir();
        m_ini = testing_support::workDir() + "/clientsdk_bench_" + std::to_string(getpid()) + ".ini";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the variable names it and the SDK starts.
        std::ofstream(m_ini) << "[plugins]\ndevice=" << bin << "/libsdk_test_plugin_device.so\nserver=" << bin
                             << "/libsdk_test_plugin_server.so\np2p=" << bin << "/libsdk_test_plugin_p2p.so\ndisplay="
                             << bin << "/libQDDisplay.so\n";
        setenv("QDCLIENTSDK_CONFIG", m_ini.c_str(), 1);
        // dlopen of a library that is already loaded returns the same instance. The control object
        // found here is thus the one that the SDK's use of the same file works with.
        m_plugin = dlopen((bin + "/libsdk_test_plugin_device.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        auto control = m_plugin != nullptr
                           ? reinterpret_cast<sdk_test::TestPluginControl* (*)()>(dlsym(m_plugin, "TestPlugin_Control"))
                           : nullptr;
        // Stays null when the library or its symbol is missing; the benchmark checks for that and
        // skips.
        m_control = control != nullptr ? control() : nullptr;
        QdInitClientSDK();
    }
    ~SdkWorld()
    {
        // The SDK goes down first, while this object still holds the plug-in and the ini file
        // exists.
        QdClientSDKCleanup();
        if (m_plugin != nullptr)
            dlclose(m_plugin);
        std::remove(m_ini.c_str());
    }
    sdk_test::TestPluginControl* control() { return m_control; }

private:
    std::string m_ini;
    void* m_plugin = nullptr;
    sdk_test::TestPluginControl* m_control = nullptr;
};

void BM_FramesThroughTheSdk(benchmark::State& state)
{
    SdkWorld world;
    sdk_test::TestPluginControl* plugin = world.control();
    if (plugin == nullptr) {
        state.SkipWithError("the test plug-in is not built");
        return;
    }
    plugin->reset();
    plugin->setClip(kClip, 1920, 1080, 25);
    plugin->setPace(0);
    // Counted from the clip file itself, so the plug-in's limit and the number waited for below
    // agree when the clip is replaced.
    size_t frames = display_test::accessUnits(display_test::readFile(kClip), false).size();
    plugin->setFrameLimit(static_cast<int>(frames));
    __tagQdDeviceParam camera;
    qd::zeroFill(camera);
    camera.vendor = QD_VENDER_QUENDRA;
    camera.deviceType = QD_DEVICE_TYPE_IPC;
    int connection = QdSdkConnectDevice(&camera, 1);
    QdSdkLoginDevice(connection);
    __tagQdWindowDesc none{};
    int window = QdSdkCreateWindow(&none);
    __tagQdChannelParam channel;
    qd::zeroFill(channel);
    qd::writeText(channel.guid, "bench-channel");
    __tagQdRecordElementParam file;
    qd::zeroFill(file);
    // One recording of an hour, 3600 s; the playback below starts exactly at its beginning.
    file.StartTime = 1700000000;
    file.StopTime = 1700003600;
    plugin->setRecords({file}, sdk_test::When::Inside);
    __tagQdPlayBackParam playback;
    qd::zeroFill(playback);
    playback.startTime = 1700000000;
    for (auto _ : state) {
        std::atomic<int> decoded{0};
        int stream = QdSdkPlayback(connection, &channel, &playback);
        // The window and the callback are attached before the start, so that no decoded frame goes
        // by uncounted.
        QdSdkSetPlayWindow(stream, window);
        QdSdkSetPlayerPositionCallback(stream, &countDecoded, &decoded);
        QdSdkStartPlayback(stream);
        if (!waitUntil([&] { return decoded.load() >= static_cast<int>(frames) - 2; }))
            state.SkipWithError("frames went missing");
        // Must come before decoded goes out of scope, since the stream holds its address.
        QdSdkStopPlayback(stream);
    }
    // kIsRate divides by the measured time: 100 frames in each of 3 iterations over 2 s give 150
    // fps.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames) * state.iterations(), benchmark::Counter::kIsRate);
    QdSdkReleaseWindow(window);
    QdSdkDisConnectDevice(connection);
}

// Does by hand what the SDK does in the benchmark above: loads the bridge, resolves its entry
// points by name and feeds it frames. The difference in fps is the cost of the way through the
// SDK.
void BM_FramesStraightIntoTheBridge(benchmark::State& state)
{
    JW_PLUGIN_MANAGER* manager = Alloc_JW_PLUGIN_MANAGER();
    RegisterPluginLibrary(manager, 11, (testing_support::binDir() + "/libQDDisplay.so").c_str());
    auto entry = [&](const char* name) { return FindPluginFunction(manager, 11, name); };
    auto open = reinterpret_cast<PFN_QdOpenCodecObject>(entry("QdOpenCodecObject"));
    auto createWindow = reinterpret_cast<PFN_QdCreatePlayWindow>(entry("QdCreatePlayWindow"));
    auto start = reinterpret_cast<PFN_QdStartPlay>(entry("QdStartPlay"));
    auto setPosition = reinterpret_cast<PFN_QdSetPlayerPositionCallback>(entry("QdSetPlayerPositionCallback"));
    auto input = reinterpret_cast<PFN_QdInputData>(entry("QdInputData"));
    auto stop = reinterpret_cast<PFN_QdStopPlay>(entry("QdStopPlay"));
    auto close = reinterpret_cast<PFN_QdCloseCodecObject>(entry("QdCloseCodecObject"));
    // Loaded before the loop, so reading and splitting the clip is not timed. The frames stay
    // alive until the function ends, after the last codec context is freed.
    std::unique_ptr<display_test::Clip> clip = display_test::loadClip("clip_1080p.h264", 96, 1920, 1080);
    __tagQdWindowDesc none{};
    __tagQdWindowContext* window = Alloc_WINDOW_CONTEXT(&none);
    for (auto _ : state) {
        std::atomic<int> decoded{0};
        __tagQdCodecContext* codec = Alloc_CODEC_CONTEXT();
        codec->kind = qd::codec_kind::Stream;
        // The context has to carry the stream header of the first frame before open is called on
        // it.
        std::memcpy(codec->body, &clip->frame(0)->header, sizeof(__tagQdStreamHeader));
        open(codec);
        createWindow(window);
        start(codec, window);
        // Comes after start but before the first input, so no frame can be decoded without being
        // counted.
        setPosition(codec, &countDecoded, &decoded);
        for (size_t i = 0; i < clip->size(); ++i)
            input(codec, clip->frame(i));
        // The wait ends two frames short of the clip, as in the SDK benchmark: for 100 frames at
        // 98.
        if (!waitUntil([&] { return decoded.load() >= static_cast<int>(clip->size()) - 2; }))
            state.SkipWithError("frames went missing");
        stop(codec, window);
        close(codec);
        Free_CODEC_CONTEXT(codec);
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(clip->size()) * state.iterations(), benchmark::Counter::kIsRate);
    // The window context goes before the library is unregistered, and the library before its
    // manager, in reverse order of creation.
    Free_WINDOW_CONTEXT(window);
    UnRegisterPluginLibrary(manager, 11);
    Free_JW_PLUGIN_MANAGER(manager);
}

constexpr int kDevices = 200;
constexpr int kChannels = 2000;

// The prefix has 24 characters and the number is padded to 12, so the text is 36 long and fits the
// buffer with its end mark. Channel 7 ends in 000000000007.
std::string channelGuid(int i)
{
    char text[48];
    std::snprintf(text, sizeof(text), "0f1e2d3c-4b5a-6978-8796-%012d", i);
    return text;
}

// Channels are dealt out to the devices in turn, ten to each: channel 1207 belongs to device 1207
// % 200 = 7. Both look-up benchmarks use this content.
CClientContent twoThousandChannels()
{
    CClientContent content;
    content.login.vendor = QD_VENDER_QUENDRA;
    for (int d = 0; d < kDevices; ++d) {
        __tagQdDeviceParam device;
        qd::zeroFill(device);
        qd::writeText(device.guid, "device-" + std::to_string(d));
        qd::writeText(device.serverGuid, "server-1");
        content.devices.push_back(device);
    }
    for (int c = 0; c < kChannels; ++c) {
        __tagQdChannelParam channel;
        qd::zeroFill(channel);
        qd::writeText(channel.guid, channelGuid(c));
        qd::writeText(channel.deviceGuid, "device-" + std::to_string(c % kDevices));
        content.channels.push_back(channel);
    }
    return content;
}

void BM_ClientGetDeviceParam(benchmark::State& state)
{
    CClient* client = CClient::CreateInstence();
    client->SetContent(twoThousandChannels());
    // Formatted ahead of time, so the loop measures the look-up and not snprintf.
    std::vector<std::string> guids;
    for (int c = 0; c < kChannels; ++c)
        guids.push_back(channelGuid(c));
    __tagQdDeviceParam devices[2];
    __tagQdChannelParam channel;
    size_t i = 0;
    for (auto _ : state) {
        // Walks through all 2000 guids and starts over, so the look-ups do not keep hitting one
        // entry. The 2 is the room in devices.
        int found = client->GetDeviceParam(guids[i++ % guids.size()].c_str(), devices, 2, &channel);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(devices);
    }
    client->CleanupClientInfo();
    CClient::ReleaseInstence();
}

void BM_PlainHashMapLookupAndCopy(benchmark::State& state)
{
    CClientContent content = twoThousandChannels();
    struct Entry {
        __tagQdDeviceParam server;
        __tagQdDeviceParam device;
        __tagQdChannelParam channel;
    };
    std::unordered_map<std::string, Entry> map;
    // Relies on the device order and the c % kDevices rule of twoThousandChannels.
    for (int c = 0; c < kChannels; ++c)
        map[channelGuid(c)] = Entry{content.login, content.devices[c % kDevices], content.channels[c]};
    std::vector<std::string> guids;
    for (int c = 0; c < kChannels; ++c)
        guids.push_back(channelGuid(c));
    __tagQdDeviceParam devices[2];
    __tagQdChannelParam channel;
    size_t i = 0;
    for (auto _ : state) {
        // The key string is built from a C string on each turn, because GetDeviceParam is also
        // handed one. The result needs no check: the map was filled from the same guids.
        auto it = map.find(std::string(guids[i++ % guids.size()].c_str()));
        devices[0] = it->second.server;
        devices[1] = it->second.device;
        channel = it->second.channel;
        benchmark::DoNotOptimize(devices);
        benchmark::DoNotOptimize(channel);
    }
}

} // namespace

// Real time, because the decoding is waited for in sleeps that the calling thread's CPU time would
// not show.
BENCHMARK(BM_FramesThroughTheSdk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FramesStraightIntoTheBridge)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClientGetDeviceParam);
BENCHMARK(BM_PlainHashMapLookupAndCopy);

BENCHMARK_MAIN();
