// Requests as the client encodes them, read back as the service reads them.
#include "CodecTestSupport.h"

#include <functional>

using namespace codectest;
using namespace tarvelprotocol;

namespace {

// Besides being the Host, this is the token expected in the device, storage, schedule and archive
// writes, whose encoders take an address but no token.
const std::string kAddress = "192.168.7.20";
const std::string kToken = "0A1B2C3D-0000-1111-2222-333344445555";

// The tests pass an encoder to EncodeAndReceive and examine the packet it returns: first the
// envelope through ExpectEnvelope, then the content of the request element through Request and
// Child.
class RequestRoundTrip : public ::testing::Test {
protected:
    // Envelope, URI, content type and Host of an XML request.
    void ExpectEnvelope(const Packet& packet, const char* name, unsigned seq, const std::string& token,
                        const char* uri = kUriManage)
    {
        // The decoders below need a parsed document. A failed ASSERT leaves only this helper, and
        // the calling test carries on with its next statement.
        ASSERT_TRUE(packet.document) << name;
        EXPECT_EQ(GetRequestNameDecode(packet.document.get()), name);
        EXPECT_EQ(GetSeqnumberDecode(packet.document.get()), seq) << name;
        EXPECT_EQ(GetTokenDecode(packet.document.get()), token) << name;
        EXPECT_EQ(GetUri(packet.header.data(), static_cast<int>(packet.header.size())), uri) << name;
        EXPECT_NE(packet.header.find("\r\nHost: " + kAddress + "\r\n"), std::string::npos) << name;
    }

    TiXmlElement* Request(const Packet& packet) { return GetRequestElement(packet.document.get()); }

    // Returns the text of a direct child of the request element. A non-zero status from the
    // decoder is recorded as a failure under the child's name, and the test goes on.
    std::string Child(const Packet& packet, const char* name)
    {
        // Zeroed so that there is a terminated string to return even if the decoder writes
        // nothing.
        char text[256] = {};
        EXPECT_EQ(GetStringValue(Request(packet), "request", name, text, sizeof(text)), 0) << name;
        return text;
    }

