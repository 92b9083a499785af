// The display bridge and player layer against the ffmpeg command line, side
// by side in one run, on 500-frame clips fed with flow control:
//   one 1080p stream through a display vs `ffmpeg -threads 1`;
//   16 displays at once vs 16 `ffmpeg -threads 1` processes at once;
//   one 4K playback (frame threads) vs `ffmpeg` with its default threads;
// drawing a 1080p picture into an 800x450 window under Xvfb through shared
// memory and through XPutImage; 16 tiles of 25 fps 1080p drawn live; the
// cost of one QdInputData call; and SPS parse time (against GStreamer's
// codecparsers when they are installed).
#include "FfmpegPtr.h"
#include "VideoDecoder.h"
#include "X11Renderer.h"
#include "XvfbServer.h"
#include "sps_pps.h"

#include <avplayer/AvTypes.h>
#include <qd/QdContext.h>
#include <qd/QdDisplayPlugin.h>

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#ifdef DISPLAY_BENCH_GST
#define GST_USE_UNSTABLE_API 1
#include <gst/codecparsers/gsth264parser.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string clipPath(const char* name)
{
    return std::string(DISPLAY_BENCH_MEDIA_DIR) + "/" + name;
}

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The access units of an H.264 Annex B stream with their bytes as sent, as
// an access plug-in delivers them.
std::vector<std::vector<uint8_t>> accessUnits(const std::vector<uint8_t>& s)
{
    std::vector<std::vector<uint8_t>> units;
    size_t unitStart = 0;
    bool haveSlice = false;
    for (size_t i = 0; i + 3 < s.size(); ++i) {
        if (s[i] != 0 || s[i + 1] != 0 || s[i + 2] != 1)
            continue;
        const uint8_t* p = s.data() + i + 3;
        int type = p[0] & 0x1F;
        bool slice = type >= 1 && type <= 5;
        size_t codeStart = i > 0 && s[i - 1] == 0 ? i - 1 : i;
        if (haveSlice && (type == 6 || type == 7 || type == 8 || type == 9 || (slice && (p[1] & 0x80)))) {
            units.emplace_back(s.begin() + static_cast<long>(unitStart), s.begin() + static_cast<long>(codeStart));
            unitStart = codeStart;
            haveSlice = false;
        }
        haveSlice = haveSlice || slice;
        i += 2;
    }
    if (unitStart < s.size())
        units.emplace_back(s.begin() + static_cast<long>(unitStart), s.end());
    return units;
}

struct Stream {
    std::string path;
    std::vector<std::vector<uint8_t>> frames;
    std::vector<__tagQdDataParam> params;
    __tagQdStreamHeader header{};
};

Stream loadStream(const char* name, int width, int height)
{
    Stream s;
    s.path = clipPath(name);
    s.frames = accessUnits(readFile(s.path));
    s.header.videoCodec = 96;
    s.header.width = static_cast<uint16_t>(width);
    s.header.height = static_cast<uint16_t>(height);
    s.header.frameRate = 25;
    for (size_t i = 0; i < s.frames.size(); ++i) {
        __tagQdDataParam p;
        std::memset(&p, 0, sizeof(p));
        p.header = s.header;
        p.header.timeStamp = static_cast<uint32_t>(i * 40);
        p.data = s.frames[i].data();
        p.length = static_cast<int32_t>(s.frames[i].size());
        s.params.push_back(p);
    }
    return s;
}

const Stream& stream1080()
{
    static Stream stream = loadStream("bench_1080p.h264", 1920, 1080);
    return stream;
}

const Stream& stream2160()
{
    static Stream stream = loadStream("bench_2160p.h264", 3840, 2160);
    return stream;
}

// A private X server for the drawing benchmarks, started on first use.
const std::string& xDisplay()
{
    static wardex_testing::XvfbServer server("1920x1080x24");
    static bool set = [] {
        if (!server.display().empty())
            setenv("DISPLAY", server.display().c_str(), 1);
        return true;
    }();
    (void)set;
    return server.display();
}

struct Counter {
    std::atomic<int> frames{0};
    std::atomic<int64_t> last{0};     // when the last one came, steady clock ns

    void add()
    {
        last = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
        ++frames;
    }
    Clock::time_point lastTime() const { return Clock::time_point(std::chrono::nanoseconds(last.load())); }
    static int count(__tagQdPositionParam*, void* user)
    {
        static_cast<Counter*>(user)->add();
        return 0;
    }
    static void drawn(void*, void* user) { static_cast<Counter*>(user)->add(); }
};

// Until frames have come, or none has for a while (some were lost).
void waitForFrames(const Counter& counter, int frames, std::chrono::seconds quiet = std::chrono::seconds(3))
{
    int seen = counter.frames.load();
    auto lastChange = Clock::now();
    while (seen < frames && Clock::now() - lastChange < quiet) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        int now = counter.frames.load();
        if (now != seen) {
            seen = now;
            lastChange = Clock::now();
        }
    }
}

