// Network settings, device time, device information, timed reboot, P2P and
// protocol properties through the exports and the simulated device.
#include "ConfigFixture.h"

using namespace qdzul_test;
using devicesim::ScriptedReply;

namespace {

// Log texts the failure rows expect. The second says that reading parameters timed out and the
// third that setting them did. Which one an export logs does not follow from its being a get or a
// set, so each row names its own.
const std::string kServerTimeout = "*********server back time out**********\n";
const std::string kReadTimeout = "*********获取参数超时**********\n";
const std::string kWriteTimeout = "*********设置参数超时**********\n";

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class NetworkDeviceTest : public ConfigTest {};

// Compares the raw memory, padding included, so it suits only plain records in which every byte
// makes the round trip. A field that a get left alone still holds its sentinel value and fails the
// comparison.
template <typename T>
bool sameRecord(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

TEST_F(NetworkDeviceTest, NetworkAndTimeGoOutAtTheirOffsetsAndComeBack)
{
    QD_NET_PROPERTY net = patterned<QD_NET_PROPERTY>();
    QD_NET_PROPERTY plugin = patterned<QD_NET_PROPERTY>(2);
    plugin.byte1 = 0;  // as the access plug-in writes it
    QD_TIME_INFO time = patterned<QD_TIME_INFO>();
    // Lays out the expected body by hand, apart from the library's own packing. The five addresses
    // of 16 bytes run from 4 to 83 and the 18 bytes of mac from 84 to 101; nothing is placed at 0,
    // at 3 or from 102 to 117.
    auto netBody = [](const QD_NET_PROPERTY& p) {
        std::vector<char> body = bytes(118, {{1, p.byte1}, {2, p.netFlags}});
        place(body, 4, p.address, 16);
        place(body, 20, p.address2, 16);
        place(body, 36, p.address3, 16);
        place(body, 52, p.address4, 16);
        place(body, 68, p.address5, 16);
        place(body, 84, p.mac, 18);
        return body;
    };
    // Two bytes at 0 and eight at 2 end at offset 10, but the block starts at 12. Bytes 10 and 11
    // are a gap in the layout, and 12 + 200 gives the full 212.
    std::vector<char> timeBody = bytes(212);
    place(timeBody, 0, &time.value0, 2);
    place(timeBody, 2, time.values, 8);
    place(timeBody, 12, time.block, 200);

    ASSERT_EQ(QD_NET_SetNetParam(login, &net), 0);
    ExpectSent(0x1007, 118, 1, netBody(net));
    // Starts from sentinel values, so the equal result below must come from the reply and not from
    // what the record held before.
    QD_NET_PROPERTY back = sentinel<QD_NET_PROPERTY>();
    ASSERT_EQ(QD_NET_GetNetParam(login, &back), 0);
    // This get sends a full element of 118 bytes as its request, whereas the get for the time
    // sends a header with no body.
    ExpectSent(0x1006, 118, 1, bytes(118));
    EXPECT_TRUE(sameRecord(back, net));

    ASSERT_EQ(QD_NET_SetNetParam(login, &plugin), 0);
    ExpectSent(0x1007, 118, 1, netBody(plugin));
    // The zero has to reach the device as zero and not be replaced by a default on the way.
    EXPECT_EQ(Sent(0x1007).body[1], 0);

    ASSERT_EQ(QD_NET_SetTimeParam(login, &time), 0);
    ExpectSent(0x1001, 212, 1, timeBody);
    QD_TIME_INFO timeBack = sentinel<QD_TIME_INFO>();
    ASSERT_EQ(QD_NET_GetTimeParam(login, &timeBack), 0);
    ExpectSent(0x1000, 0, 0, {});
    EXPECT_TRUE(sameRecord(timeBack, time));
}

TEST_F(NetworkDeviceTest, DeviceInformationRebootAndP2P)
{
    // The two settings go in separately, and both must show up in the one reply read below.
    SetInfo([&](devicesim::DeviceInfoSetting& info) { info.modelCode = 101; });
    SetInfo([&](devicesim::DeviceInfoSetting& info) { info.modelText = "ab_cd_ef"; });
    QD_DEV_INFO fromDevice = sentinel<QD_DEV_INFO>();
    ASSERT_EQ(QD_NET_GetDeviceInfo(login, &fromDevice), 0);
    ExpectSent(0x2003, 0, 0, {});
    EXPECT_EQ(fromDevice.modelCode, 101);
    EXPECT_STREQ(fromDevice.modelText, "ab_cd_ef");
    EXPECT_STREQ(fromDevice.chipName, "HI3516A");
    // Only the first six characters are compared, by explicit length, so the check does not rely
    // on a terminator inside the 8-byte field.
    EXPECT_EQ(std::string(fromDevice.sensorName, 6), "IMX178");

    // Written back unchanged: every byte of the texts and names, none at 2 and 3.
    QD_DEV_INFO info = patterned<QD_DEV_INFO>();
    // The fields follow each other without gaps from offset 4: 64 bytes, three times 100, then 64
    // reach 432, and four names of 8 bytes end at 464.
    std::vector<char> infoBody = bytes(464, {{0, info.deviceType}, {1, info.modelCode}});
    place(infoBody, 4, info.text1, 64);
    place(infoBody, 68, info.text2, 100);
    place(infoBody, 168, info.text3, 100);
    place(infoBody, 268, info.text4, 100);
    place(infoBody, 368, info.modelText, 64);
    place(infoBody, 432, info.chipName, 8);
    place(infoBody, 440, info.nameA, 8);
    place(infoBody, 448, info.sensorName, 8);
    place(infoBody, 456, info.nameB, 8);
    ASSERT_EQ(QD_NET_SetDeviceInfo(login, &info), 0);
    ExpectSent(0x2004, 464, 1, infoBody);
    QD_DEV_INFO infoBack = sentinel<QD_DEV_INFO>();
    ASSERT_EQ(QD_NET_GetDeviceInfo(login, &infoBack), 0);
    EXPECT_TRUE(sameRecord(infoBack, info));

    // Three different values, so that swapped bytes would show in the body.
    QD_SYSREBOOT_PROPERTY reboot = {{3, 4, 5}};
    ASSERT_EQ(QD_NET_SetTimeReboot(login, &reboot), 0);
    ExpectSent(0x1024, 3, 1, bytes(3, {{0, 3}, {1, 4}, {2, 5}}));
    QD_SYSREBOOT_PROPERTY rebootBack = sentinel<QD_SYSREBOOT_PROPERTY>();
    ASSERT_EQ(QD_NET_GetTimeReboot(login, &rebootBack), 0);
    ExpectSent(0x1025, 0, 0, {});
    EXPECT_TRUE(sameRecord(rebootBack, reboot));

    QD_P2P_PROPERTY p2p = patterned<QD_P2P_PROPERTY>();
    // The texts start at odd places such as 1 and 101, because single setting bytes stand before
    // them with no padding. The last text ends at 602, and nothing is placed in the remaining 18
    // bytes of the 620.
    std::vector<char> p2pBody = bytes(620);
    place(p2pBody, 0, &p2p.setting1, 1);
    place(p2pBody, 1, p2p.text1, 100);
    place(p2pBody, 101, p2p.text2, 100);
    place(p2pBody, 201, p2p.text3, 100);
    place(p2pBody, 301, &p2p.setting2, 1);
    place(p2pBody, 302, p2p.text4, 100);
    place(p2pBody, 402, p2p.text5, 100);
    place(p2pBody, 502, p2p.text6, 100);
    ASSERT_EQ(QD_NET_SetP2P(login, &p2p), 0);
    ExpectSent(0x1026, 620, 1, p2pBody);
    QD_P2P_PROPERTY p2pBack = sentinel<QD_P2P_PROPERTY>();
    ASSERT_EQ(QD_NET_GetP2P(login, &p2pBack), 0);
    EXPECT_TRUE(sameRecord(p2pBack, p2p));

    // The state: reply bytes 0 and 20 only.
    std::vector<char> state(21, 0x55);
    state[0] = 9;
    state[20] = 4;
    device.SetReply(0x1202, ScriptedReply{0, 21, 1, state});
    QD_P2P_INFO p2pInfo = sentinel<QD_P2P_INFO>();
    ASSERT_EQ(QD_NET_GetP2PInfo(login, &p2pInfo), 0);
    ExpectSent(0x1202, 0, 0, {});
    EXPECT_EQ(p2pInfo.state0, 9);
    EXPECT_EQ(p2pInfo.state20, 4);
}

TEST_F(NetworkDeviceTest, ProtocolPropertiesFollowTheirCode)
{
    // The protocol code decides which fields travel. Port and option are filled in all four
    // records, even where the code does not carry them, so that a value sent by mistake would show
    // up in the body.
    QD_AGREEMENT_PROPERTY records[4] = {
        {1, 16, 8080, 0x77, {}},  // port only
        {1, 8, 554, 7, {}},       // port and option
        {1, 2, 80, 9, {}},        // port, no option
        {1, 3, 1234, 5, {}},      // neither
    };
    std::vector<char> elements;
    // The port goes out low byte first at offset 4: 8080 is 0x1F90 and becomes 0x90, 0x1F; 554 is
    // 0x022A and becomes 0x2A, 0x02. The option, where carried, is the byte at 6.
    const std::vector<std::vector<char>> expected = {
        bytes(148, {{1, 1}, {2, 16}, {4, 0x90}, {5, 0x1F}}),
        bytes(148, {{1, 1}, {2, 8}, {4, 0x2A}, {5, 0x02}, {6, 7}}),
        bytes(148, {{1, 1}, {2, 2}, {4, 80}}),
        bytes(148, {{1, 1}, {2, 3}}),
    };
    // The elements stand directly one after another, so four records make a body of 4 x 148 = 592
    // bytes.
    for (const auto& element : expected)
        elements.insert(elements.end(), element.begin(), element.end());
    ASSERT_EQ(QD_NET_SetAgreementProperty(login, records, 4), 0);
    ExpectSent(0x1036, 148, 4, elements);

    // One place more than the device has records; the fifth must keep its sentinel, which shows
    // that the get writes no further than the count.
    QD_AGREEMENT_PROPERTY back[5];
    for (auto& record : back)
        record = sentinel<QD_AGREEMENT_PROPERTY>();
    int count = kUntouchedCount;
    // 16 + 256 is 272, or 0x110. Only the low byte of the code is sent, so the device is asked for
    // code 16.
    ASSERT_EQ(QD_NET_GetAgreementProperty(login, 16 + 256, back, 5, &count), 0);
    ExpectSent(0x1037, 148, 1, bytes(148, {{2, 16}}));
    ASSERT_EQ(count, 4);
    EXPECT_EQ(back[0].setting, 1);
    EXPECT_EQ(back[0].protocolCode, 16);
    EXPECT_EQ(back[0].port, 8080);
    EXPECT_EQ(back[0].option, kUntouched) << "code 16 carries no option";
    EXPECT_EQ(back[1].port, 554);
    EXPECT_EQ(back[1].option, 7);
    EXPECT_EQ(back[3].protocolCode, 3);
    // A 16-bit port left untouched reads as two sentinel bytes of 0xAB.
    EXPECT_EQ(back[3].port, 0xABAB) << "code 3 carries no port";
    EXPECT_EQ(back[3].option, kUntouched);
    EXPECT_TRUE(allUntouched(&back[4], sizeof(back[4])));

    // The list bounds: max below the count, a null array, max 0 or below.
    count = kUntouchedCount;
    // With room for two of the four records, the count reports the two that were delivered, not
    // the four available.
    ASSERT_EQ(QD_NET_GetAgreementProperty(login, 16, back, 2, &count), 0);
    EXPECT_EQ(count, 2);
    // With no usable room the call still succeeds and the count gives the full number of records,
    // four, as it does for the null array below.
    for (int max : {0, -1}) {
        count = kUntouchedCount;
        ASSERT_EQ(QD_NET_GetAgreementProperty(login, 16, back, max, &count), 0);
        EXPECT_EQ(count, 4);
    }
    count = kUntouchedCount;
    ASSERT_EQ(QD_NET_GetAgreementProperty(login, 16, nullptr, 5, &count), 0);
    EXPECT_EQ(count, 4);

    // No record for the code: count 0 under an element size is none.
    device.SetReply(0x1037, ScriptedReply{0, 148, 0, {}});
    QD_AGREEMENT_PROPERTY none = sentinel<QD_AGREEMENT_PROPERTY>();
    count = kUntouchedCount;
    // Elsewhere in the protocol a count of 0 with an element size stands for one element. For
    // 0x1037 it means none, so the record must stay untouched and the count must be 0.
    ASSERT_EQ(QD_NET_GetAgreementProperty(login, 4, &none, 1, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(allUntouched(&none, sizeof(none)));

    // Zero records: count 0 and an empty body; a negative count or a null
    // count pointer sends nothing.
    ASSERT_EQ(QD_NET_SetAgreementProperty(login, records, 0), 0);
    // An empty list is still a valid request: the header goes out with its element size and a
    // count of 0.
    ExpectSent(0x1036, 148, 0, {});
    // Adds up both request codes, so one comparison after the three refused calls covers the sets
    // and the get.
    int before = Requests(0x1036) + Requests(0x1037);
    EXPECT_EQ(QD_NET_SetAgreementProperty(login, records, -1), -1);
    EXPECT_EQ(QD_NET_SetAgreementProperty(login, nullptr, 2), -1);
    EXPECT_EQ(QD_NET_GetAgreementProperty(login, 16, back, 1, nullptr), -1);
    EXPECT_EQ(Requests(0x1036) + Requests(0x1037), before);
}

TEST_F(NetworkDeviceTest, EveryCommandFailsCleanly)
{
    QD_NET_PROPERTY net = patterned<QD_NET_PROPERTY>();
    QD_TIME_INFO time = patterned<QD_TIME_INFO>();
    QD_DEV_INFO info = patterned<QD_DEV_INFO>();
    QD_SYSREBOOT_PROPERTY reboot = {{1, 2, 3}};
    QD_P2P_PROPERTY p2p = patterned<QD_P2P_PROPERTY>();
    QD_AGREEMENT_PROPERTY agreement = {1, 16, 80, 0, {}};
    auto as = [](void* record) { return record; };
    // Each row has the request code, the size of the record a get fills (0 for a set), the call
    // and the expected log text. The last number of a get is one less than the bytes its fields
    // need: mac ends at 102, so 101; the last P2P text ends at 602, so 601; the option byte of the
    // protocol record ends at 7, so 6.
    std::vector<CommandRow> rows = {
        {"SetNetParam", 0x1007, false, 0, [&](int h, void*, int*) { return QD_NET_SetNetParam(h, &net); },
         kServerTimeout},
        {"GetNetParam", 0x1006, false, sizeof(QD_NET_PROPERTY),
         [&](int h, void* r, int*) { return QD_NET_GetNetParam(h, static_cast<QD_NET_PROPERTY*>(as(r))); },
         kReadTimeout, 101},
        {"SetTimeParam", 0x1001, false, 0, [&](int h, void*, int*) { return QD_NET_SetTimeParam(h, &time); },
         kWriteTimeout},
        {"GetTimeParam", 0x1000, false, sizeof(QD_TIME_INFO),
         [&](int h, void* r, int*) { return QD_NET_GetTimeParam(h, static_cast<QD_TIME_INFO*>(r)); }, kReadTimeout,
         211},
        {"SetDeviceInfo", 0x2004, false, 0, [&](int h, void*, int*) { return QD_NET_SetDeviceInfo(h, &info); },
         kServerTimeout},
        {"GetDeviceInfo", 0x2003, false, sizeof(QD_DEV_INFO),
         [&](int h, void* r, int*) { return QD_NET_GetDeviceInfo(h, static_cast<QD_DEV_INFO*>(r)); },
         kServerTimeout, 463},
        {"SetTimeReboot", 0x1024, false, 0, [&](int h, void*, int*) { return QD_NET_SetTimeReboot(h, &reboot); },
         kServerTimeout},
        {"GetTimeReboot", 0x1025, false, sizeof(QD_SYSREBOOT_PROPERTY),
         [&](int h, void* r, int*) { return QD_NET_GetTimeReboot(h, static_cast<QD_SYSREBOOT_PROPERTY*>(r)); },
         kServerTimeout, 2},
        {"SetP2P", 0x1026, false, 0, [&](int h, void*, int*) { return QD_NET_SetP2P(h, &p2p); }, kWriteTimeout},
        {"GetP2P", 0x1027, false, sizeof(QD_P2P_PROPERTY),
         [&](int h, void* r, int*) { return QD_NET_GetP2P(h, static_cast<QD_P2P_PROPERTY*>(r)); }, kServerTimeout,
         601},
        {"GetP2PInfo", 0x1202, false, sizeof(QD_P2P_INFO),
         [&](int h, void* r, int*) { return QD_NET_GetP2PInfo(h, static_cast<QD_P2P_INFO*>(r)); }, kServerTimeout,
         20},
        {"SetAgreementProperty", 0x1036, false, 0,
         [&](int h, void*, int*) { return QD_NET_SetAgreementProperty(h, &agreement, 1); }, kServerTimeout},
        {"GetAgreementProperty", 0x1037, false, sizeof(QD_AGREEMENT_PROPERTY),
         [&](int h, void* r, int* n) {
             // The maximum is 1 because the row announces room for a single record; the count goes
             // through the pointer that the other rows ignore.
             return QD_NET_GetAgreementProperty(h, 16, static_cast<QD_AGREEMENT_PROPERTY*>(r), 1, n);
         },
         "*********GetAgreementProperty获取参数超时**********\n", 6},
    };
    // The lambdas refer to the local records above, so the table is run here, while those are
    // alive. The same rows serve both runs.
    RunFailureRows(rows);
    RunOfflineRows(rows);
}
