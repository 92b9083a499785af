// Benchmarks of the cloud SDK against the simulated cloud on loopback.
//  (a) SendCommAsyncRequest ("cmd_get_stream_info", channel 2) on a ready
//      session from 1 and 8 threads, beside a bare waited step on the same
//      ground.
//  (b) Clip frames over LAN TCP into a counting handler, beside a plain
//      recv loop taking the same bytes from the same sender.
//  (c) The same frames over reliable UDP into a counting handler, beside the
//      transport's own goodput with a plain reader.
//  (d) A live play's frames device -> relay server -> TcpRelayConnection ->
//      counting handler, beside the same bytes through a plain copy loop
//      between two sockets into a plain recv loop; CPU per MB for both.
//  (e) "cmd_play_live_video" to the first frame over the punched path and
//      over the relay for the same device.
//  (f) 64 live streams of 4 Mbit/s (16 frames a second: a 200 KB key frame
//      and 15 of 20 KB) from a second device over the relay, all on the SDK's
//      one ground: the latency from the device's write of a frame to its
//      arrival at the handler, p50/p99/max. The streams start 1/64 s apart,
//      so their key frames do not all fall in the same instant.
// The clip is WARDEX_BENCH_CLIP (default build/tests/media/clip_1080p.h264),
// repeated to the volume of a run.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <event2/event.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

#include "AppDevSession.h"
#include "ClipFrames.h"
#include "CloudClock.h"
#include "CloudDevice.h"
#include "ConnectionHandler.h"
#include "DebugMs.h"
#include "FramePacket.h"
#include "GlobalResourceSingleton.h"
#include "LocalTcpConnection.h"
#include "MediaSender.h"
#include "OTP2PModule.h"
#include "SimCloud.h"
#include "SimLoop.h"
#include "TarvellSdkInterface.h"
#include "UdtConnection.h"
#include "api_scudt.h"
#include "asyn_connect_ms.h"
#include "ground_call.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Takes the SDK's debug text and drops it, so printing does not weigh on the measurements.
void quiet(const char*, void*) {}

// CountingHandler tells the two devices apart by these ids: frames of the second go to the latency
// log, those of the first to the byte count.
const char* kDevice = "WDXBENCH00001";
const char* kStreamsDevice = "WDXBENCH00002";

// Comparable with the stamps in the frames only because the simulated device runs in this process
// and on the same machine clock.
uint64_t monotonicNs()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

// Frame latencies of the streams device, from the send stamp its frames
// carry at payload offset 8; key frames apart.
class LatencyLog {
public:
    // The order holds only for a Run that Stop has returned; while collecting, values stand in
    // order of arrival. A key frame is entered in both lists.
    struct Run {
        std::vector<uint64_t> all;  // sorted
        std::vector<uint64_t> key;  // sorted
        uint64_t bytes = 0;
        uint64_t channels = 0;  // a bit per channel that delivered
    };

    void Add(const FramePacket& frame, int channel)
    {
        // The stamp takes 8 bytes at offset 8, so a payload under 16 bytes cannot hold one.
        if (frame.data_len < 16)
            return;
        uint64_t sent;
        // Copied rather than read through a cast pointer, as the payload need not be aligned for a
        // 64-bit value.
        memcpy(&sent, frame.data + 8, sizeof sent);
        // Taken before the lock, so waiting for the mutex does not count as latency.
        uint64_t ns = monotonicNs();
        // A stamp later than now becomes 0; the unsigned subtraction would otherwise wrap to a
        // huge latency.
        ns = ns > sent ? ns - sent : 0;
        std::lock_guard<std::mutex> guard(_mutex);
        if (!_on)
            return;
        _run.all.push_back(ns);
        // The size test alone separates the frames of StreamsClip: key frames have 200000 bytes,
        // the others 20000.
        if (frame.frame_type == 1 || frame.data_len > 100000)
            _run.key.push_back(ns);
        _run.bytes += frame.data_len;
        // The range check keeps the shift defined. With channels 0 to 63 all seen the mask is
        // ~0ull, which BM_RelayStreams64 tests for.
        if (channel >= 0 && channel < 64)
            _run.channels |= 1ull << channel;
    }
    // Begins an empty run; frames that came before it were ignored, as _on was false.
    void Start()
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _run = Run();
        _on = true;
    }
    // Switches off and takes the run under one lock, so no frame slips in between. The sorting
    // still holds the lock, and an Add arriving then waits for it.
    Run Stop()
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _on = false;
        Run out;
        std::swap(out, _run);
        std::sort(out.all.begin(), out.all.end());
        std::sort(out.key.begin(), out.key.end());
        return out;
    }

private:
    std::mutex _mutex;
    bool _on = false;
    Run _run;
};