    // GoogleTest builds a new fixture for each test, so every test starts with a filler of its
    // own.
    Filler filler;
};

TEST_F(RequestRoundTrip, RequestsThatCarryTheTokenAlone)
{
    using Encoder = std::function<int(unsigned, char*, int)>;
    // The lambdas bring the encoders to one signature. Their argument order differs: Notification
    // takes the token before the address, the others the address first. Both are std::string, so a
    // swap would compile and only show in the token and Host checks.
    const struct {
        const char* name;
        Encoder encode;
    } cases[] = {
        {"Logout", [](unsigned s, char* b, int n) { return GetLogoutReqEncode(kAddress, kToken, s, b, n); }},
        {"Heartbeat", [](unsigned s, char* b, int n) { return GetHeartBeatReqEncode(kAddress, kToken, s, b, n); }},
        {"Notification", [](unsigned s, char* b, int n) { return GetNotificationReqEncode(kToken, kAddress, s, b, n); }},
        {"GetServerInfo", [](unsigned s, char* b, int n) { return GetServerInfoReqEncode(kAddress, kToken, s, b, n); }},
        {"GetUserInfo", [](unsigned s, char* b, int n) { return GetUserInfoReqEncode(kAddress, kToken, s, b, n); }},
        {"GetAllDeviceList", [](unsigned s, char* b, int n) { return GetAllDeviceListReqEncode(kAddress, kToken, s, b, n); }},
        {"GetUserDeviceList",
         [](unsigned s, char* b, int n) { return GetUserDeviceListReqEncode(kAddress, kToken, s, b, n); }},
    };
    // The largest 32-bit unsigned value, used for the first case only. It would come back wrong if
    // the sequence number passed through a signed 32-bit type on either side. The remaining cases
    // use 1.
    unsigned seq = 4294967295u;
    for (const auto& c : cases) {
        auto packet = EncodeAndReceive([&](char* b, int n) { return c.encode(seq, b, n); });
        ExpectEnvelope(packet, c.name, seq, kToken);
        // The decoder named for Logout is run on every one of these requests, as the token has the
        // same place in all of them.
        EXPECT_EQ(GetLogoutReqTokenDecode(packet.document.get()), kToken);
        seq = 1;
    }
}

TEST_F(RequestRoundTrip, LoginCarriesNoTokenAndAnEmptyTokenStaysEmpty)
{
    __tagQdDeviceParam login{};
    qd::writeText(login.userName, "admin");
    auto packet = EncodeAndReceive([&](char* b, int n) { return GetLoginReqEncode(&login, kAddress, 1, b, n); });
    ASSERT_TRUE(packet.document);
    // Starts at 0, so the -1 expected below has to come from the decoder.
    int error = 0;
    EXPECT_EQ(GetTokenDecode(packet.document.get(), &error), "");
    // The text is empty in all three steps of this test, and only error tells them apart: -1 for a
    // request without a token, 0 for a token that is present but empty, and -1 again for one of
    // 129 characters.
    EXPECT_EQ(error, -1);
    EXPECT_EQ(GetRequestNameDecode(packet.document.get()), "Login");

    packet = EncodeAndReceive([&](char* b, int n) { return GetHeartBeatReqEncode(kAddress, "", 9, b, n); });
    EXPECT_EQ(GetTokenDecode(packet.document.get(), &error), "");
    // error still holds -1 from the step before, so this also shows that the decoder writes 0 on
    // success.
    EXPECT_EQ(error, 0);
    // A token longer than any the service issues reads as empty.
    packet = EncodeAndReceive([&](char* b, int n) { return GetHeartBeatReqEncode(kAddress, std::string(129, 'T'), 9, b, n); });
    EXPECT_EQ(GetTokenDecode(packet.document.get(), &error), "");
    EXPECT_EQ(error, -1);
}

TEST_F(RequestRoundTrip, RequestsWithOneTextParameter)
{
    // These records are filled throughout, although only one text of each is expected in the
    // request. The expected values below are read from the same records, so they follow whatever
    // the filler put there.
    __tagQdUserChannelRights rights = filler.Make<__tagQdUserChannelRights>(RecordTables::UserChannelRights());
    __tagQdViewGroupInfo info = filler.Make<__tagQdViewGroupInfo>(RecordTables::ViewGroupInfo());
    // Zeroed instead of filled, so its lists are empty and the identifier is the only thing set.
    __tagQdUserEMapInfo maps{};
    qd::writeText(maps.userGuid, "user-guid-1");
    // Each row names the one child element to look for and the URI, since StartRealplay goes to
    // kUriService and the other requests to kUriManage.
    const struct {
        const char* name;
        std::function<int(char*, int)> encode;
        const char* parameter;
        std::string expected;
        const char* uri;
    } cases[] = {
        {"GetChannelRightsInfo",
         [&](char* b, int n) { return GetChannelRightsInfoReqEncode(kAddress, kToken, 5, &rights, 1, b, n); }, "UserGuid",
         qd::readText(rights.userGuid), kUriManage},
        {"GetViewGroups", [&](char* b, int n) { return GetViewGroupsReqEncode(kAddress, kToken, 5, &info, b, n); },
         "UserGuid", qd::readText(info.userGuid), kUriManage},
        {"GetViewGroupData", [&](char* b, int n) { return GetViewGroupDataReqEncode(kAddress, kToken, 5, &info, b, n); },
         "ViewGroupGuid", qd::readText(info.guid), kUriManage},
        {"GetEMapInfo", [&](char* b, int n) { return GetEMapInfoReqEncode(kAddress, kToken, 5, &maps, b, n); }, "UserGuid",
         "user-guid-1", kUriManage},
        {"ManualRecord", [&](char* b, int n) { return GetManualRecordReqEncode(kAddress, kToken, 5, "ch-1", b, n); },
         "ChannelGuid", "ch-1", kUriManage},
        {"StartRealplay", [&](char* b, int n) { return GetRealPlayStartReqEncode(kToken, "ch-2", 1, kAddress, 1, b, n); },
         "ChannelGuid", "ch-2", kUriService},
    };
    for (const auto& c : cases) {
        auto packet = EncodeAndReceive(c.encode);
        // StartRealplay is encoded with sequence number 1 in its row, the others with 5.
        ExpectEnvelope(packet, c.name, std::string(c.name) == "StartRealplay" ? 1 : 5, kToken, c.uri);
        EXPECT_EQ(Child(packet, c.parameter), c.expected) << c.name;
    }

    // In the table the stream type and the sequence number are both 1, so mixing them up would go
    // unnoticed. Here they are 2 and 1, and the stream type must come back as 2.
    auto packet = EncodeAndReceive([&](char* b, int n) { return GetRealPlayStartReqEncode(kToken, "ch-2", 2, kAddress, 1, b, n); });
    // A value that is neither the success nor the failure code checked in these tests, so the 0
    // expected below must have been written by a decoder.
    int error = -5;
    EXPECT_EQ(GetRealPlayStartReqTokenDecode(packet.document.get()), kToken);
    EXPECT_EQ(GetRealPlayStartReqChannelGuidDecode(packet.document.get(), &error), "ch-2");
    EXPECT_EQ(error, 0);
    EXPECT_EQ(GetRealPlayStartReqStreamTypeDecode(packet.document.get(), &error), 2);
    EXPECT_EQ(error, 0);
}

// Runs the three device requests over the same two devices and three channels. The differing
// counts make a mix-up of the two lists visible.
TEST_F(RequestRoundTrip, DeviceWritesCarryTheAddressAndBothLists)
{
    __tagQdDeviceParam devices[2];
    __tagQdChannelParam channels[3];
    for (auto& device : devices)
        filler.Fill(RecordTables::DeviceParam(), &device);
    for (auto& channel : channels)
        filler.Fill(RecordTables::ChannelParam(), &channel);
    using Encoder = int (*)(const std::string&, unsigned, const __tagQdDeviceParam*, int, const __tagQdChannelParam*,
                            int, char*, int);
    // The three encoders share one signature, so plain function pointers are enough and only the
    // request name differs in what is expected.
    const std::pair<const char*, Encoder> cases[] = {
        {"AddDevice", GetAddDeviceReqEncode}, {"UpdateDevice", GetUpdateDeviceReqEncode}, {"DeleteDevice", GetDeleteDeviceReqEncode}};
    for (const auto& c : cases) {
        auto packet = EncodeAndReceive([&](char* b, int n) { return c.second(kAddress, 8, devices, 2, channels, 3, b, n); });
        // These encoders take no token, and the token element is expected to hold the address.
        ExpectEnvelope(packet, c.first, 8, kAddress);
        TiXmlElement* request = Request(packet);
        EXPECT_EQ(GetInt(request->FirstChildElement("DeviceCounter")), 2);
        EXPECT_EQ(GetInt(request->FirstChildElement("ChannelCounter")), 3);
        int i = 0;
        // Each device has its own Devices element around a Device element, so the loop steps over
        // siblings of the outer name. The order must match the array, as i picks the record to
        // compare with.
        for (auto* e = request->FirstChildElement("Devices"); e != nullptr; e = e->NextSiblingElement("Devices"), ++i)
            ExpectSameBytes(devices[i], GetDeviceParamDecode(e->FirstChildElement("Device")), "device");
        // The loop alone would pass if elements were absent, because it would simply end early.
        // The count after it catches that.
        EXPECT_EQ(i, 2);
        i = 0;
        for (auto* e = request->FirstChildElement("Channels"); e != nullptr; e = e->NextSiblingElement("Channels"), ++i) {
            // A channel lies one level deeper than a device: Channels, then Video, then Channel.
            auto* video = e->FirstChildElement("Video");
            ExpectSameBytes(channels[i], GetChannelParamDecode(video->FirstChildElement("Channel")), "channel");
            // The device identifier is written a second time beside Video, outside the channel
            // record, and must agree with the one inside the record.
            EXPECT_EQ(GetString(e->FirstChildElement("DeviceGuid")), qd::readText(channels[i].deviceGuid));
        }
        EXPECT_EQ(i, 3);
    }
    std::vector<char> buffer(1 << 16);
    // One device is announced but the array is null. The encoder has to return -1 and not follow
    // the pointer.
    EXPECT_EQ(GetAddDeviceReqEncode(kAddress, 8, nullptr, 1, channels, 3, buffer.data(), 1 << 16), -1);
}

TEST_F(RequestRoundTrip, StorageScheduleAndArchiveWrites)
{
    __tagQdStorageInfo storage[2];
    __tagQdChannelScheduleInfo schedules[2];
    __tagQdArchiveinfo archives[3];
    for (auto& s : storage)
        filler.Fill(RecordTables::StorageInfo(), &s);
    for (auto& s : schedules)
        filler.Fill(RecordTables::ChannelScheduleInfo(), &s);
    for (auto& a : archives)
        filler.Fill(RecordTables::ArchiveInfo(), &a);
    // 1,048,576, passed as the second argument of EncodeAndReceive for all requests of this test,
    // where the other tests leave that argument out.
    const int size = 1 << 20;

    // Shared by the storage and schedule requests, which have the same shape: a holder named by
    // list, with a ChannelCounter and one Channels element per record. The decoder arrives as a
    // function pointer, which carries no default arguments, so its second argument is given as
    // nullptr. A failed ASSERT in here leaves only the lambda.
    auto walk = [&](const Packet& packet, const char* list, auto* records, int count, auto decode) {
        TiXmlElement* holder = Request(packet)->FirstChildElement(list);
        ASSERT_TRUE(holder);
        EXPECT_EQ(GetInt(holder->FirstChildElement("ChannelCounter")), count);
        int i = 0;
        for (auto* e = holder->FirstChildElement("Channels"); e != nullptr; e = e->NextSiblingElement("Channels"), ++i)
            ExpectSameBytes(records[i], decode(e, nullptr), list);
        EXPECT_EQ(i, count);
    };
    // The type is taken from the Add encoder, so the Update and Delete encoders must keep the same
    // signature for this table to compile.
    const std::pair<const char*, decltype(&GetAddStorageReqEncode)> storageCases[] = {
        {"AddStorage", GetAddStorageReqEncode}, {"UpdateStorage", GetUpdateStorageReqEncode}, {"DeleteStorage", GetDeleteStorageReqEncode}};
    for (const auto& c : storageCases) {
        auto packet = EncodeAndReceive([&](char* b, int n) { return c.second(kAddress, 3, storage, 2, b, n); }, size);
        ExpectEnvelope(packet, c.first, 3, kAddress);
        walk(packet, "Storage", storage, 2, GetStorageParamDecode);
    }
    const std::pair<const char*, decltype(&GetAddScheduleReqEncode)> scheduleCases[] = {
        {"AddSchedule", GetAddScheduleReqEncode}, {"UpdateSchedule", GetUpdateScheduleReqEncode}, {"DeleteSchedule", GetDeleteScheduleReqEncode}};
    for (const auto& c : scheduleCases) {
        auto packet = EncodeAndReceive([&](char* b, int n) { return c.second(kAddress, 3, schedules, 2, b, n); }, size);
        ExpectEnvelope(packet, c.first, 3, kAddress);
        walk(packet, "Schedule", schedules, 2, GetScheduleParamDecode);
    }
    // Archives do not fit walk: there is no holder, the counter is called ArchiveCounter, and both
    // it and the Archives elements are direct children of the request.
    const std::pair<const char*, decltype(&GetAddArchiveReqEncode)> archiveCases[] = {
        {"AddArchiveInfo", GetAddArchiveReqEncode}, {"UpdateArchiveInfo", GetUpdateArchiveReqEncode}, {"DeleteArchiveInfo", GetDeleteArchiveReqEncode}};
    for (const auto& c : archiveCases) {
        auto packet = EncodeAndReceive([&](char* b, int n) { return c.second(kAddress, 3, archives, 3, b, n); }, size);
        ExpectEnvelope(packet, c.first, 3, kAddress);
        TiXmlElement* request = Request(packet);
        EXPECT_EQ(GetInt(request->FirstChildElement("ArchiveCounter")), 3);
        int i = 0;
        for (auto* e = request->FirstChildElement("Archives"); e != nullptr; e = e->NextSiblingElement("Archives"), ++i)
            ExpectSameBytes(archives[i], GetArchiveParamDecode(e->FirstChildElement("Archive")), "archive");
        EXPECT_EQ(i, 3);
    }
}

// A view group with groups, views, items and carousel entries, every record
// filled.
struct TreeBuilder {
    // Only a reference is kept, so the filler must outlive the builder.
    explicit TreeBuilder(Filler& f) : filler(f) {}

