// Answers and pushes as the service encodes them, read back as the client
// reads them.
#include "CodecTestSupport.h"

#include <functional>

using namespace codectest;
using namespace tarvelprotocol;

namespace {

// Shared base of the answer tests. A test encodes an answer into a packet, checks the common part
// with ExpectEnvelope and then decodes the content it cares about. GoogleTest builds a new fixture
// for each test, so the filler starts afresh every time.
class AnswerRoundTrip : public ::testing::Test {
protected:
    // Checks what the XML answers have in common: HTTP status, content type, response name,
    // sequence number and result. The HTTP status is expected to be 200 even when the result is a
    // failure, because the result travels in the XML.
    void ExpectEnvelope(const Packet& packet, const char* name, unsigned seq, int result)
    {
        // ASSERT_TRUE returns from this helper alone, which keeps the decoders below from getting
        // a null document; the calling test goes on.
        ASSERT_TRUE(packet.document) << name;
        EXPECT_EQ(GetHttpStatus(packet.header.data(), packet.headerLength), 200) << name;
        EXPECT_EQ(GetContentType(packet.header.data(), packet.headerLength), kContentTypeXml) << name;
        EXPECT_EQ(GetResponseNameDecode(packet.document.get()), name);
        EXPECT_EQ(GetSeqnumberDecode(packet.document.get()), seq) << name;
        // Starts at -5, a value no check here expects, so the 0 below proves that the decoder
        // wrote it. The return value is the result from the answer, while this variable tells
        // whether it could be read.
        int error = -5;
        EXPECT_EQ(GetResponseErrorcodeDecode(packet.document.get(), &error), result) << name;
        EXPECT_EQ(error, 0) << name;
    }

    // TinyXML elements live as long as their document, so the tests ask for the element again
    // after they assign a new packet.
    TiXmlElement* Response(const Packet& packet) { return GetResponseElement(packet.document.get()); }

