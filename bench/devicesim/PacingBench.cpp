// Pacing of live streams: 16 channels of 1080p at 25 fps, each picture
// followed by 40 ms of A-law sound, for 60 s (WARDEX_DEVICESIM_BENCH_SECONDS
// says otherwise), read by one thread per stream on loopback. Each picture's
// lateness is its arrival against its media time stamp, taking the stream's
// earliest arrival as on time: p50, p99 and max over all pictures, in µs.
// Beside it the reference: a bare loop per stream that sends the same bytes
// at the same due times with sleep_until.
#include <ClipMaker.h>
#include <DeviceSim.h>
#include <H264Clip.h>
#include <ToneSource.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kChannels = 16;
constexpr int kFrameMs = 40;
// Both directions use this 32-byte header, its fields copied in host byte order: kind at 0, a flag
// and length word at 4, and at 16 either the media time stamp or an item count, depending on the
// kind.
constexpr int kHeader = 32;

// Unset, non-numeric, zero or negative values all fall back to 60, since atoi gives 0 for text.
int seconds()
{
    const char* value = std::getenv("WARDEX_DEVICESIM_BENCH_SECONDS");
    int n = value != nullptr ? std::atoi(value) : 0;
    return n > 0 ? n : 60;
}

// One clip per channel, or an empty vector when making or loading a single one fails; callers test
// for empty and skip the benchmark.
std::vector<devicesim::H264Clip> loadClips()
{
    std::vector<devicesim::H264Clip> clips(kChannels);
    if (!devicesim::ClipMaker::MakeMissing(DEVICESIM_BENCH_CLIPS, kChannels, false))
        return {};
    for (int c = 0; c < kChannels; ++c) {
        std::string path = std::string(DEVICESIM_BENCH_CLIPS) + "/" + devicesim::ClipMaker::ClipName(c, 0);
        if (!clips[static_cast<size_t>(c)].Load(path))
            return {};
    }
    return clips;
}

