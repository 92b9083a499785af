// Heartbeat round trips from 100 loopback connections, one request in flight
// on each, through the forwarding service and through a bare libevent server
// that answers every packet with a canned reply of the same size. Rounds of
// the two alternate in one run.
#include "BareServer.h"

#include "ServiceExports.h"

#include <LoopbackPort.h>
#include <TarvelProtocol/TarvelProtocol.h>

#include "../support/Range.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Also the size of the epoll event array and the number of steps over which a paced interval is
// spread.
constexpr int kConnections = 100;
constexpr unsigned int kSeq = 1234567;

// Runs an encoder on a 4096-byte buffer and keeps as many bytes as it reports, so the encoder must
// not return a negative length. It takes a plain function pointer, so the lambdas passed in cannot
// capture anything.
std::string Encoded(int (*encode)(char*, int))
{
    std::vector<char> buffer(4096);
    int length = encode(buffer.data(), 4096);
    return std::string(buffer.data(), static_cast<size_t>(length));
}

std::string HeartbeatRequest()
{
    return Encoded([](char* b, int n) { return tarvelprotocol::GetHeartBeatReqEncode("127.0.0.1", "", kSeq, b, n); });
}

// Serves twice: as the bare server's canned answer, and as the length by which RunLoad tells that
// a reply is complete. The service's replies must have this same length to be counted rightly.
std::string HeartbeatReply()
{
    return Encoded([](char* b, int n) { return tarvelprotocol::GetHeartBeatRespEncode(kSeq, b, n); });
}

struct LoadResult {
    double rate = 0;     // replies per second
    double p50Us = 0;
    double p99Us = 0;
};

// Drives the connections from one thread with epoll. offeredRate 0: each
// connection sends again as soon as its reply is complete.
LoadResult RunLoad(int port, double seconds, double offeredRate)
{
    const std::string request = HeartbeatRequest();
    // Replies are recognised by their length alone; their content is not looked at.
    const size_t replyLength = HeartbeatReply().size();
    struct Peer {
        int fd = -1;
        bool inFlight = false;
        size_t received = 0;
        Clock::time_point sentAt;
        Clock::time_point nextAt;
    };
    std::vector<Peer> peers(kConnections);
    int epoll = epoll_create1(0);
    auto start = Clock::now();
    // The time between two sends of one connection. At 5000 a second over 100 connections it is
    // 100 / 5000 s = 20 ms, and the connections start 0.2 ms apart.
    auto interval = offeredRate > 0 ? std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(kConnections / offeredRate))
                                    : Clock::duration::zero();
    for (int i = 0; i < kConnections; ++i) {
        Peer& peer = peers[i];
        peer.fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        connect(peer.fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        int on = 1;
        setsockopt(peer.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        // Set only after connect, which therefore still blocks until the connection is made. The
        // read loop below relies on it: read has to fail once the socket is empty instead of
        // waiting.
        fcntl(peer.fd, F_SETFL, O_NONBLOCK);
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u32 = static_cast<uint32_t>(i);
        epoll_ctl(epoll, EPOLL_CTL_ADD, peer.fd, &event);
        peer.nextAt = start + interval * i / kConnections;
    }
    // Let the server see the connections before the clock runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    start = Clock::now();
    // The slots are laid out again from the new start. With a 20 ms interval the pause has used up
    // all the earlier ones, and every connection would send at once.
    for (int i = 0; i < kConnections; ++i)
        peers[i].nextAt = start + interval * i / kConnections;
    auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<double> latencies;
    latencies.reserve(1 << 20);
    char buffer[65536];
    epoll_event events[kConnections];
    for (;;) {
        auto now = Clock::now();
        if (now >= end)
            break;
        auto wake = end;
        for (Peer& peer : peers) {
            if (peer.inFlight)
                continue;
            if (peer.nextAt <= now) {
                if (write(peer.fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
                    peer.inFlight = true;
                    // The time is taken once per pass, so a latency includes the writes made to
                    // other connections earlier in the same pass.
                    peer.sentAt = now;
                }
            } else {
                wake = std::min(wake, peer.nextAt);
            }
        }
        int timeoutMs = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count());
        // The wait is cut to whole milliseconds and is 5 ms at most. A slot less than 1 ms away
        // gives 0, so the loop polls instead of sleeping past it. With every connection in flight,
        // an arriving reply ends the wait early.
        int ready = epoll_wait(epoll, events, kConnections, std::max(0, std::min(timeoutMs, 5)));
        auto arrived = Clock::now();
        for (int e = 0; e < ready; ++e) {
            Peer& peer = peers[events[e].data.u32];
            ssize_t got;
            while ((got = read(peer.fd, buffer, sizeof(buffer))) > 0)
                peer.received += static_cast<size_t>(got);
            // A reply split over several reads adds up in received until it is whole. As only one
            // request is in flight, this runs once at most per event.
            while (peer.received >= replyLength && peer.inFlight) {
                peer.received -= replyLength;
                peer.inFlight = false;
                latencies.push_back(std::chrono::duration<double, std::micro>(arrived - peer.sentAt).count());
                // A paced connection counts its next slot from the last slot, not from the reply,
                // so a slow reply does not lower the offered rate. For a slot at 20 ms answered at
                // 50 ms, the next is 40 ms and is sent at once; the one after is 60 ms again.
                // Taking sentAt when it is later drops slots already missed, so no burst builds
                // up.
                peer.nextAt = interval.count() == 0 ? arrived : std::max(peer.nextAt + interval, peer.sentAt);
            }
        }
    }
    // Measured anew because the last pass can run past end. Requests still in flight are not
    // counted.
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    for (Peer& peer : peers)
        close(peer.fd);
    close(epoll);
    LoadResult result;
    result.rate = static_cast<double>(latencies.size()) / elapsed;
    if (!latencies.empty()) {
        std::sort(latencies.begin(), latencies.end());
        // Picked by index from the sorted list: of 1000 latencies, entries 500 and 990. Both
        // indexes stay below the size for any list that is not empty.
        result.p50Us = latencies[latencies.size() / 2];
        result.p99Us = latencies[latencies.size() * 99 / 100];
    }
    return result;
}

// The first call starts the service on a free port; later calls return the same port, so all
// rounds meet one running service. main() stops it.
int ServicePort()
{
    static int port = [] {
        int chosen = wardex_testing::FreeLoopbackPort();
        JwServiceInitialize(0);
        JwStartService(0, "127.0.0.1", chosen, 1000);
        return chosen;
    }();
    return port;
}

// The server is a static too, built on the first call after its port is chosen, and it lives until
// the process exits.
int BarePort()
{
    static int port = wardex_testing::FreeLoopbackPort();
    static BareServer server(port, HeartbeatReply());
    return port;
}

using benchsupport::Range;

void BM_HeartbeatRate(benchmark::State& state)
{
    Range service, bare, ratio;
    // These unmeasured runs also start both servers, which keeps their startup out of the timed
    // loop.
    RunLoad(ServicePort(), 0.5, 0);
    RunLoad(BarePort(), 0.5, 0);
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            LoadResult s = RunLoad(ServicePort(), 1.5, 0);
            LoadResult b = RunLoad(BarePort(), 1.5, 0);
            std::fprintf(stderr, "rate round %d: service %.0f/s, bare %.0f/s, ratio %.2f\n", round, s.rate, b.rate,
                         s.rate / b.rate);
            service.Add(s.rate);
            bare.Add(b.rate);
            // The ratio is taken within a round, between neighbouring runs, so a machine that
            // slows down over time affects both sides alike. ratio_min is therefore not
            // service_min divided by bare_min.
            ratio.Add(s.rate / b.rate);
        }
    }
    state.counters["service_min"] = service.low;
    state.counters["service_max"] = service.high;
    state.counters["bare_min"] = bare.low;
    state.counters["bare_max"] = bare.high;
    state.counters["ratio_min"] = ratio.low;
    state.counters["ratio_max"] = ratio.high;
}
// One iteration is enough, as it already holds three rounds of two 1.5 s runs, about 9 s.
BENCHMARK(BM_HeartbeatRate)->Iterations(1)->Unit(benchmark::kSecond);