    // Fills the records level by level and links them through raw pointers. The result owns
    // nothing: it points into the vectors of this builder and is valid only while the builder
    // lives and Build is not called again.
    __tagQdViewGroupData Build(int groupCount, int viewCount, int itemCount, int entryCount)
    {
        // The outer vectors get their full size before any pointer is taken. Growing groups later
        // would move its records and leave the returned pointer dangling.
        groups.resize(static_cast<size_t>(groupCount));
        views.resize(static_cast<size_t>(groupCount));
        items.resize(static_cast<size_t>(groupCount * viewCount));
        entries.resize(static_cast<size_t>(groupCount * viewCount * itemCount));
        for (int g = 0; g < groupCount; ++g) {
            filler.Fill(RecordTables::GroupRecord(), &groups[g]);
            views[g].resize(static_cast<size_t>(viewCount));
            // The links are set after Fill, so that the pointer and the count hold the real array
            // whatever Fill left in those bytes. The same order is kept for views and items.
            groups[g].views = views[g].data();
            groups[g].viewCount = viewCount;
            for (int v = 0; v < viewCount; ++v) {
                auto& view = views[g][v];
                filler.Fill(RecordTables::ViewRecord(), &view);
                // Items are stored flat over all groups. With 2 views per group, view 1 of group 2
                // uses slot 2 * 2 + 1 = 5, the last of 6.
                auto& itemArray = items[g * viewCount + v];
                itemArray.resize(static_cast<size_t>(itemCount));
                view.items = itemArray.data();
                view.itemCount = itemCount;
                for (int i = 0; i < itemCount; ++i) {
                    auto& item = itemArray[i];
                    filler.Fill(RecordTables::ViewItemRecord(), &item);
                    // The same scheme one level down. For 3 groups, 2 views and 3 items, item 2 of
                    // that last view uses slot 5 * 3 + 2 = 17, the last of 18.
                    auto& entryArray = entries[(g * viewCount + v) * itemCount + i];
                    entryArray.resize(static_cast<size_t>(entryCount));
                    for (auto& entry : entryArray)
                        filler.Fill(RecordTables::CarouselItem(), &entry);
                    // An empty vector may return any pointer from data(), so null is set
                    // explicitly. ExpectSameTree wants null exactly when the count is 0.
                    item.carouselItems = entryArray.empty() ? nullptr : entryArray.data();
                    item.carouselCount = entryCount;
                }
            }
        }
        __tagQdViewGroupData data{};
        data.groups = groups.data();
        data.count = groupCount;
        return data;
    }