    Filler filler;
};

// Runs 23 encoders with 4 results each, which makes 92 round trips. They share one signature, so a
// table entry of response name and function is enough to cover another answer of this kind.
TEST_F(AnswerRoundTrip, AnswersThatCarryTheirResultAlone)
{
    using Encoder = int (*)(int, unsigned, char*, int);
    // The strings are the names expected in the XML and do not follow from the function names:
    // GetPtzRespEncode, for example, has to write PtzControl.
    const std::pair<const char*, Encoder> cases[] = {
        {"Logout", GetLogoutRespEncode},
        {"Notification", GetNotificationRespEncode},
        {"PtzControl", GetPtzRespEncode},
        {"SetViewGroupData", GetSetViewGroupDataRespEncode},
        {"AddDevice", GetAddDeviceRespEncode},
        {"UpdateDevice", GetUpdateDeviceRespEncode},
        {"DeleteDevice", GetDeleteDeviceRespEncode},
        {"AddStorage", GetAddStorageRespEncode},
        {"UpdateStorage", GetUpdateStorageRespEncode},
        {"DeleteStorage", GetDeleteStorageRespEncode},
        {"AddSchedule", GetAddScheduleRespEncode},
        {"UpdateSchedule", GetUpdateScheduleRespEncode},
        {"DeleteSchedule", GetDeleteScheduleRespEncode},
        {"AddArchiveInfo", GetAddArchiveRespEncode},
        {"UpdateArchiveInfo", GetUpdateArchiveRespEncode},
        {"DeleteArchiveInfo", GetDeleteArchiveRespEncode},
        {"ManualRecord", GetManualRecordRespEncode},
        {"SetEMapInfo", GetSetEMapInfoRespEncode},
        {"StartRealplay", GetRealPlayStartRespEncode},
        {"PlaybackRecord", GetPlaybackRecordRespEncode},
        {"DownloadRecord", GetDownloadRecordRespEncode},
        {"DownloadPicture", GetDownloadPictureRespEncode},
        {"DownloadEMapPicture", GetDownloadEMapPictureRespEncode},
    };
    // Success, two positive codes and a negative one, so a lost sign would show.
    const int results[] = {0, 1, -1, 23};
    for (const auto& c : cases) {
        for (int result : results) {
            auto packet = EncodeAndReceive([&](char* b, int n) { return c.second(result, 77, b, n); }, 8192);
            ExpectEnvelope(packet, c.first, 77, result);
        }
    }
    // This answer also has a decoder of its own, which returns 0 when it could read the answer and
    // hands out the result separately. The result 9 differs from that 0 and from the starting
    // value -5, so the three cannot be mixed up unnoticed.
    auto packet = EncodeAndReceive([](char* b, int n) { return GetRealPlayStartRespEncode(9, 1, b, n); }, 4096);
    int result = -5;
    int error = -5;
    EXPECT_EQ(GetRealPlayStartRespDecode(packet.document.get(), &result, &error), 0);
    EXPECT_EQ(result, 9);
    EXPECT_EQ(error, 0);
}

// Covers the two answers that depart from the plain pattern: one without a result, and one with a
// token beside its result.
TEST_F(AnswerRoundTrip, HeartbeatHasNoResultAndLoginCarriesTheToken)
{
    auto packet = EncodeAndReceive([](char* b, int n) { return GetHeartBeatRespEncode(31, b, n); }, 1024);
    ASSERT_TRUE(packet.document);
    EXPECT_EQ(GetResponseNameDecode(packet.document.get()), "Heartbeat");
    EXPECT_EQ(GetSeqnumberDecode(packet.document.get()), 31u);
    // Starts at 0 here because -1 is expected: without a result element the decoder has to report
    // an error by itself.
    int error = 0;
    GetResponseErrorcodeDecode(packet.document.get(), &error);
    EXPECT_EQ(error, -1);
    int result = 0;
    // Another answer's decoder must refuse the heartbeat as well, since it finds no result to hand
    // out.
    EXPECT_EQ(GetRealPlayStartRespDecode(packet.document.get(), &result, &error), -1);

    const std::string token = "01234567-89AB-CDEF-0123-456789ABCDEF";
    // Only the login with result 0 is given a token. For the other two the decoder must return the
    // same string that was encoded and still report the code.
    const struct {
        int result;
        std::string token;
    } logins[] = {{0, token}, {1, ""}, {2, ""}};
    for (const auto& login : logins) {
        packet = EncodeAndReceive([&](char* b, int n) { return GetLoginRespEncode(login.result, login.token, 1, b, n); }, 4096);
        // The code is the login result from the answer and the status tells whether decoding
        // worked, so a refused login gives code 1 or 2 with status 0.
        int code = -5;
        int status = -5;
        EXPECT_EQ(GetLoginRespTokenDecode(packet.document.get(), &code, &status), login.token);
        EXPECT_EQ(code, login.result);
        EXPECT_EQ(status, 0);
    }
}

// Encodes four kinds of list and compares the decoded records byte by byte with the originals.
// Each list has its own nesting, and the loops below spell it out as the client would walk it.
TEST_F(AnswerRoundTrip, ServerUserRightsAndViewGroupLists)
{
    std::vector<__tagQdServerInfo> servers(3);
    for (auto& server : servers)
        filler.Fill(RecordTables::ServerInfo(), &server);
    // The buffer is a fixed part plus a share for each record, here 3 * 192 + 196608 = 197184
    // bytes.
    auto packet = EncodeAndReceive([&](char* b, int n) { return GetServerInfoRespEncode(0, 2, servers.data(), 3, b, n); },
                                   3 * 192 + 196608);
    ExpectEnvelope(packet, "GetServerInfo", 2, 0);
    int i = 0;
    for (auto* e = Response(packet)->FirstChildElement("servers")->FirstChildElement("server"); e != nullptr;
         e = e->NextSiblingElement("server"), ++i)
        ExpectSameBytes(servers[i], GetServerParamDecode(e), "server");
    // Needed beside the comparisons in the loop: with entries missing, the loop would end early
    // and pass.
    EXPECT_EQ(i, 3);

    std::vector<__tagQdUserInfo> users(2);
    for (auto& user : users)
        filler.Fill(RecordTables::UserInfo(), &user);
    // A known text in the password field makes it possible to search the body for it. The check is
    // made on the raw body, so it does not depend on what the decoder chooses to return.
    qd::writeText(users[0].password, "the user's secret");
    packet = EncodeAndReceive([&](char* b, int n) { return GetUserInfoRespEncode(0, 3, users.data(), 2, b, n); });
    ExpectEnvelope(packet, "GetUserInfo", 3, 0);
    EXPECT_EQ(packet.body.find("secret"), std::string::npos);
    __tagQdUserInfo user = GetUserInfoParamDecode(packet.document.get());
    // The byte range covers the password, which does not travel, so the expected record is
    // prepared without it before the comparison.
    ExpectSameBytes(Travelled(users[0], {{224, 304}}), user, "user without password");

    std::vector<__tagQdUserChannelRights> rights(4);
    for (auto& right : rights)
        filler.Fill(RecordTables::UserChannelRights(), &right);
    packet = EncodeAndReceive([&](char* b, int n) { return GetChannelRightsInfoRespEncode(0, 4, rights.data(), 4, b, n); },
                              4 * 1350 + 166912);
    ExpectEnvelope(packet, "GetChannelRightsInfo", 4, 0);
    // Rights are nested one level deeper than the counter: ChannelRights holds ChannelCounter and
    // a Channels element, and that holds the Channel entries.
    TiXmlElement* holder = Response(packet)->FirstChildElement("ChannelRights");
    int count = 0;
    EXPECT_EQ(GetIntValue(holder, "ChannelRights", "ChannelCounter", &count), 0);
    EXPECT_EQ(count, 4);
    i = 0;
    for (auto* e = holder->FirstChildElement("Channels")->FirstChildElement("Channel"); e != nullptr;
         e = e->NextSiblingElement("Channel"), ++i)
        ExpectSameBytes(rights[i], GetChannelRightsInfoParamDecode(e), "rights");
    EXPECT_EQ(i, 4);

    std::vector<__tagQdViewGroupInfo> groups(2);
    for (auto& group : groups)
        filler.Fill(RecordTables::ViewGroupInfo(), &group);
    packet = EncodeAndReceive([&](char* b, int n) { return GetViewGroupsRespEncode(0, 5, groups.data(), 2, b, n); },
                              2 * 300 + 8192);
    ExpectEnvelope(packet, "GetViewGroups", 5, 0);
    // Here the counter and the ViewGroupInfo entries are direct children of the response, with no
    // wrapper around the list.
    EXPECT_EQ(GetIntValue(Response(packet), "response", "ViewGroupInfoCounter", &count), 0);
    EXPECT_EQ(count, 2);
    i = 0;
    for (auto* e = Response(packet)->FirstChildElement("ViewGroupInfo"); e != nullptr; e = e->NextSiblingElement("ViewGroupInfo"), ++i)
        ExpectSameBytes(groups[i], GetViewGroupInfoParamDecode(e), "view-group header");
    EXPECT_EQ(i, 2);
}

// Encodes a failure with null records for each kind of answer. The result must still arrive, the
// lists must be empty, and the decoders that return records must give null or an error.
TEST_F(AnswerRoundTrip, FailureAnswersCarryNoRecords)
{
    auto packet = EncodeAndReceive([](char* b, int n) { return GetServerInfoRespEncode(1, 9, nullptr, 0, b, n); }, 8192);
    ExpectEnvelope(packet, "GetServerInfo", 9, 1);
    // The servers element itself is expected even in a failure answer, as the lookup goes straight
    // through it; it just has no server inside.
    EXPECT_EQ(Response(packet)->FirstChildElement("servers")->FirstChildElement("server"), nullptr);
    packet = EncodeAndReceive([](char* b, int n) { return GetAllDeviceListRespEncode(1, 9, nullptr, 0, nullptr, 0, b, n); }, 8192);
    ExpectEnvelope(packet, "GetAllDeviceList", 9, 1);
    EXPECT_EQ(GetInt(Response(packet)->FirstChildElement("DeviceCounter")), 0);
    packet = EncodeAndReceive([](char* b, int n) { return GetViewGroupDataRespEncode(1, 9, nullptr, nullptr, b, n); }, 8192);
    // Set to 0 first, so the -1 has to come from the decoder. The null groups pointer also means
    // there is nothing to release.
    int error = 0;
    __tagQdViewGroupData data = GetViewGroupDataParamDecode(packet.document.get(), &error);
    EXPECT_EQ(error, -1);
    EXPECT_EQ(data.groups, nullptr);
    packet = EncodeAndReceive([](char* b, int n) { return GetEMapInfoRespEncode(1, 9, nullptr, b, n); }, 8192);
    EXPECT_EQ(GetEMapInfoRespDecode(packet.document.get(), &error), nullptr);
    packet = EncodeAndReceive([](char* b, int n) { return GetSearchHistoryAlarmRespEncode(1, 9, nullptr, b, n); }, 8192);
    EXPECT_EQ(GetSearchHistoryAlarmRespDecode(packet.document.get(), &error), nullptr);
    packet = EncodeAndReceive([](char* b, int n) { return GetPlaybackControlRespEncode(1, 9, nullptr, b, n); }, 8192);
    GetPlayBackCtrlParamDecode(Response(packet), &error);
    EXPECT_EQ(error, -1);
}

// Takes the answers with nested or counted arrays through encode and decode: device lists, the
// view-group tree, maps and alarms. Decoded results that own memory are released through their
// matching function once they have been compared.
TEST_F(AnswerRoundTrip, DeviceListsViewGroupContentMapsAndAlarms)
{
    std::vector<__tagQdDeviceParam> devices(2);
    std::vector<__tagQdChannelParam> channels(5);
    for (auto& device : devices)
        filler.Fill(RecordTables::DeviceParam(), &device);
    for (auto& channel : channels)
        filler.Fill(RecordTables::ChannelParam(), &channel);
    using Encoder = decltype(&GetAllDeviceListRespEncode);
    // Both lists have the same signature and layout, so one loop checks them and only the expected
    // name differs.
    const std::pair<const char*, Encoder> lists[] = {{"GetAllDeviceList", GetAllDeviceListRespEncode},
                                                     {"GetUserDeviceList", GetUserDeviceListRespEncode}};
    for (const auto& list : lists) {
        auto packet = EncodeAndReceive([&](char* b, int n) { return list.second(0, 6, devices.data(), 2, channels.data(), 5, b, n); },
                                       2 * 1432 + 5 * 276 + 8192);
        ExpectEnvelope(packet, list.first, 6, 0);
        EXPECT_EQ(GetInt(Response(packet)->FirstChildElement("DeviceCounter")), 2);
        EXPECT_EQ(GetInt(Response(packet)->FirstChildElement("ChannelCounter")), 5);
        int i = 0;
        // Each device has its own Devices element with a single Device inside, so the loop steps
        // over Devices and not over Device.
        for (auto* e = Response(packet)->FirstChildElement("Devices"); e != nullptr; e = e->NextSiblingElement("Devices"), ++i)
            ExpectSameBytes(devices[i], GetDeviceParamDecode(e->FirstChildElement("Device")), "device");
        EXPECT_EQ(i, 2);
        i = 0;
        // For channels the GUID text alone is compared, which shows that the entries arrive
        // complete in number and in order.
        for (auto* e = Response(packet)->FirstChildElement("Channels"); e != nullptr; e = e->NextSiblingElement("Channels"), ++i)
            EXPECT_EQ(GetString(e->FirstChildElement("DeviceGuid")), qd::readText(channels[i].deviceGuid));
        EXPECT_EQ(i, 5);
    }

    // View-group content: the header and a deep tree.
    __tagQdViewGroupInfo info = filler.Make<__tagQdViewGroupInfo>(RecordTables::ViewGroupInfo());
    // The source tree shares its parts: both groups point to one view and both items to the same
    // two entries. The encoder writes them out under each parent, so 2 groups * 1 view * 2 items *
    // 2 entries give 8 carousel entries in the XML.
    std::vector<__tagQdCarouselItem> entries(2);
    for (auto& entry : entries)
        filler.Fill(RecordTables::CarouselItem(), &entry);
    std::vector<__tagQdViewItemRecord> items(2);
    for (auto& item : items) {
        filler.Fill(RecordTables::ViewItemRecord(), &item);
        // Pointers and counts are set after Fill, so that whatever it wrote to the record cannot
        // replace them. The arrays belong to the vectors and must outlive the encoding; this tree
        // must not go to the release function.
        item.carouselItems = entries.data();
        item.carouselCount = 2;
    }
    __tagQdViewRecord view = filler.Make<__tagQdViewRecord>(RecordTables::ViewRecord());
    view.items = items.data();
    view.itemCount = 2;
    std::vector<__tagQdGroupRecord> groups(2);
    for (auto& group : groups) {
        filler.Fill(RecordTables::GroupRecord(), &group);
        group.views = &view;
        group.viewCount = 1;
    }
    __tagQdViewGroupData content{};
    content.groups = groups.data();
    content.count = 2;
    auto packet = EncodeAndReceive([&](char* b, int n) { return GetViewGroupDataRespEncode(0, 7, &info, &content, b, n); }, 1048576);
    ExpectEnvelope(packet, "GetViewGroupData", 7, 0);
    ExpectSameBytes(info, GetViewGroupInfoParamDecode(Response(packet)->FirstChildElement("ViewGroupInfo")), "header");
    int error = -5;
    __tagQdViewGroupData tree = GetViewGroupDataParamDecode(packet.document.get(), &error);
    EXPECT_EQ(error, 0);
    ASSERT_EQ(tree.count, 2);
    for (int g = 0; g < 2; ++g) {
        // Both sides need the range here: the decoded tree has arrays of its own, so its pointers
        // differ from the source. The 12 bytes match a 64-bit pointer and an int count, and the
        // count is asserted separately below.
        ExpectSameBytes(Travelled(groups[g], {{208, 220}}), Travelled(tree.groups[g], {{208, 220}}), "group");
        ASSERT_EQ(tree.groups[g].viewCount, 1);
        const auto& decodedView = tree.groups[g].views[0];
        ExpectSameBytes(Travelled(view, {{168, 180}}), Travelled(decodedView, {{168, 180}}), "view");
        ASSERT_EQ(decodedView.itemCount, 2);
        for (int i = 0; i < 2; ++i) {
            ExpectSameBytes(Travelled(items[i], {{1400, 1412}}), Travelled(decodedView.items[i], {{1400, 1412}}), "item");
            ASSERT_EQ(decodedView.items[i].carouselCount, 2);
            // The second entry is compared because it can only match if the reader moved on from
            // the first.
            ExpectSameBytes(entries[1], decodedView.items[i].carouselItems[1], "carousel entry");
        }
    }
    // The decoded tree owns its arrays at every level, so it is freed in one call, which must also
    // reset the pointer.
    ReleaseViewGroupDataParam(&tree);
    EXPECT_EQ(tree.groups, nullptr);

    // The user's maps with their items.
    std::vector<__tagQdEMapInfo> maps(2);
    for (auto& map : maps)
        filler.Fill(RecordTables::EMapInfo(), &map);
    __tagQdUserEMapInfo set = filler.Make<__tagQdUserEMapInfo>(RecordTables::UserEMapInfo());
    set.maps = maps.data();
    set.mapCount = 2;
    // An empty item list next to a filled map list: the decoder must return a null pointer with
    // count 0 and still deliver both maps.
    set.items = nullptr;
    set.itemCount = 0;
    packet = EncodeAndReceive([&](char* b, int n) { return GetEMapInfoRespEncode(0, 8, &set, b, n); }, 1048576);
    ExpectEnvelope(packet, "GetEMapInfo", 8, 0);
    __tagQdUserEMapInfo* decodedSet = GetEMapInfoRespDecode(packet.document.get(), &error);
    ASSERT_TRUE(decodedSet);
    EXPECT_EQ(decodedSet->mapCount, 2);
    EXPECT_EQ(decodedSet->itemCount, 0);
    EXPECT_EQ(decodedSet->items, nullptr);
    // Only the expected side is prepared this time, so the decoded map must already hold what
    // Travelled puts in those 8 bytes.
    ExpectSameBytes(Travelled(maps[1], {{1752, 1760}}), decodedSet->maps[1], "map");
    EMapInfoDecodeRelease(decodedSet);

    // The alarms found.
    std::vector<__tagQdAlarmData> alarms(3);
    for (auto& alarm : alarms)
        filler.Fill(RecordTables::AlarmData(), &alarm);
    __tagQdSearchAlarmResult found{};
    // count is the size of the array in this answer, and totalCount is a separate number that may
    // be larger. Using 3 and 250 makes a mix-up of the two visible.
    found.count = 3;
    found.totalCount = 250;
    found.alarms = alarms.data();
    packet = EncodeAndReceive([&](char* b, int n) { return GetSearchHistoryAlarmRespEncode(0, 9, &found, b, n); }, 4194304);
    ExpectEnvelope(packet, "SearchHistoryAlarm", 9, 0);
    __tagQdSearchAlarmResult* decodedAlarms = GetSearchHistoryAlarmRespDecode(packet.document.get(), &error);
    ASSERT_TRUE(decodedAlarms);
    EXPECT_EQ(decodedAlarms->count, 3);
    EXPECT_EQ(decodedAlarms->totalCount, 250);
    for (int i = 0; i < 3; ++i)
        ExpectSameBytes(alarms[i], decodedAlarms->alarms[i], "alarm");
    ReleaseSearchAlarmParam(decodedAlarms);
}

// This answer has an XML part with the result, followed by the records as raw bytes. The test
// splits the two, decodes the tail and then tries tails that are cut short or have a bad count.
TEST_F(AnswerRoundTrip, SearchRecordRecordsFollowTheXml)
{
    std::vector<__tagQdRecordElementParam> elements(60);
    for (auto& element : elements)
        filler.Fill(RecordTables::RecordElementParam(), &element);
    __tagQdRecordParam records{};
    // The tail starts with '<', as a record count of 60 would.
    qd::writeText(records.ChannelGuid, "<channel-guid>");
    records.flag = 1;
    // The character '<' has the byte value 60, so a little-endian count of 60 starts with that
    // very byte.
    records.count = 60;
    records.elements = elements.data();
    // The buffer has 60 * 1472 + 1024 = 89344 bytes, which leaves 960 for the HTTP header and the
    // XML beside the tail.
    auto packet = EncodeAndReceive([&](char* b, int n) { return GetSearchRecordRespEncode(0, 10, &records, b, n); },
                                   60 * 1472 + 1024);
    ExpectEnvelope(packet, "SearchRecord", 10, 0);
    std::string tail = packet.Tail();
    // A head of 64 bytes and 60 elements of 1472 bytes each, 88384 in all.
    ASSERT_EQ(tail.size(), 64u + 60 * 1472);
    int error = -5;
    __tagQdRecordParam* decoded = GetSearchRecordResultDecode(tail.data(), static_cast<int>(tail.size()), &error);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(qd::readText(decoded->ChannelGuid), "<channel-guid>");
    EXPECT_EQ(decoded->flag, 1);
    ASSERT_EQ(decoded->count, 60);
    // The 8 bytes from 1448 to 1456 are handled by Travelled on the expected side; the rest of
    // each element has to arrive unchanged.
    for (int i = 0; i < 60; ++i)
        ExpectSameBytes(Travelled(elements[i], {{1448, 1456}}), decoded->elements[i], "record element");
    ReleaseRecordParam(decoded);

    // Tails that announce more than they hold, or nothing at all.
    struct Case {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"empty", ""},
        {"short head", tail.substr(0, 63)},
        {"one element missing", tail.substr(0, tail.size() - 1472)},
        {"one byte missing", tail.substr(0, tail.size() - 1)},
    };
    for (const auto& c : bad)
        EXPECT_EQ(GetSearchRecordResultDecode(c.bytes.data(), static_cast<int>(c.bytes.size()), &error), nullptr) << c.what;
    // The head alone, with its count at offset 52 overwritten by -1. It is refused for the count
    // itself, since 64 bytes are a complete head.
    std::string negative = tail.substr(0, 64);
    int32_t minusOne = -1;
    std::memcpy(&negative[52], &minusOne, 4);
    EXPECT_EQ(GetSearchRecordResultDecode(negative.data(), 64, &error), nullptr);
    EXPECT_EQ(error, -1);