// Both servers are offered the same load, 50 requests a second on each connection, so the p99
// values compare at equal load and not at each server's own top speed. The gap is negative in a
// round where the service was quicker.
void BM_HeartbeatAt5000PerSecond(benchmark::State& state)
{
    Range serviceP99, bareP99, gap;
    // One unmeasured round each: the first connections of a process meet
    // cold allocators and caches on both sides.
    RunLoad(ServicePort(), 0.5, 5000);
    RunLoad(BarePort(), 0.5, 5000);
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            LoadResult s = RunLoad(ServicePort(), 2.0, 5000);
            LoadResult b = RunLoad(BarePort(), 2.0, 5000);
            std::fprintf(stderr,
                         "paced round %d: service %.0f/s p50 %.0f us p99 %.0f us; bare %.0f/s p50 %.0f us p99 %.0f us\n",
                         round, s.rate, s.p50Us, s.p99Us, b.rate, b.p50Us, b.p99Us);
            serviceP99.Add(s.p99Us);
            bareP99.Add(b.p99Us);
            gap.Add(s.p99Us - b.p99Us);
        }
    }
    state.counters["service_p99_us_min"] = serviceP99.low;
    state.counters["service_p99_us_max"] = serviceP99.high;
    state.counters["bare_p99_us_min"] = bareP99.low;
    state.counters["bare_p99_us_max"] = bareP99.high;
    state.counters["p99_gap_us_min"] = gap.low;
    state.counters["p99_gap_us_max"] = gap.high;
}
BENCHMARK(BM_HeartbeatAt5000PerSecond)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Runs after the last benchmark, since ServicePort() leaves the service up between them. The
    // bare server goes later, with the other statics.
    JwStopService(0);
    JwServiceCleanup(0);
    return 0;
}
