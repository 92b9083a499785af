// A 1080p25 fisheye stream fed at its pace into one player window of an
// Xvfb screen, in rounds that take turns: drawn plain (display type 0) and
// dewarped into four views (display type 1, window mode 3). Per round: the
// pictures drawn per second, the median cost of a picture on the player's
// thread from decoded to drawn (thread CPU time and wall time), the
// first picture's, which builds the dewarping tables, and the process's
// CPU time per picture drawn (decoding included). The counters give each
// figure's range over the rounds.
//   WARDEX_FISHEYE_BENCH_ROUNDS   rounds of each kind (default 3)
//   WARDEX_FISHEYE_BENCH_WINDOW   the window's size (default 1280x720)
#include <H264AccessUnits.h>
#include "XvfbServer.h"

#include <avplayer/AvTypes.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrames = 250;   // 10 s at 25 fps

// CPU time of the calling thread alone. A difference of two readings means something only when
// both were taken on the same thread.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// User plus system time over all threads of this process. Child processes, such as the ffmpeg run
// that makes the clip, are not included.
double processSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A steady clock with an arbitrary zero point, so only differences between readings are of use.
double wallSeconds()
{
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// The clip's access units, as a camera sends them.
std::vector<std::vector<uint8_t>> loadClip()
{
    std::string dir = PLAYER_BENCH_MEDIA_DIR;
    mkdir(dir.c_str(), 0755);
    std::string path = dir + "/fisheye-1080p25.h264";
    struct stat seen {};
    if (stat(path.c_str(), &seen) != 0) {
        // ffmpeg writes to a ".part" name that is renamed only after success, so an interrupted
        // run leaves no half clip for the next run to pick up. With -bf 0 there are no B-frames,
        // so pictures come out in the order they are fed.
        std::string command = std::string(PLAYER_BENCH_FFMPEG) +
                              " -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=size=3840x1920:rate=25 "
                              "-frames:v " + std::to_string(kFrames) +
                              " -vf v360=input=e:output=fisheye:h_fov=180:v_fov=180:w=1920:h=1080 -c:v libx264 "
                              "-preset veryfast -threads 2 -pix_fmt yuv420p -g 25 -bf 0 -f h264 " + path + ".part && mv " +
                              path + ".part " + path;
        // An empty list tells the caller that no clip could be made.
        if (std::system(command.c_str()) != 0)
            return {};
    }
    return wardex_testing::h264AccessUnits(path);
}

// What the player's callbacks see of one round.
struct Round {
    // Guards all fields below: the callbacks write them while the stream runs and playRound reads
    // them at the end.
    std::mutex mutex;
    // The clock readings of the latest decoded picture. Each call of decoded overwrites them, so
    // drawn measures from the picture decoded last.
    double decodedCpu = 0.0;
    double decodedWall = 0.0;
    std::vector<double> cpu;     // per picture drawn
    std::vector<double> wall;
    std::vector<double> drawnAt;

    static int decoded(void*, char*, char*, char*, int, int, _AV_FRAME_INFO*, void* user)
    {
        auto* round = static_cast<Round*>(user);
        std::lock_guard<std::mutex> lock(round->mutex);
        round->decodedCpu = threadSeconds();
        round->decodedWall = wallSeconds();
        return 0;
    }
    // Adds one entry to each of the three vectors, which therefore stay equally long and in
    // drawing order. The clocks are read before the lock is taken, so waiting for it does not
    // count as drawing cost.
    static int drawn(void*, void*, void* user)
    {
        auto* round = static_cast<Round*>(user);
        double cpu = threadSeconds();
        double wall = wallSeconds();
        std::lock_guard<std::mutex> lock(round->mutex);
        round->cpu.push_back(cpu - round->decodedCpu);
        round->wall.push_back(wall - round->decodedWall);
        round->drawnAt.push_back(wall);
        return 0;
    }
};

// The figures of one round. They start at zero and stay so when the stream does not open, or,
// apart from the count, when fewer than two pictures are drawn; such a round still enters the
// ranges, as a minimum of 0. The same type later carries quad-to-plain ratios in its cost fields.
struct Figures {
    double fps = 0.0;
    double cpuMs = 0.0;    // median per picture
    double wallMs = 0.0;
    double firstCpuMs = 0.0;
    double processCpuMs = 0.0;   // per picture drawn
    int drawn = 0;
};

// Takes a copy because nth_element reorders it, while the caller still needs the first picture at
// the front. For an even count this is the upper of the two middle values: index 125 of 250.
double medianMs(std::vector<double> seconds)
{
    if (seconds.empty())
        return 0.0;
    std::nth_element(seconds.begin(), seconds.begin() + static_cast<ptrdiff_t>(seconds.size() / 2), seconds.end());
    return seconds[seconds.size() / 2] * 1000.0;
}

Figures playRound(const std::vector<std::vector<uint8_t>>& units, unsigned long window, bool fisheye)
{
    _AV_STREAM_INFO info{};
    info.videoCodec = 96;
    info.frameRate = 25;
    info.width = 1920;
    info.height = 1080;
    info.value12 = 1;
    void* handle = nullptr;
    Figures figures;
    if (QD_OpenStream(&info, &handle) != 0)
        return figures;
    // The callbacks get this object's address, so it must live until the stream is closed below.
    Round round;
    // Both callbacks are set before playing starts, so the first picture is measured too.
    QD_SetDecodeCallBack(handle, &Round::decoded, &round);
    QD_SetDrawCallBack(handle, &Round::drawn, &round);
    QD_Play2(handle, reinterpret_cast<void*>(window), fisheye ? 1 : 0);
    QD_SetWindowMode(handle, fisheye ? 3 : 0);
    // Read after the stream is opened, so the process figure leaves out opening but includes
    // feeding, the final wait and closing.
    const double processBegin = processSeconds();
    auto begin = Clock::now();
    for (int i = 0; i < kFrames && i < static_cast<int>(units.size()); ++i) {
        // Each unit has its own due time counted from the start, so one late wake-up does not push
        // back the rest. The last of 250 goes in at 9,960 ms.
        std::this_thread::sleep_until(begin + std::chrono::milliseconds(40 * i));
        _AV_FRAME_INFO frame{};
        frame.videoCodec = 96;
        frame.timeStamp = static_cast<uint64_t>(40 * i);
        QD_InputData(handle, units[static_cast<size_t>(i)].data(), static_cast<int>(units[static_cast<size_t>(i)].size()),
                     &frame);
    }
    // The last pictures held by the decoder.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    QD_Stop(handle);
    QD_CloseStream(handle);
    const double processCpu = processSeconds() - processBegin;
    std::lock_guard<std::mutex> lock(round.mutex);
    figures.drawn = static_cast<int>(round.drawnAt.size());
    if (figures.drawn < 2)
        return figures;
    // n pictures span n - 1 intervals: 250 pictures over 9.96 s give 249 / 9.96 = 25 fps. This is
    // why fewer than two pictures give no figures.
    figures.fps = (figures.drawn - 1) / (round.drawnAt.back() - round.drawnAt.front());
    figures.cpuMs = medianMs(round.cpu);
    figures.wallMs = medianMs(round.wall);
    figures.firstCpuMs = round.cpu.front() * 1000.0;
    // Spread over the pictures drawn, not those fed, so lost pictures raise the cost of the
    // others.
    figures.processCpuMs = processCpu * 1000.0 / figures.drawn;
    return figures;
}

// An unset, non-numeric, zero or negative value gives the fallback, so with a positive fallback
// the result is at least 1.
int envInt(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

void BM_FisheyeQuadBesidePlain1080p25(benchmark::State& state)
{
    // Static, so the one server stays up until the process ends, even if the library calls this
    // function again.
    static wardex_testing::XvfbServer server("1920x1080x24");
    if (server.display().empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    // Set before any stream is opened, and replacing an inherited value, so that code reading
    // DISPLAY finds the Xvfb screen.
    setenv("DISPLAY", server.display().c_str(), 1);
    std::vector<std::vector<uint8_t>> units = loadClip();
    if (static_cast<int>(units.size()) < kFrames) {
        state.SkipWithError("the fisheye clip could not be made");
        return;
    }
    int width = 1280;
    int height = 720;
    // "800x600" sets both numbers, "800" only the width, and text that does not parse leaves
    // 1280x720.
    if (const char* size = std::getenv("WARDEX_FISHEYE_BENCH_WINDOW"))
        std::sscanf(size, "%dx%d", &width, &height);
    int rounds = envInt("WARDEX_FISHEYE_BENCH_ROUNDS", 3);
    Display* x = XOpenDisplay(server.display().c_str());
    Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, 0, 0);
    XMapWindow(x, window);
    // Waits until the server has created and mapped the window, so its id is valid there before it
    // is handed to the player.
    XSync(x, False);
    std::vector<Figures> plain;
    std::vector<Figures> quad;
    for (auto _ : state) {
        auto begin = Clock::now();
        // Plain and dewarped rounds alternate, so a slow change in machine load touches both kinds
        // alike. Results are appended in step, which lets entry i of one list be paired with entry
        // i of the other.
        for (int r = 0; r < rounds; ++r) {
            plain.push_back(playRound(units, window, false));
            quad.push_back(playRound(units, window, true));
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
    }
    // Publishes the lowest and highest value of one figure as two counters. The member pointer
    // picks the field, which must be a double; the start values lie beyond any real figure, so the
    // first round replaces both.
    auto range = [&state](const std::string& name, const std::vector<Figures>& all, double Figures::*figure) {
        double low = 1e300;
        double high = -1e300;
        for (const Figures& f : all) {
            low = std::min(low, f.*figure);
            high = std::max(high, f.*figure);
        }
        state.counters[name + "_min"] = low;
        state.counters[name + "_max"] = high;
    };
    range("plain_fps", plain, &Figures::fps);
    range("quad_fps", quad, &Figures::fps);
    range("plain_cpu_ms", plain, &Figures::cpuMs);
    range("quad_cpu_ms", quad, &Figures::cpuMs);
    range("plain_wall_ms", plain, &Figures::wallMs);
    range("quad_wall_ms", quad, &Figures::wallMs);
    range("quad_first_cpu_ms", quad, &Figures::firstCpuMs);
    range("plain_process_cpu_ms", plain, &Figures::processCpuMs);
    range("quad_process_cpu_ms", quad, &Figures::processCpuMs);
    // Each round's cost over the plain round before it.
    std::vector<Figures> ratios;
    for (size_t i = 0; i < plain.size() && i < quad.size(); ++i) {
        Figures ratio;
        // A plain cost of 0 means that round has no figures, and the ratio becomes 0 instead of a
        // division by zero. Otherwise 2 ms plain and 6 ms dewarped give 3.
        ratio.cpuMs = plain[i].cpuMs > 0 ? quad[i].cpuMs / plain[i].cpuMs : 0;
        ratio.wallMs = plain[i].wallMs > 0 ? quad[i].wallMs / plain[i].wallMs : 0;
        ratio.processCpuMs = plain[i].processCpuMs > 0 ? quad[i].processCpuMs / plain[i].processCpuMs : 0;
        ratios.push_back(ratio);
    }
    range("cpu_ratio", ratios, &Figures::cpuMs);
    range("wall_ratio", ratios, &Figures::wallMs);
    range("process_cpu_ratio", ratios, &Figures::processCpuMs);
    // Sums the pictures fed but not drawn over the rounds: 250, 248 and 249 drawn give 0 + 2 + 1 =
    // 3.
    int lost = 0;
    for (const Figures& f : plain)
        lost += kFrames - f.drawn;
    state.counters["plain_lost"] = lost;
    lost = 0;
    for (const Figures& f : quad)
        lost += kFrames - f.drawn;
    state.counters["quad_lost"] = lost;
    // Goes to stderr, apart from the library's report on stdout.
    for (size_t i = 0; i < plain.size(); ++i)
        std::fprintf(stderr,
                     "round %zu: plain %.2f fps, draw %.2f ms cpu %.2f ms wall, process %.2f ms cpu; quad %.2f fps, "
                     "draw %.2f ms cpu %.2f ms wall, process %.2f ms cpu, first picture %.1f ms cpu\n",
                     i + 1, plain[i].fps, plain[i].cpuMs, plain[i].wallMs, plain[i].processCpuMs, quad[i].fps,
                     quad[i].cpuMs, quad[i].wallMs, quad[i].processCpuMs, quad[i].firstCpuMs);
    // Each round has closed its stream by now, so the window is released last.
    XDestroyWindow(x, window);
    XCloseDisplay(x);
}
// One iteration is enough because the function repeats its rounds itself; the iteration time is
// only their total, and the results are in the counters.
BENCHMARK(BM_FisheyeQuadBesidePlain1080p25)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
