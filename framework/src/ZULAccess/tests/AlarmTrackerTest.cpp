// The alarm tracker on its clock seam: start and end events byte by byte,
// the 10 s rule, subscriptions, and the instance's life.
#include <CZulEvent.h>
#include <EventLog.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using netaccess_zul::CZulEvent;
using netaccess_zul::__EventInfo;
using zul_host::EventLog;

namespace {

// Atomic because the test moves it while the tracker's thread may be reading it through fakeNow.
std::atomic<time_t> g_now{1700000000};

time_t fakeNow()
{
    return g_now.load();
}

// Builds a report as a device would send it: a zeroed body with the channel in its first byte. One
// byte limits channels to 0 to 255.
std::unique_ptr<__EventInfo> report(const std::string& device, int channel, int type = __EventInfo::kAlarmType)
{
    auto info = std::make_unique<__EventInfo>();
    info->type = type;
    info->body = std::make_unique<uint8_t[]>(__EventInfo::kBodySize);
    std::memset(info->body.get(), 0, __EventInfo::kBodySize);
    info->body[0] = static_cast<uint8_t>(channel);
    info->device = device;
    return info;
}

// No test uses this address for its own subscriptions, so probes cannot collide with them.
const char* kProbeDevice = "192.0.2.99";

class AlarmTracker : public ::testing::Test {
protected:
    // The clock is replaced before the instance is obtained, so the tracker starts on fake time.
    void SetUp() override
    {
        CZulEvent::SetClock(&fakeNow);
        g_now.store(1700000000);
        tracker = CZulEvent::GetObject();
    }
    void TearDown() override
    {
        // The reverse order of SetUp: the tracker is released while the fake clock is still in
        // place.
        CZulEvent::ReleaseObject();
        CZulEvent::SetClock(nullptr);
    }

    void push(const std::string& device, int channel, int type = __EventInfo::kAlarmType)
    {
        tracker->InputDataToQueue(report(device, channel, type));
    }
    // Returns once everything queued before has been handled: reports are
    // handled in order, and one for a channel never seen before opens an
    // alarm and reports it.
    void settle()
    {
        std::string guid = "probe" + std::to_string(m_nextProbe);
        // The subscription has to come before the report, since a report that matches none opens
        // nothing and the wait would run out.
        tracker->AddAlarmList(kProbeDevice, m_nextProbe, "probe", guid, &EventLog::Callback, &probe);
        push(kProbeDevice, m_nextProbe++);
        // A failed ASSERT in a helper leaves just the helper. The test goes on, but is marked as
        // failed.
        ASSERT_TRUE(probe.WaitUntil(
            [&](const std::vector<EventLog::Entry>& entries) {
                // Looks for this probe's own GUID, because the log still holds the events of
                // earlier probes.
                for (const EventLog::Entry& entry : entries) {
                    if (qd::readText(entry.alarm.channelGuid) == guid)
                        return true;
                }
                return false;
            },
            3000));
    }
    // Lets the ending step run for every alarm that is due.
    void advance(int seconds)
    {
        g_now.fetch_add(seconds);
        // Real time has to pass as well, so that the tracker's thread can wake up and see the
        // moved clock.
        std::this_thread::sleep_for(std::chrono::milliseconds(350));
    }

    CZulEvent* tracker = nullptr;
    // Probe events go to their own log and so do not disturb the counts taken from log. Both are
    // fixture members and still exist when TearDown releases the tracker.
    EventLog probe;
    EventLog log;
    // Starts far above the channels used by the tests and rises by one per settle. It has to stay
    // below 256 to fit the report's single channel byte.
    int m_nextProbe = 100;
};

std::string text(const char* field, size_t width)
{
    return qd::readText(field, width);
}

}  // namespace

