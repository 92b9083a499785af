// One simulated device stream fanned out to 1, 4, 8, 16 and 32 loopback
// clients through the forwarding service, over the server SDK and the
// device road as the server host runs them, side by side in one run with a
// plain relay of the same packet bytes (captured from the service) that
// writes as the service writes: one gathered write per client and wake-up.
// Each throughput round runs the service and the relay in three pairs, each
// first in every other pair, on the same clip, clients, reader threads and
// cores, after a run of each that is not counted; the figure is each
// round's ratio of the mean rates and the range over rounds, the load
// average beside every round.
// Two clips: the test clip's small frames (about 1.2 KB) and a busy
// picture's large ones (about 30 KB). Measured: delivered bytes per second
// with the device unpaced (the large clip at 25 frames per second for one
// client, whom an unpaced device outruns); at 25 frames per second with 32
// clients, the time from a frame's hand-over to the service to the last
// byte of its packet read by a client, for frames handed over once every
// client's stream runs; and the rate of the other clients while one stops
// reading (the large clip at 25 frames per second).
#include "FanOutReaders.h"
#include "HandOverBook.h"
#include "ServiceExports.h"
#include "GatheringRelay.h"

#include <DeviceSim.h>
#include <H264Clip.h>
#include <Hostkit/HostkitSetup.h>
#include <LoopbackPort.h>
#include <MariaDbFixture.h>
#include <Seeder.h>
#include <TarvelTestClient.h>
#include <qd/QdBase.h>
#include <qd/QdServerSDK.h>

#include "../support/EnvNumber.h"
#include "../support/LoadAverage.h"
#include "../support/Range.h"
#include "../support/WorldMain.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kPassword = "fan-out:bench";
constexpr int kRounds = 3;
// Throughput rounds: each three pairs of a service run and a relay run on
// the same clip, clients and cores, so that the machine's drift reaches
// both alike. FANOUT_BENCH_ROUNDS, FANOUT_BENCH_PAIRS and
// FANOUT_BENCH_SECONDS override them.
constexpr int kThroughputRounds = 5;
constexpr int kThroughputPairs = 3;
constexpr int kThroughputSeconds = 2;
// Between every stream running and the measurement: long enough for the
// connections' windows and buffers to settle.
constexpr auto kSettle = std::chrono::seconds(1);
constexpr size_t kClipFrames = 100;
constexpr size_t kStarted = 4096; // bytes a client has read once its stream runs

struct RunResult {
    double rate = 0;          // bytes per second, all reading clients
    double slowestClient = 0; // bytes per second of the slowest reading client
    double p50Us = 0;
    double p99Us = 0;
    size_t samples = 0;
    double sourceFps = 0;     // frames the device sent per second
    int closed = 0;           // reading clients the far end closed
    bool stalledDropped = false;
    bool ok = false;
};

using benchsupport::Range;

int ConnectLoopback(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    return fd;
}

bool SendAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t wrote = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0)
            return false;
        sent += static_cast<size_t>(wrote);
    }
    return true;
}

// Reads, and lets go of, what the streams opened so far are sent while the
// next ones open, on threads of its own: a single thread draining them all
// falls behind a service that feeds many unpaced streams fast, and the
// service drops the readers it leaves behind as slow. A socket is read from
// before its start request goes out, as a client reads its own: an unpaced
// stream fills an unread socket within milliseconds of its start.
class OpeningDrain {
public:
    explicit OpeningDrain(int threads)
    {
        for (int part = 0; part < threads; ++part)
            m_threads.emplace_back([this, part, threads] { Run(part, threads); });
    }
    ~OpeningDrain()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }
    OpeningDrain(const OpeningDrain&) = delete;
    OpeningDrain& operator=(const OpeningDrain&) = delete;

    void Add(int fd)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sockets.emplace_back();
        m_sockets.back().fd = fd;
    }

    // Whether anything came on fd, which was added.
    bool Heard(int fd)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const Socket& socket : m_sockets) {
            if (socket.fd == fd)
                return socket.bytes.load() > 0;
        }
        return false;
    }