// Counts frames and payload bytes; a run waits until it has them all.
class CountingHandler : public ConnectionHandler {
public:
    int ProcessFrame(FramePacket* frame, const char* device, int channel) override
    {
        // Frames of the streams device leave here, so they can never complete a byte count that
        // another benchmark waits for. Channels 1 to 64 become bits 0 to 63.
        if (strcmp(device, kStreamsDevice) == 0) {
            latency.Add(*frame, channel - 1);
            return -1;
        }
        // fetch_add returns the value before the addition, so the frame's own length is added
        // again to get the total including it.
        uint64_t total = bytes.fetch_add(frame->data_len) + frame->data_len;
        frames++;
        if (total >= expected.load()) {
            // The lock closes the gap between Wait's check and its sleep; a notification sent in
            // that gap would be lost.
            std::lock_guard<std::mutex> guard(mutex);
            done.notify_all();
        }
        return -1;
    }
    int NetworkHasChanged() override { return 0; }
    void LocalPushMessageOpt(const char*) override { pushes++; }

    // Call it before the source of a run starts: whatever was counted up to here is wiped.
    void Expect(uint64_t n)
    {
        bytes = 0;
        frames = 0;
        expected = n;
    }
    // False when the limit passes first. The condition is tested before sleeping, so a run already
    // complete returns at once.
    bool Wait(std::chrono::seconds limit)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return done.wait_for(lock, limit, [this] { return bytes.load() >= expected.load(); });
    }

    std::atomic<uint64_t> bytes{0};
    std::atomic<uint64_t> frames{0};
    // Starts at the largest value, so frames arriving before the first Expect wake nobody.
    std::atomic<uint64_t> expected{~0ull};
    std::atomic<uint64_t> pushes{0};
    LatencyLog latency;
    std::mutex mutex;
    std::condition_variable done;
};

// The media stream a device sends: the clip's frames, repeated to about
// `volume` bytes, and the payload bytes they carry.
struct Stream {
    std::vector<std::string> frames;
    // Bytes as sent, with the framing EncodeFrame adds; the plain readers wait for this number.
    uint64_t wire = 0;
    // Clip bytes alone, which is what CountingHandler adds up; the runs through the SDK wait for
    // this number.
    uint64_t payload = 0;
};

Stream makeStream(uint64_t volume)
{
    const char* named = getenv("WARDEX_BENCH_CLIP");
    std::string path = named != nullptr ? named : std::string(WARDEX_BUILD_ROOT) + "/tests/media/clip_1080p.h264";
    cloudsim::ClipFrames clip;
    if (!clip.Load(path)) {
        // No clip: 20 KB frames with a 200 KB key frame every 25.
        std::string bytes;
        // The start code is built with an explicit length of 4, since as a C string it would end
        // at its first zero byte. Key frames fall at 0 and 25.
        for (int i = 0; i < 50; ++i)
            bytes += std::string("\0\0\0\1", 4) + (i % 25 == 0 ? std::string(1, 0x65) + std::string(200000, 'k')
                                                                 : std::string(1, 0x41) + std::string(20000, 'p'));
        clip.Split(bytes, cloudsim::ClipFrames::H264);
    }
    Stream s;
    // Stops at the first frame that reaches the volume, so the stream is at least that long and
    // ends on a whole frame. The clip starts over when it runs out.
    for (uint32_t i = 0; s.wire < volume; ++i) {
        const cloudsim::ClipFrame& f = clip.Frames()[i % clip.Frames().size()];
        // The time comes from the running count and not from the place in the clip, so it keeps
        // rising by 40 when the clip repeats.
        s.frames.push_back(cloudsim::MediaSender::EncodeFrame(f, static_cast<uint64_t>(i) * 40, clip.CodecOf()));
        s.wire += s.frames.back().size();
        s.payload += f.bytes.size();
    }
    return s;
}

// Everything the benchmarks share: the cloud, one device, the SDK logged
// in with a ready session for that device.
struct World {
    // Declared first and so destroyed last: the cloud and both devices are built on this loop.
    cloudsim::SimLoop loop;
    cloudsim::SimCloud cloud{loop};
    std::unique_ptr<cloudsim::CloudDevice> device;
    CountingHandler handler;
    TarvellSdkInterface* sdk = nullptr;
    std::string address;
    // Set once the SDK has accepted a command for kDevice. The command, first-frame and relay
    // benchmarks skip themselves without it.
    bool ready = false;

    std::unique_ptr<cloudsim::CloudDevice> streams_device;
    std::string streams_clip;

