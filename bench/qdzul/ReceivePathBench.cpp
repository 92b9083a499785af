// The channel's receive path: framing of many small packets through the
// feed entry, and a live stream from the simulated device into a counting
// sink beside a plain recv loop reading the same bytes on loopback.
#include <CNetAccess.h>
#include <CRealPlay.h>
#include <DeviceSim.h>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace netaccess_zul;

namespace {

// Measures how fast received bytes become frames at a sink that only counts them. One benchmark
// hands a prepared buffer to the channel's ProcessData with no socket of its own; the next runs
// CRealPlay against a fresh DeviceSim until the frame counter reaches kLiveFrames; the last reads
// the same stream with bare recv calls for comparison. The counters are atomic because the
// benchmark thread polls them while the live channel delivers.
class CountingSink : public IAccessEvent {
public:
    int ProcessData(short, char*, int length, _QD_STREAM_INFO*) override
    {
        bytes.fetch_add(static_cast<uint64_t>(length), std::memory_order_relaxed);
        frames.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    int MessageNotify(int, short, void*) override { return 0; }
    std::atomic<uint64_t> bytes{0};
    std::atomic<uint64_t> frames{0};
};

class FeedChannel : public CNetAccess {
public:
    using CNetAccess::CNetAccess;
    // StopThread is called here, while the overrides below still exist; once the base destructor
    // runs, a virtual call no longer reaches them.
    ~FeedChannel() override { StopThread(); }
    void Repetition() override { Ide(10); }
    int ProcessCMD(ARG_CMD*, char*) override { return 0; }
};

// 10,000 media packets filling almost 2 MiB.
std::vector<char> smallPackets()
{
    const int packets = 10000;
    // The division rounds down, so the packets together never exceed the reassembly buffer. With a
    // 2 MiB buffer it gives 209 bytes a packet, header included, and 2,090,000 in all.
    const uint32_t payload = (kReassemblyBufferSize / packets) - kPacketHeaderSize;
    std::vector<char> bytes;
    bytes.reserve(static_cast<size_t>(packets) * (payload + kPacketHeaderSize));
    for (int i = 0; i < packets; ++i) {
        ARG_STREAM header;
        std::memset(&header, 0, sizeof(header));
        header.kind = kKindMedia;
        // The payload length sits above the low six bits, which hold 1: a payload of 100 would
        // give 6401.
        header.frameWord = 1u | (payload << 6);
        const char* raw = reinterpret_cast<const char*>(&header);
        bytes.insert(bytes.end(), raw, raw + sizeof(header));
        bytes.insert(bytes.end(), payload, 'x');
    }
    return bytes;
}

void BM_FeedSmallPackets(benchmark::State& state)
{
    std::vector<char> bytes = smallPackets();
    CountingSink sink;
    FeedChannel channel(&sink);
    for (auto _ : state)
        channel.ProcessData(bytes.data(), static_cast<int>(bytes.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    // The 10000 repeats the packet count in smallPackets(); change both together.
    state.counters["packets/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 10000,
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FeedSmallPackets)->Unit(benchmark::kMillisecond);

constexpr int kLiveFrames = 20000;

const devicesim::H264Clip* benchClip()
{
    static devicesim::H264Clip clip;
    // The clip is loaded on the first call only. A failed load is remembered too, and each later
    // call returns null.
    static bool loaded = clip.Load(WARDEX_BENCH_CLIP);
    return loaded ? &clip : nullptr;
}

devicesim::DeviceSettings liveSettings()
{
    devicesim::DeviceSettings settings;
    settings.liveFps = 0;
    settings.liveFrames = kLiveFrames;
    return settings;
}

void BM_LiveIntoCountingSink(benchmark::State& state)
{
    uint64_t total = 0;
    const devicesim::H264Clip* clip = benchClip();
    for (auto _ : state) {
        devicesim::DeviceSim device(liveSettings());
        // The || stops at a null clip, and the comma operator sets the clip before Start runs.
        if (clip == nullptr || (device.SetClip(*clip), !device.Start())) {
            state.SkipWithError("no clip or no device");
            return;
        }
        CountingSink sink;
        // Declared after the sink, so the channel is destroyed first and its sink pointer stays
        // valid.
        CRealPlay live(&sink);
        _QD_CLIENTINFO record;
        std::memset(&record, 0, sizeof(record));
        std::strcpy(record.address, "127.0.0.1");
        record.port = device.Port();
        live.StartRealPlay(&record);
        // The frame count is the loop's only end condition, so the device must be set to send at
        // least kLiveFrames.
        while (sink.frames.load() < static_cast<uint64_t>(kLiveFrames))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        live.CloseRealPlay();
        // One header per frame is added to the media bytes, to match the plain loop, which counts
        // whatever recv returns.
        total += device.MediaBytesSent() + static_cast<uint64_t>(kLiveFrames) * kPacketHeaderSize;
        state.PauseTiming();
        device.Stop();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(total));
}
BENCHMARK(BM_LiveIntoCountingSink)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainRecvLoop(benchmark::State& state)
{
    uint64_t total = 0;
    std::vector<char> buffer(kReassemblyBufferSize);
    const devicesim::H264Clip* clip = benchClip();
    if (clip == nullptr) {
        state.SkipWithError("no clip");
        return;
    }
    // The same bytes: the device's description and frames.
    uint64_t media = 0;
    // Frames cycle through the clip's units: with 3 units, frames 0 to 4 take units 0, 1, 2, 0, 1.
    for (int i = 0; i < kLiveFrames; ++i)
        media += clip->Units()[static_cast<size_t>(i) % clip->Units().size()].bytes.size();
    for (auto _ : state) {
        devicesim::DeviceSim device(liveSettings());
        device.SetClip(*clip);
        if (!device.Start()) {
            state.SkipWithError("no device");
            return;
        }
        // The loop below stops at this total; if it were larger than what the device sends, recv
        // would wait for more until the connection ends.
        const uint64_t expected = media + static_cast<uint64_t>(kLiveFrames) * kPacketHeaderSize + 32 + 64;
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(device.Port());
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        // The header announces 4 bytes of payload; the zeroed request array supplies them behind
        // the copied header.
        ARG_CMD header = MakeCommandHeader(kCmdLiveStream, false, kNoSession, 4, 1);
        char request[36] = {};
        std::memcpy(request, &header, sizeof(header));
        ::send(fd, request, sizeof(request), MSG_NOSIGNAL);
        uint64_t received = 0;
        while (received < expected) {
            ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
            // Zero is a closed connection and a negative value an error; both end the pass with
            // the bytes received so far.
            if (n <= 0)
                break;
            received += static_cast<uint64_t>(n);
        }
        ::close(fd);
        total += received;
        state.PauseTiming();
        device.Stop();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(total));
}
BENCHMARK(BM_PlainRecvLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