private:
    struct Socket {
        int fd = -1;
        std::atomic<uint64_t> bytes{0};
    };

    void Run(int part, int parts)
    {
        std::vector<char> buffer(1 << 16);
        std::vector<Socket*> sockets;
        std::vector<pollfd> mine;
        while (!m_stop.load()) {
            sockets.clear();
            mine.clear();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                for (size_t i = static_cast<size_t>(part); i < m_sockets.size(); i += static_cast<size_t>(parts)) {
                    sockets.push_back(&m_sockets[i]);
                    mine.push_back(pollfd{m_sockets[i].fd, POLLIN, 0});
                }
            }
            // Briefly: the readers take over at once once the drain ends.
            if (poll(mine.data(), mine.size(), 1) <= 0)
                continue;
            // Bounded per socket, so that one busy stream leaves the others
            // their turn.
            for (size_t s = 0; s < mine.size(); ++s) {
                ssize_t got = 0;
                for (int reads = 0; reads < 16 && (got = recv(mine[s].fd, buffer.data(), buffer.size(), MSG_DONTWAIT)) > 0;
                     ++reads)
                    sockets[s]->bytes += static_cast<uint64_t>(got);
            }
        }
    }

    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::deque<Socket> m_sockets; // stable: the threads hold pointers into it
    std::vector<std::thread> m_threads;
};

bool Eventually(const std::function<bool()>& done, int ms)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Every reader has got its stream going, within 30 s.
bool AllStarted(const FanOutReaders& readers)
{
    return Eventually(
        [&] {
            auto bytes = readers.Bytes();
            return std::all_of(bytes.begin(), bytes.end(), [](uint64_t b) { return b >= kStarted; });
        },
        30000);
}

int HandOverFrame(__tagQdDataParam* data, void* user)
{
    if (data != nullptr && data->data != nullptr && data->length > 0)
        static_cast<HandOverBook*>(user)->Mark(
            HandOverBook::Key(data->header.timeStamp, static_cast<uint32_t>(data->length)), Clock::now());
    return 0;
}

int IgnoreStatus(const __tagQdConnectionStatusParam*, void*)
{
    return 0;
}

int IgnoreMessage(const __tagQdMessageParam*, void*)
{
    return 0;
}

// Bytes per second from two byte counts of each client over seconds.
void Rates(const std::vector<uint64_t>& before, const std::vector<uint64_t>& after, double seconds,
           RunResult* result)
{
    double total = 0;
    double slowest = 1e300;
    for (size_t i = 0; i < after.size(); ++i) {
        double delivered = static_cast<double>(after[i] - before[i]);
        total += delivered;
        slowest = std::min(slowest, delivered);
    }
    result->rate = total / seconds;
    result->slowestClient = after.empty() ? 0 : slowest / seconds;
}

void Percentiles(std::vector<double> latencies, RunResult* result)
{
    result->samples = latencies.size();
    if (latencies.empty())
        return;
    std::sort(latencies.begin(), latencies.end());
    result->p50Us = latencies[latencies.size() / 2];
    result->p99Us = latencies[latencies.size() * 99 / 100];
}

// The service over the server SDK, a scratch database and the simulated
// device, with a logged-in session; the clip's packets as the service
// sends them.
class World {
public:
    bool Start(std::string* error);
    void Stop();
    bool Ready() const { return m_ready; }
    const std::vector<std::string>& Packets(int clip) const { return m_clips[static_cast<size_t>(clip)].packets; }
    const char* ClipName(int clip) const { return m_clips[static_cast<size_t>(clip)].name; }

    // The service streaming the clip: n clients (one of them never reading
    // when stalled), measured for seconds once all streams run; with a
    // book, latencies.
    RunResult Serve(int clip, int n, int fps, double seconds, bool stalled, HandOverBook* book);

private:
    struct Clip {
        const char* name;
        const char* path;
        devicesim::H264Clip frames;
        std::vector<std::string> packets;
    };

    int OpenStream(OpeningDrain* drain = nullptr);
    bool CapturePackets(std::vector<std::string>* packets);
    bool BackToIdle();

