// Streams with B-frames as other encoders make them (x264, three B-frames,
// open GOPs; 320x240 at 25 fps, 12 s, made with ffmpeg on the first run):
//  - PacedPlayback: the clip fed to a playback stream at 1x, decode only;
//    counter on_time is the share of pictures shown no later than one frame
//    interval after their time (the first picture's showing plus their
//    media time), worst_late_ms the latest picture's delay.
//  - ExportWithSound / FfmpegCopy: 10 minutes of the clip (looped) with
//    A-law sound written to a QuickTime file through the export recorder,
//    beside ffmpeg -c copy of the same bytes into the same container;
//    counter media_per_second is media seconds written per second.
#include <avplayer/AvTypes.h>
#include <qd/QdBase.h>
#include <qd/QdDisplayPlugin.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// One frame at 25 fps: 1000 / 25.
constexpr int kFrameMs = 40;
constexpr int kExportLoops = 50;   // 50 x 12 s = 10 minutes
constexpr size_t kSoundBytesPerFrame = 320;

std::string mediaDir() { return PLAYER_BENCH_MEDIA_DIR; }
std::string clipPath() { return mediaDir() + "/bench_x264_bf3.h264"; }

bool exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A file that cannot be opened reads as empty, which accessUnits turns into an empty list.
std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes the clip once and reuses it in later runs. The ".part" file is renamed only when ffmpeg
// succeeds, so a broken run is not mistaken for a finished clip. PLAYER_BENCH_FFMPEG is joined to
// its neighbours by the compiler and so must be a string literal.
bool makeClip()
{
    if (exists(clipPath()))
        return true;
    std::string command = "mkdir -p '" + mediaDir() + "' && " PLAYER_BENCH_FFMPEG
                          " -hide_banner -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25 -t 12"
                          " -c:v libx264 -pix_fmt yuv420p -bf 3 -g 250 -x264-params open-gop=1 -f h264 '" +
                          clipPath() + ".part' && mv '" + clipPath() + ".part' '" + clipPath() + "'";
    return std::system(command.c_str()) == 0;
}

// Access units of an H.264 Annex B stream (a new one at every first slice
// or at a non-slice unit after a slice).
std::vector<std::vector<uint8_t>> accessUnits(const std::vector<uint8_t>& s)
{
    // Offsets of the first byte after each 00 00 01. The skip of 2, with the loop's own step,
    // resumes the search right behind the start code.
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
        // Ends before the next start code's three bytes, then drops zeros left over. In 00 00 00
        // 01 the match begins at the second zero, so the first would otherwise stick to the unit
        // before it. A NAL unit itself never ends in a zero byte, so no payload is lost.
        size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : s.size();
        while (end > starts[k] && s[end - 1] == 0)
            --end;
        const uint8_t* p = s.data() + starts[k];
        // The low five bits hold the NAL unit type; 1 to 5 are coded slices.
        int type = p[0] & 0x1F;
        bool slice = type >= 1 && type <= 5;
        // A slice header starts with the number of its first macroblock, and 0 is coded as a
        // single 1 bit. A set top bit thus marks the first slice of a picture.
        bool first = slice && (p[1] & 0x80) != 0;
        // Parameter sets stay with the picture after them, and further slices with their own
        // picture. SPS, PPS, IDR slice, P slice gives two units: the first three together, then
        // the P slice.
        if (haveSlice && (!slice || first)) {
            units.push_back(std::move(current));
            // A moved-from vector has no specified content, so it is cleared before reuse.
            current.clear();
            haveSlice = false;
        }
        // Each NAL unit gets a four-byte start code, whichever length it had in the file.
        current.insert(current.end(), {0, 0, 0, 1});
        current.insert(current.end(), p, s.data() + end);
        haveSlice = haveSlice || slice;
    }
    if (!current.empty())
        units.push_back(std::move(current));
    return units;
}

// Collects the arrival time of each picture. The mutex is needed because the callback can add
// entries while the benchmark's thread polls count().
struct Shown {
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> at;

    static int decoded(void*, char*, char*, char*, int, int, _AV_FRAME_INFO*, void* user)
    {
        auto* self = static_cast<Shown*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->at.push_back(std::chrono::steady_clock::now());
        return 0;
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return at.size();
    }
};

