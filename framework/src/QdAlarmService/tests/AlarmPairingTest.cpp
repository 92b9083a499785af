// Alarm reports of the client SDK paired into begin and end per channel,
// and the status events fanned out to the watched channels, as the host
// receives them. The engine's workers are not started: the tests run the
// callback thread's passes themselves.
#include "AlarmTestSupport.h"

#include <gtest/gtest.h>

using namespace alarm_test;
using alarm_service::CServiceObject;

namespace {

struct Report {
    const char* channel;
    int state;
};

// Plays the client SDK's side: reports go straight into the static callback with m_user as user
// data, and Deliver then runs one pass of the callback worker. Everything happens on one thread,
// so events can be checked exactly, without polling.
class PairingTest : public ::testing::Test {
protected:
    PairingTest() : m_clock(&m_manual), m_engine(false)
    {
        m_engine.SetEventCallback(&HostLog::Callback, &m_host);
        m_user.service = &m_engine;
        // Status events carry no device of their own in these tests, so this GUID decides whose
        // channels they are passed on to.
        qd::writeText(m_user.device_guid, "dev-1");
    }

    // The alarm lives only until this function returns, while delivery happens later, so the
    // callback must have copied what it needs by then.
    void Send(const char* channel, int state, const std::string& begin = "20261215120000")
    {
        __tagQdAlarmData alarm = Alarm(channel, "dev-1", state, begin);
        __tagQdEventInfo event{};
        event.type = qd::plugin_event::Alarm;
        event.data = &alarm;
        CServiceObject::SdkEventCallback(&event, 1, 0, &m_user);
    }

    void SendType(int type, void* data = nullptr)
    {
        __tagQdEventInfo event{};
        event.type = type;
        event.data = data;
        CServiceObject::SdkEventCallback(&event, 1, 0, &m_user);
    }

    // Returns the log since the last Clear, so the sizes checked after a second call include the
    // earlier events.
    std::vector<HostEvent> Deliver()
    {
        CServiceObject::EventCallbackThread(&m_engine);
        return m_host.Events();
    }

    ManualClock m_manual;
    ClockInstall m_clock;
    CServiceObject m_engine;
    HostLog m_host;
    alarm_service::_QD_USER_DATA_ m_user;
};

} // namespace