    std::unique_ptr<testing_support::ScratchDatabase> m_database;
    devicesim::DeviceSim m_device;
    std::unique_ptr<wardex_testing::TarvelTestClient> m_session;
    std::string m_token;
    std::string m_channel;
    int m_port = 0;
    unsigned int m_seq = 100;
    size_t m_idle = 0;
    bool m_ready = false;
    Clip m_clips[2] = {{"small", FANOUT_BENCH_CLIP, {}, {}}, {"large", FANOUT_BENCH_LARGE_CLIP, {}, {}}};
};

bool World::Start(std::string* error)
{
    const char* ini = std::getenv("WARDEX_DB_INI");
    auto server = testing_support::mariaDbSettings(ini != nullptr ? ini : testing_support::mariaDbIniPath());
    m_database = std::make_unique<testing_support::ScratchDatabase>(server);
    if (!m_database->ready()) {
        *error = "no database server: start one with testing/mariadb/mariadb-fixture.sh start <build>/tests/mariadb "
                 "<source>/schema/schema.sql, or name its settings in WARDEX_DB_INI";
        return false;
    }
    for (Clip& clip : m_clips) {
        if (!clip.frames.Load(clip.path)) {
            *error = std::string("the clip is missing: ") + clip.path;
            return false;
        }
    }
    m_device.Settings().liveFps = 0;
    if (!m_device.Start()) {
        *error = "the simulated device did not start";
        return false;
    }
    hostkit::Settings settings;
    settings.useDatabase = true;
    settings.host = m_database->settings().host;
    settings.port = static_cast<int>(m_database->settings().port);
    settings.user = m_database->settings().user;
    settings.password = m_database->settings().password;
    settings.database = m_database->name();
    settings.pictureFolder = testing_support::workDir();
    hostkit::Configure(settings);
    if (JwServiceInitialize(0) != 0) {
        *error = "the service did not initialise";
        return false;
    }
    m_ready = true;
    setenv("WARDEX_ADMIN_PASSWORD", kPassword, 1);
    // Given, so the seed writes no password file beside the program.
    setenv("WARDEX_STORAGE_PASSWORD", "fanoutbenchacc", 1);
    serverhost::HostOptions options;
    options.devicePort = m_device.Port();
    std::string message;
    if (!serverhost::Seeder::SeedIfEmpty(options, &message)) {
        *error = message;
        return false;
    }
    m_channel = m_database->scalar("SELECT Guid AS g FROM channel", "g");
    m_port = wardex_testing::FreeLoopbackPort();
    if (m_channel.empty() || JwStartService(0, "127.0.0.1", m_port, 100) != 0) {
        *error = "the service did not start";
        return false;
    }
    m_session = std::make_unique<wardex_testing::TarvelTestClient>();
    __tagQdDeviceParam login;
    qd::zeroFill(login);
    qd::writeText(login.userName, "admin");
    qd::writeText(login.password, kPassword);
    wardex_testing::ReceivedPacket answer;
    if (!m_session->Connect(m_port)
        || !m_session->SendEncoded(
            [&](char* b, int n) { return tarvelprotocol::GetLoginReqEncode(&login, "127.0.0.1", 1, b, n); })
        || !m_session->NextPacket(&answer, 30000)) {
        *error = "no login answer";
        return false;
    }
    int code = -1;
    int status = -1;
    m_token = tarvelprotocol::GetLoginRespTokenDecode(answer.document.get(), &code, &status);
    m_idle = hostkit::OpenRegistrations();
    if (code != 0) {
        *error = "the bench session did not log in";
        return false;
    }
    for (Clip& clip : m_clips) {
        m_device.SetClip(clip.frames);
        if (!CapturePackets(&clip.packets)) {
            *error = std::string("no stream of the ") + clip.name + " clip from the service";
            return false;
        }
    }
    return true;
}

void World::Stop()
{
    m_session.reset();
    if (m_ready) {
        JwStopService(0);
        JwServiceCleanup(0);
    }
    m_ready = false;
    m_device.Stop();
    m_database.reset();
}

