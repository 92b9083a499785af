// A live session (frames of a 1080p stream: one 80 KiB key frame and 24
// frames of 12 KiB per second) sent by a loopback peer as fast as the
// socket takes it, received by the engine up to its data callback, and by a
// plain recv loop as the reference: the same bytes, one receiving thread
// each, 64 KiB reads, on the same cores, side by side in rounds. The
// picture variants send one picture just under 4 MiB first, so the
// engine's receive buffer has grown to its largest; the load variants run
// beside stress-ng with twice as many busy workers as this process has
// cores, on those cores. Besides the rates, each side's processor time per
// MB (the whole process's, and its receiving thread's) shows what the
// receive costs apart from where the scheduler put the threads. The
// latency benchmark paces the peer at 25 fps and reports the 50th and 99th
// percentile of frame-out to callback.
#include "TarvelImplment.h"

#include <TarvelProtocol/TarvelProtocol.h>

#include <benchmark/benchmark.h>

#include "../support/CpuLoad.h"
#include "../support/LoadAverage.h"
#include "../support/Range.h"

#include <Logsmith/Logsmith.h>
#include <qd/QdContext.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace netaccess_tarvel;
using Clock = std::chrono::steady_clock;
using benchsupport::Range;

namespace {

constexpr int kFrames = 250; // ten seconds of video, one session
constexpr int kQuietRounds = 5;
// Under load a round's rate depends on where the scheduler puts its threads:
// more rounds show the spread.
constexpr int kLoadRounds = 7;

// User and system time of the whole process: the sending peer, the
// receiving thread and any helper thread of the side measured.
double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The calling thread's processor time and its switches: the waits it slept
// in (voluntary) and the time slices taken from it (involuntary).
struct ThreadUsage {
    double cpu = 0;
    long sleeps = 0;
    long preempted = 0;

    static ThreadUsage Now()
    {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        timespec cpu{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        return {static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) / 1e9, usage.ru_nvcsw,
                usage.ru_nivcsw};
    }
    ThreadUsage operator-(const ThreadUsage& begin) const
    {
        return {cpu - begin.cpu, sleeps - begin.sleeps, preempted - begin.preempted};
    }
};

// Wall and processor seconds of one side's run, of the whole process and of
// its receiving thread alone; wall 0 when not all came.
struct Run {
    double wall = 0;
    double cpu = 0;
    ThreadUsage receiver;
};

std::string Encode(const std::function<int(char*, int)>& encode, int size)
{
    std::vector<char> buffer(static_cast<size_t>(size));
    int length = encode(buffer.data(), size);
    return std::string(buffer.data(), static_cast<size_t>(std::max(length, 0)));
}

std::string VideoPacket(int index, int64_t stamp)
{
    int length = index % 25 == 0 ? 80 * 1024 : 12 * 1024;
    std::string frame(static_cast<size_t>(length), static_cast<char>(index));
    std::memcpy(&frame[0], &stamp, sizeof(stamp));
    __tagQdStreamHeader header{};
    header.timeStamp = static_cast<uint32_t>(index * 40);
    return Encode([&](char* b, int s) { return tarvelprotocol::GetVideoDataEncode(header, frame.data(), length, b, s); },
                  length + 4096);
}

std::string Session()
{
    std::string bytes;
    for (int i = 0; i < kFrames; ++i)
        bytes += VideoPacket(i, 0);
    return bytes;
}

std::string BigPicture()
{
    int size = tarvelprotocol::kMaxPacketLength - 4096;
    std::string picture(static_cast<size_t>(size), 'P');
    __tagQdRecordElementParam element{};
    return Encode([&](char* b, int s) {
        return tarvelprotocol::GetDownloadPictureDataEncode(1, 0, &element, picture.data(), size, b, s);
    }, tarvelprotocol::kMaxPacketLength);
}

// One accepted connection; the bytes go out once the test says so.
class Peer {
public:
    Peer()
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        listen(m_listen, 4);
    }
    ~Peer()
    {
        if (m_fd >= 0)
            close(m_fd);
        close(m_listen);
    }
    int Port() const { return m_port; }
    // Without delay, as the forwarding service sends: a frame behind a key
    // frame would otherwise wait for the acknowledgement of its tail.
    void Accept()
    {
        m_fd = accept(m_listen, nullptr, nullptr);
        int on = 1;
        setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    }
    void Send(const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += static_cast<size_t>(n);
        }
    }
    // Reads and drops what the client sends (its requests).
    void Drain()
    {
        char buffer[65536];
        while (recv(m_fd, buffer, sizeof(buffer), MSG_DONTWAIT) > 0) {
        }
    }

