// Digital zoom against the whole picture on one live 1080p25 stream, opened
// through the display bridge's entries as the client SDK opens it and drawn
// into a window of an Xvfb screen. The stream plays on without a break
// while the shown part changes, as on a tile: in each round 10 s whole,
// 10 s of the middle quarter (x2), 10 s of the middle sixteenth (x4) and
// 10 s of an x2 part that a drag moves 125 times a second. Per round and
// kind: the pictures the player decoded (its decode callback, one call per
// picture) and drew (its draw callback) of those fed; CPU time per picture
// decoded of the whole process (decoding on every thread included) and of
// the player's own thread (which also draws the last picture again for a
// new part, at most every 16 ms); and the median cost of a picture on that
// thread from decoded to drawn (thread CPU and wall time). The counters
// give each figure's range over the rounds and the zoomed kinds' ratios to
// the whole picture of the same round. The decoder holds a few pictures
// back for reordering, so a kind's count includes those the kind before
// fed; at the end the stream's end mark gives out the rest, and every
// picture fed must have been decoded and drawn exactly once.
//   WARDEX_ZOOM_BENCH_ROUNDS   rounds (default 3)
//   WARDEX_ZOOM_BENCH_WINDOW   the window's size (default 1280x720)
#include <H264AccessUnits.h>
#include "XvfbServer.h"

#include "../playview/CpuClock.h"
#include "../support/Range.h"

#include <qd/QdContext.h>
#include <qd/QdDisplayPlugin.h>
#include <qd/QdRecords.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrames = 250;   // of each kind in a round: 10 s at 25 fps
constexpr int kPictureWidth = 1920;
constexpr int kPictureHeight = 1080;

