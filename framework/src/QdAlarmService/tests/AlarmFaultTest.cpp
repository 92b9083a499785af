// Faults of the world around the service: devices that drop or go away and
// come back, and a database server restarted while alarms flow.
#include "LiveWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace alarm_test;

namespace {

// An upper bound in real time. It has to cover the plug-in's 10 s alarm end, which the faster
// service clock does not shorten, as well as reconnecting.
constexpr auto kLong = std::chrono::seconds(60);

} // namespace

TEST(AlarmFaults, DeviceComesBackWithItsChannelsSubscribedAgain)
{
    // Each row breaks the device in its own way; the recovery checked afterwards is the same for
    // both.
    struct Row {
        const char* name;
        std::function<void(devicesim::DeviceSim&)> fault;
    };
    const std::vector<Row> rows = {
        {"its connections dropped", [](devicesim::DeviceSim& sim) { sim.InjectFault(devicesim::Fault::DropAll); }},
        // A minute of the service's time, which runs four times faster here.
        {"stopped for a minute, then started on its port",
         [](devicesim::DeviceSim& sim) {
             // The port is read before the stop and reused, because the service goes on connecting
             // to the address it was given at the start.
             const uint16_t port = sim.Port();
             sim.Stop();
             std::this_thread::sleep_for(std::chrono::seconds(60) / 4);
             ASSERT_TRUE(sim.Start(port));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LiveWorld world(4.0);
        ASSERT_TRUE(world.DatabaseReady());
        devicesim::DeviceSim& sim = world.AddDevice("dev-1");
        world.Open();
        world.Watch("dev-1", {0, 1});
        const std::string ch0 = LiveWorld::ChannelGuid("dev-1", 0);
        const std::string ch1 = LiveWorld::ChannelGuid("dev-1", 1);
        ASSERT_TRUE(world.StaysOnline(ch0, kLong));
        LiveWorld::Raise(sim, 0);
        // Taken after the push, so that the wait of 11 s below is never counted from too early a
        // moment.
        const auto raised = std::chrono::steady_clock::now();
        ASSERT_TRUE(eventually([&] { return world.Alarms(1).size() == 1; }, kLong));

        row.fault(sim);
        // The offline status has to be seen first. Checking for online straight away could pass on
        // the state from before the fault.
        ASSERT_TRUE(eventually([&] { return world.ShownStatus(ch0) == 3; }, kLong));
        ASSERT_TRUE(eventually([&] { return world.AllEnded(1); }, kLong)) << "the alarm open at the fault is closed";
        ASSERT_TRUE(world.StaysOnline(ch0, kLong));
        EXPECT_EQ(world.ShownStatus(ch1), 1);
        // The plug-in's own alarm of the first push must have run out, or
        // the next push would only extend it.
        std::this_thread::sleep_until(raised + std::chrono::seconds(11));

        LiveWorld::Raise(sim, 0);
        LiveWorld::Raise(sim, 1);
        // One alarm from before the fault and one from each channel after it make three. A channel
        // that was not subscribed again would leave the count at 2.
        ASSERT_TRUE(eventually([&] { return world.Alarms(1).size() == 3; }, kLong)) << "both channels subscribed again";
        ASSERT_TRUE(eventually([&] { return world.AllEnded(3); }, kLong));
        // The host's thread may come a pass after the database's.
        ASSERT_TRUE(eventually([&] { return world.Alarms(0).size() == 3; }, kLong));
        world.Release();
        ExpectPairedAndStored(world);
    }
}

TEST(AlarmFaults, AlarmsRaisedWhileTheDatabaseRestartsAreStoredOnceInOrder)
{
    // The test restarts its server, so it uses a private one and does not disturb tests that share
    // a database.
    testing_support::PrivateMariaDb database("alarm-restart-db");
    ASSERT_TRUE(database.ready()) << database.log();
    const testing_support::MariaDbSettings& server = database.settings();
    LiveWorld world(4.0, server);
    ASSERT_TRUE(world.DatabaseReady());
    devicesim::DeviceSim& sim = world.AddDevice("dev-1");
    world.Open();
    world.Watch("dev-1", {0, 1, 2});
    ASSERT_TRUE(world.StaysOnline(LiveWorld::ChannelGuid("dev-1", 0), kLong));

    // This alarm is stored before the restart, which shows that the path to the database works and
    // gives the later ones a row to follow.
    LiveWorld::Raise(sim, 2);
    ASSERT_TRUE(eventually([&] { return world.Rows().size() == 1; }, kLong));
    int restarted = -1;
    // The restart runs on its own thread so that alarms can be raised while it is under way. Its
    // result is read only after the join, which makes the plain int safe to share.
    std::thread restart([&] { restarted = database.restart(4); });
    std::this_thread::sleep_for(std::chrono::seconds(2));
    LiveWorld::Raise(sim, 0);
    LiveWorld::Raise(sim, 1);
    restart.join();
    ASSERT_EQ(restarted, 0) << database.log();
    // Used as the failure message of the waits below; the rows are only queried if an assertion
    // fails.
    const auto seen = [&] {
        std::string text = "rows:\n";
        for (const AlarmRow& row : world.Rows())
            text += row.channel + " " + row.guid + " [" + row.begin + ", " + row.end + "]\n";
        text += "host ends: " + std::to_string(world.Alarms(0).size());
        return text;
    };
    ASSERT_TRUE(eventually([&] { return world.Alarms(0).size() == 3; }, kLong)) << seen();
    ASSERT_TRUE(eventually([&] { return world.AllEnded(3); }, kLong)) << seen();
    world.Release();
    ExpectPairedAndStored(world);
}
