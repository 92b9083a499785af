// The engine over the client SDK and its test plug-in, pass by pass on a
// clock the test moves: the watch list, the connection of a device with
// its rollbacks, the connection tasks and their timing, and subscription.
#include "AlarmTestSupport.h"

#include "SdkTestSupport.h"

#include <gtest/gtest.h>

using namespace alarm_test;
using alarm_service::CServiceObject;
using sdk_test::PluginCall;
using sdk_test::SdkRun;
using sdk_test::TestRoute;

namespace {

// The calls that make up a connection's life. The subscription calls QdAddEventParam and
// QdDelEventParam are left out on purpose, so exact sequences can be compared whatever the
// channels do; tests ask for those two by name.
const std::vector<std::string> kConnectionEntries = {
    "QdConnectDevice", "QdSetEventCallback", "QdLoginDevice", "QdSetAutoConnect", "QdEvent",
    "QdStartEvent",    "QdStopEvent",        "QdCloseEvent",  "QdLogoutDevice",   "QdDisConnectDevice"};

// Drives the engine by hand: Pass and Deliver each run one step of a worker on the test's own
// thread, and time moves only through m_manual. Only the connection tasks run on other threads, so
// their effects have to be polled for, while the effects of a pass can be checked right after it.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() : m_clock(&m_manual), m_engine(std::make_unique<CServiceObject>(false))
    {
        m_engine->SetEventCallback(&HostLog::Callback, &m_host);
    }

    sdk_test::TestPluginControl& Plugin() { return m_sdk.plugin(TestRoute::Device); }

    // Without an argument this gives the connection calls in the order they were made; with one it
    // gives just that entry, including entries that are not in kConnectionEntries.
    std::vector<std::string> Calls(const std::string& only = "")
    {
        return sdk_test::entries(Plugin().calls(), [&](const PluginCall& c) {
            if (!only.empty())
                return c.entry == only;
            return std::find(kConnectionEntries.begin(), kConnectionEntries.end(), c.entry) != kConnectionEntries.end();
        });
    }
    int Count(const std::string& entry) { return static_cast<int>(Calls(entry).size()); }

    void Pass() { CServiceObject::MainThread(m_engine.get()); }
    // Runs one delivery pass, then returns the whole host log so far, not just what this pass
    // added.
    std::vector<HostEvent> Deliver()
    {
        CServiceObject::EventCallbackThread(m_engine.get());
        return m_host.Events();
    }
    // Counts over the whole log. A status is delivered once per watched channel, so one device
    // going online with two channels counts as 2.
    int Statuses(int status)
    {
        int n = 0;
        for (const HostEvent& e : m_host.Of(302))
            n += e.status.status == status ? 1 : 0;
        return n;
    }
    void Watch(const std::string& device, const std::vector<std::string>& channels)
    {
        __tagQdDeviceParam d = Device(device);
        std::vector<__tagQdChannelParam> c;
        for (size_t i = 0; i < channels.size(); ++i)
            c.push_back(Channel(channels[i], device, static_cast<int>(i)));
        m_engine->StartAlarm(&d, 1, c.data(), static_cast<int>(c.size()));
    }
    void Unwatch(const std::string& device, const std::vector<std::string>& channels, bool del = false)
    {
        __tagQdDeviceParam d = Device(device);
        std::vector<__tagQdChannelParam> c;
        for (const std::string& guid : channels)
            c.push_back(Channel(guid, device));
        if (del)
            m_engine->DelAlarm(&d, 1, c.data(), static_cast<int>(c.size()));
        else
            m_engine->StopAlarm(&d, 1, c.data(), static_cast<int>(c.size()));
    }
    // Both fields are checked because the task sets them on its own thread: status 1 is the
    // connection, task_status 2 says that the task made it.
    bool Connected(const std::string& device)
    {
        return eventually([&] {
            CServiceObject::DeviceState s = m_engine->GetDeviceState(device);
            return s.status == 1 && s.task_status == 2;
        });
    }
    // Watches dev-1 with ch-a and ch-b and connects it.
    void ConnectOne()
    {
        // The order matters: the first pass starts the task, the moved clock lets it make its
        // first attempt, and only a pass after the connection can subscribe the channels.
        Watch("dev-1", {"ch-a", "ch-b"});
        Pass();
        m_manual.Advance(1);
        ASSERT_TRUE(Connected("dev-1"));
        Pass();
        ASSERT_EQ(m_engine->GetChannelStatus("ch-a"), 1);
        ASSERT_EQ(m_engine->GetChannelStatus("ch-b"), 1);
    }

    // Members are destroyed in reverse order, so the engine goes first, while the host log, the
    // SDK and the clock it uses still exist. Keep m_engine last.
    ManualClock m_manual;
    ClockInstall m_clock;
    SdkRun m_sdk;
    HostLog m_host;
    std::unique_ptr<CServiceObject> m_engine;
};

} // namespace

