// A live session (frames of a 1080p stream: one 80 KiB key frame and 24
// frames of 12 KiB per second) sent by a loopback peer as fast as the
// socket takes it, received by the engine up to its data callback, and by a
// plain recv loop as the reference, side by side in rounds. The picture
// variants send one picture just under 4 MiB first, so the engine's receive
// buffer has grown to its largest; the load variants run beside stress-ng
// with twice as many busy workers as the machine has cores. The latency
// benchmark paces the peer at 25 fps and reports the 50th and 99th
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
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace netaccess_tarvel;
using Clock = std::chrono::steady_clock;
using benchsupport::Range;

namespace {

constexpr int kFrames = 250; // ten seconds of video, one session
constexpr int kRounds = 5;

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
    void Accept() { m_fd = accept(m_listen, nullptr, nullptr); }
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

struct Counter {
    std::mutex mutex;
    std::condition_variable done;
    int frames = 0;
    int expected = 0;
    std::vector<double> latenciesMs;
    bool measure = false;

    static int Callback(__tagQdChannelContext*, __tagQdDataParam* data, void* user)
    {
        auto* self = static_cast<Counter*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        if (self->measure && data->length >= 8) {
            int64_t sent = 0;
            std::memcpy(&sent, data->data, sizeof(sent));
            int64_t now = Clock::now().time_since_epoch().count();
            self->latenciesMs.push_back(static_cast<double>(now - sent) / 1e6);
        }
        if (++self->frames >= self->expected)
            self->done.notify_all();
        return 0;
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

// Seconds from the first byte sent to the last frame's callback; 0 when
// not all frames came.
double EngineRun(const std::string& session, int repeats, const std::string& picture,
                 __tagQdChannelContext* context)
{
    const int frames = repeats * kFrames;
    Peer peer;
    TarvelImplment engine;
    std::thread accept([&] { peer.Accept(); });
    engine.Connect("127.0.0.1", peer.Port(), "BENCH-KEY", 1);
    accept.join();
    Counter counter;
    counter.expected = frames;
    engine.RealPlayStart(context, Counter::Callback, &counter);
    peer.Drain();
    if (!picture.empty())
        peer.Send(picture);
    auto begin = Clock::now();
    for (int i = 0; i < repeats; ++i)
        peer.Send(session);
    std::unique_lock<std::mutex> lock(counter.mutex);
    bool all = counter.done.wait_for(lock, std::chrono::seconds(60), [&] { return counter.frames >= frames; });
    auto end = Clock::now();
    lock.unlock();
    engine.RealPlayStop();
    return all ? std::chrono::duration<double>(end - begin).count() : 0;
}

// The same bytes into a plain recv loop on one thread.
double PlainRun(const std::string& session, int repeats, const std::string& picture)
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
    std::thread reader([&] {
        std::vector<char> buffer(65536);
        size_t received = 0;
        while (received < expected) {
            ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                break;
            received += static_cast<size_t>(n);
        }
    });
    if (!picture.empty())
        peer.Send(picture);
    auto begin = Clock::now();
    for (int i = 0; i < repeats; ++i)
        peer.Send(session);
    reader.join();
    double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    close(fd);
    return seconds;
}

double MBps(size_t bytes, double seconds)
{
    return seconds > 0 ? static_cast<double>(bytes) / seconds / 1e6 : 0;
}

// Arguments: frames, a 4 MiB picture first (1) or not (0), beside a CPU
// load of twice the cores (1) or not (0). Each round runs the engine and
// the plain loop one after the other; the ratio is the engine's rate over
// the plain loop's in the same round.
void BM_LiveSession(benchmark::State& state)
{
    Start();
    const std::string session = Session();
    const int repeats = std::max(1, static_cast<int>(state.range(0)) / kFrames);
    const std::string picture = state.range(1) != 0 ? BigPicture() : std::string();
    const size_t bytes = static_cast<size_t>(repeats) * session.size();
    __tagQdChannelParam channel{};
    qd::writeText(channel.guid, "CH-BENCH");
    __tagQdChannelContext* context = Alloc_CHANNEL_CONTEXT(0, &channel, 1);
    benchsupport::CpuLoad load(state.range(2) != 0 ? benchsupport::CpuLoad::TwiceTheCores() : 0);
    if (state.range(2) != 0 && !load.Running()) {
        state.SkipWithError("stress-ng is not installed");
        Free_CHANNEL_CONTEXT(context);
        return;
    }
    if (load.Running())
        std::this_thread::sleep_for(std::chrono::seconds(1));
    Range engineRate, plainRate, ratio;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            double engine = EngineRun(session, repeats, picture, context);
            double plain = PlainRun(session, repeats, picture);
            if (engine <= 0) {
                state.SkipWithError("the engine did not deliver every frame");
                break;
            }
            engineRate.Add(MBps(bytes, engine));
            plainRate.Add(MBps(bytes, plain));
            ratio.Add(plain / engine);
            std::fprintf(stderr, "%d frames%s%s round %d: engine %.0f MB/s, plain recv %.0f MB/s, ratio %.2f "
                         "(load %s)\n", repeats * kFrames, picture.empty() ? "" : " after a 4 MiB picture",
                         load.Running() ? " beside stress-ng" : "", round, MBps(bytes, engine), MBps(bytes, plain),
                         plain / engine, loadAverage().c_str());
        }
    }
    state.counters["engine_MBps_min"] = engineRate.low;
    state.counters["engine_MBps_max"] = engineRate.high;
    state.counters["plain_MBps_min"] = plainRate.low;
    state.counters["plain_MBps_max"] = plainRate.high;
    state.counters["ratio_min"] = ratio.low;
    state.counters["ratio_max"] = ratio.high;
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
        std::unique_lock<std::mutex> lock(counter.mutex);
        counter.done.wait_for(lock, std::chrono::seconds(10), [&] { return counter.frames >= kPaced; });
        std::vector<double> sorted = counter.latenciesMs;
        lock.unlock();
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
    ->ArgsProduct({{25000}, {0, 1}, {0, 1}})
    ->ArgNames({"frames", "picture", "load"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_EngineLatencyAt25Fps)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