void PacedPlayback(benchmark::State& state)
{
    if (!makeClip()) {
        state.SkipWithError("the clip cannot be made");
        return;
    }
    const std::vector<std::vector<uint8_t>> frames = accessUnits(readFile(clipPath()));
    double onTime = 0;
    double worstLateMs = 0;
    for (auto _ : state) {
        _AV_STREAM_INFO info{};
        info.videoCodec = 96;
        info.frameRate = 25;
        info.width = 320;
        info.height = 240;
        info.value12 = 1;
        info.playback = 1;
        void* handle = nullptr;
        // Lives outside the stream's lifetime: the callback holds its address until
        // QD_CloseStream.
        Shown shown;
        if (QD_OpenStream(&info, &handle) < 0 || QD_SetDecodeCallBack(handle, &Shown::decoded, &shown) != 0 ||
            QD_Play2(handle, nullptr, 0) != 0) {
            state.SkipWithError("the player cannot be opened");
            return;
        }
        // A fixed seed gives the same delays in each run. At up to 15 ms either way, due times 40
        // ms apart stay at least 10 ms apart and in order.
        std::minstd_rand random(7);
        std::uniform_int_distribution<int> jitter(-15, 15);
        const auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < frames.size(); ++i) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(static_cast<int64_t>(i) * kFrameMs +
                                                                            jitter(random)));
            _AV_FRAME_INFO frame{};
            frame.videoCodec = 96;
            // The stamp follows the feeding order, which with B-frames is not the display order.
            frame.timeStamp = i * kFrameMs;
            QD_InputData(handle, frames[i].data(), static_cast<int>(frames[i].size()), &frame);
        }
        QD_InputData(handle, nullptr, 0, nullptr);
        // Waits up to 500 x 10 ms = 5 s for the remaining pictures and stops early once there are
        // as many as units fed. A lost picture costs the full wait but cannot hang the run.
        for (int wait = 0; wait < 500 && shown.count() < frames.size(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QD_CloseStream(handle);
        size_t good = 0;
        {
            std::lock_guard<std::mutex> lock(shown.mutex);
            for (size_t i = 0; i < shown.at.size(); ++i) {
                // Picture 10 is due 400 ms after the first and counts as on time up to 440 ms. The
                // index counts pictures that arrived, so after a lost one the later pictures are
                // held to a due time one frame earlier.
                auto due = shown.at[0] + std::chrono::milliseconds(static_cast<int64_t>(i) * kFrameMs);
                if (shown.at[i] <= due + std::chrono::milliseconds(kFrameMs))
                    ++good;
                worstLateMs = std::max(worstLateMs, std::chrono::duration<double, std::milli>(shown.at[i] - due).count());
            }
        }
        // Divided by the units fed, so pictures that never arrived count as not on time: 297 good
        // of 300 give 99.
        onTime = 100.0 * static_cast<double>(good) / static_cast<double>(frames.size());
    }
    state.counters["on_time_pct"] = onTime;
    state.counters["worst_late_ms"] = worstLateMs;
}

// The looped stream and its sound, as files for ffmpeg and in memory.
struct Export {
    std::vector<std::vector<uint8_t>> frames;
    std::vector<uint8_t> sound;
    std::string videoFile = mediaDir() + "/bench_export.h264";
    std::string soundFile = mediaDir() + "/bench_export.alaw";
    // Both export benchmarks write to this one path, each replacing what the other left.
    std::string output = mediaDir() + "/bench_export.mov";
};

// Built on the first call and kept for the whole process, so the later benchmark and all
// repetitions share the same input. A failure is kept as well: frames stays empty and each caller
// skips. Callers fetch it before their timed loop.
const Export& exportInput()
{
    static Export input = [] {
        Export e;
        if (!makeClip())
            return e;
        std::vector<uint8_t> clip = readFile(clipPath());
        std::vector<std::vector<uint8_t>> units = accessUnits(clip);
        std::ofstream video(e.videoFile, std::ios::binary);
        for (int loop = 0; loop < kExportLoops; ++loop) {
            // 300 units x 50 loops make 15,000 frames, or 600 s. The file receives the clip's raw
            // bytes, the list the split units.
            e.frames.insert(e.frames.end(), units.begin(), units.end());
            video.write(reinterpret_cast<const char*>(clip.data()), static_cast<std::streamsize>(clip.size()));
        }
        // Noise from a fixed seed will do, since any byte is a valid A-law sample and the sound is
        // only copied. 15,000 frames x 320 bytes make 4.8 MB.
        std::minstd_rand random(3);
        e.sound.resize(e.frames.size() * kSoundBytesPerFrame);
        for (uint8_t& b : e.sound)
            b = static_cast<uint8_t>(random());
        std::ofstream sound(e.soundFile, std::ios::binary);
        sound.write(reinterpret_cast<const char*>(e.sound.data()), static_cast<std::streamsize>(e.sound.size()));
        // Both output streams close as the lambda ends, so the files are complete before ffmpeg
        // reads them.
        return e;
    }();
    return input;
}

