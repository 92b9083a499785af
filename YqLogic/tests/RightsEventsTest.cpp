// The rights checks over the client object, and the event hand-off from
// foreign threads to the GUI thread.
#include "ClientWorld.h"
#include "QdEventHelper.h"
#include "QdRightHelper.h"

#include <cstring>
#include <thread>

using namespace yq_test;

namespace {

// The destructor sets control back to on rather than to the value it found, so an inner switch
// would end an outer one early; keep one alive at a time.
struct RightsSwitch {
    explicit RightsSwitch(bool on) { QdRightHelper::_enableRightControl = on; }
    ~RightsSwitch() { QdRightHelper::_enableRightControl = true; }
};

CClientContent withRights()
{
    CClientContent c = content(2);
    // The three user rights set here are the ones the test expects to find under the numbers 2, 4
    // and 6.
    c.user.rights.PrivateViews = 1;
    c.user.rights.ViewBrowse = 1;
    c.user.rights.ManagementAccess = 1;
    __tagQdUserChannelRights rights;
    qd::zeroFill(rights);
    qd::writeText(rights.guid, "r-1");
    qd::writeText(rights.channelGuid, "ch-1");
    qd::writeText(rights.userGuid, "user-1");
    // Every second right held, from Access (7) on.
    auto* flags = reinterpret_cast<uint8_t*>(&rights) + offsetof(__tagQdUserChannelRights, Access);
    // Relies on the nineteen flags lying one byte apart in the struct, in the order of their
    // numbers: n = 7 writes flags[0] = 1, n = 8 writes flags[1] = 0, and n = 25 writes flags[18] =
    // 1.
    for (int n = 7; n <= 25; ++n)
        flags[n - 7] = n % 2;
    // The only entry belongs to ch-1, which is why each check against ch-2 fails while control is
    // on.
    c.channelRights = {rights};
    return c;
}

} // namespace

TEST(QdRightHelper, UserAndChannelRightsWithControlOnOffAndWithoutAClient)
{
    char ch1[] = "ch-1";
    char ch2[] = "ch-2";
    {
        ClientWorld world(withRights());
        for (int n = 1; n <= 6; ++n) {
            const bool held = n == 2 || n == 4 || n == 6;
            EXPECT_EQ(held, QdRightHelper::haveRight(static_cast<YQ::RightOperation>(n))) << n;
        }
        // Every channel right reads its own flag, tested or not.
        for (int n = 7; n <= 25; ++n) {
            EXPECT_EQ(n % 2 == 1, QdRightHelper::haveRight(ch1, static_cast<YQ::RightOperation>(n))) << n;
            EXPECT_FALSE(QdRightHelper::haveRight(ch2, static_cast<YQ::RightOperation>(n))) << n;
        }
        // Numbers that name no right of the kind are refused.
        for (int n : {0, 7, 25, 26}) {
            // 7 and 25 are odd and so held on ch-1; asked without a channel they are still
            // refused, as channel rights do not answer through this overload.
            EXPECT_FALSE(QdRightHelper::haveRight(static_cast<YQ::RightOperation>(n))) << n;
        }
        for (int n : {0, 1, 6, 26}) {
            // The user holds right 6, yet naming a channel refuses it: the two number ranges, 1 to
            // 6 and 7 to 25, stay apart.
            EXPECT_FALSE(QdRightHelper::haveRight(ch1, static_cast<YQ::RightOperation>(n))) << n;
        }
        EXPECT_FALSE(QdRightHelper::haveRight(nullptr, YQ::VideoLive));

        // Declared after the client, so it is destroyed first at the end of the block, and control
        // is on again for the checks without a client.
        RightsSwitch off(false);
        EXPECT_TRUE(QdRightHelper::haveRight(YQ::SharedViews));
        EXPECT_TRUE(QdRightHelper::haveRight(ch2, YQ::SubscriptionAlarm));
        // Even a number outside both ranges passes, so the switch decides before the number is
        // looked at.
        EXPECT_TRUE(QdRightHelper::haveRight(ch1, static_cast<YQ::RightOperation>(99)));
    }
    // The block has ended the client. With control on, a missing client refuses everything asked
    // here; with it off, the right is granted without one.
    ASSERT_EQ(nullptr, CClient::GetInstence());
    EXPECT_FALSE(QdRightHelper::haveRight(ch1, YQ::VideoLive));
    EXPECT_FALSE(QdRightHelper::haveRight(YQ::ViewLive));
    RightsSwitch off(false);
    EXPECT_TRUE(QdRightHelper::haveRight(ch1, YQ::VideoLive));
}

