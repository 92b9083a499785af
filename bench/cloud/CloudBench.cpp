// Benchmarks of the cloud networking base.
//  (a) Reliable-UDP goodput through the relay at 0 % loss, with the climb
//      from the starting rate, beside a plain UDP yardstick (the same
//      datagrams through the relay, a 46-packet window, an ACK every 5) and
//      loopback TCP; CPU time per packet.
//  (b) The same at 2 % loss, and a 4 Mbit/s frame stream (20 KB every
//      40 ms) at 20 ms RTT and 2 % loss for a minute, with frame delays.
//  (c) Waited calls on a ground from 1 and 4 threads beside a mutex and
//      condition variable hand-off to a worker thread.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "DebugMs.h"
#include "ground_call.h"
#include "UdpRelay.h"
#include "api_scudt.h"
#include "united_scudt.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing_support::RelayDirection;
using testing_support::RelayLink;
using testing_support::UdpRelay;

// Installed as the debug hook to drop log text, so that printing does not distort the timings.
void quiet(const char*, void*) {}

// Despite the name it also opens TCP sockets: BM_TcpLoopback passes SOCK_STREAM. The chosen port
// comes back through port.
int boundUdp(uint16_t* port, int type = SOCK_DGRAM) { return UdpRelay::openLoopback(port, type); }

// User plus system time of the entire process, so all threads count: both ends of a connection as
// well as the relay.
double cpuSeconds()
{
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}


// One reliable-UDP connection through the relay: a writer that keeps the
// output full (bulk) and a reader that counts bytes, optionally parsing
// frames {index, send time, length} for their delays.
struct Link {
    GroundMs* clientGround = nullptr;
    GroundMs* serverGround = nullptr;
    int clientUdp = -1;
    int serverUdp = -1;
    std::unique_ptr<UdpRelay> relay;
    SctSocket* client = nullptr;
    SctSocket* server = nullptr;
    // Atomic because open polls it from the benchmark thread. onEvent is installed on both sockets
    // with the same Link, so either side's event sets it.
    std::atomic<bool> connected{false};
    std::atomic<uint64_t> received{0};
    // Not atomic: startBulk and close change it inside calls on the client ground.
    bool bulk = false;
    std::vector<char> chunk = std::vector<char>(14000, 'b');
    // frames
    bool frames = false;
    // Bytes of a frame that has not fully arrived yet, kept from one read to the next. frameMutex
    // does not cover it; it guards delaysMs, which the benchmark thread copies.
    std::vector<char> pending;
    std::mutex frameMutex;
    std::vector<double> delaysMs;

    // Fills the output until SctWrite refuses a chunk, then returns; the next write callback
    // carries on from there. With bulk off it does nothing, which is how close stops the stream
    // and why the frame benchmark can share these callbacks.
    static void onWrite(SctSocket* s, void* user)
    {
        Link* l = static_cast<Link*>(user);
        while (l->bulk && SctWrite(s, l->chunk.data(), l->chunk.size()) == 0) {
        }
    }
    // Reads until nothing is left. The count covers raw bytes, whether or not they are parsed as
    // frames.
    static void onRead(SctSocket* s, void* user)
    {
        Link* l = static_cast<Link*>(user);
        char buf[65536];
        int n;
        while ((n = SctRead(s, buf, sizeof buf)) > 0) {
            l->received += static_cast<uint64_t>(n);
            if (l->frames)
                l->parseFrames(buf, n);
        }
    }
    static void onEvent(SctSocket*, short what, void* user)
    {
        if (what == SCT_EVENT_CONNECTED)
            static_cast<Link*>(user)->connected = true;
    }
    // The server socket first exists here. It gets no write callback, because this side just
    // reads.
    static void onAccept(SctPort*, SctSocket* s, void* user)
    {
        Link* l = static_cast<Link*>(user);
        l->server = s;
        SctClientSetCb(s, onRead, nullptr, onEvent, l);
    }

    // Cuts the byte stream back into frames, since a read may end anywhere. The 24-byte head holds
    // the index at 0, the send time at 8 and the length at 16, and the length includes the head.
    // With 50000 bytes pending and frames of 20000, two delays are recorded and 10000 bytes stay
    // for the next read.
    void parseFrames(const char* data, int n)
    {
        pending.insert(pending.end(), data, data + n);
        size_t at = 0;
        auto now = Clock::now().time_since_epoch().count();
        while (pending.size() - at >= 24) {
            uint64_t length;
            int64_t sent;
            memcpy(&sent, pending.data() + at + 8, 8);
            memcpy(&length, pending.data() + at + 16, 8);
            if (pending.size() - at < length)
                break;
            std::lock_guard<std::mutex> lock(frameMutex);
            // Both ends run in one process and read the same steady clock, so the difference needs
            // no offset. Dividing by 1e6 turns nanosecond ticks into milliseconds.
            delaysMs.push_back(static_cast<double>(now - sent) / 1e6);
            at += length;
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<long>(at));
    }

