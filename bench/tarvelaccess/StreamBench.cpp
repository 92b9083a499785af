// A live session (frames of a 1080p stream: one 80 KiB key frame and 24
// frames of 12 KiB per second) sent by a loopback peer as fast as the
// socket takes it, received by the engine up to its data callback, and by a
// plain recv loop as the reference. The "AfterPicture" variants send one
// picture just under 4 MiB first, so the engine's cache has grown to its
// largest. The latency benchmark paces the peer at 25 fps and reports the
// 50th and 99th percentile of frame-out to callback. The argument of the
// session benchmarks is the number of frames: the ten-second session sent
// over and over.
#include "TarvelImplment.h"

#include <TarvelProtocol/TarvelProtocol.h>

#include <benchmark/benchmark.h>

#include <Logsmith/Logsmith.h>
#include <qd/QdContext.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace netaccess_tarvel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFrames = 250; // ten seconds of video, one session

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

// The session's bytes go out as often as the benchmark's frame count asks.
int Repeats(const benchmark::State& state)
{
    return std::max(1, static_cast<int>(state.range(0)) / kFrames);
}

void RunEngine(benchmark::State& state, bool afterPicture)
{
    Start();
    const std::string session = Session();
    const int repeats = Repeats(state);
    const int frames = repeats * kFrames;
    const std::string picture = afterPicture ? BigPicture() : std::string();
    __tagQdChannelParam channel{};
    qd::writeText(channel.guid, "CH-BENCH");
    __tagQdChannelContext* context = Alloc_CHANNEL_CONTEXT(0, &channel, 1);
    for (auto _ : state) {
        Peer peer;
        TarvelImplment engine;
        std::thread accept([&] { peer.Accept(); });
        engine.Connect("127.0.0.1", peer.Port(), "BENCH-KEY", 1);
        accept.join();
        Counter counter;
        counter.expected = frames;
        engine.RealPlayStart(context, Counter::Callback, &counter);
        peer.Drain();
        if (afterPicture)
            peer.Send(picture);
        auto begin = Clock::now();
        for (int i = 0; i < repeats; ++i)
            peer.Send(session);
        std::unique_lock<std::mutex> lock(counter.mutex);
        counter.done.wait_for(lock, std::chrono::seconds(60), [&] { return counter.frames >= frames; });
        auto end = Clock::now();
        lock.unlock();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        state.counters["frames"] = counter.frames;
        engine.RealPlayStop();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * repeats * session.size()));
    Free_CHANNEL_CONTEXT(context);
}

void RunPlain(benchmark::State& state, bool afterPicture)
{
    const std::string session = Session();
    const std::string picture = afterPicture ? BigPicture() : std::string();
    const int repeats = Repeats(state);
    for (auto _ : state) {
        Peer peer;
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        std::thread accept([&] { peer.Accept(); });
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(peer.Port()));
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        accept.join();
        size_t expected = picture.size() + static_cast<size_t>(repeats) * session.size();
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
        if (afterPicture)
            peer.Send(picture);
        auto begin = Clock::now();
        for (int i = 0; i < repeats; ++i)
            peer.Send(session);
        reader.join();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        close(fd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * repeats * session.size()));
}

void BM_EngineSession(benchmark::State& state)
{
    RunEngine(state, false);
}
void BM_PlainRecvSession(benchmark::State& state)
{
    RunPlain(state, false);
}
void BM_EngineSessionAfterPicture(benchmark::State& state)
{
    RunEngine(state, true);
}
void BM_PlainRecvSessionAfterPicture(benchmark::State& state)
{
    RunPlain(state, true);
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
    Free_CHANNEL_CONTEXT(context);
}

} // namespace

BENCHMARK(BM_EngineSession)->Arg(250)->Arg(2500)->Arg(25000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainRecvSession)->Arg(250)->Arg(2500)->Arg(25000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EngineSessionAfterPicture)->Arg(250)->Arg(2500)->Arg(25000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainRecvSessionAfterPicture)->Arg(250)->Arg(2500)->Arg(25000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EngineLatencyAt25Fps)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