// A client connection that asked for the channel's live stream and got an
// answer; -1 on failure. With a drain, the drain reads it from the start.
int World::OpenStream(OpeningDrain* drain)
{
    int fd = ConnectLoopback(m_port);
    if (fd < 0)
        return -1;
    std::vector<char> buffer(4096);
    int length = tarvelprotocol::GetRealPlayStartReqEncode(m_token, m_channel, 0, "127.0.0.1", m_seq++, buffer.data(),
                                                           static_cast<int>(buffer.size()));
    if (length <= 0) {
        close(fd);
        return -1;
    }
    std::string request(buffer.data(), static_cast<size_t>(length));
    // Opened one after the other, each once its answer came: the service lets
    // only a few connections per address wait without a session.
    if (drain != nullptr) {
        // Kept open whatever comes: the drain polls it until the round ends,
        // and a stream that never answers leaves the round unstarted.
        drain->Add(fd);
        if (SendAll(fd, request))
            Eventually([&] { return drain->Heard(fd); }, 30000);
        return fd;
    }
    if (!SendAll(fd, request)) {
        close(fd);
        return -1;
    }
    pollfd answered{fd, POLLIN, 0};
    if (poll(&answered, 1, 30000) != 1) {
        close(fd);
        return -1;
    }
    return fd;
}

// One pass of the clip as the service sends it, header and all: the bytes
// the relay sends.
bool World::CapturePackets(std::vector<std::string>* packets)
{
    int fd = OpenStream();
    if (fd < 0)
        return false;
    std::string received;
    auto deadline = Clock::now() + std::chrono::seconds(10);
    std::vector<char> buffer(1 << 16);
    while (packets->size() < kClipFrames && Clock::now() < deadline) {
        pollfd waiting{fd, POLLIN, 0};
        if (poll(&waiting, 1, 100) != 1)
            continue;
        ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got <= 0)
            break;
        received.append(buffer.data(), static_cast<size_t>(got));
        for (;;) {
            int length = tarvelprotocol::GetHttpPacketLength(received.data(), static_cast<int>(received.size()));
            if (length <= 0)
                break;
            int head = tarvelprotocol::GetHttpLength(received.data(), static_cast<int>(received.size()));
            std::string packet = received.substr(0, static_cast<size_t>(length));
            if (packet.substr(0, static_cast<size_t>(head)).find("video/h264") != std::string::npos
                && packets->size() < kClipFrames)
                packets->push_back(packet);
            received.erase(0, static_cast<size_t>(length));
        }
    }
    close(fd);
    return packets->size() == kClipFrames && BackToIdle();
}

// The device stream ends with its last client, so the next run starts it
// afresh at its own frame rate.
bool World::BackToIdle()
{
    return Eventually([this] { return hostkit::OpenRegistrations() <= m_idle; }, 30000);
}

RunResult World::Serve(int clip, int n, int fps, double seconds, bool stalled, HandOverBook* book)
{
    RunResult result;
    m_device.SetClip(m_clips[static_cast<size_t>(clip)].frames);
    m_device.Settings().liveFps = fps;
    int hook = -1;
    if (book != nullptr) {
        // The first subscriber of the stream: it sees each frame before the
        // service does.
        hook = QdSvrRegisterRealplay(m_channel.c_str(), 0, &HandOverFrame, book, &IgnoreStatus, &IgnoreMessage);
        if (hook < 0)
            return result;
        QdSvrStartRealplay(hook);
    }
    int stalledFd = stalled ? OpenStream() : -1;
    std::vector<int> fds;
    {
        // An unpaced stream fills a socket nobody reads within milliseconds,
        // and the service drops such a reader: the streams opened so far are
        // read (and their bytes let go) while the next ones open. Paced
        // streams are left whole for the latency book.
        auto drain = book == nullptr ? std::make_unique<OpeningDrain>(std::min(n, 4)) : nullptr;
        for (int i = stalled ? 1 : 0; i < n; ++i) {
            int fd = OpenStream(drain.get());
            if (fd >= 0)
                fds.push_back(fd);
        }
    }
    {
        FanOutReaders readers(fds, book, std::min(n, 4));
        bool running = AllStarted(readers);
        if (running && static_cast<int>(fds.size()) == n - (stalled ? 1 : 0)) {
            std::this_thread::sleep_for(kSettle);
            readers.CountFromNow();
            auto before = readers.Bytes();
            uint64_t framesBefore = m_device.FramesSent();
            auto start = Clock::now();
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            auto after = readers.Bytes();
            double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            Rates(before, after, elapsed, &result);
            result.sourceFps = static_cast<double>(m_device.FramesSent() - framesBefore) / elapsed;
            result.ok = true;
        }
        Percentiles(readers.Stop(), &result);
        result.closed = readers.Closed();
    }
    if (stalledFd >= 0) {
        // Dropped by the service: what it had sent, then the end.
        std::vector<char> buffer(1 << 16);
        ssize_t got = 0;
        while ((got = recv(stalledFd, buffer.data(), buffer.size(), MSG_DONTWAIT)) > 0) {
        }
        result.stalledDropped = got == 0;
        close(stalledFd);
    }
    if (hook >= 0)
        QdSvrUnRegisterRealplay(hook);
    if (book != nullptr)
        book->Clear();
    if (!BackToIdle())
        result.ok = false;
    return result;
}