    // Builds the path client, relay, server and waits for the connection. On false the callers
    // still run close, so the members that close uses have to be set by then.
    bool open(const RelayLink& link)
    {
        // With CLOUD_BENCH_LOG set, the hook is left alone and the log stays visible.
        if (getenv("CLOUD_BENCH_LOG") == nullptr)
            MsDebugSetHook(quiet, nullptr);
        clientGround = GroundMsInit("bench-client", nullptr, nullptr);
        serverGround = GroundMsInit("bench-server", nullptr, nullptr);
        uint16_t cp, sp;
        clientUdp = boundUdp(&cp);
        serverUdp = boundUdp(&sp);
        relay = std::make_unique<UdpRelay>(sp);
        relay->configure(RelayDirection::ToServer, link);
        RelayLink back = link;
        // A different seed per direction, so that losses on the way back do not repeat the pattern
        // of the way out.
        back.seed = link.seed + 1;
        relay->configure(RelayDirection::ToClient, back);
        SctServerOpen(serverGround, serverUdp, onAccept, this);
        SctOpenParam p = {clientGround, clientUdp, 1400, 65536, 65536};
        client = SctClientOpen(&p);
        // Set before SctConnect, so the connected event cannot be missed.
        SctClientSetCb(client, onRead, onWrite, onEvent, this);
        SctClientSetWaterMark(client, SCT_WRITE, 65536, 65536);
        // Goes to the relay's port, not to the server's; that is what puts loss and delay on the
        // path.
        SctConnect(client, "127.0.0.1", relay->port());
        // At most 300 * 10 ms, about 3 s.
        for (int i = 0; i < 300 && !connected; ++i)
            std::this_thread::sleep_for(10ms);
        return connected;
    }

    void startBulk()
    {
        // The first fill runs on the client ground because bulk is read there too. Without this
        // push nothing would be written until the next write callback.
        GroundMsCall(clientGround, [&] {
            bulk = true;
            onWrite(client, this);
        });
    }

    // The order matters: bulk goes off first so that no callback refills the output, the sockets
    // are cleaned up while both grounds still exist, and the UDP descriptors are closed after the
    // grounds that work on them.
    void close()
    {
        GroundMsCall(clientGround, [&] { bulk = false; });
        SctCleanup();
        relay.reset();
        GroundMsDestroy(clientGround, nullptr);
        GroundMsDestroy(serverGround, nullptr);
        ::close(clientUdp);
        ::close(serverUdp);
        MsDebugSetHook(nullptr, nullptr);
    }
};

// Streams for the given time; the last steadySeconds are the steady state.
// Reports the steady rate, how long the climb took until a second's rate
// first reached 90 % of it, and CPU time of the whole process (both sides
// and the relay) per data packet the relay forwarded in the steady state.
void runBulk(benchmark::State& state, double loss, int seconds, int steadySeconds)
{
    for (auto _ : state) {
        Link l;
        RelayLink link;
        link.loss = loss;
        link.seed = 3;
        if (!l.open(link)) {
            state.SkipWithError("no connection");
            l.close();
            return;
        }
        struct Sample {
            uint64_t bytes;
            double cpu;
            uint64_t packets;
        };
        // Three running totals; the results below come from differences between two samples, so
        // what happened during connecting drops out.
        auto sample = [&l] {
            return Sample{l.received.load(), cpuSeconds(),
                          l.relay->counters(RelayDirection::ToServer).forwarded[UdpRelay::kData]};
        };
        l.startBulk();
        std::vector<Sample> samples{sample()};  // every 100 ms
        for (int i = 0; i < seconds * 10; ++i) {
            std::this_thread::sleep_for(100ms);
            samples.push_back(sample());
        }
        const Sample& last = samples.back();
        // For 60 s with 20 steady seconds there are 601 samples, and this picks index 601 - 1 -
        // 200 = 400, the one taken at 40 s. steadySeconds must not exceed seconds, or the index
        // would wrap.
        const Sample& first = samples[samples.size() - 1 - static_cast<size_t>(steadySeconds) * 10];
        double plateau = static_cast<double>(last.bytes - first.bytes) / steadySeconds;
        double climb = seconds;
        // Slides a window of ten samples, one second, over the run. The climb time is the end of
        // the first window that is fast enough: i = 253 means 25.3 s. If no window qualifies,
        // climb keeps the full length.
        for (size_t i = 10; i < samples.size(); ++i) {
            if (static_cast<double>(samples[i].bytes - samples[i - 10].bytes) >= 0.9 * plateau) {
                climb = static_cast<double>(i) * 0.1;
                break;
            }
        }
        uint64_t packets = last.packets - first.packets;
        state.counters["steady_MBps"] = plateau / 1e6;
        state.counters["climb_s"] = climb;
        // Derived from the byte rate, not counted: 1.4 MB/s is shown as 1000 packets per second.
        state.counters["pkt_per_s"] = plateau / 1400.0;
        // 8 s of CPU time over 400000 packets would be 20 microseconds each. Without packets the
        // result is 0 and not a division by zero.
        state.counters["cpu_us_per_pkt"] = packets > 0 ? (last.cpu - first.cpu) * 1e6 / static_cast<double>(packets) : 0;
        state.counters["total_MB"] = static_cast<double>(last.bytes) / 1e6;
        l.close();
    }
}