double wallSeconds()
{
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// The 1080p clip's access units, as a camera sends them.
std::vector<std::vector<uint8_t>> loadClip()
{
    std::string path = std::string(PLAYER_BENCH_MEDIA_DIR) + "/bench_1080p.h264";
    return wardex_testing::h264AccessUnits(path);
}

// What the display's callbacks see; both come on the player's thread, the
// decode one just before the picture is drawn.
struct Tally {
    std::mutex mutex;
    int decoded = 0;
    int drawn = 0;
    long totalDecoded = 0;   // never reset
    long totalDrawn = 0;
    bool haveClock = false;
    clockid_t playerClock{};   // the player thread's CPU clock
    double decodedCpu = 0.0;
    double decodedWall = 0.0;
    std::vector<double> cpu;   // per picture drawn, from its decode callback
    std::vector<double> wall;

    void reset()
    {
        std::lock_guard<std::mutex> lock(mutex);
        decoded = 0;
        drawn = 0;
        cpu.clear();
        wall.clear();
    }
    static int onDecoded(__tagQdPositionParam*, void* user)
    {
        auto* self = static_cast<Tally*>(user);
        double cpuNow = threadCpuSeconds();
        double wallNow = wallSeconds();
        std::lock_guard<std::mutex> lock(self->mutex);
        if (!self->haveClock)
            self->haveClock = pthread_getcpuclockid(pthread_self(), &self->playerClock) == 0;
        ++self->decoded;
        ++self->totalDecoded;
        self->decodedCpu = cpuNow;
        self->decodedWall = wallNow;
        return 0;
    }
    static void onDrawn(void*, void* user)
    {
        auto* self = static_cast<Tally*>(user);
        double cpuNow = threadCpuSeconds();
        double wallNow = wallSeconds();
        std::lock_guard<std::mutex> lock(self->mutex);
        ++self->drawn;
        ++self->totalDrawn;
        self->cpu.push_back(cpuNow - self->decodedCpu);
        self->wall.push_back(wallNow - self->decodedWall);
    }
};

// One live stream through the bridge into a window, as a tile has it.
class LiveDisplay {
public:
    explicit LiveDisplay(unsigned long window)
    {
        std::memset(&m_codec, 0, sizeof(m_codec));
        m_codec.kind = qd::codec_kind::Stream;
        __tagQdStreamHeader header{};
        header.videoCodec = 96;
        header.width = kPictureWidth;
        header.height = kPictureHeight;
        header.frameRate = 25;
        std::memcpy(m_codec.body, &header, sizeof(header));
        // A live stream: no playback start time.
        uint32_t start = 0;
        std::memcpy(m_codec.body + qd::codec_body::PlaybackStart, &start, sizeof(start));
        m_window.nativeWindow = reinterpret_cast<void*>(window);
        m_open = QdOpenCodecObject(&m_codec) >= 0 && QdStartPlay(&m_codec, &m_window) >= 0;
        QdSetPlayerPositionCallback(&m_codec, &Tally::onDecoded, &m_tally);
        QdSetVideoDrawCallback(&m_codec, &Tally::onDrawn, &m_tally);
    }
    ~LiveDisplay()
    {
        QdStopPlay(&m_codec, &m_window);
        QdCloseCodecObject(&m_codec);
    }
    LiveDisplay(const LiveDisplay&) = delete;
    LiveDisplay& operator=(const LiveDisplay&) = delete;

    bool open() const { return m_open; }
    Tally& tally() { return m_tally; }
    // The frame numbered n of the stream (the clip over and over).
    void feed(const std::vector<std::vector<uint8_t>>& clip, long n)
    {
        const std::vector<uint8_t>& unit = clip[static_cast<size_t>(n) % clip.size()];
        __tagQdDataParam data;
        std::memset(&data, 0, sizeof(data));
        data.header.videoCodec = 96;
        data.header.width = kPictureWidth;
        data.header.height = kPictureHeight;
        data.header.frameRate = 25;
        data.header.timeStamp = static_cast<uint32_t>(n * 40);
        data.data = const_cast<uint8_t*>(unit.data());
        data.length = static_cast<int32_t>(unit.size());
        QdInputData(&m_codec, &data);
    }
    // The stream's end: the player gives out the pictures it holds.
    void end()
    {
        __tagQdDataParam data;
        std::memset(&data, 0, sizeof(data));
        QdInputData(&m_codec, &data);
    }
    // null: the whole picture.
    void showRect(const __tagQdRect* rect)
    {
        if (rect == nullptr) {
            QdShowRect(&m_codec, nullptr);
            return;
        }
        __tagQdRect copy = *rect;
        QdShowRect(&m_codec, &copy);
    }

private:
    __tagQdCodecContext m_codec;
    __tagQdWindowContext m_window{};
    Tally m_tally;
    bool m_open = false;
};

struct Kind {
    const char* name;
    bool zoomed;
    __tagQdRect rect;   // picture pixels: left, top, right, bottom
    bool pans;          // a drag moves the part
};

const Kind kKinds[] = {
    {"whole", false, {0, 0, 0, 0}, false},
    {"x2", true, {480, 270, 1440, 810}, false},
    {"x4", true, {720, 405, 1200, 675}, false},
    {"x2_pan", true, {0, 0, 960, 540}, true},
};
constexpr size_t kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);

// A drag sends a new part with each mouse move: 125 a second, five to a
// frame.
constexpr int kMovesPerFrame = 5;

// The x2 part after move i of a drag: across the picture and back in 240
// moves of 4 px and 2.25 px.
__tagQdRect panned(int i)
{
    const int span = 240;
    int step = i % (2 * span);
    if (step > span)
        step = 2 * span - step;
    __tagQdRect rect{};
    rect.left = step * (kPictureWidth / 2) / span;
    rect.top = step * (kPictureHeight / 2) / span;
    rect.right = rect.left + kPictureWidth / 2;
    rect.bottom = rect.top + kPictureHeight / 2;
    return rect;
}

struct Figures {
    double decoded = 0.0;
    double drawn = 0.0;
    double processCpuMs = 0.0;   // per picture decoded
    double playerCpuMs = 0.0;    // the player's thread, per picture decoded
    double drawCpuMs = 0.0;      // median, decoded to drawn
    double drawWallMs = 0.0;
};

double medianMs(std::vector<double> seconds)
{
    if (seconds.empty())
        return 0.0;
    std::nth_element(seconds.begin(), seconds.begin() + static_cast<ptrdiff_t>(seconds.size() / 2), seconds.end());
    return seconds[seconds.size() / 2] * 1000.0;
}