TEST_F(PairingTest, ReportsPairByTheirBeginFlag)
{
    struct Case {
        const char* name;
        std::vector<Report> reports;
        // Per delivered event: channel, begin flag, and the index of the
        // event whose GUID it carries (-1: a GUID of its own).
        std::vector<std::tuple<const char*, int, int>> expected;
    };
    const std::vector<Case> cases = {
        {"begin then end", {{"ch-a", 1}, {"ch-a", 0}}, {{"ch-a", 1, -1}, {"ch-a", 0, 0}}},
        {"a third report starts anew", {{"ch-a", 1}, {"ch-a", 0}, {"ch-a", 1}},
         {{"ch-a", 1, -1}, {"ch-a", 0, 0}, {"ch-a", 1, -1}}},
        {"a begin while one is open closes it first", {{"ch-a", 1}, {"ch-a", 1}},
         {{"ch-a", 1, -1}, {"ch-a", 0, 0}, {"ch-a", 1, -1}}},
        {"an end with none open is dropped", {{"ch-a", 0}, {"ch-a", 1}}, {{"ch-a", 1, -1}}},
        {"two channels interleaved", {{"ch-a", 1}, {"ch-b", 1}, {"ch-a", 0}, {"ch-b", 0}},
         {{"ch-a", 1, -1}, {"ch-b", 1, -1}, {"ch-a", 0, 0}, {"ch-b", 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_host.Clear();
        // One digit completes the 14-digit time, which allows up to ten reports per case. Each
        // report gets a different begin time, so an end that used its own time instead of its
        // begin's would be noticed.
        int second = 0;
        for (const Report& r : c.reports)
            Send(r.channel, r.state, "2026121512000" + std::to_string(second++));
        std::vector<HostEvent> got = Deliver();
        ASSERT_EQ(got.size(), c.expected.size());
        std::vector<std::string> guids;
        for (size_t i = 0; i < got.size(); ++i) {
            // In the interleaved case, for example, the fourth event has index 1 here: it ends the
            // alarm that the second event began, although an event of another channel lies between
            // them.
            const auto& [channel, state, pairedWith] = c.expected[i];
            EXPECT_EQ(got[i].type, 300);
            EXPECT_EQ(got[i].count, 1);
            EXPECT_EQ(got[i].reserved, 0);
            EXPECT_EQ(got[i].channel(), channel);
            EXPECT_EQ(got[i].alarm.state, state);
            // A GUID in text form has 32 hexadecimal digits and four hyphens.
            EXPECT_EQ(got[i].alarmGuid().size(), 36u);
            if (pairedWith >= 0) {
                EXPECT_EQ(got[i].alarmGuid(), got[pairedWith].alarmGuid());
                EXPECT_EQ(got[i].beginTime(), got[pairedWith].beginTime());
            } else {
                // A begin must have a GUID that no earlier event of the case carried, even when it
                // follows a closed alarm on the same channel.
                for (const std::string& earlier : guids)
                    EXPECT_NE(got[i].alarmGuid(), earlier);
            }
            guids.push_back(got[i].alarmGuid());
        }
        // Every case ends with its channels closed again or open once.
        m_engine.DelChannelEventInfo("ch-a");
        m_engine.DelChannelEventInfo("ch-b");
    }
}

TEST_F(PairingTest, OtherTypesAndBadPointersAreIgnored)
{
    __tagQdAlarmData alarm = Alarm("ch-a", "dev-1", 1);
    __tagQdEventInfo event{};
    event.type = 300;
    event.data = &alarm;
    CServiceObject::SdkEventCallback(nullptr, 1, 0, &m_user);
    CServiceObject::SdkEventCallback(&event, 1, 0, nullptr);
    SendType(300, nullptr);
    // The data is a valid alarm record, so only the type can be the reason for ignoring this
    // event.
    SendType(301, &alarm);
    SendType(9);
    EXPECT_TRUE(Deliver().empty());
    EXPECT_FALSE(m_engine.HasOpenAlarm("ch-a"));
    // Checked separately, because an event could be kept from the host and still be queued for the
    // database.
    EXPECT_EQ(m_engine.QueuedForDatabase(), 0u);
}

TEST_F(PairingTest, StatusReachesEveryWatchedChannelAndOfflineClosesOpenAlarmsOnce)
{
    __tagQdDeviceParam device = Device("dev-1");
    __tagQdChannelParam channels[] = {Channel("ch-a", "dev-1", 0), Channel("ch-b", "dev-1", 1)};
    m_engine.StartAlarm(&device, 1, channels, 2);
    Send("ch-a", 1);
    SendType(qd::plugin_event::DeviceOffline);
    SendType(qd::plugin_event::DeviceOffline);
    SendType(qd::plugin_event::DeviceOnline);
    std::vector<HostEvent> got = Deliver();
    // begin, its end at the offline, 302 offline twice per channel, online per channel.
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got[0].alarm.state, 1);
    EXPECT_EQ(got[1].type, 300);
    EXPECT_EQ(got[1].alarm.state, 0);
    EXPECT_EQ(got[1].alarmGuid(), got[0].alarmGuid());
    EXPECT_EQ(got[1].beginTime(), got[0].beginTime());
    // No end report was sent, so the service has to fill in the end time itself when the device
    // goes offline: 14 digits, from year to second.
    EXPECT_EQ(qd::readText(got[1].alarm.endTime).size(), 14u);
    const std::vector<std::pair<int, const char*>> statuses = {{3, "ch-a"}, {3, "ch-b"}, {3, "ch-a"},
                                                               {3, "ch-b"}, {1, "ch-a"}, {1, "ch-b"}};
    // The first two events are the alarm's begin and end, so the six statuses start at index 2.
    for (size_t i = 0; i < statuses.size(); ++i) {
        const HostEvent& e = got[i + 2];
        EXPECT_EQ(e.type, 302);
        EXPECT_EQ(e.status.status, statuses[i].first);
        EXPECT_EQ(e.channel(), statuses[i].second);
        EXPECT_EQ(qd::readText(e.status.device_guid), "dev-1");
    }
    EXPECT_FALSE(m_engine.HasOpenAlarm("ch-a"));
    // The plug-in's own end, arriving later, is dropped.
    Send("ch-a", 0);
    // The size is still 8, the number from before, because the alarm was already closed and this
    // end finds none open.
    EXPECT_EQ(Deliver().size(), 8u);
}

TEST_F(PairingTest, StatusOfAnUnwatchedDeviceOrWithoutChannelsReachesNobody)
{
    SendType(qd::plugin_event::DeviceOnline);
    EXPECT_TRUE(Deliver().empty());
    __tagQdDeviceParam device = Device("dev-1");
    // The device is watched this time but has no channel. Statuses are delivered per channel, so
    // there is still nothing to send.
    m_engine.StartAlarm(&device, 1, nullptr, 0);
    SendType(qd::plugin_event::DeviceOffline);
    EXPECT_TRUE(Deliver().empty());
}

TEST_F(PairingTest, LongestDeviceGuidStaysTerminated)
{
    // The GUID field holds 48 bytes, so 47 characters and the terminator just fit. The 60
    // characters of the second one are cut to 47, in the status as well as in the watch record,
    // and so they still match.
    const std::string guid(47, 'd');
    const std::string tooLong(60, 'e');
    // Both statuses are pushed before anything is watched and arrive all the same: the channels
    // are looked up at delivery, not when the status is queued.
    m_engine.PushbackOnlineStatus(guid, 1);
    m_engine.PushbackOnlineStatus(tooLong, 1);
    __tagQdDeviceParam devices[] = {Device(guid), Device(tooLong)};
    __tagQdChannelParam channels[] = {Channel("ch-a", guid), Channel("ch-b", tooLong)};
    m_engine.StartAlarm(devices, 2, channels, 2);
    std::vector<HostEvent> got = Deliver();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(qd::readText(got[0].status.device_guid), guid);
    EXPECT_EQ(got[0].status.device_guid[47], '\0');
    EXPECT_EQ(qd::readText(got[1].status.device_guid), tooLong.substr(0, 47));
}

TEST_F(PairingTest, WithoutCallbackNothingIsDeliveredButAlarmsAreKeptForTheDatabase)
{
    m_engine.SetEventCallback(nullptr, nullptr);
    Send("ch-a", 1);
    Send("ch-a", 0);
    EXPECT_TRUE(Deliver().empty());
    // The begin and the end are two separate entries; the database queue does not depend on a host
    // callback being set.
    EXPECT_EQ(m_engine.QueuedForDatabase(), 2u);
}

TEST_F(PairingTest, DeletedChannelLosesItsOpenAlarm)
{
    Send("ch-a", 1);
    m_engine.DelChannelEventInfo("ch-a");
    EXPECT_FALSE(m_engine.HasOpenAlarm("ch-a"));
    // The close goes to the database behind the begin, not to the host.
    EXPECT_EQ(m_engine.QueuedForDatabase(), 2u);
    Send("ch-a", 1);
    std::vector<HostEvent> got = Deliver();
    // Both events are begins. The end of the first alarm went to the database alone, so the host
    // sees a second begin with a new GUID and no end before it.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].alarm.state, 1);
    EXPECT_NE(got[1].alarmGuid(), got[0].alarmGuid());
}