namespace {

// Keeps each delivered pointer and releases it only on destruction, so the test can read the
// payloads after the wait. The slots run from the event loop on one thread, hence no lock.
struct Receiver : QObject {
    std::vector<QD_EVENT_INFO*> events;
    std::vector<std::pair<int, int>> numbers;
    std::vector<Qt::HANDLE> threads;
    std::vector<QD_DEVICE_NET_PARAM*> params;
    void onEvent(QD_EVENT_INFO* info, int eventNum, int channelIndex)
    {
        events.push_back(info);
        numbers.emplace_back(eventNum, channelIndex);
        threads.push_back(QThread::currentThreadId());
    }
    void onParam(int, int, QD_DEVICE_NET_PARAM* param) { params.push_back(param); }
    ~Receiver() override
    {
        for (QD_EVENT_INFO* info : events)
            QdEventHelper::releaseEventInfo(info);
        // One of the stored parameters is null in this test, so the release call has to accept
        // null.
        for (QD_DEVICE_NET_PARAM* param : params)
            QdEventHelper::releaseDeviceNetParam(param);
    }
};

} // namespace

TEST(QdEventHelper, CopiesFromForeignThreadsSurviveTheSourceAndArriveOnTheGuiThread)
{
    QdEventHelper helper;
    Receiver receiver;
    QObject::connect(&helper, &QdEventHelper::eventReceived, &receiver, &Receiver::onEvent);
    QObject::connect(&helper, &QdEventHelper::deviceNetParamReceived, &receiver, &Receiver::onParam);
    const Qt::HANDLE gui = QThread::currentThreadId();

    std::thread producer([&helper] {
        // Each source lives on the producer's stack and is scribbled over and
        // freed as soon as the send returns.
        auto alarm = std::make_unique<__tagQdAlarmData>();
        qd::zeroFill(*alarm);
        qd::writeText(alarm->channelGuid, "ch-1");
        alarm->alarmType = 4;
        __tagQdEventInfo event{};
        event.type = 300;
        event.data = alarm.get();
        helper.sendEventInfoToMainThread(&event, 1, 2);
        // A send that kept the pointer would show 0xee bytes, or freed memory, instead of ch-1 and
        // alarm type 4.
        std::memset(alarm.get(), 0xee, sizeof(*alarm));
        alarm.reset();

        __tagQdOnlineStatus status;
        qd::zeroFill(status);
        status.status = 3;
        event.type = 302;
        event.data = &status;
        helper.sendEventInfoToMainThread(&event, 3, 4);
        // Changed after the send: the receiver must still see 3, which proves the copy was taken
        // during the call.
        status.status = 1;

        __tagQdMessageParam message;
        qd::zeroFill(message);
        // Types 1 and 3 carry a real pointer and 301 carries null; all three must arrive with null
        // data.
        for (int type : {1, 3, 301}) {
            event.type = type;
            event.data = type == 301 ? nullptr : &message;
            helper.sendEventInfoToMainThread(&event, 5, 6);
        }
        // A null event is dropped: six event calls are made in this thread, and five events are
        // awaited.
        helper.sendEventInfoToMainThread(nullptr, 7, 8);

        __tagQdDeviceNetParam found;
        qd::zeroFill(found);
        qd::writeText(found.name, "camera");
        helper.sendDeviceNetParam(7, 11, &found);
        qd::writeText(found.name, "changed");
        // Unlike a null event, a null parameter is still delivered, as the second entry in params.
        helper.sendDeviceNetParam(8, 11, nullptr);
    });
    // The GUI thread is blocked here, so the sends must return without waiting for it. Delivery
    // happens in the wait that follows, when the sources are already gone.
    producer.join();
    ASSERT_TRUE(waitFor([&] { return receiver.events.size() == 5 && receiver.params.size() == 2; }));

    // Events arrive in the order sent, so index 0 is the alarm, 1 the status, and 2 to 4 the types
    // 1, 3 and 301.
    const auto* alarm = static_cast<const __tagQdAlarmData*>(receiver.events[0]->data);
    ASSERT_NE(nullptr, alarm);
    EXPECT_EQ(300, receiver.events[0]->type);
    EXPECT_EQ("ch-1", qd::readText(alarm->channelGuid));
    EXPECT_EQ(4, alarm->alarmType);
    EXPECT_EQ(std::make_pair(1, 2), receiver.numbers[0]);
    const auto* status = static_cast<const __tagQdOnlineStatus*>(receiver.events[1]->data);
    ASSERT_NE(nullptr, status);
    EXPECT_EQ(3, status->status);
    // Types without a payload of their own arrive without data.
    for (size_t i = 2; i < 5; ++i)
        EXPECT_EQ(nullptr, receiver.events[i]->data) << receiver.events[i]->type;
    for (Qt::HANDLE thread : receiver.threads)
        EXPECT_EQ(gui, thread);
    ASSERT_NE(nullptr, receiver.params[0]);
    EXPECT_EQ("camera", qd::readText(receiver.params[0]->name));
    EXPECT_EQ(nullptr, receiver.params[1]);
    QdEventHelper::releaseEventInfo(nullptr);
}