// The climb from 400 packets per second takes tens of seconds: a minute,
// of which the last 20 s count.
void BM_ReliableUdpGoodput(benchmark::State& state) { runBulk(state, 0.0, 60, 20); }
void BM_ReliableUdpGoodputLoss2(benchmark::State& state) { runBulk(state, 0.02, 60, 20); }

// The same 1400-byte datagrams through the relay: a window of 46, an ACK
// every 5 packets carrying the highest sequence received in order.
void BM_UdpYardstick(benchmark::State& state)
{
    for (auto _ : state) {
        uint16_t sp, cp;
        int server = boundUdp(&sp);
        int clientSock = boundUdp(&cp);
        UdpRelay relay(sp);
        struct sockaddr_in to;
        memset(&to, 0, sizeof to);
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(relay.port());
        std::atomic<bool> stop{false};
        std::atomic<uint64_t> received{0};
        std::thread receiver([&] {
            char buf[2048];
            // The next sequence number wanted, and also the value that goes out in the ACKs.
            uint32_t expected = 0;
            // The 100 ms timeout lets the thread look at stop even when nothing arrives. A timeout
            // returns -1 and is dropped by the length test below, like a datagram too short for a
            // sequence number.
            struct timeval tv = {0, 100000};
            setsockopt(server, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            while (!stop) {
                struct sockaddr_in from;
                socklen_t len = sizeof from;
                ssize_t n = recvfrom(server, buf, sizeof buf, 0, reinterpret_cast<struct sockaddr*>(&from), &len);
                if (n < 4)
                    continue;
                uint32_t seq;
                memcpy(&seq, buf, 4);
                // Packets out of order are thrown away and not counted; the sender repeats them.
                if (seq == expected) {
                    expected++;
                    received += static_cast<uint64_t>(n);
                }
                // After a packet in order, seq equals expected - 1, so an ACK goes out at
                // multiples of five: packet 4 makes expected 5 and is answered with 5. If packet 7
                // comes while 5 is wanted, 7 is not 4 and the ACK repeats 5 at once.
                if (expected % 5 == 0 || seq != expected - 1)
                    sendto(server, &expected, 4, 0, reinterpret_cast<struct sockaddr*>(&from), len);
            }
        });
        char packet[1400];
        memset(packet, 'y', sizeof packet);
        uint32_t next = 0;
        uint32_t acked = 0;
        // Short, because this timeout is also the sender's signal that something was lost.
        struct timeval tv = {0, 2000};
        setsockopt(clientSock, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        double cpu0 = cpuSeconds();
        auto start = Clock::now();
        while (Clock::now() - start < 5s) {
            // next - acked is the number of packets on their way.
            while (next - acked < 46) {
                memcpy(packet, &next, 4);
                sendto(clientSock, packet, sizeof packet, 0, reinterpret_cast<struct sockaddr*>(&to), sizeof to);
                next++;
            }
            uint32_t a;
            ssize_t n = recv(clientSock, &a, 4, 0);
            // An ACK that brings nothing new changes nothing. On a timeout the sender goes back:
            // with acked 40 and next 86, packets 40 to 85 are sent again.
            if (n == 4 && a > acked)
                acked = a;
            else if (n < 0)
                next = acked;  // nothing back: go back to the first unacknowledged
        }
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        double cpu = cpuSeconds() - cpu0;
        uint64_t packets = relay.counters(RelayDirection::ToServer).total();
        stop = true;
        // The receiver may need up to 100 ms to see stop. It has to be gone before its socket is
        // closed below.
        receiver.join();
        state.counters["steady_MBps"] = static_cast<double>(received.load()) / elapsed / 1e6;
        state.counters["pkt_per_s"] = static_cast<double>(received.load()) / elapsed / 1400.0;
        state.counters["cpu_us_per_pkt"] = packets > 0 ? cpu * 1e6 / static_cast<double>(packets) : 0;
        close(server);
        close(clientSock);
    }
}

void BM_TcpLoopback(benchmark::State& state)
{
    for (auto _ : state) {
        uint16_t port;
        int listener = boundUdp(&port, SOCK_STREAM);
        // Listening starts before the connect, so the kernel completes the connection even if the
        // reader has not reached accept yet.
        listen(listener, 1);
        // 512 MiB, that is 536870912 bytes.
        const uint64_t total = 512ull << 20;
        std::atomic<uint64_t> received{0};
        std::thread reader([&] {
            int s = accept(listener, nullptr, nullptr);
            char buf[65536];
            ssize_t n;
            // Ends at the total or when the sender closes. The sender writes whole chunks and may
            // go a little beyond the total, so the reader does not wait for an exact number.
            while (received < total && (n = recv(s, buf, sizeof buf, 0)) > 0)
                received += static_cast<uint64_t>(n);
            close(s);
        });
        int s = socket(AF_INET, SOCK_STREAM, 0);
        struct sockaddr_in a;
        memset(&a, 0, sizeof a);
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        connect(s, reinterpret_cast<struct sockaddr*>(&a), sizeof a);
        std::vector<char> chunk(14000, 't');
        auto start = Clock::now();
        uint64_t sent = 0;
        while (sent < total) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error, which ends the
            // loop, instead of a SIGPIPE that would end the process.
            ssize_t n = send(s, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<uint64_t>(n);
        }
        // Joined before the clock is read, so the time runs until the last byte is received and
        // not just sent.
        reader.join();
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["steady_MBps"] = static_cast<double>(received.load()) / elapsed / 1e6;
        close(s);
        close(listener);
    }
}

// 20 KB every 40 ms for a minute at 20 ms RTT and 2 % loss.
void BM_FrameStream4Mbit(benchmark::State& state)
{
    for (auto _ : state) {
        Link l;
        // Set before open, so that the read callback sees it from the first byte on.
        l.frames = true;
        RelayLink link;
        link.loss = 0.02;
        // Applied in each direction, which makes 20 ms for the round trip.
        link.delay = 10ms;
        link.seed = 9;
        if (!l.open(link)) {
            state.SkipWithError("no connection");
            l.close();
            return;
        }
        // 1500 frames at 40 ms are 60 s; 20000 bytes per 40 ms are 500000 bytes/s, or 4 Mbit/s.
        const int frames = 1500;
        const size_t frameSize = 20000;
        std::vector<char> frame(frameSize, 'v');
        auto start = Clock::now();
        int retries = 0;
        for (int i = 0; i < frames; ++i) {
            // Counted from the start and not from the previous frame, so a delay caused by retries
            // does not shift the schedule. A frame that is already late is sent without sleeping.
            auto due = start + std::chrono::milliseconds(40 * i);
            std::this_thread::sleep_until(due);
            uint64_t index = static_cast<uint64_t>(i);
            // The delay counts from when the frame was due, queueing included.
            int64_t stamp = due.time_since_epoch().count();
            uint64_t length = frameSize;
            memcpy(frame.data(), &index, 8);
            memcpy(frame.data() + 8, &stamp, 8);
            memcpy(frame.data() + 16, &length, 8);
            // A full output refuses the write; the sender tries again.
            while (SctWrite(l.client, frame.data(), frame.size()) != 0) {
                retries++;
                std::this_thread::sleep_for(1ms);
            }
        }
        // Gives the last frames time to arrive. These 2 s are taken off again for the delivered
        // rate.
        std::this_thread::sleep_for(2s);
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        std::vector<double> delays;
        {
            std::lock_guard<std::mutex> lock(l.frameMutex);
            delays = l.delaysMs;
        }
        std::sort(delays.begin(), delays.end());
        state.counters["frames_sent"] = frames;
        state.counters["write_retries"] = retries;
        state.counters["frames_delivered"] = static_cast<double>(delays.size());
        state.counters["delivered_kBps"] = static_cast<double>(l.received.load()) / (elapsed - 2.0) / 1e3;
        state.counters["delay_max_ms"] = delays.empty() ? 0 : delays.back();
        // With all 1500 frames delivered this is index 1485 of the sorted delays, and the median
        // is index 750.
        state.counters["delay_p99_ms"] = delays.empty() ? 0 : delays[delays.size() * 99 / 100];
        state.counters["delay_median_ms"] = delays.empty() ? 0 : delays[delays.size() / 2];
        l.close();
    }
}

GroundMs* g_ground = nullptr;

// Runs as the called function on the ground. The work is kept to one addition, so the benchmark
// measures the hand-off around it.
void addOne(void* argument, void* result)
{
    static_cast<GroundEventParam*>(result)->word[0] = static_cast<GroundEventParam*>(argument)->word[0] + 1;
}

void BM_GroundMsCtrlNor(benchmark::State& state)
{
    // One thread sets up for all. The library holds the threads at the start of the timed loop and
    // again at its end, so the ground exists before the first call and is destroyed after the last
    // one.
    if (state.thread_index() == 0) {
        MsDebugSetHook(quiet, nullptr);
        g_ground = GroundMsInit("bench", nullptr, nullptr);
    }
    GroundEventParam in;
    GroundEventParam out;
    in.word[0] = state.thread_index();
    in.word[1] = 0;
    for (auto _ : state) {
        GroundMsCtrlNor(g_ground, addOne, &in, &out);
        benchmark::DoNotOptimize(out.word[0]);
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        GroundMsDestroy(g_ground, nullptr);
        g_ground = nullptr;
    }
}

// The same hand-off done with a mutex and two condition variables: each
// caller queues its request and waits until the worker has answered it.
class HandOff {
public:
    HandOff()
        : worker_([this] { run(); })
    {
    }
    ~HandOff()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Set under the mutex, so the worker cannot miss it between testing its condition and
            // going to sleep. The worker leaves without serving what is still queued, so no call
            // may be running when the object is destroyed.
            stop_ = true;
        }
        work_.notify_one();
        worker_.join();
    }
    int64_t call(int64_t value)
    {
        // Lives on the caller's stack and is queued by address. That works because call does not
        // return before done is set, after which the worker no longer touches it.
        Request r{value, 0, false};
        std::unique_lock<std::mutex> lock(mutex_);
        queue_.push_back(&r);
        work_.notify_one();
        done_.wait(lock, [&] { return r.done; });
        return r.result;
    }

private:
    struct Request {
        int64_t value;
        int64_t result;
        bool done;
    };
    void run()
    {
        // The worker holds the mutex except while it waits, so requests are answered one at a time
        // and result and done are written under the lock.
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            work_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (stop_)
                return;
            Request* r = queue_.front();
            queue_.pop_front();
            r->result = r->value + 1;
            r->done = true;
            // All callers sleep on the same condition variable and test their own done flag.
            // notify_one could wake a caller whose request is still open, while the one that was
            // answered sleeps on.
            done_.notify_all();
        }
    }
    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable done_;
    std::deque<Request*> queue_;
    bool stop_ = false;
    // Declared last, so the thread starts after the mutex, the queue and the flag that it uses at
    // once have been constructed.
    std::thread worker_;
};

std::unique_ptr<HandOff> g_handOff;

void BM_MutexCondvarHandOff(benchmark::State& state)
{
    // Same set-up by the first thread as in BM_GroundMsCtrlNor; the others reach g_handOff inside
    // the timed loop, when it exists.
    if (state.thread_index() == 0)
        g_handOff = std::make_unique<HandOff>();
    int64_t v = state.thread_index();
    for (auto _ : state)
        benchmark::DoNotOptimize(g_handOff->call(v));
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        g_handOff.reset();
    }
}

}  // namespace

// One iteration each, because a run lasts a fixed time or moves a fixed amount and computes its
// own rates.
BENCHMARK(BM_ReliableUdpGoodput)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_UdpYardstick)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_TcpLoopback)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ReliableUdpGoodputLoss2)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_FrameStream4Mbit)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
// Real time, since a caller spends most of a hand-off asleep, which CPU time would leave out.
BENCHMARK(BM_GroundMsCtrlNor)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_MutexCondvarHandOff)->Threads(1)->Threads(4)->UseRealTime();