// One display opened through the entries, as the client SDK opens it: live,
// or a playback (frame threads allowed) at 16 times, into a window or none.
struct OpenDisplay {
    std::unique_ptr<__tagQdCodecContext> codec = std::make_unique<__tagQdCodecContext>();
    __tagQdWindowContext window{};
    Counter positions;
    Counter draws;
    int refused = 0;                  // frames the display gave up (-8)

    OpenDisplay(const Stream& stream, bool playback, unsigned long nativeWindow = 0)
    {
        std::memset(codec.get(), 0, sizeof(*codec));
        codec->kind = qd::codec_kind::Stream;
        std::memcpy(codec->body, &stream.header, sizeof(__tagQdStreamHeader));
        uint32_t start = playback ? 1700000000u : 0u;
        std::memcpy(codec->body + qd::codec_body::PlaybackStart, &start, sizeof(start));
        window.nativeWindow = reinterpret_cast<void*>(nativeWindow);
        QdOpenCodecObject(codec.get());
        QdStartPlay(codec.get(), &window);
        QdSetPlayerPositionCallback(codec.get(), &Counter::count, &positions);
        if (nativeWindow != 0)
            QdSetVideoDrawCallback(codec.get(), &Counter::drawn, &draws);
        if (playback) {
            __tagQdPlayBackCtrl speed{};
            speed.code = 3;
            std::strcpy(speed.speed, "16/1");
            QdPlayerCtrl(codec.get(), &speed);
        }
    }
    ~OpenDisplay()
    {
        QdStopPlay(codec.get(), &window);
        QdCloseCodecObject(codec.get());
    }
    // Every frame as fast as the display takes them, then the end of the
    // stream; returns once every picture has been given out.
    void feedAll(const Stream& stream)
    {
        for (const __tagQdDataParam& frame : stream.params) {
            if (QdInputData(codec.get(), const_cast<__tagQdDataParam*>(&frame)) == avplayer::kNeedKeyFrame)
                ++refused;
        }
        __tagQdDataParam end{};
        QdInputData(codec.get(), &end);
        waitForFrames(positions, static_cast<int>(stream.params.size()));
    }
};

void setFps(benchmark::State& state, double frames)
{
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}

// Streams decoded at once through as many displays; the time until every
// picture of all of them has been given out.
void bridgeDecode(benchmark::State& state, const Stream& stream, int count, bool playback)
{
    if (stream.params.size() < 500) {
        state.SkipWithError("benchmark clip missing");
        return;
    }
    double frames = 0;
    double refused = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<OpenDisplay>> displays;
        for (int i = 0; i < count; ++i)
            displays.push_back(std::make_unique<OpenDisplay>(stream, playback));
        auto begin = Clock::now();
        std::vector<std::thread> feeders;
        for (auto& display : displays)
            feeders.emplace_back([&display, &stream] { display->feedAll(stream); });
        for (std::thread& feeder : feeders)
            feeder.join();
        // Until the last picture (a display that lost some waited a while
        // longer for them).
        Clock::time_point end = begin;
        for (auto& display : displays)
            end = std::max(end, display->positions.lastTime());
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        for (auto& display : displays) {
            frames += display->positions.frames.load();
            refused += display->refused;
        }
    }
    setFps(state, frames);
    state.counters["refused"] = refused;
    state.counters["lost"] = static_cast<double>(state.iterations()) * count * static_cast<double>(stream.params.size()) -
                             frames;
}