TEST_F(EngineTest, WatchListKeepsTheFirstAndStopsOnlyDevicesLeftWithoutChannels)
{
    __tagQdDeviceParam devices[] = {Device("dev-1"), Device("dev-1"), Device("dev-2")};
    // ch-a is named twice with different devices. The first entry has to win: the later stop that
    // names ch-a under dev-1 finds it only if it was kept with that device.
    __tagQdChannelParam channels[] = {Channel("ch-a", "dev-1"), Channel("ch-a", "dev-2"), Channel("ch-b", "dev-1"),
                                      Channel("ch-x", "dev-none")};
    m_engine->StartAlarm(devices, 3, channels, 4);
    // A count of zero or below must leave the list as it is, even with valid pointers.
    m_engine->StartAlarm(devices, 0, channels, -1);
    EXPECT_TRUE(m_engine->GetDeviceState("dev-1").watched);
    EXPECT_TRUE(m_engine->GetDeviceState("dev-2").watched);
    EXPECT_EQ(m_engine->GetChannelStatus("ch-a"), 0);
    EXPECT_EQ(m_engine->GetChannelStatus("ch-x"), 0) << "a channel of an unwatched device is kept";

    // Naming a device with channels left changes nothing.
    Unwatch("dev-1", {});
    EXPECT_TRUE(m_engine->GetDeviceState("dev-1").watched);
    // A channel named with another device GUID is not found by its device.
    Unwatch("dev-9", {"ch-a"});
    EXPECT_EQ(m_engine->GetChannelStatus("ch-a"), 0);
    // All channels of a device but not the device: it stays watched.
    Unwatch("dev-none", {});
    __tagQdChannelParam x = Channel("ch-x", "dev-none");
    m_engine->StopAlarm(nullptr, 0, &x, 1);
    // A status of -1 means that the channel is no longer in the list, unlike 0, which means
    // watched but not yet subscribed.
    EXPECT_EQ(m_engine->GetChannelStatus("ch-x"), -1);
    // Channels go first, so the device leaves in the same call.
    Unwatch("dev-1", {"ch-a", "ch-b"});
    EXPECT_FALSE(m_engine->GetDeviceState("dev-1").watched);
    EXPECT_EQ(m_engine->PendingDeviceStops(), 1u);
    // The three are ch-x from the stop without a device, then ch-a and ch-b. Stopping ch-a once
    // more below keeps the number at 3, since its pending record is already there.
    EXPECT_EQ(m_engine->PendingChannelStops(), 3u);
    // Stopped twice before a pass: one pending record each.
    Watch("dev-1", {"ch-a"});
    Unwatch("dev-1", {"ch-a"});
    EXPECT_EQ(m_engine->PendingDeviceStops(), 1u);
    EXPECT_EQ(m_engine->PendingChannelStops(), 3u);
    Pass();
    EXPECT_EQ(m_engine->PendingDeviceStops(), 0u);
    EXPECT_EQ(m_engine->PendingChannelStops(), 0u);
    EXPECT_EQ(Count("QdDelEventParam"), 0) << "no channel of a connected device was stopped";
}