// Takes the port in host byte order. The caller owns the returned socket; -1 means the connection
// failed.
int connectTo(uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// recv may hand over less than asked, so this loops until size bytes are in. False means the peer
// closed, an error, or the receive timeout; bytes already taken are then lost, so the stream can't
// be read on from there.
bool readExact(int fd, char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::recv(fd, data + done, size - done, 0);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads packets until the end time; the lateness of every picture, in µs.
std::vector<int64_t> readStream(int fd, Clock::time_point end)
{
    std::vector<std::pair<Clock::time_point, uint32_t>> pictures;
    std::vector<char> header(kHeader);
    std::vector<char> body;
    // A 200 ms receive timeout keeps a silent stream from blocking its thread past the end time.
    // It also ends the reading early if nothing comes for that long.
    timeval wait{0, 200000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    while (Clock::now() < end && readExact(fd, header.data(), header.size())) {
        // Taken once the header is in and before the body is read, so the time to receive a large
        // picture doesn't count as lateness.
        Clock::time_point arrival = Clock::now();
        uint16_t kind = 0;
        std::memcpy(&kind, header.data(), 2);
        size_t length = 0;
        uint32_t word = 0;
        std::memcpy(&word, header.data() + 4, 4);
        // Kind 1 carries its length in 22 bits above the low six: 320 bytes of sound is stored as
        // 320 << 6 = 20480 and shifts back to 320. Other kinds give item size times item count,
        // such as 4 * 1 = 4.
        if (kind == 1) {
            length = (word >> 6) & 0x3FFFFF;
        } else {
            uint32_t size = 0, count = 0;
            std::memcpy(&size, header.data() + 12, 4);
            std::memcpy(&count, header.data() + 16, 4);
            length = static_cast<size_t>(size) * count;
        }
        // The body's content is not used, but it has to be read in full or the next header would
        // start in the middle of it.
        body.resize(length);
        if (!readExact(fd, body.data(), length))
            break;
        uint32_t stamp = 0;
        std::memcpy(&stamp, header.data() + 16, 4);
        // Bit 0 of the word marks a picture. Sound packets share kind 1 but leave the bit clear,
        // so they are read past and not measured.
        if (kind == 1 && (word & 1u) != 0)
            pictures.emplace_back(arrival, stamp);
    }
    std::vector<int64_t> lateness;
    if (pictures.empty())
        return lateness;
    // The earliest arrival against its stamp is on time.
    int64_t offset = INT64_MAX;
    auto base = pictures.front().first;
    for (const auto& p : pictures) {
        int64_t at = std::chrono::duration_cast<std::chrono::microseconds>(p.first - base).count();
        // Stamps are in ms, arrivals in µs since the first picture. With stamps 0, 40, 80 and
        // arrivals 0, 40100, 79900 the differences are 0, 100, -100; the offset becomes -100 and
        // the lateness 100, 200, 0, so no value is negative.
        offset = std::min(offset, at - static_cast<int64_t>(p.second) * 1000);
    }
    for (const auto& p : pictures) {
        int64_t at = std::chrono::duration_cast<std::chrono::microseconds>(p.first - base).count();
        lateness.push_back(at - static_cast<int64_t>(p.second) * 1000 - offset);
    }
    return lateness;
}

// A TCP connection on loopback, as the device's streams have: the reading
// end, with the sending end in sendSide.
int loopbackPair(int& sendSide)
{
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The port is left at 0, so bind picks a free one and getsockname reads back which.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener);
        return -1;
    }
    // The connection completes against the listen backlog, which lets one thread connect first and
    // accept afterwards.
    int readSide = connectTo(ntohs(address.sin_port));
    sendSide = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    return readSide;
}

void report(benchmark::State& state, std::vector<std::vector<int64_t>>& perStream)
{
    std::vector<int64_t> all;
    for (auto& stream : perStream)
        all.insert(all.end(), stream.begin(), stream.end());
    // The percentile lookups and back() below need at least one element.
    if (all.empty()) {
        state.SkipWithError("no pictures arrived");
        return;
    }
    std::sort(all.begin(), all.end());
    state.counters["pictures"] = static_cast<double>(all.size());
    // Nearest-rank lookups in the sorted list: with 24000 pictures (16 streams, 25 fps, 60 s) p50
    // is element 12000 and p99 element 23760.
    state.counters["p50_us"] = static_cast<double>(all[all.size() / 2]);
    state.counters["p99_us"] = static_cast<double>(all[all.size() * 99 / 100]);
    state.counters["max_us"] = static_cast<double>(all.back());
    state.counters["over_40ms"] = static_cast<double>(
        std::count_if(all.begin(), all.end(), [](int64_t us) { return us > kFrameMs * 1000; }));
}

// The result has its full size before the threads start and each writes only its own element, so
// no lock is needed. Joining before the return keeps the captured references valid.
std::vector<std::vector<int64_t>> readAll(const std::vector<int>& sockets, Clock::time_point end)
{
    std::vector<std::vector<int64_t>> perStream(sockets.size());
    std::vector<std::thread> readers;
    for (size_t i = 0; i < sockets.size(); ++i)
        readers.emplace_back([&, i] { perStream[i] = readStream(sockets[i], end); });
    for (auto& reader : readers)
        reader.join();
    return perStream;
}

void DeviceSimLive(benchmark::State& state)
{
    std::vector<devicesim::H264Clip> clips = loadClips();
    if (clips.empty()) {
        state.SkipWithError("no clips (ffmpeg)");
        return;
    }
    for (auto _ : state) {
        devicesim::DeviceSettings settings;
        settings.channels = kChannels;
        settings.sendAudio = true;
        devicesim::DeviceSim device(settings);
        for (int c = 0; c < kChannels; ++c)
            device.SetChannelClip(static_cast<uint8_t>(c), 0, clips[static_cast<size_t>(c)]);
        if (!device.Start()) {
            state.SkipWithError("cannot listen");
            return;
        }
        std::vector<int> sockets;
        for (int c = 0; c < kChannels; ++c) {
            int fd = connectTo(device.Port());
            // The request is 36 bytes: a header whose kind stays 0, then a 4-byte body with the
            // channel in its first byte. Size 4 times count 1 must match that body.
            char request[kHeader + 4] = {};
            uint16_t code = 0x0102;
            uint16_t mark = 0x0101;
            uint32_t size = 4, count = 1;
            std::memcpy(request + 2, &mark, 2);
            std::memcpy(request + 4, &code, 2);
            std::memcpy(request + 12, &size, 4);
            std::memcpy(request + 16, &count, 4);
            request[kHeader] = static_cast<char>(c);
            ::send(fd, request, sizeof(request), MSG_NOSIGNAL);
            sockets.push_back(fd);
        }
        auto perStream = readAll(sockets, Clock::now() + std::chrono::seconds(seconds()));
        for (int fd : sockets)
            ::close(fd);
        device.Stop();
        report(state, perStream);
    }
}

// The same bytes from a loop per stream: picture, then sound, at each due time.
void BarePacedSender(benchmark::State& state)
{
    std::vector<devicesim::H264Clip> clips = loadClips();
    if (clips.empty()) {
        state.SkipWithError("no clips (ffmpeg)");
        return;
    }
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::vector<int> readSides;
        std::vector<std::thread> senders;
        for (int c = 0; c < kChannels; ++c) {
            int sendSide = -1;
            int readSide = loopbackPair(sendSide);
            if (readSide < 0) {
                state.SkipWithError("no loopback connection");
                break;
            }
            readSides.push_back(readSide);
            // The channel and socket are captured by value because they change with each pass of
            // the loop; the stop flag and clips are shared by reference and outlive the threads,
            // which are joined below.
            senders.emplace_back([&, c, fd = sendSide] {
                const auto& units = clips[static_cast<size_t>(c)].Units();
                devicesim::ToneSource tone(1000, 8000, devicesim::AudioLaw::Alaw);
                auto due = Clock::now();
                for (uint64_t i = 0; !stop.load(); ++i) {
                    std::this_thread::sleep_until(due);
                    // The clip repeats when its units run out, while the stamp keeps counting from
                    // i, so media time never jumps back.
                    const auto& unit = units[i % units.size()];
                    std::vector<char> packet(kHeader + unit.bytes.size(), 0);
                    uint16_t kind = 1;
                    // Packs what readStream unpacks: bit 0 for a picture, the length from bit 6. A
                    // 1000-byte unit gives 64001.
                    uint32_t word = 1u | (static_cast<uint32_t>(unit.bytes.size()) << 6);
                    auto stamp = static_cast<uint32_t>(i * kFrameMs);
                    std::memcpy(packet.data(), &kind, 2);
                    std::memcpy(packet.data() + 4, &word, 4);
                    std::memcpy(packet.data() + 16, &stamp, 4);
                    std::memcpy(packet.data() + kHeader, unit.bytes.data(), unit.bytes.size());
                    // 320 samples at 8000 a second last 40 ms, one picture interval; this has to
                    // change along with kFrameMs.
                    std::vector<char> sound = tone.Next(320);
                    std::vector<char> audio(kHeader + sound.size(), 0);
                    uint32_t audioWord = static_cast<uint32_t>(sound.size()) << 6;
                    std::memcpy(audio.data(), &kind, 2);
                    std::memcpy(audio.data() + 4, &audioWord, 4);
                    std::memcpy(audio.data() + kHeader, sound.data(), sound.size());
                    // MSG_NOSIGNAL turns a closed reading end into an error that ends the loop,
                    // where SIGPIPE would kill the process.
                    if (::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL) < 0 ||
                        ::send(fd, audio.data(), audio.size(), MSG_NOSIGNAL) < 0)
                        break;
                    // Counted from the last due time and not from now, so a late wake-up delays
                    // one picture without shifting all later ones.
                    due += std::chrono::milliseconds(kFrameMs);
                }
                ::close(fd);
            });
        }
        auto perStream = readAll(readSides, Clock::now() + std::chrono::seconds(seconds()));
        // Order matters: the flag stops senders between pictures, and closing the reading ends
        // frees any blocked in send on a full buffer. Joining before the close could wait forever.
        stop.store(true);
        for (int fd : readSides)
            ::close(fd);
        for (auto& sender : senders)
            sender.join();
        report(state, perStream);
    }
}

}  // namespace

// One iteration already lasts the whole reading time. Real time is used because the main thread
// spends it waiting in join, which CPU time would hardly show.
BENCHMARK(DeviceSimLive)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BarePacedSender)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
