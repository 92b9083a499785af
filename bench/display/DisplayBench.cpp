// Decode throughput of the display bridge and player layer against the
// ffmpeg command decoding the same clip, the cost of one QdInputData call
// over a direct player call, and SPS parse time (against GStreamer's
// codecparsers when they are installed).
#include "sps_pps.h"

#include <avplayer/AvTypes.h>
#include <qd/QdContext.h>
#include <qd/QdDisplayPlugin.h>

#include <benchmark/benchmark.h>

#ifdef DISPLAY_BENCH_GST
#define GST_USE_UNSTABLE_API 1
#include <gst/codecparsers/gsth264parser.h>
#endif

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

std::string clipPath(const char* name)
{
    return std::string(DISPLAY_BENCH_MEDIA_DIR) + "/" + name;
}

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Access units of an H.264 Annex B stream, each NAL behind a 4-byte start
// code, as an access plug-in delivers them.
std::vector<std::vector<uint8_t>> accessUnits(const std::vector<uint8_t>& s)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i + 2 < s.size(); ++i) {
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
            starts.push_back(i + 3);
            i += 2;
        }
    }
    std::vector<std::vector<uint8_t>> units;
    std::vector<uint8_t> current;
    bool haveSlice = false;
    for (size_t k = 0; k < starts.size(); ++k) {
        size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : s.size();
        while (end > starts[k] && s[end - 1] == 0)
            --end;
        const uint8_t* p = s.data() + starts[k];
        int type = p[0] & 0x1F;
        bool slice = type >= 1 && type <= 5;
        if (haveSlice && (type == 6 || type == 7 || type == 8 || type == 9 || (slice && (p[1] & 0x80)))) {
            units.push_back(std::move(current));
            current.clear();
            haveSlice = false;
        }
        static const uint8_t code[4] = {0, 0, 0, 1};
        current.insert(current.end(), code, code + 4);
        current.insert(current.end(), p, s.data() + end);
        haveSlice = haveSlice || slice;
    }
    if (!current.empty())
        units.push_back(std::move(current));
    return units;
}

struct Stream {
    std::vector<std::vector<uint8_t>> frames;
    std::vector<__tagQdDataParam> params;
    __tagQdStreamHeader header{};
};

const Stream& stream1080()
{
    static Stream stream = [] {
        Stream s;
        s.frames = accessUnits(readFile(clipPath("clip_1080p.h264")));
        s.header.videoCodec = 96;
        s.header.width = 1920;
        s.header.height = 1080;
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
    }();
    return stream;
}

struct Counter {
    std::atomic<int> frames{0};
    static int count(__tagQdPositionParam*, void* user)
    {
        ++static_cast<Counter*>(user)->frames;
        return 0;
    }
};

// Frames the decoder keeps for reordering until more arrive (two B-frames).
constexpr int kHeldBack = 2;