// Until the player has given out what it will of the frames fed: nothing
// new for 300 ms (a live picture takes a few ms).
void waitUntilQuiet(Tally& tally)
{
    auto lastChange = Clock::now();
    long seen = -1;
    while (Clock::now() - lastChange < std::chrono::milliseconds(300)) {
        long now = 0;
        {
            std::lock_guard<std::mutex> lock(tally.mutex);
            now = tally.totalDecoded + tally.totalDrawn;
        }
        if (now != seen) {
            seen = now;
            lastChange = Clock::now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The player thread's CPU time so far, once it has decoded a picture.
double playerCpuSeconds(Tally& tally)
{
    std::lock_guard<std::mutex> lock(tally.mutex);
    timespec now{};
    if (!tally.haveClock || clock_gettime(tally.playerClock, &now) != 0)
        return 0.0;
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// frames frames of the stream at their pace from frame *next on, shown as
// kind says.
Figures playKind(LiveDisplay& display, const std::vector<std::vector<uint8_t>>& clip, const Kind& kind, int frames,
                 long* next)
{
    Tally& tally = display.tally();
    tally.reset();
    display.showRect(kind.zoomed ? &kind.rect : nullptr);
    const double cpuBegin = processCpuSeconds();
    const double playerBegin = playerCpuSeconds(tally);
    const auto begin = Clock::now();
    for (int i = 0; i < frames; ++i) {
        std::this_thread::sleep_until(begin + std::chrono::milliseconds(40 * i));
        display.feed(clip, (*next)++);
        for (int move = 0; kind.pans && move < kMovesPerFrame; ++move) {
            std::this_thread::sleep_until(begin + std::chrono::milliseconds(40 * i + 40 * move / kMovesPerFrame));
            __tagQdRect rect = panned(i * kMovesPerFrame + move);
            display.showRect(&rect);
        }
    }
    waitUntilQuiet(tally);
    const double cpu = processCpuSeconds() - cpuBegin;
    const double player = playerCpuSeconds(tally) - playerBegin;
    Figures figures;
    std::lock_guard<std::mutex> lock(tally.mutex);
    figures.decoded = tally.decoded;
    figures.drawn = tally.drawn;
    figures.processCpuMs = tally.decoded > 0 ? cpu * 1000.0 / tally.decoded : 0.0;
    figures.playerCpuMs = tally.decoded > 0 && playerBegin > 0 ? player * 1000.0 / tally.decoded : 0.0;
    figures.drawCpuMs = medianMs(tally.cpu);
    figures.drawWallMs = medianMs(tally.wall);
    return figures;
}

int envInt(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

// The one-minute load average, as uptime shows it.
double loadAverage()
{
    std::ifstream in("/proc/loadavg");
    double load = 0.0;
    in >> load;
    return load;
}

void BM_ZoomBesideWholePicture1080p25(benchmark::State& state)
{
    static wardex_testing::XvfbServer server("1920x1080x24");
    if (server.display().empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    // The player's own connection finds the server through DISPLAY.
    setenv("DISPLAY", server.display().c_str(), 1);
    const std::vector<std::vector<uint8_t>> clip = loadClip();
    // Whole groups of pictures, so that every kind starts at a key frame.
    if (clip.size() < 2 * kFrames) {
        state.SkipWithError("bench_1080p.h264 missing: build the display_bench_clips target");
        return;
    }
    int width = 1280;
    int height = 720;
    if (const char* size = std::getenv("WARDEX_ZOOM_BENCH_WINDOW"))
        std::sscanf(size, "%dx%d", &width, &height);
    const int rounds = envInt("WARDEX_ZOOM_BENCH_ROUNDS", 3);
    Display* x = XOpenDisplay(server.display().c_str());
    Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, 0, 0);
    XMapWindow(x, window);
    XSync(x, False);
    std::vector<std::vector<Figures>> all(kKindCount);
    long fed = 0;
    long decoded = 0;
    long drawn = 0;
    const double loadBegin = loadAverage();
    for (auto _ : state) {
        LiveDisplay display(window);
        if (!display.open()) {
            state.SkipWithError("the display did not open");
            break;
        }
        long next = 0;
        // One group of pictures first: the scaler, the images and the
        // player's clock are set up outside the rounds.
        playKind(display, clip, kKinds[0], 50, &next);
        auto begin = Clock::now();
        for (int r = 0; r < rounds; ++r) {
            for (size_t k = 0; k < kKindCount; ++k)
                all[k].push_back(playKind(display, clip, kKinds[k], kFrames, &next));
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        display.end();
        waitUntilQuiet(display.tally());
        std::lock_guard<std::mutex> lock(display.tally().mutex);
        fed = next;
        decoded = display.tally().totalDecoded;
        drawn = display.tally().totalDrawn;
    }
    const double loadEnd = loadAverage();
    auto range = [&state](const std::string& name, const std::vector<Figures>& figures, double Figures::*figure) {
        benchsupport::Range r;
        for (const Figures& f : figures)
            r.Add(f.*figure);
        state.counters[name + "_min"] = r.low;
        state.counters[name + "_max"] = r.high;
    };
    const std::vector<Figures>& whole = all[0];
    for (size_t k = 0; k < kKindCount && !whole.empty(); ++k) {
        const std::string name = kKinds[k].name;
        range(name + "_decoded", all[k], &Figures::decoded);
        range(name + "_drawn", all[k], &Figures::drawn);
        range(name + "_cpu_ms", all[k], &Figures::processCpuMs);
        range(name + "_player_cpu_ms", all[k], &Figures::playerCpuMs);
        range(name + "_draw_cpu_ms", all[k], &Figures::drawCpuMs);
        range(name + "_draw_wall_ms", all[k], &Figures::drawWallMs);
        if (k == 0)
            continue;
        // Against the whole picture of the same round.
        std::vector<Figures> ratios;
        for (size_t i = 0; i < whole.size() && i < all[k].size(); ++i) {
            Figures ratio;
            ratio.processCpuMs = whole[i].processCpuMs > 0 ? all[k][i].processCpuMs / whole[i].processCpuMs : 0;
            ratio.playerCpuMs = whole[i].playerCpuMs > 0 ? all[k][i].playerCpuMs / whole[i].playerCpuMs : 0;
            ratio.drawCpuMs = whole[i].drawCpuMs > 0 ? all[k][i].drawCpuMs / whole[i].drawCpuMs : 0;
            ratio.drawWallMs = whole[i].drawWallMs > 0 ? all[k][i].drawWallMs / whole[i].drawWallMs : 0;
            ratios.push_back(ratio);
        }
        range(name + "_cpu_ratio", ratios, &Figures::processCpuMs);
        range(name + "_player_cpu_ratio", ratios, &Figures::playerCpuMs);
        range(name + "_draw_cpu_ratio", ratios, &Figures::drawCpuMs);
        range(name + "_draw_wall_ratio", ratios, &Figures::drawWallMs);
    }
    // Over the whole run, warm-up included: a picture decoded twice or lost
    // shows here.
    state.counters["fed"] = static_cast<double>(fed);
    state.counters["decoded_beyond_fed"] = static_cast<double>(decoded - fed);
    state.counters["drawn_beyond_fed"] = static_cast<double>(drawn - fed);
    state.counters["load_begin"] = loadBegin;
    state.counters["load_end"] = loadEnd;
    std::fprintf(stderr,
                 "%d frames fed per kind and round, window %dx%d, load %.2f -> %.2f; run: fed %ld, decoded %ld, "
                 "drawn %ld\n",
                 kFrames, width, height, loadBegin, loadEnd, fed, decoded, drawn);
    for (size_t i = 0; i < whole.size(); ++i) {
        for (size_t k = 0; k < kKindCount; ++k) {
            const Figures& f = all[k][i];
            std::fprintf(stderr,
                         "round %zu %-6s: decoded %3.0f drawn %3.0f, per picture %.2f ms cpu (player thread %.2f), "
                         "draw %.2f ms cpu %.2f ms wall\n",
                         i + 1, kKinds[k].name, f.decoded, f.drawn, f.processCpuMs, f.playerCpuMs, f.drawCpuMs,
                         f.drawWallMs);
        }
    }
    XDestroyWindow(x, window);
    XCloseDisplay(x);
}
BENCHMARK(BM_ZoomBesideWholePicture1080p25)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