    World()
    {
        MsDebugSetHook(quiet, nullptr);
        for (unsigned x = 200; x < 250 && address.empty(); ++x) {
            std::string candidate = "127.0.0." + std::to_string(x);
            if (cloud.Start(candidate, 9988))
                address = candidate;
            else
                cloud.Stop();
        }
        if (address.empty())
            return;
        cloudsim::DeviceConfig config;
        config.id = kDevice;
        config.user = config.password = "bench";
        config.address = address;
        config.gateway_host = config.stun_host = address;
        config.gateway_port = cloud.gateway.Port();
        config.stun_port = cloud.stun.Port();
        config.clip = ClipPath();
        config.repeat = 0;
        device.reset(new cloudsim::CloudDevice(loop, config));
        device->Start();
        // Without punching the reliable-UDP path never starts (for runs of
        // the relay alone).
        if (getenv("WARDEX_BENCH_NO_PUNCH") != nullptr)
            device->SetPunching(false);
        // Gives the device up to 300 * 10 ms = 3 s to log in before the SDK starts asking for it.
        for (int i = 0; i < 300 && !device->LoggedIn(); ++i)
            std::this_thread::sleep_for(10ms);
        // Passes the finished configuration on, so the second device gets the same address, ports
        // and login and changes only what differs.
        StartStreamsDevice(config);
        sdk = TarvellSdkInterface::GetSdkImpl();
        // The handler is registered before the login, so nothing that follows the login can miss
        // it.
        sdk->SdkInit(&handler);
        sdk->LoginPlatform("wardex", address.c_str(), 9988);
        std::string command = Command();
        // A result of 0 means the command was accepted. Until the session is up it is repeated
        // every 20 ms, with about 10 s of pauses at most.
        for (int i = 0; i < 500 && !ready; ++i) {
            ready = sdk->SendCommAsyncRequest(kDevice, command.c_str()) == 0;
            std::this_thread::sleep_for(20ms);
        }
    }
    ~World()
    {
        // The SDK goes first, while the handler, the devices and the cloud it talks to still
        // exist.
        TarvellSdkInterface::DestroySdkImpl();
        if (streams_device)
            streams_device->Stop();
        // Removed only after the device that plays the file has stopped.
        if (!streams_clip.empty())
            unlink(streams_clip.c_str());
        device->Stop();
        cloud.Stop();
    }
    // One second of a 4 Mbit/s stream at 16 frames a second: a 200 KB key
    // frame and 15 of 20 KB, each one slice starting a picture.
    static std::string StreamsClip()
    {
        std::string bytes;
        for (int i = 0; i < 16; ++i) {
            // Adds up to 200000 + 15 * 20000 = 500000 bytes, the 4 Mbit of one second.
            size_t size = i == 0 ? 200000 : 20000;
            std::string frame = std::string("\0\0\0\1", 4) + static_cast<char>(i == 0 ? 0x65 : 0x41) + '\x80';
            // The filler makes up the rest after the 6 leading bytes, so the frame has exactly the
            // wanted size. It holds no zero byte and so cannot look like another start code.
            frame += std::string(size - frame.size(), '\x11');
            bytes += frame;
        }
        return bytes;
    }
    // Any early return leaves streams_device null, and BM_RelayStreams64 then skips itself while
    // the other benchmarks still run.
    void StartStreamsDevice(const cloudsim::DeviceConfig& first)
    {
        // mkstemp writes the final name into this buffer, so it must be an array and not a pointer
        // to a literal.
        char path[] = "/tmp/wardex-streams-XXXXXX";
        int fd = mkstemp(path);
        if (fd < 0)
            return;
        std::string bytes = StreamsClip();
        bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        close(fd);
        // Kept before the write is checked, so the destructor also removes a file that was only
        // partly written.
        streams_clip = path;
        if (!written)
            return;
        cloudsim::DeviceConfig config = first;
        config.id = kStreamsDevice;
        config.clip = streams_clip;
        config.repeat = 0;
        // At 16 frames a second one pass through the 16-frame clip lasts one second. The stamps
        // are what LatencyLog reads from the payload.
        config.paced = true;
        config.paced_fps = 16;
        config.stamp_frames = true;
        streams_device.reset(new cloudsim::CloudDevice(loop, config));
        streams_device->Start();
        // Relay only: this device never punches.
        streams_device->SetPunching(false);
        for (int i = 0; i < 300 && !streams_device->LoggedIn(); ++i)
            std::this_thread::sleep_for(10ms);
    }
    static std::string ClipPath()
    {
        const char* named = getenv("WARDEX_BENCH_CLIP");
        return named != nullptr ? named : std::string(WARDEX_BUILD_ROOT) + "/tests/media/clip_1080p.h264";
    }
    // The text is joined without escaping, so device and command must not contain quotes or
    // backslashes. A stop must name the same device and channel as its play.
    static std::string Play(const char* cmd, const char* device = kDevice, int channel = 1)
    {
        return std::string("{\"device_id\":\"") + device + "\", \"dev_username\": \"bench\",\"dev_passwd\":\"bench\",\"cmd\":\"" +
               cmd + "\", \"channel_id\":" + std::to_string(channel) + ", \"stream_id\":0}";
    }
    // Serves both as the request that is measured and as the probe for a session being ready.
    static std::string Command(const char* device = kDevice)
    {
        return std::string("{\"device_id\":\"") + device +
               "\", \"dev_username\": \"bench\",\"dev_passwd\":\"bench\",\"cmd\":\"cmd_get_stream_info\", "
               "\"channel_id\":2}";
    }
};

