// An alarm pushed by a device, in real time: one start event, pushes every
// 2 s keep it open, 10 s of silence end it.
#include "HostTestSupport.h"

using namespace zul_test;
using zul_host::EventLog;

namespace {

// Reads by byte offset instead of by member, so the test also pins the record's layout. memcpy
// makes the read independent of alignment.
int32_t intAt(const __tagQdAlarmData& alarm, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&alarm) + offset, sizeof(value));
    return value;
}

std::string textAt(const __tagQdAlarmData& alarm, size_t offset, size_t width)
{
    return qd::readText(reinterpret_cast<const char*>(&alarm) + offset, width);
}

bool fourteenDigits(const std::string& text)
{
    return text.size() == 14 && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

// Runs on real time against a simulated device, so it takes at least 14 seconds.
TEST(AlarmPush, OneStartWhilePushesComeOneEndAfterTenSecondsOfSilence)
{
    SimDevice sim;
    zul_host::HostDevice host(sim.Record("alarm-device"));
    __tagQdChannelParam watched = zul_host::channelRecord("alarm-channel", 2);
    ASSERT_EQ(host.Open(false, {watched}), 0);
    // The first byte of a pushed body is the channel number.
    const std::vector<char> channel2 = {2, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<char> channel5 = {5, 0, 0, 0, 0, 0, 0, 0};

    // Nobody subscribed to channel 5. Its push goes first, so an event wrongly opened for it would
    // show up in the checks and counts below.
    sim.device.PushAlarm(channel5);
    sim.device.PushAlarm(channel2);
    ASSERT_TRUE(host.Events().WaitFor(qd::plugin_event::Alarm, 60000));
    auto start = Clock::now();
    EventLog::Entry begin = host.Events().Entries().back();
    EXPECT_EQ(begin.count, 1);
    EXPECT_EQ(textAt(begin.alarm, 56, 48), "alarm-channel");
    EXPECT_EQ(textAt(begin.alarm, 104, 48), "alarm-device");
    EXPECT_EQ(intAt(begin.alarm, 156), 0);
    EXPECT_EQ(intAt(begin.alarm, 160), 4);
    EXPECT_EQ(intAt(begin.alarm, 164), 1);
    // Offset 184 is 1 in a start event and 0 in an end event. The start fills the time text at
    // 188, the end the one at 204, and the other stays empty.
    EXPECT_EQ(intAt(begin.alarm, 184), 1);
    EXPECT_TRUE(fourteenDigits(textAt(begin.alarm, 188, 16))) << textAt(begin.alarm, 188, 16);
    EXPECT_EQ(textAt(begin.alarm, 204, 16), "");

    // Pushes about 2, 4 and 6 seconds after the start, each well inside the 10 seconds of silence.
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        sim.device.PushAlarm(channel2);
    }
    // Gives a wrongly repeated start event time to arrive before the count is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(host.Events().Count(qd::plugin_event::Alarm), 1);

    // Waits for two alarm events in total, the start included.
    ASSERT_TRUE(host.Events().WaitFor(qd::plugin_event::Alarm, 60000, 2));
    // The last push was about 6 s after the start; the end comes 9 to 11 s later.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count(), 14);
    EventLog::Entry end = host.Events().Entries().back();
    EXPECT_EQ(intAt(end.alarm, 184), 0);
    EXPECT_EQ(textAt(end.alarm, 188, 16), "");
    EXPECT_TRUE(fourteenDigits(textAt(end.alarm, 204, 16))) << textAt(end.alarm, 204, 16);
    EXPECT_EQ(textAt(end.alarm, 56, 48), "alarm-channel");
    EXPECT_EQ(host.Events().Count(qd::plugin_event::Alarm), 2);
}