// Follows one alarm through its whole life: opened, kept open, ended, opened again. Fields are
// read at fixed byte offsets to pin the layout the host sees.
TEST_F(AlarmTracker, FirstReportStartsRepeatsKeepItOpenSilenceEndsIt)
{
    tracker->AddAlarmList("10.0.0.1", 3, "device-guid", "channel-guid", &EventLog::Callback, &log);
    time_t start = g_now.load();
    push("10.0.0.1", 3);
    ASSERT_TRUE(log.WaitFor(300, 60000));
    EventLog::Entry begin = log.Entries().front();
    EXPECT_EQ(begin.count, 1);
    EXPECT_EQ(begin.third, 0);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&begin.alarm);
    int32_t value = 0;
    EXPECT_EQ(text(reinterpret_cast<const char*>(bytes + 56), 48), "channel-guid");
    EXPECT_EQ(text(reinterpret_cast<const char*>(bytes + 104), 48), "device-guid");
    std::memcpy(&value, bytes + 156, 4);
    EXPECT_EQ(value, 0);
    std::memcpy(&value, bytes + 160, 4);
    EXPECT_EQ(value, 4);
    std::memcpy(&value, bytes + 164, 4);
    EXPECT_EQ(value, 1);
    std::memcpy(&value, bytes + 184, 4);
    EXPECT_EQ(value, 1);
    // The fake clock has not moved since the push, so the start text can be compared exactly.
    EXPECT_EQ(text(reinterpret_cast<const char*>(bytes + 188), 16), CZulEvent::Time2ShortStr(start));
    EXPECT_EQ(text(reinterpret_cast<const char*>(bytes + 204), 16), "");
    EXPECT_EQ(text(reinterpret_cast<const char*>(bytes), 48), "");

    // A report every 2 s for 20 s keeps the one alarm open.
    for (int i = 0; i < 10; ++i) {
        // Ten steps of 2 s add up to 20 s, twice the silence limit, so an alarm whose time was not
        // renewed would have ended on the way. The short real sleep lets the tracker handle each
        // report before the clock moves again.
        g_now.fetch_add(2);
        push("10.0.0.1", 3);
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
    }
    // Without this a report could still be queued when the count is taken, and an extra event
    // would go unnoticed.
    settle();
    EXPECT_EQ(log.Count(300), 1);

    // The clock stood still since the last report, so this one jump reaches the limit exactly.
    g_now.fetch_add(CZulEvent::kEndAfterSeconds);
    ASSERT_TRUE(log.WaitFor(300, 60000, 2));
    EventLog::Entry end = log.Entries().back();
    bytes = reinterpret_cast<const uint8_t*>(&end.alarm);
    std::memcpy(&value, bytes + 184, 4);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(text(reinterpret_cast<const char*>(bytes + 188), 16), "");
    EXPECT_EQ(text(reinterpret_cast<const char*>(bytes + 204), 16), CZulEvent::Time2ShortStr(g_now.load()));
    EXPECT_EQ(text(reinterpret_cast<const char*>(bytes + 56), 48), "channel-guid");
    std::memcpy(&value, bytes + 160, 4);
    EXPECT_EQ(value, 4);

    // The next report opens a new alarm.
    push("10.0.0.1", 3);
    ASSERT_TRUE(log.WaitFor(300, 60000, 3));
    EventLog::Entry reopened = log.Entries().back();
    bytes = reinterpret_cast<const uint8_t*>(&reopened.alarm);
    std::memcpy(&value, bytes + 184, 4);
    EXPECT_EQ(value, 1);
}

// Pins both sides of the limit: at 9 seconds the alarm is still open, at exactly 10 it ends.
TEST_F(AlarmTracker, NineSecondsOfSilenceKeepTheAlarmTenEndIt)
{
    tracker->AddAlarmList("10.0.0.1", 0, "d", "c", &EventLog::Callback, &log);
    push("10.0.0.1", 0);
    ASSERT_TRUE(log.WaitFor(300, 60000));
    // That no event comes cannot be waited for, so this uses the fixed pause in advance instead of
    // WaitFor.
    advance(9);
    EXPECT_EQ(log.Count(300), 1);
    advance(1);
    EXPECT_TRUE(log.WaitFor(300, 60000, 2));
}

TEST_F(AlarmTracker, ReportsThatMatchNoSubscriptionWithACallbackOpenNothing)
{
    tracker->AddAlarmList("10.0.0.1", 3, "d", "c", &EventLog::Callback, &log);
    // A null callback subscribes nothing.
    tracker->AddAlarmList("10.0.0.1", 4, "d", "c", nullptr, &log);
    // Each of these four differs from the valid subscription in one way: channel 4 has a null
    // callback, channel 5 has no subscription, the third has another address and the last another
    // type.
    push("10.0.0.1", 4);
    push("10.0.0.1", 5);
    push("10.0.0.2", 3);
    push("10.0.0.1", 3, 7);
    settle();
    EXPECT_EQ(log.Count(300), 0);
    // None of them left an open alarm behind: a later report opens one.
    push("10.0.0.1", 3);
    EXPECT_TRUE(log.WaitFor(300, 60000));
}

// A repeated subscription is ignored, it neither replaces nor joins the first: the event carries
// the first GUIDs and goes to the first log.
TEST_F(AlarmTracker, SecondSubscriptionOfAKeyKeepsTheFirst)
{
    EventLog other;
    tracker->AddAlarmList("10.0.0.1", 1, "first-device", "first-channel", &EventLog::Callback, &log);
    tracker->AddAlarmList("10.0.0.1", 1, "second-device", "second-channel", &EventLog::Callback, &other);
    push("10.0.0.1", 1);
    ASSERT_TRUE(log.WaitFor(300, 60000));
    // Makes sure the report is fully handled, so that an empty second log means something.
    settle();
    EXPECT_EQ(other.Count(300), 0);
    EXPECT_EQ(text(log.Entries().front().alarm.deviceGuid, 48), "first-device");
    EXPECT_EQ(text(log.Entries().front().alarm.channelGuid, 48), "first-channel");
}