void ExportWithSound(benchmark::State& state)
{
    const Export& input = exportInput();
    if (input.frames.empty()) {
        state.SkipWithError("the clip cannot be made");
        return;
    }
    for (auto _ : state) {
        __tagQdExportRecordParam record;
        qd::zeroFill(record);
        qd::writeText(record.path, input.output.c_str());
        _AV_STREAM_INFO info{};
        info.videoCodec = 96;
        info.audioCodec = 2;
        info.frameRate = 25;
        info.width = 320;
        info.height = 240;
        void* handle = nullptr;
        // The first unit is passed here and fed again as frame 0 in the loop below.
        if (QD_OpenStreamRecord(&record, &info, &handle, input.frames[0].data(),
                                static_cast<int>(input.frames[0].size())) < 0) {
            state.SkipWithError("the recorder cannot be opened");
            return;
        }
        // Each picture is followed by its 40 ms of sound under the same time stamp, so the two
        // tracks advance together up to 599,960 ms.
        for (size_t i = 0; i < input.frames.size(); ++i) {
            _AV_FRAME_INFO frame{};
            frame.videoCodec = 96;
            frame.timeStamp = i * kFrameMs;
            QD_InputRecordData(handle, input.frames[i].data(), static_cast<int>(input.frames[i].size()), &frame);
            _AV_FRAME_INFO sound{};
            sound.mediaKind = 1;
            sound.audioCodec = 2;
            sound.sampleRate = 8000;
            sound.timeStamp = i * kFrameMs;
            QD_InputRecordData(handle, input.sound.data() + i * kSoundBytesPerFrame, kSoundBytesPerFrame, &sound);
        }
        // Closing is inside the timed loop, so the work of finishing the file counts, and a
        // failure reported only here still fails the benchmark.
        if (QD_CloseStreamRecord(handle) < 0) {
            state.SkipWithError("the recording failed");
            return;
        }
    }
    // The library divides a rate counter by the elapsed time: one pass writes 600 media seconds,
    // so a pass of 2 s reports 300.
    state.counters["media_per_second"] = benchmark::Counter(static_cast<double>(input.frames.size()) * kFrameMs /
                                                                1000.0 * static_cast<double>(state.iterations()),
                                                            benchmark::Counter::kIsRate);
}

void FfmpegCopy(benchmark::State& state)
{
    const Export& input = exportInput();
    if (input.frames.empty()) {
        state.SkipWithError("the clip cannot be made");
        return;
    }
    // Neither raw input describes its own timing fully, so the frame rate, sample rate and channel
    // count are given. With -c copy nothing is re-encoded, and -y overwrites the last output.
    const std::string command = std::string(PLAYER_BENCH_FFMPEG) +
                                " -hide_banner -loglevel error -y -framerate 25 -f h264 -i '" + input.videoFile +
                                "' -f alaw -ar 8000 -ac 1 -i '" + input.soundFile + "' -c copy '" + input.output + "'";
    // Each pass includes starting the shell and the ffmpeg process.
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
    state.counters["media_per_second"] = benchmark::Counter(static_cast<double>(input.frames.size()) * kFrameMs /
                                                                1000.0 * static_cast<double>(state.iterations()),
                                                            benchmark::Counter::kIsRate);
}

} // namespace

// Real time is used because this thread mostly sleeps here and, in FfmpegCopy, waits for a child
// process; its own CPU time would show little of either.
BENCHMARK(PacedPlayback)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(ExportWithSound)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(FfmpegCopy)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();

BENCHMARK_MAIN();