void waitForFrames(const Counter& counter, int frames)
{
    for (int i = 0; i < 20000 && counter.frames.load() < frames; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

struct OpenDisplay {
    std::unique_ptr<__tagQdCodecContext> codec = std::make_unique<__tagQdCodecContext>();
    Counter counter;

    OpenDisplay()
    {
        std::memset(codec.get(), 0, sizeof(*codec));
        codec->kind = qd::codec_kind::Stream;
        std::memcpy(codec->body, &stream1080().header, sizeof(__tagQdStreamHeader));
        QdOpenCodecObject(codec.get());
        QdStartPlay(codec.get(), nullptr);
        QdSetPlayerPositionCallback(codec.get(), &Counter::count, &counter);
    }
    ~OpenDisplay()
    {
        QdStopPlay(codec.get(), nullptr);
        QdCloseCodecObject(codec.get());
    }
};

// The whole clip through the bridge into a player without a window.
void BM_BridgeDecode1080p(benchmark::State& state)
{
    const Stream& s = stream1080();
    if (s.params.size() < 100) {
        state.SkipWithError("clip_1080p.h264 missing");
        return;
    }
    for (auto _ : state) {
        OpenDisplay display;
        for (const __tagQdDataParam& frame : s.params)
            QdInputData(display.codec.get(), const_cast<__tagQdDataParam*>(&frame));
        waitForFrames(display.counter, static_cast<int>(s.params.size()) - kHeldBack);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.params.size()));
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations() * s.params.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BridgeDecode1080p)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The ffmpeg command decoding the same clip to nothing; the time is the one
// ffmpeg itself reports (-benchmark rtime), without process start.
void ffmpegDecode(benchmark::State& state, const std::string& threads)
{
    std::string command = "ffmpeg -hide_banner -nostdin -benchmark " + threads + " -i '" + clipPath("clip_1080p.h264") +
                          "' -f null - 2>&1";
    std::regex rtime(R"(rtime=([0-9.]+)s)");
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "r");
        double seconds = -1;
        char line[512];
        while (pipe != nullptr && std::fgets(line, sizeof(line), pipe) != nullptr) {
            std::cmatch match;
            if (std::regex_search(line, match, rtime))
                seconds = std::stod(match[1]);
        }
        if (pipe != nullptr)
            pclose(pipe);
        if (seconds < 0) {
            state.SkipWithError("ffmpeg gave no time");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(state.iterations() * 100);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations() * 100), benchmark::Counter::kIsRate);
}

void BM_FfmpegNullDecode1080p(benchmark::State& state)
{
    ffmpegDecode(state, "");
}
BENCHMARK(BM_FfmpegNullDecode1080p)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

void BM_FfmpegNullDecode1080pOneThread(benchmark::State& state)
{
    ffmpegDecode(state, "-threads 1");
}
BENCHMARK(BM_FfmpegNullDecode1080pOneThread)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

// One call that hands a frame over: through the bridge's entry, or straight
// to the player with the frame information built as the bridge builds it.
// Decoding runs on the player's thread and is waited for outside the timing.
template <bool ThroughBridge>
void inputCall(benchmark::State& state)
{
    const Stream& s = stream1080();
    if (s.params.size() < 100) {
        state.SkipWithError("clip_1080p.h264 missing");
        return;
    }
    OpenDisplay display;
    void* player = nullptr;
    _AV_STREAM_INFO info{};
    info.videoCodec = 96;
    info.audioCodec = 2;
    info.frameRate = 25;
    QD_OpenStream(&info, &player);
    QD_Play2(player, nullptr, 0);
    size_t next = 0;
    for (auto _ : state) {
        if (next == s.params.size()) {
            state.PauseTiming();
            // Let the worker empty its queue before the clip comes again.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            next = 0;
            state.ResumeTiming();
        }
        const __tagQdDataParam& frame = s.params[next++];
        if (ThroughBridge) {
            benchmark::DoNotOptimize(QdInputData(display.codec.get(), const_cast<__tagQdDataParam*>(&frame)));
        } else {
            _AV_FRAME_INFO info{};
            info.videoCodec = frame.header.videoCodec;
            info.audioCodec = 2;
            info.keyFrame = (frame.data[4] & 0x1F) == 7;
            info.timeStamp = frame.header.timeStamp;
            benchmark::DoNotOptimize(QD_InputData(player, frame.data, frame.length, &info));
        }
    }
    QD_CloseStream(player);
}

void BM_InputDataThroughBridge(benchmark::State& state)
{
    inputCall<true>(state);
}
BENCHMARK(BM_InputDataThroughBridge)->Iterations(500);

void BM_InputDataDirectToPlayer(benchmark::State& state)
{
    inputCall<false>(state);
}
BENCHMARK(BM_InputDataDirectToPlayer)->Iterations(500);

std::vector<uint8_t> clipSps()
{
    std::vector<uint8_t> s = readFile(clipPath("clip_1080p.h264"));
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
        state.SkipWithError("no SPS in clip_1080p.h264");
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