// Created in main before the benchmarks run and deleted there afterwards; it stays constant while
// they run, so their threads read it without a lock.
World* g_world = nullptr;

// (a) ---------------------------------------------------------------------

void BM_SendCommAsyncRequest(benchmark::State& state)
{
    if (g_world == nullptr || !g_world->ready) {
        state.SkipWithError("no ready session");
        return;
    }
    std::string command = World::Command();
    for (auto _ : state) {
        if (g_world->sdk->SendCommAsyncRequest(kDevice, command.c_str()) != 0)
            state.SkipWithError("command refused");
    }
    state.SetItemsProcessed(state.iterations());
}
// Rated by wall clock, since a caller that waits for another thread uses little CPU time of its
// own.
BENCHMARK(BM_SendCommAsyncRequest)->Threads(1)->Threads(8)->UseRealTime()->MinTime(2.0);

// Does nothing, so BM_GroundStep measures only handing a step over and waiting for it.
void emptyStep(void*, void*) {}

void BM_GroundStep(benchmark::State& state)
{
    // The same ground the SDK works on, so this is the floor under the cost of a command.
    GroundMs* ground = GlobalResourceSingleton::GetInstance()->Ground();
    GroundEventParam in = {};
    for (auto _ : state)
        GroundMsCtrlNor(ground, emptyStep, &in, nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GroundStep)->Threads(1)->Threads(8)->UseRealTime()->MinTime(2.0);

// (b) ---------------------------------------------------------------------

// A device on a TCP port: takes the sub-session start when asked to, then
// writes the stream and closes.
class TcpSender {
public:
    // The stream is held by reference and must outlive the sender.
    TcpSender(const Stream& stream, bool start) : _stream(stream), _start(start)
    {
        _listener = socket(AF_INET, SOCK_STREAM, 0);
        struct sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(0x7F000001);
        // The port is left at 0, so the system picks a free one, and getsockname below reads it
        // back.
        bind(_listener, reinterpret_cast<struct sockaddr*>(&at), sizeof at);
        // Listening before the constructor returns means a client can connect at once, even if the
        // thread has not reached accept yet.
        listen(_listener, 1);
        socklen_t length = sizeof at;
        getsockname(_listener, reinterpret_cast<struct sockaddr*>(&at), &length);
        port = ntohs(at.sin_port);
        // Started last, when the listener and the other fields Run uses are set.
        _thread = std::thread([this] { Run(); });
    }
    // The join returns only once a client has connected and Run has finished with it, so a sender
    // must be given a client.
    ~TcpSender()
    {
        _thread.join();
        close(_listener);
    }
    uint16_t port = 0;

private:
    void Run()
    {
        int peer = accept(_listener, nullptr, nullptr);
        if (_start) {
            char start[28];
            // Takes the whole 28-byte request. Closing later with unread input could reset the
            // connection and cost the receiver the end of the stream.
            recv(peer, start, sizeof start, MSG_WAITALL);
        }
        // A blocking send holds the loop back when the receiver is slower. MSG_NOSIGNAL turns a
        // receiver that has left into an error instead of a signal ending the process.
        for (const std::string& f : _stream.frames)
            send(peer, f.data(), f.size(), MSG_NOSIGNAL);
        // The close is the end mark for the plain readers, whose recv then returns 0.
        close(peer);
    }
    const Stream& _stream;
    bool _start;
    int _listener;
    std::thread _thread;
};

// Made once, on first use, and shared by BM_LanTcpFrames, BM_PlainRecv and BM_PlainTcpRelay, so
// the three move identical bytes. They fetch it before any clock starts.
const Stream& tcpStream()
{
    static Stream s = makeStream(64ull << 20);
    return s;
}

void BM_LanTcpFrames(benchmark::State& state)
{
    const Stream& s = tcpStream();
    GlobalResourceSingleton* resources = GlobalResourceSingleton::GetInstance();
    for (auto _ : state) {
        g_world->handler.Expect(s.payload);
        TcpSender sender(s, true);
        auto begin = Clock::now();
        LocalTcpConnection* c = nullptr;
        AppSubSessionReq r = {1, 1, 1, 1};
        // The connection is created on the ground, where its events are handled too. c, sender and
        // r are captured by reference, which relies on RunOnGround waiting for the step.
        resources->RunOnGround([&] { c = new LocalTcpConnection(kDevice, 1, "127.0.0.1", sender.port, &r); });
        if (!g_world->handler.Wait(60s))
            state.SkipWithError("frames missing");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        // Deleted on the ground as well, and ahead of the sender, which goes at the end of the
        // round. The clock has already stopped.
        resources->RunOnGround([&] { delete c; });
    }
    // The rate uses the bytes on the wire although the wait counts payload, which makes it
    // comparable with BM_PlainRecv.
    state.SetBytesProcessed(static_cast<int64_t>(s.wire) * state.iterations());
    state.counters["frames"] = static_cast<double>(s.frames.size());
}
BENCHMARK(BM_LanTcpFrames)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_PlainRecv(benchmark::State& state)
{
    const Stream& s = tcpStream();
    std::vector<char> buffer(65536);
    for (auto _ : state) {
        // Passes false because this client sends nothing; otherwise the sender would wait for a
        // request that never comes.
        TcpSender sender(s, false);
        auto begin = Clock::now();
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        struct sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_port = htons(sender.port);
        to.sin_addr.s_addr = htonl(0x7F000001);
        connect(fd, reinterpret_cast<struct sockaddr*>(&to), sizeof to);
        uint64_t got = 0;
        ssize_t n;
        // Reads until the sender closes, then the total is checked, so a connection cut short
        // cannot pass for a fast run.
        while ((n = recv(fd, buffer.data(), buffer.size(), 0)) > 0)
            got += static_cast<uint64_t>(n);
        close(fd);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        if (got != s.wire)
            state.SkipWithError("bytes missing");
    }
    state.SetBytesProcessed(static_cast<int64_t>(s.wire) * state.iterations());
}
BENCHMARK(BM_PlainRecv)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// (c) ---------------------------------------------------------------------

// A reliable-UDP listening side that writes the stream, one frame a
// message, as the output has room.
class SctSender {
public:
    // Serves one connection: _next is a single position in the stream, so a second client would go
    // on where the first one stopped.
    explicit SctSender(const Stream& stream) : _stream(stream)
    {
        // A ground of its own keeps the sender's work off the one the SDK receives on.
        _ground = GroundMsInit("bench-sender", nullptr, nullptr);
        _udp = socket(AF_INET, SOCK_DGRAM, 0);
        struct sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(0x7F000001);
        bind(_udp, reinterpret_cast<struct sockaddr*>(&at), sizeof at);
        socklen_t length = sizeof at;
        getsockname(_udp, reinterpret_cast<struct sockaddr*>(&at), &length);
        port = ntohs(at.sin_port);
        _port = SctServerOpen(_ground, _udp, Accept, this);
    }
    // The transport is released on the ground it runs on, then the ground ends, and only then is
    // the UDP socket under it closed.
    ~SctSender()
    {
        GroundMsCall(_ground, [this] { SctReleaseGround(_ground); });
        GroundMsDestroy(_ground, nullptr);
        close(_udp);
    }
    uint16_t port = 0;

private:
    static void Accept(SctPort*, SctSocket* s, void* self)
    {
        SctClientSetCb(s, Read, Write, Event, self);
        SctClientSetWaterMark(s, 0x04, 32768, 65536);
        SctSocketEnable(s, 0x02 | 0x04);
        // Fills the output at once; later calls come from the Write callback as room appears.
        static_cast<SctSender*>(self)->Pump(s);
    }
    static void Read(SctSocket* s, void*)
    {
        // Empties and discards what the receiver sends, such as its opening request, so it does
        // not pile up unread.
        char buffer[256];
        while (SctRead(s, buffer, sizeof buffer) > 0) {
        }
    }
    static void Write(SctSocket* s, void* self) { static_cast<SctSender*>(self)->Pump(s); }
    static void Event(SctSocket*, short, void*) {}
    void Pump(SctSocket* s)
    {
        // Moves on only when SctWrite returned 0. A refused frame keeps its place and is offered
        // again at the next Write callback, so none is skipped or sent twice.
        while (_next < _stream.frames.size() && SctWrite(s, _stream.frames[_next].data(), _stream.frames[_next].size()) == 0)
            _next++;
    }

    const Stream& _stream;
    size_t _next = 0;
    GroundMs* _ground;
    int _udp;
    SctPort* _port;
};

// A UDP socket of its own for the receiving side (bound: the transport
// would otherwise share a port of the ground).
int boundUdp()
{
    // The port is left at 0 for the system to choose. The caller closes the socket.
    int udp = socket(AF_INET, SOCK_DGRAM, 0);
    struct sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(0x7F000001);
    bind(udp, reinterpret_cast<struct sockaddr*>(&at), sizeof at);
    return udp;
}

// Shared by BM_UdtFrames and BM_TransportPlain, so both carry the same 24 MiB.
const Stream& udtStream()
{
    static Stream s = makeStream(24ull << 20);
    return s;
}

void BM_UdtFrames(benchmark::State& state)
{
    const Stream& s = udtStream();
    GlobalResourceSingleton* resources = GlobalResourceSingleton::GetInstance();
    for (auto _ : state) {
        g_world->handler.Expect(s.payload);
        SctSender sender(s);
        int udp = boundUdp();
        auto begin = Clock::now();
        UdtConnection* c = nullptr;
        AppSubSessionReq r = {1, 1, 1, 1};
        resources->RunOnGround([&] { c = new UdtConnection(kDevice, 1, 1, "127.0.0.1", sender.port, udp, &r); });
        if (!g_world->handler.Wait(120s))
            state.SkipWithError("frames missing");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        // Connection first, then the transport's state on the ground, both in one step; the socket
        // beneath them is closed only after that.
        resources->RunOnGround([&] {
            delete c;
            SctReleaseGround(resources->Ground());
        });
        close(udp);
    }
    state.SetBytesProcessed(static_cast<int64_t>(s.wire) * state.iterations());
}
BENCHMARK(BM_UdtFrames)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

struct PlainReader {
    std::atomic<uint64_t> got{0};
    // Set before the client exists and not changed afterwards, so it needs no atomic.
    uint64_t expected = 0;
    std::mutex mutex;
    std::condition_variable done;
    static void Read(ClientMs* c, void* self)
    {
        PlainReader* r = static_cast<PlainReader*>(self);
        char buffer[65536];
        int n;
        // Drains what is there before comparing once, instead of checking after every read.
        while ((n = ClientMsRead(c, buffer, sizeof buffer)) > 0)
            r->got += static_cast<uint64_t>(n);
        if (r->got.load() >= r->expected) {
            std::lock_guard<std::mutex> guard(r->mutex);
            r->done.notify_all();
        }
    }
    // The only place that switches reading on, so no data is taken before this event has come.
    static void Event(ClientMs* c, short what, void*)
    {
        if (what & 0x80)
            ClientMsEnable(c, EV_READ);
    }
};

void BM_TransportPlain(benchmark::State& state)
{
    const Stream& s = udtStream();
    GlobalResourceSingleton* resources = GlobalResourceSingleton::GetInstance();
    for (auto _ : state) {
        SctSender sender(s);
        int udp = boundUdp();
        PlainReader reader;
        // The wire size, because this reader sees the framing too and does not decode frames.
        reader.expected = s.wire;
        auto begin = Clock::now();
        ClientMs* c = ClientMsNew(resources->Ground(), udp, CLIENT_MS_SCT);
        ClientMsSetCb(c, PlainReader::Read, nullptr, PlainReader::Event, &reader);
        ClientMsSetWaterMark(c, EV_READ, 1, 16384);
        ClientMsConnect(c, "127.0.0.1", sender.port);
        {
            // The block drops the lock before the client is freed, so a Read callback still
            // waiting for the mutex can finish.
            std::unique_lock<std::mutex> lock(reader.mutex);
            if (!reader.done.wait_for(lock, 120s, [&] { return reader.got.load() >= reader.expected; }))
                state.SkipWithError("bytes missing");
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        // The reader is declared in the same round and outlives the client that calls into it.
        ClientMsFree(c);
        resources->RunOnGround([&] { SctReleaseGround(resources->Ground()); });
        close(udp);
    }
    state.SetBytesProcessed(static_cast<int64_t>(s.wire) * state.iterations());
}
BENCHMARK(BM_TransportPlain)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// (d) ---------------------------------------------------------------------

double cpuSeconds()
{
    struct timespec t;
    // Counts the CPU time of every thread in the process, so sender and relay are included as well
    // as the receiver, in both benchmarks of (d).
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Sets the session's punched flag off (relay) or waits for it (punched).
bool punchedPath(bool punched)
{
    GlobalResourceSingleton* resources = GlobalResourceSingleton::GetInstance();
    // Gives up after 300 tries 20 ms apart, about 6 s.
    for (int i = 0; i < 300; ++i) {
        bool now = false;
        // The session is looked up anew in every round and touched only on the ground. For the
        // relay the flag is cleared and read back within one step, so nothing on the ground can
        // set it in between.
        resources->RunOnGround([&] {
            AppDevSession* s = resources->GetAppDevSession(std::string(kDevice));
            OTP2PModule* m = s != nullptr ? s->P2PModule() : nullptr;
            if (m != nullptr && !punched)
                m->clear_punched();
            now = m != nullptr && m->punched();
        });
        if (now == punched)
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// (e) runs ahead of (d): once the punch exchange is over, a flag cleared
// for a relay run stays cleared.
void firstFrame(benchmark::State& state, bool punched)
{
    if (g_world == nullptr || !g_world->ready || !punchedPath(punched)) {
        state.SkipWithError(punched ? "no punched path" : "no ready session");
        return;
    }
    std::string play = World::Play("cmd_play_live_video");
    std::string stop = World::Play("cmd_stop_live_video");
    for (auto _ : state) {
        // Repeated in every round, outside the clock, in case the flag was set again since the
        // last one.
        if (!punched)
            punchedPath(false);
        // One byte is enough, so the first frame with a payload ends the wait.
        g_world->handler.Expect(1);
        auto begin = Clock::now();
        g_world->sdk->SendCommAsyncRequest(kDevice, play.c_str());
        if (!g_world->handler.Wait(30s))
            state.SkipWithError("no frame");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        g_world->sdk->SendCommAsyncRequest(kDevice, stop.c_str());
        // Lets the stop take effect; a leftover frame of this play would satisfy the next
        // Expect(1) at once.
        std::this_thread::sleep_for(300ms);
        // Checks after the round that the path is still punched, so a fall back to the relay is
        // reported and not averaged in.
        if (punched && !punchedPath(true))
            state.SkipWithError("punched path lost");
    }
}

void BM_FirstFramePunched(benchmark::State& state) { firstFrame(state, true); }
void BM_FirstFrameRelay(benchmark::State& state) { firstFrame(state, false); }
BENCHMARK(BM_FirstFramePunched)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFrameRelay)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

const uint64_t kRelayVolume = 64ull << 20;

void BM_RelayFrames(benchmark::State& state)
{
    if (g_world == nullptr || !g_world->ready || !punchedPath(false)) {
        state.SkipWithError("no ready session");
        return;
    }
    std::string play = World::Play("cmd_play_live_video");
    std::string stop = World::Play("cmd_stop_live_video");
    double cpu = 0;
    for (auto _ : state) {
        // A punch exchange still under way may set the flag again.
        punchedPath(false);
        g_world->handler.Expect(kRelayVolume);
        double cpu_begin = cpuSeconds();
        auto begin = Clock::now();
        // Taken before the play starts. The relay carries the payload plus its framing, so a
        // growth below the payload volume shows that frames took another way.
        uint64_t relayed = g_world->cloud.relay.Forwarded();
        g_world->sdk->SendCommAsyncRequest(kDevice, play.c_str());
        if (!g_world->handler.Wait(120s))
            state.SkipWithError("frames missing");
        if (g_world->cloud.relay.Forwarded() - relayed < kRelayVolume)
            state.SkipWithError("the frames did not come through the relay");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        // Covers the same span as the clock and leaves out the stop and the pause after it.
        cpu += cpuSeconds() - cpu_begin;
        g_world->sdk->SendCommAsyncRequest(kDevice, stop.c_str());
        std::this_thread::sleep_for(200ms);
    }
    state.SetBytesProcessed(static_cast<int64_t>(kRelayVolume) * state.iterations());
    // The volume is 64 MB of 1048576 bytes, so 0.96 s of CPU over 3 rounds gives 960 / 192 = 5 ms
    // per MB.
    state.counters["cpu_ms_per_MB"] = cpu * 1000 / (static_cast<double>(kRelayVolume) / 1048576 * state.iterations());
}
BENCHMARK(BM_RelayFrames)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PlainTcpRelay(benchmark::State& state)
{
    const Stream& s = tcpStream();
    std::vector<char> buffer(65536);
    double cpu = 0;
    for (auto _ : state) {
        TcpSender sender(s, false);
        // The relay: accepts the receiver, connects to the sender, copies.
        int listener = socket(AF_INET, SOCK_STREAM, 0);
        struct sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(0x7F000001);
        bind(listener, reinterpret_cast<struct sockaddr*>(&at), sizeof at);
        listen(listener, 1);
        socklen_t length = sizeof at;
        getsockname(listener, reinterpret_cast<struct sockaddr*>(&at), &length);
        // Captures the listener and the sender by reference, so it is joined before either of them
        // goes.
        std::thread relay([&] {
            int in = accept(listener, nullptr, nullptr);
            int out = socket(AF_INET, SOCK_STREAM, 0);
            struct sockaddr_in to = {};
            to.sin_family = AF_INET;
            to.sin_port = htons(sender.port);
            to.sin_addr.s_addr = htonl(0x7F000001);
            connect(out, reinterpret_cast<struct sockaddr*>(&to), sizeof to);
            std::vector<char> copy(65536);
            ssize_t n;
            // Ends when the sender closes. Closing in afterwards passes that end on to the
            // receiver, whose own loop stops on it.
            while ((n = recv(out, copy.data(), copy.size(), 0)) > 0)
                send(in, copy.data(), static_cast<size_t>(n), MSG_NOSIGNAL);
            close(out);
            close(in);
        });
        double cpu_begin = cpuSeconds();
        auto begin = Clock::now();
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        // After getsockname, at holds the port the system chose, so it serves as the address to
        // connect to.
        connect(fd, reinterpret_cast<struct sockaddr*>(&at), sizeof at);
        uint64_t got = 0;
        ssize_t n;
        while ((n = recv(fd, buffer.data(), buffer.size(), 0)) > 0)
            got += static_cast<uint64_t>(n);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        cpu += cpuSeconds() - cpu_begin;
        close(fd);
        relay.join();
        close(listener);
        if (got != s.wire)
            state.SkipWithError("bytes missing");
    }
    state.SetBytesProcessed(static_cast<int64_t>(s.wire) * state.iterations());
    state.counters["cpu_ms_per_MB"] = cpu * 1000 / (static_cast<double>(s.wire) / 1048576 * state.iterations());
}
BENCHMARK(BM_PlainTcpRelay)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// (f) ---------------------------------------------------------------------

const int kStreams = 64;

void BM_RelayStreams64(benchmark::State& state)
{
    if (g_world == nullptr || !g_world->ready || !g_world->streams_device) {
        state.SkipWithError("no ready session");
        return;
    }
    std::string command = World::Command(kStreamsDevice);
    bool ready = false;
    // World only waited for a session with the first device, so this one is brought up here in the
    // same way.
    for (int i = 0; i < 500 && !ready; ++i) {
        ready = g_world->sdk->SendCommAsyncRequest(kStreamsDevice, command.c_str()) == 0;
        std::this_thread::sleep_for(20ms);
    }
    if (!ready) {
        state.SkipWithError("no session for the streams device");
        return;
    }
    double seconds = 0;
    LatencyLog::Run total;
    for (auto _ : state) {
        for (int c = 1; c <= kStreams; ++c) {
            std::string play = World::Play("cmd_play_live_video", kStreamsDevice, c);
            g_world->sdk->SendCommAsyncRequest(kStreamsDevice, play.c_str());
            // 1000000 / 64 = 15625 us between two starts, so the 64 key frames spread over one
            // second.
            std::this_thread::sleep_for(std::chrono::microseconds(1000000 / kStreams));
        }
        // Past every stream's first key frame and the relay set-up.
        std::this_thread::sleep_for(2s);
        g_world->handler.latency.Start();
        auto begin = Clock::now();
        // In 5 s the 64 streams should bring about 64 * 16 * 5 = 5120 frames, 320 of them key
        // frames, at 32 MB a second.
        std::this_thread::sleep_for(5s);
        LatencyLog::Run run = g_world->handler.latency.Stop();
        double taken = std::chrono::duration<double>(Clock::now() - begin).count();
        state.SetIterationTime(taken);
        seconds += taken;
        for (int c = 1; c <= kStreams; ++c) {
            std::string stop = World::Play("cmd_stop_live_video", kStreamsDevice, c);
            g_world->sdk->SendCommAsyncRequest(kStreamsDevice, stop.c_str());
        }
        std::this_thread::sleep_for(500ms);
        // Tested per round, because a silent stream would otherwise only make the latencies look
        // better.
        if (run.channels != ~0ull)
            state.SkipWithError("a stream delivered nothing");
        total.bytes += run.bytes;
        total.all.insert(total.all.end(), run.all.begin(), run.all.end());
        total.key.insert(total.key.end(), run.key.begin(), run.key.end());
    }
    if (total.all.empty() || total.key.empty()) {
        state.SkipWithError("no frames");
        return;
    }
    // Stop sorted each run on its own, but runs joined end to end are no longer in order.
    std::sort(total.all.begin(), total.all.end());
    std::sort(total.key.begin(), total.key.end());
    // Takes the value at the truncated index: for 5120 values q = 0.99 gives 5067, and q = 1 the
    // last. It needs a sorted vector that is not empty, which the check above ensures.
    auto ms = [](const std::vector<uint64_t>& v, double q) {
        return static_cast<double>(v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))]) / 1e6;
    };
    state.counters["p50_ms"] = ms(total.all, 0.50);
    state.counters["p99_ms"] = ms(total.all, 0.99);
    state.counters["max_ms"] = ms(total.all, 1.0);
    state.counters["key_p50_ms"] = ms(total.key, 0.50);
    state.counters["key_p99_ms"] = ms(total.key, 0.99);
    state.counters["frames"] = static_cast<double>(total.all.size());
    // Here a MB is 1000000 bytes, unlike the 1048576 used for cpu_ms_per_MB.
    state.counters["MB_per_s"] = static_cast<double>(total.bytes) / 1e6 / seconds;
}
// The time reported is just the length of the window; the findings are in the counters.
BENCHMARK(BM_RelayStreams64)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Written out instead of BENCHMARK_MAIN so that the world is built after the options are read and
// torn down before the library shuts down.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    g_world = new World();
    benchmark::RunSpecifiedBenchmarks();
    delete g_world;
    benchmark::Shutdown();
    return 0;
}