    // A failed search has no records, so nothing at all may follow the XML, not even a head with
    // count 0.
    packet = EncodeAndReceive([](char* b, int n) { return GetSearchRecordRespEncode(-1, 11, nullptr, b, n); }, 32768);
    ExpectEnvelope(packet, "SearchRecord", 11, -1);
    EXPECT_TRUE(packet.Tail().empty());
}

// Sends a control record through the playback answer and checks the position both as part of the
// whole record and at its place in memory.
TEST_F(AnswerRoundTrip, PlaybackControlAndItsPositionReports)
{
    __tagQdPlayBackCtrl control = filler.Make<__tagQdPlayBackCtrl>(RecordTables::PlayBackCtrl());
    // Known values replace those from the filler, so that the position can be looked for by number
    // below.
    control.code = 4;
    control.position.time = 1000;
    auto packet = EncodeAndReceive([&](char* b, int n) { return GetPlaybackControlRespEncode(0, 12, &control, b, n); }, 4096);
    ExpectEnvelope(packet, "PlaybackControl", 12, 0);
    int error = -5;
    __tagQdPlayBackCtrl decoded = GetPlayBackCtrlParamDecode(Response(packet), &error);
    EXPECT_EQ(error, 0);
    ExpectSameBytes(control, decoded, "control");
    uint32_t time = 0;
    // Reads the four bytes at offset 112 directly instead of through the field, which ties the
    // test to the memory layout that binary users of the record rely on.
    std::memcpy(&time, reinterpret_cast<const char*>(&decoded) + 112, 4);
    EXPECT_EQ(time, 1000u);
}