private:
    int m_listen = -1;
    int m_fd = -1;
    int m_port = 0;
};

// The engine's data callback: counts frames and, at the last one, stamps
// the end on the receiving thread, so that the waiter's own wake-up (a time
// slice under load) is not part of the figure, as it is not for the plain
// loop either.
struct Counter {
    std::atomic<int> frames{0};
    int expected = 0;
    bool measure = false;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    Clock::time_point end;
    double cpuEnd = 0;
    // The receiving thread's own time from the first frame to the last.
    ThreadUsage threadBegin;
    ThreadUsage thread;
    std::vector<double> latenciesMs;

    static int Callback(__tagQdChannelContext*, __tagQdDataParam* data, void* user)
    {
        auto* self = static_cast<Counter*>(user);
        if (self->measure)
            self->Measure(*data);
        int frame = self->frames.fetch_add(1, std::memory_order_relaxed) + 1;
        if (frame == 1)
            self->threadBegin = ThreadUsage::Now();
        if (frame != self->expected)
            return 0;
        Clock::time_point now = Clock::now();
        double cpu = ProcessCpuSeconds();
        ThreadUsage thread = ThreadUsage::Now() - self->threadBegin;
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->end = now;
            self->cpuEnd = cpu;
            self->thread = thread;
            self->finished = true;
        }
        self->done.notify_all();
        return 0;
    }

    void Measure(const __tagQdDataParam& data)
    {
        if (data.length < 8)
            return;
        int64_t sent = 0;
        std::memcpy(&sent, data.data, sizeof(sent));
        int64_t now = Clock::now().time_since_epoch().count();
        std::lock_guard<std::mutex> lock(mutex);
        latenciesMs.push_back(static_cast<double>(now - sent) / 1e6);
    }

    bool Wait(std::chrono::seconds limit)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return done.wait_for(lock, limit, [this] { return finished; });
    }
};

void Start()
{
    static bool started = [] {
        Logsmith::SetCaptureHook([](int, const std::string&, const std::string&) {});
        TarvelImplment::TarvelImplmentInit();
        return true;
    }();
    (void)started;
}

// From the first byte of the session sent to the last frame's callback.
Run EngineRun(const std::string& session, int repeats, const std::string& picture, __tagQdChannelContext* context)
{
    Peer peer;
    TarvelImplment engine;
    std::thread accept([&] { peer.Accept(); });
    engine.Connect("127.0.0.1", peer.Port(), "BENCH-KEY", 1);
    accept.join();
    Counter counter;
    counter.expected = repeats * kFrames;
    engine.RealPlayStart(context, Counter::Callback, &counter);
    peer.Drain();
    if (!picture.empty())
        peer.Send(picture);
    Clock::time_point begin = Clock::now();
    double cpuBegin = ProcessCpuSeconds();
    for (int i = 0; i < repeats; ++i)
        peer.Send(session);
    bool all = counter.Wait(std::chrono::seconds(60));
    engine.RealPlayStop();
    if (!all)
        return {};
    return {std::chrono::duration<double>(counter.end - begin).count(), counter.cpuEnd - cpuBegin, counter.thread};
}