    Filler& filler;
    std::vector<__tagQdGroupRecord> groups;
    // One vector per group, whereas items and entries below hold one vector per view and per item,
    // numbered through all groups.
    std::vector<std::vector<__tagQdViewRecord>> views;
    std::vector<std::vector<__tagQdViewItemRecord>> items;
    std::vector<std::vector<__tagQdCarouselItem>> entries;
};

// Walks both trees in step. Each count is checked with ASSERT before the loop that relies on it,
// so a short decoded array ends the comparison and is not read past its end.
void ExpectSameTree(const __tagQdViewGroupData& expected, const __tagQdViewGroupData& actual)
{
    ASSERT_EQ(actual.count, expected.count);
    for (int g = 0; g < expected.count; ++g) {
        const auto& eg = expected.groups[g];
        const auto& ag = actual.groups[g];
        // The pointers differ between the trees by nature, so the ranges that do not travel are
        // left out on both sides. They are the ranges given for these records in the record table
        // test and must change together with them.
        ExpectSameBytes(Travelled(eg, {{208, 220}}), Travelled(ag, {{208, 220}}), "group");
        // The count lies in the range left out above, so the byte comparison says nothing about it
        // and it needs a check of its own.
        ASSERT_EQ(ag.viewCount, eg.viewCount);
        for (int v = 0; v < eg.viewCount; ++v) {
            ExpectSameBytes(Travelled(eg.views[v], {{168, 180}}), Travelled(ag.views[v], {{168, 180}}), "view");
            ASSERT_EQ(ag.views[v].itemCount, eg.views[v].itemCount);
            for (int i = 0; i < eg.views[v].itemCount; ++i) {
                const auto& ei = eg.views[v].items[i];
                const auto& ai = ag.views[v].items[i];
                ExpectSameBytes(Travelled(ei, {{1400, 1412}}), Travelled(ai, {{1400, 1412}}), "item");
                ASSERT_EQ(ai.carouselCount, ei.carouselCount);
                // Holds in both directions: no entries must decode to a null pointer, and any
                // entries to a real one.
                EXPECT_EQ(ai.carouselItems == nullptr, ei.carouselCount == 0);
                for (int e = 0; e < ei.carouselCount; ++e)
                    ExpectSameBytes(ei.carouselItems[e], ai.carouselItems[e], "carousel entry");
            }
        }
    }
}

TEST_F(RequestRoundTrip, SetViewGroupDataCarriesTheWholeTree)
{
    TreeBuilder tree(filler);
    __tagQdViewGroup group{};
    filler.Fill(RecordTables::ViewGroupInfo(), &group.info);
    // 3 groups, 6 views, 18 items and 36 carousel entries, with more than one child at each level
    // so that children attached to the wrong parent show up.
    group.data = tree.Build(3, 2, 3, 2);
    // group.data points into the vectors of tree, so this change reaches the request although
    // Build has already returned.
    tree.views[1][0].items[2].carouselItems = nullptr; // an item without entries
    tree.views[1][0].items[2].carouselCount = 0;

    auto packet = EncodeAndReceive([&](char* b, int n) { return GetSetViewGroupDataReqEncode(kAddress, kToken, 6, &group, b, n); });
    ExpectEnvelope(packet, "SetViewGroupData", 6, kToken);
    int error = -5;
    // Returned by value, but the tree behind it is allocated by the decoder and has to be given
    // back with ReleaseSetViewGroupData once the comparison is done.
    __tagQdViewGroup decoded = GetSetViewGroupData(packet.document.get(), &error);
    EXPECT_EQ(error, 0);
    ExpectSameBytes(group.info, decoded.info, "view-group header");
    ExpectSameTree(group.data, decoded.data);
    ReleaseSetViewGroupData(&decoded);
    // Releasing also clears the pointer and the count, so the struct no longer refers to the freed
    // tree.
    EXPECT_EQ(decoded.data.groups, nullptr);
    EXPECT_EQ(decoded.data.count, 0);

    // A group array announced but missing is refused, not read.
    group.data.groups = nullptr;
    std::vector<char> buffer(1 << 16);
    // The count is still 3 from Build, which is what makes the null array an error here.
    EXPECT_EQ(GetSetViewGroupDataReqEncode(kAddress, kToken, 6, &group, buffer.data(), 1 << 16), -1);
}

TEST_F(RequestRoundTrip, SetViewGroupDataBeyondTheMemoryBoundFails)
{
    // 50,000 empty items stand for 71 MB of item records.
    std::string xml = "<servercommandservice><request><name>SetViewGroupData</name><seq>1</seq><ViewGroup><ViewGroupData>"
                      "<Group><Views><View><Items>";
    // Each empty element costs 7 characters of XML, 350,000 in all, but a whole record in memory.
    // A record reaches at least to byte 1412, so 50,000 of them need over 70 million bytes. The
    // limit therefore has to look at the decoded size, not at the length of the text.
    for (int i = 0; i < 50000; ++i)
        xml += "<Item/>";
    xml += "</Items></View></Views></Group></ViewGroupData></ViewGroup></request></servercommandservice>";
    Document document(Decode(xml.c_str()));
    ASSERT_TRUE(document);
    int error = 0;
    __tagQdViewGroup decoded = GetSetViewGroupData(document.get(), &error);
    EXPECT_EQ(error, -1);
    // On failure no partial tree is handed back, so there is nothing to release here.
    EXPECT_EQ(decoded.data.groups, nullptr);

    Document missing(Decode("<servercommandservice><request><name>SetViewGroupData</name></request></servercommandservice>"));
    GetSetViewGroupData(missing.get(), &error);
    EXPECT_EQ(error, -1);
}

TEST_F(RequestRoundTrip, SetEMapInfoAndSearchHistoryAlarmCarryTheirLists)
{
    std::vector<__tagQdEMapInfo> maps(3);
    std::vector<__tagQdEMapItemParam> items(2);
    for (auto& map : maps)
        filler.Fill(RecordTables::EMapInfo(), &map);
    for (auto& item : items)
        filler.Fill(RecordTables::EMapItemParam(), &item);
    __tagQdUserEMapInfo set = filler.Make<__tagQdUserEMapInfo>(RecordTables::UserEMapInfo());
    // The pointers and counts are set after Make, so they replace whatever the filler left there.
    // The set only borrows the two vectors, which must stay alive until it is encoded.
    set.maps = maps.data();
    set.mapCount = 3;
    set.items = items.data();
    set.itemCount = 2;
    auto packet = EncodeAndReceive([&](char* b, int n) { return GetSetEMapInfoReqEncode(kAddress, kToken, 4, &set, b, n); });
    ExpectEnvelope(packet, "SetEMapInfo", 4, kToken);
    int error = -5;
    // Returns an allocated set, or null on failure. The ASSERT below guards the dereferences that
    // follow, and EMapInfoDecodeRelease gives the set back at the end.
    __tagQdUserEMapInfo* decoded = GetSetEMapInfoReqDecode(packet.document.get(), &error);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(error, 0);
    ExpectSameBytes(Travelled(set, {{96, 128}}), Travelled(*decoded, {{96, 128}}), "map set");
    ASSERT_EQ(decoded->mapCount, 3);
    ASSERT_EQ(decoded->itemCount, 2);
    // Only the source goes through Travelled. The decoded map is compared as it stands, so the
    // decoder must leave bytes 1752 to 1759 zero. The set above needs it on both sides, because
    // its decoded pointers are live.
    for (int i = 0; i < 3; ++i)
        ExpectSameBytes(Travelled(maps[i], {{1752, 1760}}), decoded->maps[i], "map");
    for (int i = 0; i < 2; ++i)
        ExpectSameBytes(items[i], decoded->items[i], "map item");
    EMapInfoDecodeRelease(decoded);

    std::vector<__tagQdChannelParam> channels(4);
    for (auto& channel : channels)
        filler.Fill(RecordTables::ChannelParam(), &channel);
    __tagQdSearchAlarmParam search = filler.Make<__tagQdSearchAlarmParam>(RecordTables::SearchAlarmParam());
    // The channel list hangs on the search record in the same way: bytes 52 to 71 do not travel as
    // plain fields, and the channels are compared one by one below.
    search.channels = channels.data();
    search.channelCount = 4;
    packet = EncodeAndReceive([&](char* b, int n) { return GetSearchHistoryAlarmReqEncode(kAddress, kToken, 4, &search, b, n); });
    ExpectEnvelope(packet, "SearchHistoryAlarm", 4, kToken);
    // This result has a release function of its own, ReleaseSearchAlarmParam, and is not given to
    // the one for map sets.
    __tagQdSearchAlarmParam* alarm = GetSearchHistoryAlarmReqDecode(packet.document.get(), &error);
    ASSERT_TRUE(alarm);
    ExpectSameBytes(Travelled(search, {{52, 72}}), Travelled(*alarm, {{52, 72}}), "alarm search");
    ASSERT_EQ(alarm->channelCount, 4);
    for (int i = 0; i < 4; ++i)
        ExpectSameBytes(channels[i], alarm->channels[i], "alarm channel");
    ReleaseSearchAlarmParam(alarm);

    Document empty(Decode("<servercommandservice><request><name>SearchHistoryAlarm</name></request></servercommandservice>"));
    // The request has a name but no parameters. Both decoders answer with null instead of an empty
    // record, including the map decoder, which is given this same document.
    EXPECT_EQ(GetSearchHistoryAlarmReqDecode(empty.get(), &error), nullptr);
    EXPECT_EQ(error, -1);
    EXPECT_EQ(GetSetEMapInfoReqDecode(empty.get(), &error), nullptr);
}

TEST_F(RequestRoundTrip, MediaRequestsCarryTheirRecords)
{
    auto ptz = filler.Make<__tagQdPtzParam>(RecordTables::PtzParam());
    // The media encoders for PTZ and playback control take the token first and the address near
    // the end, unlike the search encoder below, which starts with the address.
    auto packet = EncodeAndReceive([&](char* b, int n) { return GetPtzReqEncode(kToken, "ch-7", &ptz, kAddress, 11, b, n); });
    ExpectEnvelope(packet, "PtzControl", 11, kToken, kUriService);
    EXPECT_EQ(Child(packet, "ChannelGuid"), "ch-7");
    int error = -5;
    // This decoder is given the Ptz element itself, while the one for playback control further
    // down is given the whole request.
    ExpectSameBytes(ptz, GetPtzReqDecode(Request(packet)->FirstChildElement("Ptz"), &error), "ptz");
    EXPECT_EQ(error, 0);

    auto search = filler.Make<__tagQdSearchRecordParam>(RecordTables::SearchRecordParam());
    packet = EncodeAndReceive([&](char* b, int n) { return GetSearchRecordReqEncode(kAddress, kToken, 12, "ch-8", &search, b, n); });
    ExpectEnvelope(packet, "SearchRecord", 12, kToken);
    EXPECT_EQ(Child(packet, "ChannelGuid"), "ch-8");
    ExpectSameBytes(search, GetSearchRecordDecode(Request(packet)->FirstChildElement("SearchParam")), "search");

    auto control = filler.Make<__tagQdPlayBackCtrl>(RecordTables::PlayBackCtrl());
    packet = EncodeAndReceive([&](char* b, int n) { return GetPlaybackControlReqEncode(kToken, "ch-9", &control, kAddress, 13, b, n); });
    ExpectEnvelope(packet, "PlaybackControl", 13, kToken, kUriService);
    ExpectSameBytes(control, GetPlayBackCtrlParamDecode(Request(packet), &error), "control");
    EXPECT_EQ(error, 0);

    std::vector<__tagQdRecordElementParam> elements(3);
    for (auto& element : elements)
        filler.Fill(RecordTables::RecordElementParam(), &element);
    auto playback = filler.Make<__tagQdPlayBackParam>(RecordTables::PlayBackParam());
    playback.elements = elements.data();
    playback.elementCount = 3;
    using Encoder = decltype(&GetPlaybackRecordReqEncode);
    // Playback and download share the signature and the content, and differ only in the request
    // name, so one set of checks covers both.
    const std::pair<const char*, Encoder> cases[] = {{"PlaybackRecord", GetPlaybackRecordReqEncode},
                                                     {"DownloadRecord", GetDownloadRecordReqEncode}};
    for (const auto& c : cases) {
        packet = EncodeAndReceive([&](char* b, int n) { return c.second(kAddress, kToken, 1, "ch-10", &playback, b, n); });
        ExpectEnvelope(packet, c.first, 1, kToken, kUriService);
        EXPECT_EQ(GetRealPlayStartReqChannelGuidDecode(packet.document.get()), "ch-10");
        // The play identifier can be read straight from the document, without decoding the whole
        // playback record, and must be the same text that the record holds.
        EXPECT_EQ(GetPlayBackReqPlayGuidDecode(packet.document.get()), qd::readText(playback.playGuid));
        // The decoder needs the request as well as its PlaybackParam child. The result comes by
        // value but owns an allocated element array, which ReleasePlaybackParam frees and clears.
        __tagQdPlayBackParam decoded =
            GetPlayBackParamDecode(Request(packet), Request(packet)->FirstChildElement("PlaybackParam"), &error);
        EXPECT_EQ(error, 0);
        ExpectSameBytes(Travelled(playback, {{72, 76}, {80, 88}}), Travelled(decoded, {{72, 76}, {80, 88}}), c.first);
        ASSERT_EQ(decoded.elementCount, 3);
        // As with the maps, only the source is stripped, so bytes 1448 to 1455 of each decoded
        // element must be zero.
        for (int i = 0; i < 3; ++i)
            ExpectSameBytes(Travelled(elements[i], {{1448, 1456}}), decoded.elements[i], "record element");
        ReleasePlaybackParam(&decoded);
        EXPECT_EQ(decoded.elements, nullptr);
    }
}

TEST_F(RequestRoundTrip, PictureRequestsCountTheirItems)
{
    std::vector<__tagQdRecordElementParam> items(3);
    for (auto& item : items)
        filler.Fill(RecordTables::RecordElementParam(), &item);
    auto packet = EncodeAndReceive([&](char* b, int n) { return GetDownloadPictureReqEncode(kAddress, kToken, 1, items.data(), 3, b, n); });
    ExpectEnvelope(packet, "DownloadPicture", 1, kToken, kUriService);
    int count = -1;
    // The counter is a direct child of the request and is read by its own name, apart from the
    // items. The loop below then checks that as many items really follow.
    EXPECT_EQ(GetIntValueAtt(Request(packet), "request", "Counter", &count), 0);
    EXPECT_EQ(count, 3);
    int i = 0;
    for (auto* e = Request(packet)->FirstChildElement("PictureItem"); e != nullptr; e = e->NextSiblingElement("PictureItem"), ++i)
        ExpectSameBytes(Travelled(items[i], {{1448, 1456}}), GetPictureParamDecode(e), "picture item");
    EXPECT_EQ(i, 3);

    std::vector<__tagQdEMapInfo> maps(2);
    for (auto& map : maps)
        filler.Fill(RecordTables::EMapInfo(), &map);
    // Map pictures are requested through the same PictureItem elements as recorded pictures, so
    // the service can read both with one decoder. The map's identifier and image path arrive as
    // mapId and picturePath.
    packet = EncodeAndReceive([&](char* b, int n) { return GetDownloadEMapPictureReqEncode(kAddress, kToken, 1, maps.data(), 2, b, n); });
    ExpectEnvelope(packet, "DownloadEMapPicture", 1, kToken, kUriService);
    // count still holds 3 from the first request, so the 2 has to be read anew.
    EXPECT_EQ(GetIntValueAtt(Request(packet), "request", "Counter", &count), 0);
    EXPECT_EQ(count, 2);
    i = 0;
    for (auto* e = Request(packet)->FirstChildElement("PictureItem"); e != nullptr; e = e->NextSiblingElement("PictureItem"), ++i) {
        // Only two texts of a map have a place in a picture item, so these are compared one by one
        // and not the whole record.
        __tagQdRecordElementParam item = GetPictureParamDecode(e);
        EXPECT_EQ(qd::readText(item.mapId), qd::readText(maps[i].mapGuid));
        EXPECT_EQ(qd::readText(item.picturePath), qd::readText(maps[i].imagePath));
    }
    EXPECT_EQ(i, 2);
}

TEST_F(RequestRoundTrip, MapUploadsCarryCountIndexIdentifierAndPicture)
{
    // The explicit length carries the text beyond the NUL. Built from the bare literal, the string
    // would stop after 17 bytes, and the test could not show that the body is handled by length
    // and not as a C string.
    const std::string picture = std::string("\xFF\xD8 picture bytes \0 with a NUL", 27);
    const std::string id = "{01234567-89AB-CDEF-0123-456789ABCDEF}"; // 38 characters: cut at 36
    // The second pass uploads an empty picture, which must still give a complete 44-byte head with
    // nothing after it.
    for (const std::string& bytes : {picture, std::string()}) {
        auto packet = EncodeAndReceive([&](char* b, int n) {
            return GetUploadPictureDataEncode(kAddress, 1, 0, id, "image/map", bytes.data(), static_cast<int>(bytes.size()), b, n);
        });
        // The body is binary and not XML, so ExpectEnvelope does not apply. The content type and
        // the URI are checked on the header alone.
        EXPECT_EQ(GetContentType(packet.header.data(), packet.headerLength), kContentTypeMapUpload);
        EXPECT_EQ(GetUri(packet.header.data(), packet.headerLength), kUriManage);
        // The head is 4 bytes of count, 4 of index and 36 of identifier, 44 in all. The picture
        // follows directly, with no length field of its own.
        ASSERT_EQ(packet.body.size(), 44 + bytes.size());
        int32_t count = 0;
        int32_t index = -1;
        // The body is a plain run of characters with no promised alignment, so the numbers are
        // copied out and not read through a cast pointer. They are taken in the byte order of the
        // machine running the test.
        std::memcpy(&count, packet.body.data(), 4);
        std::memcpy(&index, packet.body.data() + 4, 4);
        EXPECT_EQ(count, 1);
        // index started at -1, so the 0 must come from the packet. It matches the third argument
        // of the encoder, as the count of 1 matches the second.
        EXPECT_EQ(index, 0);
        EXPECT_EQ(packet.body.substr(8, 36), id.substr(0, 36));
        EXPECT_EQ(packet.body.substr(44), bytes);
    }
}

} // namespace
