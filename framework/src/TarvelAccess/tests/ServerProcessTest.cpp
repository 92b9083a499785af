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

using Clock = std::chrono::steady_clock;

struct Answers {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<int, int>> results;
    std::vector<Clock::time_point> times;
    std::vector<__tagQdChannelParam> channels;
    static int Callback(__tagQdDeviceOperResult result, __tagQdCallbackData* data, void* user)
    {
        auto* self = static_cast<Answers*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->results.emplace_back(result.result, result.requestType);
        self->times.push_back(Clock::now());
        if (result.result == 0 && data != nullptr && data->records2 != nullptr) {
            auto* channels = static_cast<__tagQdChannelParam*>(data->records2);
            self->channels.assign(channels, channels + data->count2);
        }
        self->changed.notify_all();
        return 0;
    }
    bool Wait(size_t count, int ms)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return results.size() >= count; });
    }
};

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

// A frozen server keeps the connection open but answers nothing: the live
// start fails after its 25 s, pending requests expire by their kind, and the
// silence is noticed after three heartbeat periods.
TEST(ServerProcessTest, FrozenServerStartFailsRequestsExpireSilenceIsNoticed)
{
    testing_support::ScratchDatabase database;
    ASSERT_TRUE(database.ready());
    devicesim::DeviceSim device;
    device.Settings().syntheticFrameSize = 3000;
    ASSERT_TRUE(device.Start());
    ServerProcess server;
    ASSERT_TRUE(server.Start(database, device.Port())) << server.Output();

    const std::string key = "PROCESS-FROZEN";
    zul_host::EventLog events;
    TarvelImplment engine;
    ASSERT_EQ(engine.Connect("127.0.0.1", server.Port(), key, QD_VENDER_QUENDRA), 0);
    engine.SetEventCallback(zul_host::EventLog::Callback, &events);
    ASSERT_EQ(engine.Login("admin", server.Password()), 7);
    Answers listed;
    ASSERT_EQ(engine.GetDevice(6, key, Answers::Callback, &listed), 0);
    ASSERT_TRUE(listed.Wait(1, 10000));
    ASSERT_FALSE(listed.channels.empty());
    zul_host::ChannelContext channel = zul_host::channelContext(listed.channels[0]);

    ASSERT_EQ(server.Signal(SIGSTOP), 0);
    Clock::time_point frozen = Clock::now();
    zul_host::DataLog data;
    ASSERT_EQ(engine.RealPlayStart(channel.get(), zul_host::DataLog::Callback, &data), 0);
    Answers pending;
    ASSERT_EQ(engine.GetDevice(6, key, Answers::Callback, &pending), 0);

    // Silence counts from the last packet, at most one heartbeat before the
    // freeze.
    ASSERT_TRUE(events.WaitFor(qd::plugin_event::DeviceOffline, 30000));
    double silent = SecondsSince(frozen);
    EXPECT_GE(silent, 13.0);
    EXPECT_LE(silent, 24.0);
    ASSERT_TRUE(events.WaitFor(qd::plugin_event::StreamFailed, 15000));
    double failed = SecondsSince(frozen);
    EXPECT_GE(failed, 24.0);
    EXPECT_LE(failed, 29.0);
    ASSERT_TRUE(pending.Wait(1, 15000));
    EXPECT_EQ(pending.results[0], std::make_pair(-1, 6));
    double expired = std::chrono::duration<double>(pending.times[0] - frozen).count();
    EXPECT_GE(expired, 29.0);
    EXPECT_LE(expired, 34.0);

    EXPECT_EQ(events.Count(qd::plugin_event::DeviceOffline), 1);
    EXPECT_EQ(events.Count(qd::plugin_event::StreamFailed), 1);
    EXPECT_EQ(events.Count(qd::plugin_event::StreamStarted), 0);
    EXPECT_TRUE(data.Entries().empty());
    engine.RealPlayStop();
    engine.StopEvent();
    engine.DisConnect();
}