// The relay: the captured packets to n clients, unpaced or at fps; with a
// book, each packet's hand-over is its send into the relay's source.
RunResult Relay(const std::vector<std::string>& packets, int n, int fps, double seconds, HandOverBook* book)
{
    RunResult result;
    GatheringRelay relay;
    std::vector<int> fds;
    if (!relay.Start(n, &fds)) {
        for (int fd : fds)
            close(fd);
        return result;
    }
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        auto next = Clock::now();
        uint32_t frame = 0;
        while (!stop.load()) {
            std::string packet = packets[frame % packets.size()];
            if (fps > 0) {
                std::this_thread::sleep_until(next);
                next += std::chrono::microseconds(1000000 / fps);
            }
            if (book != nullptr) {
                // Each frame its own time stamp, as a device gives it.
                int head = tarvelprotocol::GetHttpLength(packet.data(), static_cast<int>(packet.size()));
                uint32_t timeStamp = frame * 40;
                std::memcpy(&packet[static_cast<size_t>(head) + 16], &timeStamp, sizeof(timeStamp));
                book->Mark(HandOverBook::Key(timeStamp, static_cast<uint32_t>(packet.size() - head - 32)),
                           Clock::now());
            }
            if (!relay.Feed(packet.data(), packet.size()))
                break;
            ++frame;
        }
    });
    {
        FanOutReaders readers(fds, book, std::min(n, 4));
        bool running = AllStarted(readers);
        if (running) {
            std::this_thread::sleep_for(kSettle);
            readers.CountFromNow();
            auto before = readers.Bytes();
            auto start = Clock::now();
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            auto after = readers.Bytes();
            Rates(before, after, std::chrono::duration<double>(Clock::now() - start).count(), &result);
            result.ok = true;
        }
        stop = true;
        relay.EndFeed();
        feeder.join();
        Percentiles(readers.Stop(), &result);
        result.closed = readers.Closed();
    }
    relay.Stop();
    if (book != nullptr)
        book->Clear();
    return result;
}

World& TheWorld()
{
    static World world;
    return world;
}

double Mb(double bytesPerSecond)
{
    return bytesPerSecond / 1e6;
}

// The large clip's frames at 25 per second where an unpaced device would
// outrun the readers and have them dropped.
int PacedFps(int clip, int n)
{
    return clip == 1 && n == 1 ? 25 : 0;
}

// Adds the run of the round's pair `index` to its figures: rates summed
// (divided by the pairs at the end), the slowest client the slowest of all.
void AddRun(const RunResult& run, int index, RunResult* round)
{
    round->rate += run.rate;
    round->slowestClient = index == 0 ? run.slowestClient : std::min(round->slowestClient, run.slowestClient);
    round->sourceFps += run.sourceFps;
    round->closed += run.closed;
    round->ok = run.ok;
}