// Checks the bodies that are not XML: a fixed binary head followed by the data. Empty data is
// tried for each kind, and the head must then be sent alone.
TEST_F(AnswerRoundTrip, FramesAndPicturesAsBinaryBodies)
{
    __tagQdStreamHeader header{};
    header.videoCodec = 96;
    header.timeStamp = 123456;
    header.width = 1920;
    header.height = 1080;
    // The length 11 is given because the data starts with zero bytes; without it the string would
    // end before the first one. It counts 5 bytes up to 0x65 and 6 for the space and the word.
    const std::string frame = std::string("\0\0\0\x01\x65 frame", 11);
    for (const std::string& bytes : {frame, std::string()}) {
        auto packet = EncodeAndReceive([&](char* b, int n) {
            return GetVideoDataEncode(header, bytes.data(), static_cast<int>(bytes.size()), b, n);
        }, static_cast<int>(bytes.size()) + 2048);
        EXPECT_EQ(GetContentType(packet.header.data(), packet.headerLength), kContentTypeVideo);
        // The stream header goes out as its 32 bytes of memory, so the frame starts at offset 32.
        ASSERT_EQ(packet.body.size(), 32 + bytes.size());
        EXPECT_EQ(std::memcmp(packet.body.data(), &header, 32), 0);
        EXPECT_EQ(packet.body.substr(32), bytes);
    }

    __tagQdRecordElementParam element{};
    // Longer than the 36 characters that the picture head has room for, so the text must be cut
    // there.
    qd::writeText(element.ChannelGuid, "0123456789012345678901234567890123456789"); // 40 characters
    __tagQdEMapInfo map{};
    qd::writeText(map.mapGuid, "map-7");
    const std::string picture = "\xFF\xD8\xFF picture";
    using Encoder = decltype(&GetDownloadPictureDataEncode);
    // The two encoders differ in record type and content type but share the head. The expected
    // texts show both sides of the 36-byte field: a GUID of 40 characters is cut, and "map-7" is
    // followed by 31 zero bytes.
    const struct {
        Encoder encode;
        const void* record;
        const char* contentType;
        std::string text;
    } cases[] = {{GetDownloadPictureDataEncode, &element, kContentTypePicture, "012345678901234567890123456789012345"},
                 {GetDownloadEMapPictureDataEncode, &map, kContentTypeMapPicture, std::string("map-7") + std::string(31, '\0')}};
    for (const auto& c : cases) {
        for (const std::string& bytes : {picture, std::string()}) {
            auto packet = EncodeAndReceive([&](char* b, int n) {
                // The first two arguments are the count 3 and the index 2, in the order in which
                // the head stores them.
                return c.encode(3, 2, c.record, bytes.data(), static_cast<int>(bytes.size()), b, n);
            }, static_cast<int>(bytes.size()) + 1024);
            EXPECT_EQ(GetContentType(packet.header.data(), packet.headerLength), c.contentType);
            // 44 bytes carry a picture of 0 bytes.
            ASSERT_EQ(packet.body.size(), 44 + bytes.size());
            int32_t count = 0;
            int32_t index = 0;
            std::memcpy(&count, packet.body.data(), 4);
            std::memcpy(&index, packet.body.data() + 4, 4);
            EXPECT_EQ(count, 3);
            EXPECT_EQ(index, 2);
            EXPECT_EQ(packet.body.substr(8, 36), c.text);
            EXPECT_EQ(packet.body.substr(44), bytes);
        }
    }
    std::vector<char> buffer(2048);
    // Null data with a positive length and a negative length must both be refused with -1,
    // although the buffer is large enough.
    EXPECT_EQ(GetDownloadPictureDataEncode(1, 0, &element, nullptr, 5, buffer.data(), 2048), -1);
    EXPECT_EQ(GetDownloadPictureDataEncode(1, 0, &element, picture.data(), -1, buffer.data(), 2048), -1);
    EXPECT_EQ(GetVideoDataEncode(header, nullptr, 5, buffer.data(), 2048), -1);
}

