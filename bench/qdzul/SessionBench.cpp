// The session manager's cost over the bare channels: 16 live streams of
// 25 fps x 40,000-byte frames (8 Mbit/s each) from the simulated device,
// running as a process of its own, into counting callbacks through
// QD_NET_RealPlayStart, beside 16 bare CRealPlay channels into a counting
// sink, and beside 16 threads that only ask for the same streams and read
// their sockets (the floor any client pays). Reported per stream: CPU of this process in % of one core, and the
// latency from the device's send to the callback (median and p99). Then the
// CPU of logged-in sessions that carry no stream.
//
// Each benchmark runs once per repetition over a fixed window; run with
// --benchmark_repetitions=N for a range.
#include <CRealPlay.h>
#include <IAccessEvent.h>
#include <NetProtocol.h>
#include <QDZULAccess.h>

#include <Logsmith/Logsmith.h>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Measures what receiving live streams costs this process, through the exported calls, through
// bare channels and through plain sockets, and then what idle logins cost. The device runs as a
// child process so that its work stays out of the CPU figures, which cover this process alone.
// Each run starts its streams or logins, lets the warm-up pass, and reads CPU and wall time around
// a fixed window. In the first two benchmarks each frame ends in one shared Counter, which must
// outlive the streams that feed it.
extern char** environ;

namespace {

constexpr int kStreams = 16;
constexpr int kFrameSize = 40000;
constexpr int kFps = 25;
constexpr auto kWarmUp = std::chrono::seconds(1);
constexpr auto kWindow = std::chrono::seconds(5);

// The simulated device as a child process.
class DeviceProcess {
public:
    // Spawns the program with its stdout on a pipe and blocks until the first line gives the port.
    // On a false return after the spawn, the destructor still ends the child.
    bool Start(std::vector<std::string> arguments)
    {
        int out[2];
        if (pipe(out) != 0)
            return false;
        std::string program = std::string(WARDEX_BIN_DIR) + "/devicesim";
        // The program name goes in before the pointers are taken: argv points into these strings,
        // so the vector must not change between here and the spawn.
        arguments.insert(arguments.begin(), program);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        int rc = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its copy of the write end. Otherwise fgets would never see end of
        // file if the child exited without printing, and Start would hang.
        close(out[1]);
        if (rc != 0) {
            close(out[0]);
            return false;
        }
        // "devicesim listening on 127.0.0.1:PORT"; kept open while it runs.
        m_output = fdopen(out[0], "r");
        char line[256] = {};
        bool read = m_output != nullptr && std::fgets(line, sizeof(line), m_output) != nullptr;
        // The text after the last colon is the port; atoi stops at the newline. Since line starts
        // zeroed, the search is valid even when nothing was read.
        const char* colon = std::strrchr(line, ':');
        if (!read || colon == nullptr)
            return false;
        m_port = std::atoi(colon + 1);
        return m_port > 0;
    }
    ~DeviceProcess()
    {
        // The wait reaps the child, so repeated runs leave no zombies. The pipe is closed only
        // afterwards, so the child never writes to a pipe without a reader.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_output != nullptr)
            fclose(m_output);
    }
    int Port() const { return m_port; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
    FILE* m_output = nullptr;
};

// The monotonic clock is common to all processes of the machine, so a time stamped by the device
// process can be subtracted from one taken here.
uint64_t monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

// Adds user and system time over all threads of this process; the child's time is not part of
// RUSAGE_SELF.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void raiseDescriptorLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // A process may raise its soft limit up to the hard one without privilege. BM_IdleSessions
    // does this before it opens up to 512 sessions.
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// Counts frames and takes the send-to-callback latency of each while the
// window is open.
class Counter {
public:
    // The first 8 bytes of a frame are read as the sender's time in nanoseconds, copied with
    // memcpy because data need not be aligned. Shorter frames are not counted at all.
    void Frame(const char* data, long length)
    {
        if (length < 8)
            return;
        uint64_t sent = 0;
        std::memcpy(&sent, data, 8);
        uint64_t latency = monotonicNs() - sent;
        frames.fetch_add(1, std::memory_order_relaxed);
        // Tested before the lock, so frames of the warm-up raise the total but neither take the
        // mutex nor enter the percentiles.
        if (!measuring.load(std::memory_order_relaxed))
            return;
        std::lock_guard<std::mutex> lock(mutex);
        latencies.push_back(latency);
    }
    void Report(benchmark::State& state, double cpuSeconds, double wallSeconds)
    {
        // The lock is needed even after the window closes: a Frame call that saw measuring still
        // set may be adding its latency now.
        std::lock_guard<std::mutex> lock(mutex);
        std::sort(latencies.begin(), latencies.end());
        // Takes the sorted entry at q * (n - 1), rounded down. A full window should hold 16 * 25 *
        // 5 = 2000 latencies, so p50 is entry 999 and p99 entry 1979. The empty test comes first
        // because size() - 1 would wrap around.
        auto at = [&](double q) {
            return latencies.empty() ? 0.0
                                     : static_cast<double>(latencies[static_cast<size_t>(q * (latencies.size() - 1))]);
        };
        // With 0.8 CPU seconds over a 5 second window this gives 100 * 0.8 / 5 / 16 = 1 percent of
        // a core per stream.
        state.counters["cpu_per_stream_%"] = 100.0 * cpuSeconds / wallSeconds / kStreams;
        state.counters["latency_p50_us"] = at(0.5) / 1000.0;
        state.counters["latency_p99_us"] = at(0.99) / 1000.0;
        state.counters["frames"] = static_cast<double>(latencies.size());
    }