// One throughput round: pairs of a service run and a relay run, each first
// in every other pair, so that a drift of the machine reaches both alike;
// the round's rates are the means over its pairs. Every run starts its
// threads and connections afresh, and where the scheduler places them
// differs from run to run: the mean over a few runs is a steadier figure
// of each than one run. A run that did not start ends the round.
void PairedRound(World& world, int clip, int n, int fps, double seconds, int pairs, RunResult* s, RunResult* r)
{
    *s = RunResult();
    *r = RunResult();
    s->ok = true;
    r->ok = true;
    int pair = 0;
    for (; pair < pairs && s->ok && r->ok; ++pair) {
        RunResult service;
        RunResult relay;
        if (pair % 2 == 0) {
            service = world.Serve(clip, n, fps, seconds, false, nullptr);
            relay = Relay(world.Packets(clip), n, fps, seconds, nullptr);
        } else {
            relay = Relay(world.Packets(clip), n, fps, seconds, nullptr);
            service = world.Serve(clip, n, fps, seconds, false, nullptr);
        }
        AddRun(service, pair, s);
        AddRun(relay, pair, r);
    }
    if (pair > 0) {
        s->rate /= pair;
        s->sourceFps /= pair;
        r->rate /= pair;
    }
}

void BM_FanOutThroughput(benchmark::State& state)
{
    int n = static_cast<int>(state.range(0));
    int clip = static_cast<int>(state.range(1));
    int fps = PacedFps(clip, n);
    int rounds = envNumber("FANOUT_BENCH_ROUNDS", kThroughputRounds);
    double seconds = envNumber("FANOUT_BENCH_SECONDS", kThroughputSeconds);
    int pairs = envNumber("FANOUT_BENCH_PAIRS", kThroughputPairs);
    World& world = TheWorld();
    state.SetLabel(std::string(world.ClipName(clip)) + (fps > 0 ? " 25fps" : " unpaced"));
    Range service, relay, ratio, load;
    int closed = 0;
    int missed = 0;
    for (auto _ : state) {
        // Not counted: the first runs of a row find the machine and the
        // service cold, and whichever ran first would pay for it.
        world.Serve(clip, n, fps, 1.0, false, nullptr);
        Relay(world.Packets(clip), n, fps, 1.0, nullptr);
        for (int round = 0; round < rounds; ++round) {
            RunResult s;
            RunResult r;
            PairedRound(world, clip, n, fps, seconds, pairs, &s, &r);
            if (!s.ok || !r.ok) {
                // On a loaded machine a stream can miss its start bound: the
                // round is left out and said so.
                ++missed;
                std::fprintf(stderr, "%s N=%d round %d (load %s): the %s run did not start\n", world.ClipName(clip), n,
                             round, loadAverage().c_str(), s.ok ? "relay" : "service");
                continue;
            }
            double roundRatio = r.rate > 0 ? s.rate / r.rate : 0;
            service.Add(s.rate);
            closed += s.closed;
            relay.Add(r.rate);
            ratio.Add(roundRatio);
            load.Add(std::atof(loadAverage().c_str()));
            state.counters["ratio_round" + std::to_string(round)] = roundRatio;
            std::fprintf(stderr,
                         "%s N=%d round %d (load %s): service %.1f MB/s (slowest client %.2f, device %.0f frames/s, "
                         "%d closed), relay %.1f MB/s (slowest %.2f), ratio %.2f\n",
                         world.ClipName(clip), n, round, loadAverage().c_str(), Mb(s.rate), Mb(s.slowestClient),
                         s.sourceFps, s.closed, Mb(r.rate), Mb(r.slowestClient), roundRatio);
        }
    }
    state.counters["service_MBps_min"] = Mb(service.low);
    state.counters["service_MBps_max"] = Mb(service.high);
    state.counters["service_closed"] = closed;
    state.counters["rounds_missed"] = missed;
    state.counters["relay_MBps_min"] = Mb(relay.low);
    state.counters["relay_MBps_max"] = Mb(relay.high);
    state.counters["ratio_min"] = ratio.low;
    state.counters["ratio_max"] = ratio.high;
    state.counters["load1_min"] = load.low;
    state.counters["load1_max"] = load.high;
}
BENCHMARK(BM_FanOutThroughput)
    ->ArgsProduct({{1, 4, 8, 16, 32}, {0, 1}})
    ->ArgNames({"clients", "clip"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_FanOutLatencyAt25Fps(benchmark::State& state)
{
    const int n = 32;
    int clip = static_cast<int>(state.range(0));
    World& world = TheWorld();
    state.SetLabel(world.ClipName(clip));
    HandOverBook book;
    Range serviceP99, relayP99, addedP99;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            RunResult s = world.Serve(clip, n, 25, 4.0, false, &book);
            RunResult r = Relay(world.Packets(clip), n, 25, 4.0, &book);
            if (!s.ok || !r.ok) {
                std::fprintf(stderr, "%s 25 fps N=%d round %d (load %s): the %s run did not start\n",
                             world.ClipName(clip), n, round, loadAverage().c_str(), s.ok ? "relay" : "service");
                continue;
            }
            serviceP99.Add(s.p99Us);
            relayP99.Add(r.p99Us);
            addedP99.Add(s.p99Us - r.p99Us);
            std::fprintf(stderr,
                         "%s 25 fps N=%d round %d (load %s): service p50 %.0f us p99 %.0f us (%zu samples, %d "
                         "closed); relay p50 %.0f us p99 %.0f us (%zu samples)\n",
                         world.ClipName(clip), n, round, loadAverage().c_str(), s.p50Us, s.p99Us, s.samples, s.closed,
                         r.p50Us, r.p99Us, r.samples);
        }
    }
    state.counters["service_p99_us_min"] = serviceP99.low;
    state.counters["service_p99_us_max"] = serviceP99.high;
    state.counters["relay_p99_us_min"] = relayP99.low;
    state.counters["relay_p99_us_max"] = relayP99.high;
    state.counters["added_p99_us_min"] = addedP99.low;
    state.counters["added_p99_us_max"] = addedP99.high;
}
BENCHMARK(BM_FanOutLatencyAt25Fps)->Arg(0)->Arg(1)->ArgName("clip")->Iterations(1)->Unit(benchmark::kSecond);