// As many ffmpeg commands at once decoding the clip to nothing, timed from
// their start until the last has ended.
void ffmpegDecode(benchmark::State& state, const Stream& stream, int count, const std::string& threads)
{
    std::string command = "ffmpeg -hide_banner -nostdin -v error " + threads + " -f h264 -i '" + stream.path +
                          "' -f null - 2>&1";
    double frames = 0;
    for (auto _ : state) {
        auto begin = Clock::now();
        std::vector<FILE*> pipes;
        for (int i = 0; i < count; ++i)
            pipes.push_back(popen(command.c_str(), "r"));
        bool failed = false;
        for (FILE* pipe : pipes) {
            char line[512];
            while (pipe != nullptr && std::fgets(line, sizeof(line), pipe) != nullptr)
                failed = true;   // ffmpeg says something only on errors
            failed = failed || pipe == nullptr || pclose(pipe) != 0;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        if (failed) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        frames += static_cast<double>(count) * static_cast<double>(stream.params.size());
    }
    setFps(state, frames);
}

void BM_Display1080pOneStream(benchmark::State& state)
{
    bridgeDecode(state, stream1080(), 1, false);
}
BENCHMARK(BM_Display1080pOneStream)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

void BM_Ffmpeg1080pOneThread(benchmark::State& state)
{
    ffmpegDecode(state, stream1080(), 1, "-threads 1");
}
BENCHMARK(BM_Ffmpeg1080pOneThread)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

void BM_Display1080pSixteenStreams(benchmark::State& state)
{
    bridgeDecode(state, stream1080(), 16, false);
}
BENCHMARK(BM_Display1080pSixteenStreams)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_Ffmpeg1080pSixteenProcesses(benchmark::State& state)
{
    ffmpegDecode(state, stream1080(), 16, "-threads 1");
}
BENCHMARK(BM_Ffmpeg1080pSixteenProcesses)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_Display2160pPlaybackFrameThreads(benchmark::State& state)
{
    bridgeDecode(state, stream2160(), 1, true);
}
BENCHMARK(BM_Display2160pPlaybackFrameThreads)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

void BM_Ffmpeg2160pDefaultThreads(benchmark::State& state)
{
    ffmpegDecode(state, stream2160(), 1, "");
}
BENCHMARK(BM_Ffmpeg2160pDefaultThreads)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// One 1080p picture drawn again and again into an 800x450 window, through
// shared memory or XPutImage; each draw waits until the server has taken
// the one before.
void drawInto800x450(benchmark::State& state, bool sharedMemory)
{
    const std::string& display = xDisplay();
    if (display.empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    Display* x = XOpenDisplay(display.c_str());
    Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 800, 450, 0, 0, 0);
    XMapWindow(x, window);
    XSync(x, False);
    avplayer::VideoDecoder decoder;
    decoder.open(AV_CODEC_ID_H264);
    avplayer::FramePtr picture;
    const Stream& s = stream1080();
    for (size_t i = 0; i < s.frames.size() && !picture; ++i)
        decoder.decode(s.frames[i].data(), static_cast<int>(s.frames[i].size()), static_cast<int64_t>(i) * 40,
                       [&picture](AVFrame* frame) { picture.reset(av_frame_clone(frame)); });
    avplayer::X11Renderer renderer(sharedMemory);
    if (!picture || !renderer.attach(window)) {
        state.SkipWithError("no picture or no window");
        return;
    }
    avplayer::View whole;
    whole.source = avplayer::SourceRect{0, 0, picture->width, picture->height};
    std::vector<avplayer::View> views{whole};
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.render(picture.get(), views, {}));
    state.counters["shm"] = renderer.usesSharedMemory() ? 1 : 0;
    renderer.detach();
    XDestroyWindow(x, window);
    XCloseDisplay(x);
}

void BM_Draw1080pInto800x450SharedMemory(benchmark::State& state)
{
    drawInto800x450(state, true);
}
BENCHMARK(BM_Draw1080pInto800x450SharedMemory)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_Draw1080pInto800x450PutImage(benchmark::State& state)
{
    drawInto800x450(state, false);
}
BENCHMARK(BM_Draw1080pInto800x450PutImage)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// 16 tiles of 480x270 on a 1080p screen, each fed 10 s of the 1080p clip at
// 25 fps as a camera sends it; counts the pictures that did not reach their
// window.
void BM_SixteenTiles1080pAt25fps(benchmark::State& state)
{
    const std::string& display = xDisplay();
    if (display.empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    const Stream& s = stream1080();
    const int frames = 250;
    if (static_cast<int>(s.params.size()) < frames) {
        state.SkipWithError("benchmark clip missing");
        return;
    }
    Display* x = XOpenDisplay(display.c_str());
    std::vector<Window> windows;
    for (int i = 0; i < 16; ++i) {
        windows.push_back(XCreateSimpleWindow(x, DefaultRootWindow(x), (i % 4) * 480, (i / 4) * 270, 480, 270, 0, 0, 0));
        XMapWindow(x, windows.back());
    }
    XSync(x, False);
    double lost = 0;
    double drawn = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<OpenDisplay>> tiles;
        for (Window window : windows)
            tiles.push_back(std::make_unique<OpenDisplay>(s, false, window));
        auto begin = Clock::now();
        std::vector<std::thread> cameras;
        for (auto& tile : tiles) {
            cameras.emplace_back([&tile, &s, begin] {
                for (int i = 0; i < frames; ++i) {
                    std::this_thread::sleep_until(begin + std::chrono::milliseconds(40 * i));
                    QdInputData(tile->codec.get(), const_cast<__tagQdDataParam*>(&s.params[static_cast<size_t>(i)]));
                }
                __tagQdDataParam end{};
                QdInputData(tile->codec.get(), &end);
                waitForFrames(tile->draws, frames);
            });
        }
        for (std::thread& camera : cameras)
            camera.join();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        for (auto& tile : tiles) {
            drawn += tile->draws.frames.load();
            lost += frames - tile->draws.frames.load();
        }
    }
    state.counters["drawn"] = drawn;
    state.counters["lost"] = lost;
    for (Window window : windows)
        XDestroyWindow(x, window);
    XCloseDisplay(x);
}
BENCHMARK(BM_SixteenTiles1080pAt25fps)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// One call that hands a frame over: through the bridge's entry, or straight
// to the player with the frame information built as the bridge builds it.
// Decoding runs on the player's thread and is waited for outside the timing.
template <bool ThroughBridge>
void inputCall(benchmark::State& state)
{
    const Stream& s = stream1080();
    if (s.params.size() < 100) {
        state.SkipWithError("benchmark clip missing");
        return;
    }
    OpenDisplay display(s, false);
    void* player = nullptr;
    _AV_STREAM_INFO info{};
    info.videoCodec = 96;
    info.audioCodec = 2;
    info.frameRate = 25;
    QD_OpenStream(&info, &player);
    QD_Play2(player, nullptr, 0);
    size_t next = 0;
    for (auto _ : state) {
        if (next == 100) {
            state.PauseTiming();
            // Let the worker empty its queue before the frames come again.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            next = 0;
            state.ResumeTiming();
        }
        const __tagQdDataParam& frame = s.params[next++];
        if (ThroughBridge) {
            benchmark::DoNotOptimize(QdInputData(display.codec.get(), const_cast<__tagQdDataParam*>(&frame)));
        } else {
            _AV_FRAME_INFO frameInfo{};
            frameInfo.videoCodec = frame.header.videoCodec;
            frameInfo.audioCodec = 2;
            frameInfo.timeStamp = frame.header.timeStamp;
            benchmark::DoNotOptimize(QD_InputData(player, frame.data, frame.length, &frameInfo));
        }
    }
    QD_CloseStream(player);
}