// Each row names the call that fails and the full sequence expected. Only steps that succeeded are
// undone: a failed QdEvent opened no event, so QdCloseEvent is missing there, and a failed
// QdStartEvent is followed by QdCloseEvent but not by QdStopEvent.
TEST_F(EngineTest, StartEventClosesWhatItOpenedInReverse)
{
    struct Case {
        const char* failing;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"QdConnectDevice", {"QdConnectDevice"}},
        {"QdLoginDevice", {"QdConnectDevice", "QdSetEventCallback", "QdLoginDevice", "QdDisConnectDevice"}},
        {"QdEvent",
         {"QdConnectDevice", "QdSetEventCallback", "QdLoginDevice", "QdSetAutoConnect", "QdEvent", "QdLogoutDevice",
          "QdDisConnectDevice"}},
        {"QdStartEvent",
         {"QdConnectDevice", "QdSetEventCallback", "QdLoginDevice", "QdSetAutoConnect", "QdEvent", "QdStartEvent",
          "QdCloseEvent", "QdLogoutDevice", "QdDisConnectDevice"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        // Drops the calls and the forced failure of the previous row; without it the earlier
        // failure would still cut this row's sequence short.
        Plugin().reset();
        Plugin().setResult(c.failing, -1);
        alarm_service::_devic_connect_info record;
        record.device_param = std::make_unique<__tagQdDeviceParam>(Device("dev-1"));
        EXPECT_EQ(m_engine->StartEvent(&record), -1);
        EXPECT_EQ(Calls(), c.calls);
        // Both handles must be back at -1 after a failure, because a later StopEvent goes by them
        // and would otherwise close something already closed.
        EXPECT_EQ(record.connect_handle, -1);
        EXPECT_EQ(record.event_handle, -1);
    }
    Plugin().reset();
    alarm_service::_devic_connect_info record;
    record.device_param = std::make_unique<__tagQdDeviceParam>(Device("dev-1"));
    ASSERT_EQ(m_engine->StartEvent(&record), 0);
    EXPECT_GT(record.connect_handle, 0);
    EXPECT_GT(record.event_handle, 0);
    m_engine->StopEvent(&record);
    EXPECT_EQ(record.connect_handle, -1);
    EXPECT_EQ(record.event_handle, -1);
    const std::vector<std::string> all = Calls();
    // Guards the iterator arithmetic below, which would step before the beginning if fewer than
    // four calls were recorded.
    ASSERT_GE(all.size(), 4u);
    const std::vector<std::string> tail(all.end() - 4, all.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"QdStopEvent", "QdCloseEvent", "QdLogoutDevice", "QdDisConnectDevice"}));
    // The -1 handles of a closed record reach nothing.
    Plugin().clearCalls();
    m_engine->StopEvent(&record);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(EngineTest, UnreachableDeviceRetriesEverySixteenSecondsUntilStopped)
{
    Plugin().setResult("QdConnectDevice", -1);
    Watch("dev-1", {"ch-a"});
    Pass();
    EXPECT_EQ(m_engine->GetDeviceState("dev-1").task_status, 1);
    // The manual clock stands still, so this real sleep only gives the task's thread a chance to
    // make a call it should not make yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Count("QdConnectDevice"), 0) << "the first try waits for the seconds clock to move";
    m_manual.Advance(1);
    ASSERT_TRUE(eventually([&] { return Count("QdConnectDevice") == 1; }));
    // If the first attempt falls at second 1, the loop checks that nothing happens up to second
    // 16, that the second attempt comes at 17 and the third at 33. Advancing by 15 and then by 1
    // pins the interval from both sides.
    for (int attempt = 2; attempt <= 3; ++attempt) {
        m_manual.Advance(15);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(Count("QdConnectDevice"), attempt - 1);
        m_manual.Advance(1);
        ASSERT_TRUE(eventually([&] { return Count("QdConnectDevice") == attempt; }));
        Pass();
        EXPECT_EQ(m_engine->TaskCount(), 1) << "no second task while the first retries";
    }
    // Three failed attempts with one watched channel give three events of status 3. Delivery is
    // repeated inside the poll because the task may queue its last report after a pass has already
    // run.
    ASSERT_TRUE(eventually([&] {
        Deliver();
        return Statuses(3) == 3;
    }));
    Unwatch("dev-1", {"ch-a"});
    Pass();
    ASSERT_TRUE(eventually([&] { return m_engine->TaskCount() == 0; }));
    // Forty seconds would be room for two more attempts, at 16 and at 32, if the stopped task were
    // still alive.
    m_manual.Advance(40);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Count("QdConnectDevice"), 3);
    Deliver();
    EXPECT_EQ(Statuses(1), 0) << "a cancelled task reports nothing";
}