// Eight clients of the stream (the large clip at 25 frames per second), all
// reading, then with one that never reads: the slowest reading client's
// rate in both. The paced run with the stalled client lasts until its
// drop: it fills its socket's buffers first, then the slow-reader bound.
void BM_FanOutOneClientStalled(benchmark::State& state)
{
    const int n = 8;
    int clip = static_cast<int>(state.range(0));
    int fps = clip == 1 ? 25 : 0;
    double stalledSeconds = fps > 0 ? 12.0 : 2.0;
    World& world = TheWorld();
    state.SetLabel(std::string(world.ClipName(clip)) + (fps > 0 ? " 25fps" : " unpaced"));
    Range reading, withStalled, ratio;
    int dropped = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            RunResult all = world.Serve(clip, n, fps, 2.0, false, nullptr);
            RunResult one = world.Serve(clip, n, fps, stalledSeconds, true, nullptr);
            if (!all.ok || !one.ok) {
                std::fprintf(stderr, "%s stalled round %d (load %s): a run did not start\n", world.ClipName(clip),
                             round, loadAverage().c_str());
                continue;
            }
            reading.Add(all.slowestClient);
            withStalled.Add(one.slowestClient);
            ratio.Add(all.slowestClient > 0 ? one.slowestClient / all.slowestClient : 0);
            dropped += one.stalledDropped ? 1 : 0;
            std::fprintf(stderr,
                         "%s stalled round %d (load %s): slowest client %.2f MB/s with all reading, %.2f MB/s beside "
                         "a stalled one (ratio %.2f; stalled client %s)\n",
                         world.ClipName(clip), round, loadAverage().c_str(), Mb(all.slowestClient),
                         Mb(one.slowestClient), all.slowestClient > 0 ? one.slowestClient / all.slowestClient : 0,
                         one.stalledDropped ? "dropped" : "still open");
        }
    }
    state.counters["reading_client_MBps_min"] = Mb(reading.low);
    state.counters["reading_client_MBps_max"] = Mb(reading.high);
    state.counters["beside_stalled_MBps_min"] = Mb(withStalled.low);
    state.counters["beside_stalled_MBps_max"] = Mb(withStalled.high);
    state.counters["ratio_min"] = ratio.low;
    state.counters["ratio_max"] = ratio.high;
    state.counters["stalled_dropped"] = dropped;
}
BENCHMARK(BM_FanOutOneClientStalled)->Arg(0)->Arg(1)->ArgName("clip")->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksInWorld(argc, argv, TheWorld(), "fan-out bench");
}