    std::atomic<uint64_t> frames{0};
    std::atomic<bool> measuring{false};
    std::mutex mutex;
    std::vector<uint64_t> latencies;
};

void onFrame(int, char* data, long length, _QD_STREAM_INFO* info, void* user)
{
    // user is the Counter given to QD_NET_RealPlayStart. Only calls of kind 0 are counted; info is
    // read without a null test.
    if (info->kind == 0)
        static_cast<Counter*>(user)->Frame(data, length);
}

class CountingSink : public netaccess_zul::IAccessEvent {
public:
    explicit CountingSink(Counter& counter) : m_counter(counter) {}
    int ProcessData(short, char* data, int length, _QD_STREAM_INFO*) override
    {
        m_counter.Frame(data, length);
        return 0;
    }
    int MessageNotify(int, short, void*) override { return 0; }

private:
    // Held by reference, so the Counter must outlive the sink; BM_LiveBareChannels declares it
    // first for that reason.
    Counter& m_counter;
};

_QD_CLIENTINFO deviceRecord(int port)
{
    _QD_CLIENTINFO record;
    // Zeroing the record leaves the fields not set below at zero and ends its strings.
    std::memset(&record, 0, sizeof(record));
    std::strcpy(record.address, "127.0.0.1");
    record.port = port;
    std::strcpy(record.userName, "admin");
    std::strcpy(record.password, "123456");
    return record;
}

// Opens the window once the streams run, and reports this process's CPU.
void measure(benchmark::State& state, Counter& counter)
{
    std::this_thread::sleep_for(kWarmUp);
    // CPU time is read just outside the window at both ends, the second time in the call to
    // Report. The latency flag is switched inside that span, so each recorded frame falls within
    // the measured time.
    double cpu = processCpuSeconds();
    auto start = std::chrono::steady_clock::now();
    counter.measuring.store(true);
    std::this_thread::sleep_for(kWindow);
    counter.measuring.store(false);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    counter.Report(state, processCpuSeconds() - cpu, wall);
}

std::vector<std::string> liveArguments()
{
    // Port 0 lets the system pick a free port, which DeviceProcess::Start reads back from the
    // output. 40,000 bytes * 25 frames * 8 bits make the 8 Mbit/s per stream.
    return {"--port", "0", "--frame-size", std::to_string(kFrameSize), "--fps", std::to_string(kFps)};
}

void BM_LiveThroughExports(benchmark::State& state)
{
    for (auto _ : state) {
        // Declared first, so the child is ended last, after the streams and the login are closed.
        DeviceProcess device;
        if (!device.Start(liveArguments())) {
            state.SkipWithError("no devicesim");
            return;
        }
        QD_NET_Startup();
        _QD_CLIENTINFO record = deviceRecord(device.Port());
        int login = QD_NET_Login(&record);
        Counter counter;
        std::vector<int> streams;
        for (int i = 0; i < kStreams; ++i)
            streams.push_back(QD_NET_RealPlayStart(login, &record, &onFrame, &counter));
        measure(state, counter);
        // The streams hold a pointer to counter, so they are stopped before it leaves scope, then
        // the login is closed, and the cleanup comes last.
        for (int stream : streams)
            QD_NET_RealPlayStop(stream);
        QD_NET_Logout(login);
        QD_NET_Cleanup();
    }
}
BENCHMARK(BM_LiveThroughExports)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_LiveBareChannels(benchmark::State& state)
{
    for (auto _ : state) {
        DeviceProcess device;
        if (!device.Start(liveArguments())) {
            state.SkipWithError("no devicesim");
            return;
        }
        Counter counter;
        CountingSink sink(counter);
        _QD_CLIENTINFO record = deviceRecord(device.Port());
        std::vector<std::unique_ptr<netaccess_zul::CRealPlay>> channels;
        for (int i = 0; i < kStreams; ++i) {
            // Each channel lives on the heap, so its address stays the same when the vector grows.
            channels.push_back(std::make_unique<netaccess_zul::CRealPlay>(&sink));
            channels.back()->SetIndexId(i);
            channels.back()->StartRealPlay(&record);
        }
        measure(state, counter);
        // Channels are closed explicitly while the sink and counter they deliver to still exist.
        for (auto& channel : channels)
            channel->CloseRealPlay();
    }
}
BENCHMARK(BM_LiveBareChannels)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// One live stream asked for on a socket of its own and read into a buffer,
// nothing parsed: what reading 8 Mbit/s costs any client.
class BareReader {
public:
    // The thread captures this and bytes, so a started reader must not move and bytes must outlive
    // it. False means that the socket, the connection or the request failed, and no thread was
    // started.
    bool Start(int port, std::atomic<uint64_t>& bytes)
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        if (m_socket < 0)
            return false;
        // recv gives up after 200 ms, so the thread gets back to the m_stop test even on a silent
        // stream; without this the destructor's join could block forever.
        timeval wait{0, 200000};
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            return false;
        netaccess_zul::LIVE_REQUEST request{};
        netaccess_zul::ARG_CMD header =
            netaccess_zul::MakeCommandHeader(netaccess_zul::kCmdLiveStream, false, 0, sizeof(request), 1);
        char packet[sizeof(header) + sizeof(request)];
        std::memcpy(packet, &header, sizeof(header));
        std::memcpy(packet + sizeof(header), &request, sizeof(request));
        // A partial send counts as failure. MSG_NOSIGNAL turns a closed connection into an error
        // return instead of a SIGPIPE that would end the process.
        if (send(m_socket, packet, sizeof(packet), MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof(packet)))
            return false;
        m_thread = std::thread([this, &bytes] {
            std::vector<char> buffer(256 * 1024);
            while (!m_stop.load(std::memory_order_relaxed)) {
                ssize_t got = recv(m_socket, buffer.data(), buffer.size(), 0);
                if (got == 0)
                    return;
                // A negative result, such as the timeout, adds nothing and only leads back to the
                // stop test.
                if (got > 0)
                    bytes.fetch_add(static_cast<uint64_t>(got), std::memory_order_relaxed);
            }
        });
        return true;
    }
    ~BareReader()
    {
        // The order matters: the thread is told to stop, then joined, and only then is the socket
        // closed. Closing earlier could leave recv on a descriptor number that has been given to
        // something else.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_socket >= 0)
            close(m_socket);
    }

private:
    int m_socket = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void BM_LiveBareSocketReaders(benchmark::State& state)
{
    for (auto _ : state) {
        DeviceProcess device;
        if (!device.Start(liveArguments())) {
            state.SkipWithError("no devicesim");
            return;
        }
        // Declared before the readers, so it is destroyed after their threads have been joined.
        std::atomic<uint64_t> bytes{0};
        std::vector<std::unique_ptr<BareReader>> readers;
        for (int i = 0; i < kStreams; ++i) {
            readers.push_back(std::make_unique<BareReader>());
            if (!readers.back()->Start(device.Port(), bytes)) {
                state.SkipWithError("a reader could not ask for its stream");
                return;
            }
        }
        std::this_thread::sleep_for(kWarmUp);
        double cpu = processCpuSeconds();
        uint64_t before = bytes.load();
        auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(kWindow);
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["cpu_per_stream_%"] = 100.0 * (processCpuSeconds() - cpu) / wall / kStreams;
        // 80,000,000 bytes in a 5 second window give 640 Mbit, 128 Mbit/s in all and 8 per stream.
        // A figure well below 8 means that the streams did not keep their rate, and the CPU figure
        // is then not comparable.
        state.counters["Mbit_per_stream"] = static_cast<double>(bytes.load() - before) * 8 / 1e6 / wall / kStreams;
    }
}
BENCHMARK(BM_LiveBareSocketReaders)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Logged-in sessions without streams: heartbeats and the session threads.
void BM_IdleSessions(benchmark::State& state)
{
    raiseDescriptorLimit();
    const int sessions = static_cast<int>(state.range(0));
    for (auto _ : state) {
        DeviceProcess device;
        if (!device.Start({"--port", "0"})) {
            state.SkipWithError("no devicesim");
            return;
        }
        QD_NET_Startup();
        _QD_CLIENTINFO record = deviceRecord(device.Port());
        std::vector<int> logins;
        for (int i = 0; i < sessions; ++i)
            logins.push_back(QD_NET_Login(&record));
        // -1 marks a failed login. The run is flagged but not left, so the sessions that did open
        // are still logged out and the cleanup still runs.
        if (std::count(logins.begin(), logins.end(), -1) > 0)
            state.SkipWithError("a login failed");
        std::this_thread::sleep_for(kWarmUp);
        double cpu = processCpuSeconds();
        auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(kWindow);
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // This is the share of a core for all sessions together; divide by the session count to
        // compare 128 with 512.
        state.counters["cpu_%_of_a_core"] = 100.0 * (processCpuSeconds() - cpu) / wall;
        for (int login : logins)
            QD_NET_Logout(login);
        QD_NET_Cleanup();
    }
}
// One iteration is already a whole warm-up and window, so the library must not choose its own
// count.
BENCHMARK(BM_IdleSessions)->Arg(128)->Arg(512)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // Every reply writes a log line: keep them out of the figures.
    Jw_Set_Log_File("/dev/null", 1 << 30, 1, "");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