TEST_F(AlarmTracker, DeletingAllOfOneAddressKeepsALongerAddress)
{
    EventLog longer;
    tracker->AddAlarmList("10.0.0.1", 1, "d", "c", &EventLog::Callback, &log);
    tracker->AddAlarmList("10.0.0.1", 2, "d", "c", &EventLog::Callback, &log);
    tracker->AddAlarmList("10.0.0.12", 1, "d", "c", &EventLog::Callback, &longer);
    tracker->DelAlarmListAll("10.0.0.1");
    push("10.0.0.1", 1);
    push("10.0.0.1", 2);
    push("10.0.0.12", 1);
    ASSERT_TRUE(longer.WaitFor(300, 60000));
    settle();
    EXPECT_EQ(log.Count(300), 0);
    // Deleting a key nobody subscribed changes nothing.
    tracker->DelAlarmList("10.0.0.12", 7);
    // The end event shows that the subscription of the longer address outlived both deletions.
    advance(CZulEvent::kEndAfterSeconds);
    EXPECT_TRUE(longer.WaitFor(300, 60000, 2));
}

// Deleting a subscription does not close its open alarm at once. The alarm still runs out after
// the silence, but nobody is told.
TEST_F(AlarmTracker, RemovalWhileOpenEndsTheAlarmSilently)
{
    tracker->AddAlarmList("10.0.0.1", 2, "d", "c", &EventLog::Callback, &log);
    push("10.0.0.1", 2);
    ASSERT_TRUE(log.WaitFor(300, 60000));
    tracker->DelAlarmList("10.0.0.1", 2);
    g_now.fetch_add(CZulEvent::kEndAfterSeconds);
    // No event announces this end, so the number of open alarms is polled, up to 300 times 10 ms,
    // about 3 seconds.
    for (int i = 0; i < 300 && tracker->OpenAlarms() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(tracker->OpenAlarms(), 0);
    EXPECT_EQ(log.Count(300), 1);
    // The open alarm is gone: subscribed again, the next report starts one.
    tracker->AddAlarmList("10.0.0.1", 2, "d", "c", &EventLog::Callback, &log);
    push("10.0.0.1", 2);
    EXPECT_TRUE(log.WaitFor(300, 60000, 2));
}

// Reports come in from two threads, yet both callbacks run on one thread, which is not the test's.
TEST_F(AlarmTracker, EveryEventComesFromTheTrackersOneThread)
{
    EventLog second;
    tracker->AddAlarmList("10.0.0.1", 1, "d", "c", &EventLog::Callback, &log);
    tracker->AddAlarmList("10.0.0.2", 1, "d", "c", &EventLog::Callback, &second);
    std::thread one([&] { push("10.0.0.1", 1); });
    std::thread two([&] { push("10.0.0.2", 1); });
    one.join();
    two.join();
    ASSERT_TRUE(log.WaitFor(300, 60000));
    ASSERT_TRUE(second.WaitFor(300, 60000));
    EXPECT_EQ(log.Entries().front().thread, second.Entries().front().thread);
    EXPECT_NE(log.Entries().front().thread, std::this_thread::get_id());
}

// The instance is counted: two calls of GetObject need two releases before the thread stops. It
// does without the fixture, which would hold a reference of its own.
TEST(AlarmTrackerInstance, LastReleaseStopsTheThreadAndANewInstanceStartsEmpty)
{
    EventLog log;
    CZulEvent* first = CZulEvent::GetObject();
    CZulEvent* again = CZulEvent::GetObject();
    EXPECT_EQ(first, again);
    first->AddAlarmList("10.0.0.1", 1, "d", "c", &EventLog::Callback, &log);
    CZulEvent::ReleaseObject();
    // One holder is left here. After the next release the pointer may no longer be used.
    EXPECT_TRUE(first->IsRunning());
    CZulEvent::ReleaseObject();
    // A release without a holder is harmless.
    CZulEvent::ReleaseObject();

    CZulEvent* fresh = CZulEvent::GetObject();
    EXPECT_TRUE(fresh->IsRunning());
    EventLog probe;
    fresh->AddAlarmList("10.0.0.9", 1, "d", "c", &EventLog::Callback, &probe);
    // The report for the old subscription is queued first. Reports are handled in order, so once
    // the probe's event is there the old one has been handled too, and the empty log proves that
    // its subscription is gone.
    fresh->InputDataToQueue(report("10.0.0.1", 1));
    fresh->InputDataToQueue(report("10.0.0.9", 1));
    ASSERT_TRUE(probe.WaitFor(300, 60000));
    EXPECT_EQ(log.Count(300), 0);
    CZulEvent::ReleaseObject();
}

TEST(AlarmTrackerTexts, KeyAndTimeText)
{
    EXPECT_EQ(CZulEvent::CreateDevMapKey("192.168.1.64", 3), "192.168.1.64+3");
    // Time 0 stands for no time and gives fourteen zeros, not a date in 1970.
    EXPECT_EQ(CZulEvent::Time2ShortStr(0), "00000000000000");
    // Local time of the tests' zone, UTC+8.
    EXPECT_EQ(CZulEvent::Time2ShortStr(1700000000), "20231115061320");
}