// The same bytes into a plain recv loop on one thread, with the engine's
// read size; the reader stamps the end at the last byte.
Run PlainRun(const std::string& session, int repeats, const std::string& picture)
{
    Peer peer;
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    std::thread accept([&] { peer.Accept(); });
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(peer.Port()));
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    accept.join();
    const size_t expected = picture.size() + static_cast<size_t>(repeats) * session.size();
    Clock::time_point end;
    double cpuEnd = 0;
    ThreadUsage thread;
    std::thread reader([&] {
        std::vector<char> buffer(65536);
        size_t received = 0;
        auto receive = [&](size_t until) {
            while (received < until) {
                ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
                if (n <= 0)
                    return;
                received += static_cast<size_t>(n);
            }
        };
        // The thread's time counts from behind the picture, as the engine's
        // counts from its first frame.
        receive(picture.size());
        ThreadUsage threadBegin = ThreadUsage::Now();
        receive(expected);
        end = Clock::now();
        cpuEnd = ProcessCpuSeconds();
        thread = ThreadUsage::Now() - threadBegin;
    });
    if (!picture.empty())
        peer.Send(picture);
    Clock::time_point begin = Clock::now();
    double cpuBegin = ProcessCpuSeconds();
    for (int i = 0; i < repeats; ++i)
        peer.Send(session);
    reader.join();
    close(fd);
    return {std::chrono::duration<double>(end - begin).count(), cpuEnd - cpuBegin, thread};
}

