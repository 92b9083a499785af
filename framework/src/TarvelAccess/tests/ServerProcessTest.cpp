// The plug-in against the server host running as its own program, started
// as the run script starts it: a seeded scratch database and the simulated
// device, on a free port. Here the server can be frozen with SIGSTOP.
#include "EngineFixture.h"

#include <DeviceSim.h>
#include <ServerProcess.h>

#include <DataLog.h>
#include <EventLog.h>
#include <HostContexts.h>

#include <chrono>
#include <thread>

using namespace netaccess_tarvel;
using wardex_testing::ServerProcess;

namespace {

struct Answers {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<int, int>> results;
    std::vector<__tagQdChannelParam> channels;
    static int Callback(__tagQdDeviceOperResult result, __tagQdCallbackData* data, void* user)
    {
        auto* self = static_cast<Answers*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->results.emplace_back(result.result, result.requestType);
        if (result.result == 0 && data != nullptr && data->records2 != nullptr) {
            auto* channels = static_cast<__tagQdChannelParam*>(data->records2);
            self->channels.assign(channels, channels + data->count2);
        }
        self->changed.notify_all();
        return 0;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return results.size();
    }
    bool Wait(size_t count, int ms)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return results.size() >= count; });
    }
};

} // namespace

// A frozen server keeps the connection open but answers nothing: the
// silence is noticed after three heartbeat periods (21 s), the live start
// fails after its 25 s and the pending request expires after its 30 s, each
// by its own timer: the silence neither fails the stream nor the requests.
// The plug-in's clock is held and set, so the times are exact and the test
// waits for none of them.
TEST(ServerProcessTest, FrozenServerStartFailsRequestsExpireSilenceIsNoticed)
{
    testing_support::ScratchDatabase database;
    ASSERT_TRUE(database.ready());
    devicesim::DeviceSim device;
    device.Settings().syntheticFrameSize = 3000;
    ASSERT_TRUE(device.Start());
    ServerProcess server;
    ASSERT_TRUE(server.Start(database, device.Port())) << server.Output();

    // Held from before the login, so that the last packet received and the
    // requests below all carry this reading.
    const long start = EngineClock::Now();
    EngineClock::Hold(start);
    struct Released {
        ~Released() { EngineClock::Release(); }
    } released;
    const std::string key = "PROCESS-FROZEN";
    zul_host::EventLog events;
    TarvelImplment engine;
    ASSERT_EQ(engine.Connect("127.0.0.1", server.Port(), key, QD_VENDER_QUENDRA), 0);
    engine.SetEventCallback(zul_host::EventLog::Callback, &events);
    ASSERT_EQ(engine.Login("admin", server.Password()), 7);
    Answers listed;
    ASSERT_EQ(engine.GetDevice(6, key, Answers::Callback, &listed), 0);
    ASSERT_TRUE(listed.Wait(1, 60000));
    ASSERT_FALSE(listed.channels.empty());
    zul_host::ChannelContext channel = zul_host::channelContext(listed.channels[0]);

    ASSERT_EQ(server.Signal(SIGSTOP), 0);
    zul_host::DataLog data;
    ASSERT_EQ(engine.RealPlayStart(channel.get(), zul_host::DataLog::Callback, &data), 0);
    Answers pending;
    ASSERT_EQ(engine.GetDevice(6, key, Answers::Callback, &pending), 0);

    // Each reading is held long enough for the receive loop to pass it
    // several times; a timer that is not due stays quiet there.
    auto at = [&](long seconds) {
        EngineClock::Hold(start + seconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    at(20);
    EXPECT_EQ(events.Count(qd::plugin_event::DeviceOffline), 0) << "silence before three heartbeats";
    at(21);
    ASSERT_TRUE(events.WaitFor(qd::plugin_event::DeviceOffline, 60000));
    EXPECT_EQ(events.Count(qd::plugin_event::StreamFailed), 0) << "the silence failed the stream";
    EXPECT_EQ(pending.Count(), 0u) << "the silence ended the request";
    at(25);
    EXPECT_EQ(events.Count(qd::plugin_event::StreamFailed), 0) << "failed at 25 s, not after";
    at(26);
    ASSERT_TRUE(events.WaitFor(qd::plugin_event::StreamFailed, 60000));
    at(30);
    EXPECT_EQ(pending.Count(), 0u) << "expired at 30 s, not after";
    at(31);
    ASSERT_TRUE(pending.Wait(1, 60000));
    EXPECT_EQ(pending.results[0], std::make_pair(-1, 6));

    EXPECT_EQ(events.Count(qd::plugin_event::DeviceOffline), 1);
    EXPECT_EQ(events.Count(qd::plugin_event::StreamFailed), 1);
    EXPECT_EQ(events.Count(qd::plugin_event::StreamStarted), 0);
    EXPECT_TRUE(data.Entries().empty());
    engine.RealPlayStop();
    engine.StopEvent();
    engine.DisConnect();
}
