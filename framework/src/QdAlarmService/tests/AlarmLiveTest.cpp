// Alarms raised by simulated devices, through the device protocol plug-in,
// into the database and to the host. The plug-in ends an alarm 10 s after
// its last push, so these tests run in real time.
#include "LiveWorld.h"

#include <gtest/gtest.h>

using namespace alarm_test;

namespace {

constexpr auto kLong = std::chrono::seconds(40);

} // namespace

TEST(AlarmLive, AlarmsBecomeOneRowAndTwoHostEventsEach)
{
    LiveWorld world(4.0);
    ASSERT_TRUE(world.DatabaseReady());
    devicesim::DeviceSim& sim = world.AddDevice("dev-1");
    world.Open();
    world.Watch("dev-1", {0, 1});
    const std::string ch0 = LiveWorld::ChannelGuid("dev-1", 0);
    const std::string ch1 = LiveWorld::ChannelGuid("dev-1", 1);
    ASSERT_TRUE(world.StaysOnline(ch0, kLong));
    EXPECT_EQ(world.ShownStatus(ch1), 1) << "one status per watched channel";

    LiveWorld::Raise(sim, 0);
    ASSERT_TRUE(eventually([&] { return world.Alarms(1).size() == 1; }, kLong));
    LiveWorld::Raise(sim, 1);
    LiveWorld::Raise(sim, 0);  // keeps the first one open
    ASSERT_TRUE(eventually([&] { return world.Alarms(0).size() == 2; }, kLong));
    EXPECT_EQ(world.Alarms(1).size(), 2u);
    ASSERT_TRUE(eventually([&] { return world.AllEnded(2); }, kLong));
    ExpectPairedAndStored(world);

    // Deleting a channel with an open alarm closes its row; its next alarm
    // is a new one.
    LiveWorld::Raise(sim, 0);
    ASSERT_TRUE(eventually([&] { return world.Alarms(1).size() == 3; }, kLong));
    const std::string deleted = world.Alarms(1).back().alarmGuid();
    world.WatchChannels("dev-1", {0}, false);
    ASSERT_TRUE(eventually([&] { return world.AllEnded(3); }, kLong));
    // The plug-in keeps a channel's alarm 10 s past its last push whether
    // subscribed or not; a push within that time would only extend it.
    std::this_thread::sleep_for(std::chrono::seconds(11));
    world.WatchChannels("dev-1", {0}, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    LiveWorld::Raise(sim, 0);
    ASSERT_TRUE(eventually([&] { return world.Alarms(1).size() == 4; }, kLong));
    EXPECT_NE(world.Alarms(1).back().alarmGuid(), deleted);

    // A drop: every watched channel is shown offline, and the open alarm closed.
    sim.InjectFault(devicesim::Fault::DropAll);
    ASSERT_TRUE(eventually([&] { return world.ShownStatus(ch0) == 3 && world.ShownStatus(ch1) == 3; }, kLong));
    ASSERT_TRUE(eventually([&] { return world.AllEnded(4); }, kLong));
    // The host's thread may come a pass after the database's; the deleted
    // channel's alarm ends in the database only.
    ASSERT_TRUE(eventually([&] { return world.Alarms(0).size() == 3; }, kLong));
    world.Release();
    ExpectPairedAndStored(world, {deleted});
}

TEST(AlarmLive, DeviceStoppedAndAddedAgainBetweenPassesEndsConnected)
{
    LiveWorld world(1.0);
    ASSERT_TRUE(world.DatabaseReady());
    devicesim::DeviceSim& sim = world.AddDevice("dev-1");
    world.Open();
    world.Watch("dev-1", {0});
    const std::string ch0 = LiveWorld::ChannelGuid("dev-1", 0);
    ASSERT_TRUE(eventually([&] { return world.ShownStatus(ch0) == 1; }, kLong));
    // Both calls come within one pass of the main thread.
    __tagQdDeviceParam device = world.DeviceRecord("dev-1");
    __tagQdChannelParam channel = Channel(ch0, "dev-1", 0);
    world.Service().StopAlarm(&device, 1, &channel, 1);
    world.Service().StartAlarm(&device, 1, &channel, 1);
    world.host.Clear();
    ASSERT_TRUE(world.StaysOnline(ch0, kLong));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    LiveWorld::Raise(sim, 0);
    ASSERT_TRUE(eventually([&] { return world.Alarms(1).size() == 1; }, kLong)) << "subscribed on the new connection";
}