void BM_InputDataThroughBridge(benchmark::State& state)
{
    inputCall<true>(state);
}
BENCHMARK(BM_InputDataThroughBridge)->Iterations(200);

void BM_InputDataDirectToPlayer(benchmark::State& state)
{
    inputCall<false>(state);
}
BENCHMARK(BM_InputDataDirectToPlayer)->Iterations(200);

std::vector<uint8_t> clipSps()
{
    std::vector<uint8_t> s = readFile(clipPath("bench_1080p.h264"));
    for (size_t i = 0; i + 4 < s.size(); ++i) {
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1 && (s[i + 3] & 0x1F) == 7) {
            size_t end = i + 3;
            while (end + 2 < s.size() && !(s[end] == 0 && s[end + 1] == 0 && (s[end + 2] == 1 || s[end + 2] == 0)))
                ++end;
            return std::vector<uint8_t>(s.begin() + static_cast<long>(i) + 3, s.begin() + static_cast<long>(end));
        }
    }
    return {};
}

// The parser prints a line per call on standard output, which goes to
// /dev/null while the benchmarks run.
void BM_SpsParse(benchmark::State& state)
{
    std::vector<uint8_t> nal = clipSps();
    if (nal.size() < 2) {
        state.SkipWithError("no SPS in the benchmark clip");
        return;
    }
    sps_parameters sps;
    for (auto _ : state) {
        bit_context context{nal.data() + 1, static_cast<int32_t>(nal.size() - 1), 0, 0, 0};
        benchmark::DoNotOptimize(h264dec_seq_parameter_set(&context, &sps));
    }
    if (h264_get_width(&sps) != 1920)
        state.SkipWithError("wrong width");
}
BENCHMARK(BM_SpsParse);

#ifdef DISPLAY_BENCH_GST
void BM_SpsParseGstCodecparsers(benchmark::State& state)
{
    std::vector<uint8_t> nal = clipSps();
    GstH264NalParser* parser = gst_h264_nal_parser_new();
    GstH264NalUnit unit;
    std::vector<uint8_t> annexB = {0, 0, 0, 1};
    annexB.insert(annexB.end(), nal.begin(), nal.end());
    if (gst_h264_parser_identify_nalu_unchecked(parser, annexB.data(), 0, annexB.size(), &unit) !=
        GST_H264_PARSER_OK) {
        state.SkipWithError("GStreamer did not find the NAL unit");
        gst_h264_nal_parser_free(parser);
        return;
    }
    GstH264SPS sps;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gst_h264_parse_sps(&unit, &sps));
        gst_h264_sps_clear(&sps);
    }
    gst_h264_nal_parser_free(parser);
}
BENCHMARK(BM_SpsParseGstCodecparsers);
#endif

} // namespace

int main(int argc, char** argv)
{
    std::freopen("/dev/null", "w", stdout);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
