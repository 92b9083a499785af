// The exported service as a host uses it: one reference-counted instance,
// its workers running on a fast clock, and no callback once the last
// release has returned.
#include "AlarmTestSupport.h"

#include "SdkTestSupport.h"

#include <gtest/gtest.h>

using namespace alarm_test;
using alarm_service::CQdAlarmService;
using sdk_test::SdkRun;
using sdk_test::TestRoute;

namespace {

// The test plug-in sends its event payload as raw bytes, so the alarm record is copied out whole,
// at exactly its size.
std::vector<uint8_t> AlarmBytes(const std::string& channel, int state)
{
    __tagQdAlarmData alarm = Alarm(channel, "dev-1", state);
    std::vector<uint8_t> bytes(sizeof(alarm));
    std::memcpy(bytes.data(), &alarm, sizeof(alarm));
    return bytes;
}

void WatchOne(CQdAlarmService* service)
{
    __tagQdDeviceParam device = Device("dev-1");
    __tagQdChannelParam channel = Channel("ch-a", "dev-1");
    service->StartAlarm(&device, 1, &channel, 1);
}

// The real workers run here, on a clock 20 times faster, so a sleep of 300 ms covers about six
// seconds of service time. Nothing is stepped by hand, and results have to be polled for.
class FacadeTest : public ::testing::Test {
protected:
    FacadeTest() : m_fast(20.0), m_clock(&m_fast) {}

    int Connects()
    {
        return static_cast<int>(
            sdk_test::entries(m_sdk.plugin(TestRoute::Device).calls(), [](const sdk_test::PluginCall& c) {
                return c.entry == "QdConnectDevice";
            }).size());
    }

    FastClock m_fast;
    ClockInstall m_clock;
    SdkRun m_sdk;
};

} // namespace

TEST_F(FacadeTest, InstanceLivesUntilItsLastRelease)
{
    CQdAlarmService* first = CQdAlarmService::GetInstence();
    CQdAlarmService* second = CQdAlarmService::GetInstence();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    HostLog host;
    first->SetEventCallback(&HostLog::Callback, &host);
    WatchOne(first);
    CQdAlarmService::ReleaseInstence();
    EXPECT_EQ(CQdAlarmService::m_Instence, first) << "one reference is left";
    ASSERT_TRUE(eventually([&] { return !host.Of(302).empty(); })) << "the service still runs";
    CQdAlarmService::ReleaseInstence();
    EXPECT_EQ(CQdAlarmService::m_Instence, nullptr);
    // An extra release is a host error that must not go below zero.
    CQdAlarmService::ReleaseInstence();

    // The plug-in's call log carries over from the first instance, so the new one is judged by
    // whether this count grows, not by its being zero.
    const int connects = Connects();
    CQdAlarmService* fresh = CQdAlarmService::GetInstence();
    ASSERT_NE(fresh, nullptr);
    // A fresh engine: nothing watched, so nothing is connected.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Connects(), connects);
    // A connection that cannot be made is reported as -1, and the instance can still be released
    // normally afterwards.
    EXPECT_EQ(fresh->ConnectDatabase("127.0.0.1", 1, "nobody", "wrong", "none"), -1);
    CQdAlarmService::ReleaseInstence();
    EXPECT_EQ(CQdAlarmService::m_Instence, nullptr);
}

TEST_F(FacadeTest, NoCallbackAfterTheLastReleaseReturns)
{
    CQdAlarmService* service = CQdAlarmService::GetInstence();
    HostLog host;
    service->SetEventCallback(&HostLog::Callback, &host);
    WatchOne(service);
    ASSERT_TRUE(eventually([&] { return !host.Of(302).empty(); }));
    sdk_test::TestPluginControl& plugin = m_sdk.plugin(TestRoute::Device);
    // Even steps send a begin and odd ones an end, so the 20 reports form ten pairs on one
    // channel.
    for (int i = 0; i < 20; ++i)
        plugin.fireEvent(300, AlarmBytes("ch-a", i % 2 == 0 ? 1 : 0));
    ASSERT_TRUE(eventually([&] { return host.Of(300).size() >= 10; }));
    // These are fired without waiting, so that the release comes while reports may still be
    // queued. Such events may be dropped, but none may reach the host afterwards.
    for (int i = 0; i < 200; ++i)
        plugin.fireEvent(300, AlarmBytes("ch-a", i % 2 == 0 ? 1 : 0));
    CQdAlarmService::ReleaseInstence();
    // From here on, a callback that still arrives is counted by Late, and the sleep gives a stray
    // worker time to make one.
    host.Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(host.Late(), 0);
    for (const HostEvent& e : host.Events()) {
        EXPECT_EQ(e.count, 1);
        EXPECT_EQ(e.reserved, 0);
    }
}
