// The channels against a wall clock that steps, a link taken down by its
// owner, hosts that ask for the channel's state at its events, and searches
// started as an earlier wait runs out.
#include "RecordingSink.h"

#include <CLoginAccess.h>
#include <CPlayBack.h>
#include <CRealPlay.h>
#include <CSearchDevice.h>
#include <DeviceSim.h>
#include <SearchResponder.h>
#include <TestPaths.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace netaccess_zul;
using devicesim::DeviceSim;
using qdzul_test::RecordingSink;
using Clock = std::chrono::steady_clock;

namespace {

// Seconds added to the calendar clock of the whole program.
std::atomic<long long> g_wallClockStep{0};

}  // namespace

// Replaces the C library's calendar clock for this program (the library's
// calls resolve to the program's definition first), so a test can set the
// wall clock back or forward as an administrator or a time service does.
extern "C" time_t time(time_t* out)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const time_t value = static_cast<time_t>(now.tv_sec + g_wallClockStep.load());
    if (out != nullptr)
        *out = value;
    return value;
}

namespace {

struct WallClockStep {
    explicit WallClockStep(long long seconds) { g_wallClockStep.store(seconds); }
    ~WallClockStep() { g_wallClockStep.store(0); }
};

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < until) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

class ChannelState : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(clip.Load(testing_support::workDir() + "/media/clip_480p.h264"));
        std::memset(&record, 0, sizeof(record));
        std::strcpy(record.address, "127.0.0.1");
        std::strcpy(record.userName, "admin");
        std::strcpy(record.password, "123456");
        std::memset(&file, 0, sizeof(file));
        file.fileNumber = 77;
        file.startTime = 1700000000;
        file.stopTime = 1700000600;
    }

    // Starts a device with the settings given so far.
    void Start(DeviceSim& device)
    {
        device.SetClip(clip);
        ASSERT_TRUE(device.Start());
        record.port = device.Port();
    }

    devicesim::H264Clip clip;
    DeviceSim device;
    _QD_CLIENTINFO record;
    QD_PLAYBACK_FILE_INFO file;
};

}  // namespace