// Encodes a notification for each message type and reads back the child element that belongs to
// it. One message record serves types 23, 24 and 777, so the element name has to come from the
// type and not from the data.
TEST_F(AnswerRoundTrip, NotificationContentForEveryMessageType)
{
    auto alarm = filler.Make<__tagQdAlarmData>(RecordTables::AlarmData());
    auto recording = filler.Make<__tagQdRecordingStatus>(RecordTables::RecordingStatus());
    auto online = filler.Make<__tagQdOnlineStatus>(RecordTables::OnlineStatus());
    auto message = filler.Make<__tagQdMessageParam>(RecordTables::MessageParam());

    // What the client reads for a type: the named child, decoded.
    auto payload = [](TiXmlElement* notification, int type) -> std::string {
        // Turns a record into a string of its raw bytes, so that records of different types and
        // sizes can share one table and one comparison. Zero bytes inside are compared too, as
        // std::string keeps its length.
        auto bytes = [](const auto& record) { return std::string(reinterpret_cast<const char*>(&record), sizeof(record)); };
        switch (type) {
        case 300:
            return bytes(GetAlarmDataDecode(notification->FirstChildElement("AlarmData")));
        case 301:
            return bytes(GetRecordStatusDecode(notification->FirstChildElement("RecordingStatus")));
        case 302:
            // Encoded from an online status but decoded as a message record, so the comparison
            // also requires the two structures to have the same size.
            return bytes(GetMessageParamDecode(notification->FirstChildElement("OnlineStatus")));
        case 23:
            return bytes(GetMessageParamDecodeChannelDisable(notification->FirstChildElement("ChannelDisabled")));
        case 24:
            return bytes(GetMessageParamDecodeChannelDelete(notification->FirstChildElement("ChannelDeleted")));
        }
        // For a type without content the notification must have no child element. The type itself
        // is an attribute and does not count as one.
        return notification->FirstChildElement() == nullptr ? "" : "unexpected";
    };
    // The data pointer is untyped, so each row must pair its type with the record the encoder
    // expects for it.
    const struct {
        int type;
        const void* data;
        std::string expected;
    } cases[] = {
        {300, &alarm, std::string(reinterpret_cast<const char*>(&alarm), sizeof(alarm))},
        {301, &recording, std::string(reinterpret_cast<const char*>(&recording), sizeof(recording))},
        {302, &online, std::string(reinterpret_cast<const char*>(&online), sizeof(online))},
        {23, &message, std::string(reinterpret_cast<const char*>(&message), sizeof(message))},
        {24, &message, std::string(reinterpret_cast<const char*>(&message), sizeof(message))},
        {777, &message, ""},
    };
    for (const auto& c : cases) {
        auto packet = EncodeAndReceive([&](char* b, int n) { return GetNotificationContentReqEncode(0, 1, c.type, c.data, b, n); }, 4096);
        ExpectEnvelope(packet, "NotificationContent", 1, 0);
        TiXmlElement* notification = Response(packet)->FirstChildElement("Notifications")->FirstChildElement("MessageNotification");
        ASSERT_TRUE(notification);
        int type = 0;
        // The type is read from the notification's attribute, which must be there even for 777,
        // where no content follows.
        EXPECT_EQ(GetIntValueAtt(notification, "MessageNotification", "MessageType", &type), 0);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(payload(notification, c.type), c.expected) << c.type;
    }
}

} // namespace