TEST_F(EngineTest, TeardownEndsARetryingTask)
{
    Plugin().setResult("QdConnectDevice", -1);
    Watch("dev-1", {"ch-a"});
    Pass();
    m_manual.Advance(1);
    ASSERT_TRUE(eventually([&] { return Count("QdConnectDevice") == 1; }));
    // The clock no longer moves, so the next retry would never fall due. The engine's destructor
    // therefore has to cancel the waiting task instead of letting it reach another attempt; the
    // five seconds are real time.
    auto start = std::chrono::steady_clock::now();
    m_engine.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(EngineTest, ConnectedDeviceGetsItsChannelsSubscribedAndReportedOnline)
{
    ConnectOne();
    CServiceObject::DeviceState s = m_engine->GetDeviceState("dev-1");
    EXPECT_GT(s.connect_handle, 0);
    EXPECT_GT(s.event_handle, 0);
    EXPECT_EQ(Calls("QdAddEventParam").size(), 2u);
    Deliver();
    EXPECT_EQ(Statuses(1), 2);
    // A channel added later is subscribed on the next pass.
    __tagQdChannelParam late = Channel("ch-c", "dev-1", 2);
    // No device is passed here: the channel finds its connected device through the device GUID in
    // its own record.
    m_engine->StartAlarm(nullptr, 0, &late, 1);
    Pass();
    EXPECT_EQ(m_engine->GetChannelStatus("ch-c"), 1);
    // A refused subscription is tried again on the next pass.
    Plugin().setResult("QdAddEventParam", -1);
    __tagQdChannelParam refused = Channel("ch-d", "dev-1", 3);
    m_engine->StartAlarm(nullptr, 0, &refused, 1);
    Pass();
    // A refused channel must stay at 0 and not be marked as subscribed, since 0 is what makes the
    // next pass try it again.
    EXPECT_EQ(m_engine->GetChannelStatus("ch-d"), 0);
    Plugin().setResult("QdAddEventParam", 0);
    Pass();
    EXPECT_EQ(m_engine->GetChannelStatus("ch-d"), 1);
}

TEST_F(EngineTest, StoppedAndDeletedChannelsAreUnsubscribedBeforeTheirDeviceCloses)
{
    ConnectOne();
    Plugin().clearCalls();
    __tagQdChannelParam a = Channel("ch-a", "dev-1");
    m_engine->StopAlarm(nullptr, 0, &a, 1);
    Pass();
    EXPECT_EQ(Count("QdDelEventParam"), 1);
    EXPECT_EQ(m_engine->QueuedForDatabase(), 0u) << "a stop closes no alarm";
    // ch-a has already been stopped, so deleting ch-b leaves dev-1 without channels and the device
    // is closed in the same pass.
    Unwatch("dev-1", {"ch-b"}, true);
    Pass();
    auto calls = sdk_test::entries(Plugin().calls());
    // Searching backwards finds the last call of each kind. A larger distance from the end means
    // an earlier call, so the unsubscription must have the greater one.
    auto del = std::find(calls.rbegin(), calls.rend(), "QdDelEventParam");
    auto close = std::find(calls.rbegin(), calls.rend(), "QdDisConnectDevice");
    ASSERT_NE(del, calls.rend());
    ASSERT_NE(close, calls.rend());
    EXPECT_GT(del - calls.rbegin(), close - calls.rbegin()) << "unsubscribed before the device is closed";
    EXPECT_EQ(m_engine->QueuedForDatabase(), 1u) << "the deleted channel's alarm is closed";
}

TEST_F(EngineTest, DeviceBackFromOfflineIsConnectedAnewAndResubscribed)
{
    ConnectOne();
    const int oldConnection = m_engine->GetDeviceState("dev-1").connect_handle;
    // The status is only queued here. The engine resets the device and its channels when the
    // delivery pass handles it, so Deliver has to come before the checks.
    m_engine->PushbackOnlineStatus("dev-1", 0);
    Deliver();
    CServiceObject::DeviceState s = m_engine->GetDeviceState("dev-1");
    EXPECT_EQ(s.status, 0);
    // Back at 0, the task status lets the next pass start a new task for the device, and the
    // channels at 0 are subscribed again once it has connected.
    EXPECT_EQ(s.task_status, 0);
    EXPECT_EQ(m_engine->GetChannelStatus("ch-a"), 0);
    Plugin().clearCalls();
    Pass();
    // The new task closes the old connection, then waits more than 15 s.
    ASSERT_TRUE(eventually([&] { return Count("QdDisConnectDevice") == 1; }));
    m_manual.Advance(15);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Count("QdConnectDevice"), 0);
    m_manual.Advance(1);
    ASSERT_TRUE(Connected("dev-1"));
    EXPECT_NE(m_engine->GetDeviceState("dev-1").connect_handle, oldConnection);
    Pass();
    EXPECT_EQ(m_engine->GetChannelStatus("ch-a"), 1);
    EXPECT_EQ(m_engine->GetChannelStatus("ch-b"), 1);
    // The calls were cleared after the drop, so these two are the subscriptions of ch-a and ch-b
    // on the new connection.
    EXPECT_EQ(Count("QdAddEventParam"), 2);
}

TEST_F(EngineTest, DeviceStoppedAndAddedAgainBetweenPassesEndsConnected)
{
    Plugin().setResult("QdConnectDevice", -1);
    Watch("dev-1", {"ch-a"});
    Pass();
    m_manual.Advance(1);
    ASSERT_TRUE(eventually([&] { return Count("QdConnectDevice") == 1; }));
    Unwatch("dev-1", {"ch-a"});
    Watch("dev-1", {"ch-a"});
    // This one pass finds dev-1 both among the pending stops and in the watch list. It has to end
    // the old task and still start one for the new record.
    Pass();
    Plugin().setResult("QdConnectDevice", 0);
    // One second is enough only for a new task making its first attempt; the old one would not
    // retry until 16 seconds after its last. Setting the result after the pass is in time, as the
    // new task waits for the clock to move.
    m_manual.Advance(1);
    ASSERT_TRUE(Connected("dev-1"));
    Pass();
    EXPECT_EQ(m_engine->GetChannelStatus("ch-a"), 1);
    EXPECT_TRUE(eventually([&] { return m_engine->TaskCount() == 0; }));
}