// A live stream receiving 25 frames a second is not silent, whichever way
// the wall clock steps, and the owner's check every 10 ms says so.
TEST_F(ChannelState, LiveStreamStaysAliveWhenTheWallClockSteps)
{
    Start(device);
    for (long long step : {-1LL, -5LL, 15LL}) {
        SCOPED_TRACE(step);
        RecordingSink sink;
        CRealPlay live(&sink);
        ASSERT_EQ(live.StartRealPlay(&record), 0);
        ASSERT_TRUE(sink.WaitEvent(kEventStreamRunning, 60000));
        ASSERT_TRUE(sink.WaitFrames(5, 3000));
        {
            WallClockStep stepped(step);
            for (int tick = 0; tick < 40; ++tick) {
                live.CheckNodataTimeout();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        EXPECT_EQ(sink.CountEvents(kEventDisconnected), 0);
        live.CloseRealPlay();
    }
}

// An idle command channel (nothing for a few seconds after login) is not
// silent either when the clock was set back.
TEST_F(ChannelState, IdleCommandChannelStaysAliveWhenTheWallClockIsSetBack)
{
    Start(device);
    RecordingSink sink;
    CLoginAccess channel(&sink);
    ASSERT_EQ(channel.Login(&record), 0);
    {
        WallClockStep stepped(-5);
        // Longer than the 3 s receive time-out, after which the step looks
        // at the no-data time.
        std::this_thread::sleep_for(std::chrono::milliseconds(3600));
    }
    EXPECT_EQ(sink.CountEvents(kEventDisconnected), 0);
    EXPECT_TRUE(channel.IsRunning());
    channel.Logout();
}

// The owner takes the link down while the receive thread waits in a
// receive: the thread wakes, reports the end once and ends, instead of
// reading "no data" from a stale errno and spinning.
TEST_F(ChannelState, DisconnectEndsTheReceiveLoopWithOneEndEvent)
{
    device.Settings().playbackFps = 2;
    device.Settings().playbackFrames = 1000;
    Start(device);
    struct Case {
        const char* what;
        int endEvent;
    } cases[] = {{"live", kEventDisconnected}, {"playback", kEventPlaybackEnded}, {"download", kEventDownloadEnded}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSink sink;
        std::unique_ptr<CRealPlay> channel;
        if (std::strcmp(c.what, "live") == 0) {
            channel = std::make_unique<CRealPlay>(&sink);
            ASSERT_EQ(channel->StartRealPlay(&record), 0);
        } else {
            auto playback = std::make_unique<CPlayBack>(&sink);
            if (std::strcmp(c.what, "download") == 0)
                playback->SetDownloadType(true);
            ASSERT_EQ(playback->StartPlayBack(&record, &file), 0);
            if (std::strcmp(c.what, "playback") == 0) {
                EXPECT_EQ(playback->PlayBackPause(1), 0);
            }
            channel = std::move(playback);
        }
        ASSERT_TRUE(sink.WaitEvent(kEventStreamRunning, 60000));
        ASSERT_TRUE(channel->IsRunning());
        // Nothing more comes (a paused playback): the thread sits in a
        // receive that would wait out its time-out.
        device.InjectFault(devicesim::Fault::Silent);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(channel->DisConnect(), 0);
        EXPECT_TRUE(sink.WaitEvent(c.endEvent, 60000));
        EXPECT_TRUE(waitUntil([&] { return !channel->IsRunning(); }, 2000)) << "the receive loop goes on";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(sink.CountEvents(c.endEvent), 1);
        EXPECT_EQ(channel->ProcessData(), -1) << "a receive without a socket fails";
        channel->CloseRealPlay();
        device.InjectFault(devicesim::Fault::Resume);
    }
}

namespace {

// Answers every event with what the channel says of itself at that moment.
class AskingSink : public RecordingSink {
public:
    std::function<bool()> running;
    std::vector<std::pair<int, bool>> seen;

    int MessageNotify(int type, short index, void* data) override
    {
        {
            std::lock_guard<std::mutex> lock(m_seenMutex);
            seen.push_back({type, running ? running() : false});
        }
        return RecordingSink::MessageNotify(type, index, data);
    }

    bool StateAt(int type, bool& state)
    {
        std::lock_guard<std::mutex> lock(m_seenMutex);
        for (const auto& entry : seen) {
            if (entry.first == type) {
                state = entry.second;
                return true;
            }
        }
        return false;
    }

private:
    std::mutex m_seenMutex;
};

}  // namespace

// The state an event reports is already the channel's when the host hears
// of it: running at "stream running", not running at "refused" and "lost".
TEST_F(ChannelState, EveryEventFindsTheChannelInTheStateItReports)
{
    Start(device);
    {
        AskingSink sink;
        CRealPlay live(&sink);
        sink.running = [&] { return live.IsStreamRunning(); };
        ASSERT_EQ(live.StartRealPlay(&record), 0);
        ASSERT_TRUE(sink.WaitEvent(kEventStreamRunning, 60000));
        bool running = false;
        ASSERT_TRUE(sink.StateAt(kEventStreamRunning, running));
        EXPECT_TRUE(running) << "asked at stream running";
        device.InjectFault(devicesim::Fault::DropAll);
        ASSERT_TRUE(sink.WaitEvent(kEventDisconnected, 60000));
        ASSERT_TRUE(sink.StateAt(kEventDisconnected, running));
        EXPECT_FALSE(running) << "asked at the lost link";
        live.CloseRealPlay();
    }
    DeviceSim refusing;
    refusing.Settings().liveStatus = 3;
    Start(refusing);
    AskingSink refused;
    CRealPlay live(&refused);
    refused.running = [&] { return live.IsStreamRunning(); };
    ASSERT_EQ(live.StartRealPlay(&record), 0);
    ASSERT_TRUE(refused.WaitEvent(kEventStreamRefused, 60000));
    bool running = true;
    ASSERT_TRUE(refused.StateAt(kEventStreamRefused, running));
    EXPECT_FALSE(running);
    live.CloseRealPlay();
}

namespace {

// A device that answers a search request only after a pause, as devices on a
// busy network do.
class SlowSearchResponder {
public:
    bool Start(std::vector<char> reply, int delayMs)
    {
        m_reply = std::move(reply);
        m_delayMs = delayMs;
        m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            return false;
        socklen_t length = sizeof(address);
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        timeval wake{0, 100000};
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &wake, sizeof(wake));
        m_thread = std::thread([this] { Loop(); });
        return true;
    }
    ~SlowSearchResponder()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_socket >= 0)
            ::close(m_socket);
    }
    uint16_t Port() const { return m_port; }

private:
    void Loop()
    {
        while (!m_stop) {
            char request[CSearchDevice::kRequestSize];
            sockaddr_in from{};
            socklen_t length = sizeof(from);
            ssize_t got = ::recvfrom(m_socket, request, sizeof(request), 0, reinterpret_cast<sockaddr*>(&from),
                                     &length);
            if (got <= 0)
                continue;
            std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs));
            ::sendto(m_socket, m_reply.data(), m_reply.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
        }
    }

    std::vector<char> m_reply;
    int m_delayMs = 0;
    int m_socket = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct SearchCollector {
    std::mutex mutex;
    std::condition_variable changed;
    int replies = 0;
    int ends = 0;
    int repliesAtEnd = -1;

    static int OnReply(DSC_SEARCH_RESPONSE_INFO* reply, void* user)
    {
        auto* self = static_cast<SearchCollector*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        if (reply == nullptr) {
            ++self->ends;
            self->repliesAtEnd = self->replies;
        } else {
            ++self->replies;
        }
        self->changed.notify_all();
        return 0;
    }
};

}  // namespace

// The first search hears nothing; a second one starts 100 ms before that
// wait runs out, and its device answers 300 ms later: the second caller gets
// the reply before its end record, which comes a full wait after the reply.
TEST(SearchRestart, ANewRunWaitsItsOwnTimeForReplies)
{
    SlowSearchResponder responder;
    ASSERT_TRUE(responder.Start(devicesim::SearchResponder::MakeReply(devicesim::SearchIdentity{}), 300));
    CSearchDevice search;
    // The first run goes to a port nobody answers on.
    search.SetTarget("127.0.0.1", 9);
    SearchCollector first;
    const auto started = Clock::now();
    ASSERT_TRUE(search.start(&SearchCollector::OnReply, &first));
    std::this_thread::sleep_until(started + std::chrono::milliseconds(6000));
    search.SetTarget("127.0.0.1", responder.Port());
    SearchCollector second;
    ASSERT_TRUE(search.start(&SearchCollector::OnReply, &second));
    std::unique_lock<std::mutex> lock(second.mutex);
    ASSERT_TRUE(second.changed.wait_for(lock, std::chrono::seconds(10), [&] { return second.ends > 0; }));
    EXPECT_EQ(second.repliesAtEnd, 1) << "the end record came before the reply";
    EXPECT_EQ(second.ends, 1);
    EXPECT_EQ(first.ends, 0) << "one run, one end record, to its last caller";
}