double MBps(size_t bytes, double seconds)
{
    return seconds > 0 ? static_cast<double>(bytes) / seconds / 1e6 : 0;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double LoadOne()
{
    return std::atof(loadAverage().c_str());
}

// The rates of every round, engine and plain loop side by side.
struct Rounds {
    std::vector<double> engine;
    std::vector<double> plain;
    std::vector<double> ratio;
    // Processor milliseconds per MB, both threads and helpers together.
    std::vector<double> engineCpu;
    std::vector<double> plainCpu;
    // The same of the receiving thread alone.
    std::vector<double> engineReceiverCpu;
    std::vector<double> plainReceiverCpu;

    void Report(benchmark::State& state) const
    {
        Range range;
        for (size_t i = 0; i < ratio.size(); ++i) {
            state.counters["ratio_r" + std::to_string(i)] = ratio[i];
            range.Add(ratio[i]);
        }
        state.counters["ratio_min"] = range.low;
        state.counters["ratio_max"] = range.high;
        state.counters["ratio_median"] = Median(ratio);
        state.counters["engine_MBps_median"] = Median(engine);
        state.counters["plain_MBps_median"] = Median(plain);
        state.counters["engine_cpu_ms_per_MB"] = Median(engineCpu);
        state.counters["plain_cpu_ms_per_MB"] = Median(plainCpu);
        state.counters["engine_rx_cpu_ms_per_MB"] = Median(engineReceiverCpu);
        state.counters["plain_rx_cpu_ms_per_MB"] = Median(plainReceiverCpu);
    }
};

// Arguments: frames, a 4 MiB picture first (1) or not (0), and the load
// beside it: none (0), stress-ng with twice our cores' workers at nice 19
// (1), or the same at nice 0, taking its share of every core (2). Each
// round runs the engine and the plain loop one after the other, the first
// of the two alternating from round to round, so that a drift of the load
// falls on both; the ratio is the engine's rate over the plain loop's in
// the same round. One unrecorded round before them starts both up.
void BM_LiveSession(benchmark::State& state)
{
    Start();
    const std::string session = Session();
    const int repeats = std::max(1, static_cast<int>(state.range(0)) / kFrames);
    const std::string picture = state.range(1) != 0 ? BigPicture() : std::string();
    const size_t bytes = static_cast<size_t>(repeats) * session.size();
    const int loadKind = static_cast<int>(state.range(2));
    const int workers = loadKind != 0 ? benchsupport::CpuLoad::TwiceTheCores() : 0;
    __tagQdChannelParam channel{};
    qd::writeText(channel.guid, "CH-BENCH");
    __tagQdChannelContext* context = Alloc_CHANNEL_CONTEXT(0, &channel, 1);
    benchsupport::CpuLoad load(workers, loadKind == 2 ? 0 : 19);
    if (loadKind != 0 && !load.Running()) {
        state.SkipWithError("stress-ng is not installed");
        Free_CHANNEL_CONTEXT(context);
        return;
    }
    if (load.Running())
        std::this_thread::sleep_for(std::chrono::seconds(1));
    const int rounds = load.Running() ? kLoadRounds : kQuietRounds;
    const double loadBefore = LoadOne();
    Rounds result;
    for (auto _ : state) {
        EngineRun(session, repeats, picture, context);
        PlainRun(session, repeats, picture);
        for (int round = 0; round < rounds; ++round) {
            bool engineFirst = round % 2 == 0;
            Run plain = engineFirst ? Run{} : PlainRun(session, repeats, picture);
            Run engine = EngineRun(session, repeats, picture, context);
            if (engineFirst)
                plain = PlainRun(session, repeats, picture);
            if (engine.wall <= 0) {
                state.SkipWithError("the engine did not deliver every frame");
                break;
            }
            const double megabytes = static_cast<double>(bytes) / 1e6;
            result.engine.push_back(MBps(bytes, engine.wall));
            result.plain.push_back(MBps(bytes, plain.wall));
            result.ratio.push_back(plain.wall / engine.wall);
            result.engineCpu.push_back(engine.cpu * 1e3 / megabytes);
            result.plainCpu.push_back(plain.cpu * 1e3 / megabytes);
            result.engineReceiverCpu.push_back(engine.receiver.cpu * 1e3 / megabytes);
            result.plainReceiverCpu.push_back(plain.receiver.cpu * 1e3 / megabytes);
            std::fprintf(stderr, "%d frames%s%s round %d (%s first): engine %.0f MB/s, plain recv %.0f MB/s, "
                         "ratio %.2f; cpu ms/MB engine %.3f (receiver %.3f, %ld sleeps, %ld preempted), plain %.3f "
                         "(receiver %.3f, %ld sleeps, %ld preempted) (load %s)\n", repeats * kFrames,
                         picture.empty() ? "" : " after a 4 MiB picture",
                         loadKind == 0 ? "" : loadKind == 1 ? " beside stress-ng nice 19" : " beside stress-ng nice 0",
                         round, engineFirst ? "engine" : "plain", result.engine.back(), result.plain.back(),
                         result.ratio.back(), result.engineCpu.back(), result.engineReceiverCpu.back(), engine.receiver.sleeps,
                         engine.receiver.preempted, result.plainCpu.back(), result.plainReceiverCpu.back(),
                         plain.receiver.sleeps, plain.receiver.preempted, loadAverage().c_str());
        }
    }
    result.Report(state);
    state.counters["cores"] = benchsupport::CpuLoad::Cores();
    state.counters["load_workers"] = workers;
    state.counters["load1_before"] = loadBefore;
    state.counters["load1_after"] = LoadOne();
    state.SetLabel("load " + loadAverage());
    Free_CHANNEL_CONTEXT(context);
}

void BM_EngineLatencyAt25Fps(benchmark::State& state)
{
    Start();
    __tagQdChannelParam channel{};
    __tagQdChannelContext* context = Alloc_CHANNEL_CONTEXT(0, &channel, 1);
    constexpr int kPaced = 100;
    for (auto _ : state) {
        Peer peer;
        TarvelImplment engine;
        std::thread accept([&] { peer.Accept(); });
        engine.Connect("127.0.0.1", peer.Port(), "BENCH-KEY", 1);
        accept.join();
        Counter counter;
        counter.expected = kPaced;
        counter.measure = true;
        engine.RealPlayStart(context, Counter::Callback, &counter);
        peer.Drain();
        auto next = Clock::now();
        for (int i = 0; i < kPaced; ++i) {
            std::this_thread::sleep_until(next);
            peer.Send(VideoPacket(i, Clock::now().time_since_epoch().count()));
            next += std::chrono::milliseconds(40);
        }
        counter.Wait(std::chrono::seconds(10));
        std::vector<double> sorted;
        {
            std::lock_guard<std::mutex> lock(counter.mutex);
            sorted = counter.latenciesMs;
        }
        std::sort(sorted.begin(), sorted.end());
        if (!sorted.empty()) {
            state.counters["p50_ms"] = sorted[sorted.size() / 2];
            state.counters["p99_ms"] = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
        }
        state.SetIterationTime(4.0);
        engine.RealPlayStop();
    }
    state.SetLabel("load " + loadAverage());
    Free_CHANNEL_CONTEXT(context);
}

} // namespace

BENCHMARK(BM_LiveSession)
    ->ArgsProduct({{25000}, {0, 1}, {0, 1, 2}})
    ->ArgNames({"frames", "picture", "load"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_EngineLatencyAt25Fps)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
