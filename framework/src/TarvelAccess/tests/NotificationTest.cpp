// Pushed notifications and the event switch.
#include "EngineFixture.h"

#include <chrono>
#include <thread>

using namespace netaccess_tarvel;
using namespace tarvel_test;

namespace {

// Encodes one pushed notification as a whole packet, so calls can be joined with + into a single
// send. The record is untyped: the caller must pair 300 with __tagQdAlarmData, and 23 or 24 with
// __tagQdMessageParam.
std::string Push(int type, const void* record)
{
    return Encoded([&](char* b, int s) { return tarvelprotocol::GetNotificationContentReqEncode(0, 1, type, record, b, s); });
}

} // namespace

TEST_F(EngineTest, NotificationsCarryTheirPayloads)
{
    TarvelImplment* engine = LoggedIn();
    __tagQdAlarmData alarm{};
    qd::writeText(alarm.channelGuid, "CH-ALARM");
    __tagQdMessageParam message{};
    m_server.Send(Push(300, &alarm) + Push(23, &message) + Push(24, &message) + Push(777, nullptr)
                  + XmlAnswer("NotificationContent", 1, "<result>0</result><Notifications><MessageNotification "
                                                        "MessageType=\"300\"></MessageNotification></Notifications>"));
    // An ASSERT, because the indexing below needs at least five entries.
    ASSERT_TRUE(m_events.WaitUntil([](const auto& entries) { return entries.size() >= 5; }, 3000));
    auto entries = m_events.Entries();
    EXPECT_EQ(entries[0].type, 300);
    EXPECT_EQ(qd::readText(entries[0].alarm.channelGuid), "CH-ALARM");
    EXPECT_EQ(entries[1].type, 23);
    EXPECT_EQ(entries[2].type, 24);
    EXPECT_EQ(entries[3].type, 777);
    EXPECT_EQ(entries[4].type, 300);
    for (const auto& entry : entries)
        EXPECT_EQ(entry.third, 1);

    engine->StopEvent();
    m_server.Send(Push(300, &alarm));
    // Gives the engine time to take in the alarm while events are stopped, before the callback is
    // set again.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    engine->SetEventCallback(zul_host::EventLog::Callback, &m_events);
    // The alarm precedes the answer in the same send, so once event 214 shows up the alarm has
    // already been passed over.
    m_server.Send(Push(300, &alarm) + XmlAnswer("SetViewGroupData", 99, "<result>0</result>"));
    ASSERT_TRUE(m_events.WaitFor(214, 60000));
    // Both come from the first batch: the encoded alarm and the XML one.
    EXPECT_EQ(m_events.Count(300), 2); // answers again, notifications only after StartEvent
    engine->StartEvent();
    m_server.Send(Push(300, &alarm));
    EXPECT_TRUE(m_events.WaitFor(300, 60000, 3));
}
