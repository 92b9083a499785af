// Every record crosses the wire byte for byte, except the ranges that must
// not travel: a forgotten or misplaced field shows as a difference.
#include "CodecTestSupport.h"

#include "RecordCodec.h"
#include "XmlWriter.h"

#include <algorithm>
#include <functional>

using namespace codectest;
using tarvelprotocol::RecordCodec;
using tarvelprotocol::RecordTables;

namespace {

// notCarried holds half-open byte offsets into the record: {224, 304} means bytes 224 to 303. The
// layout is held by reference, so the table it names must outlive the case.
struct RecordCase {
    const char* name;
    const RecordLayout& layout;
    Ranges notCarried;
};

// Fills a raw buffer of the layout's size, writes it as a Record element under a root, parses the
// text again and reads it into a second buffer. Working on bytes and not on a struct lets one
// function serve every layout in the table.
void RoundTrip(const RecordCase& c, Filler& filler)
{
    std::vector<unsigned char> original(c.layout.size);
    filler.Fill(c.layout, original.data());

    tarvelprotocol::XmlWriter writer;
    writer.Open("servercommandservice");
    RecordCodec::Write(writer, "Record", c.layout, original.data());
    writer.Close();
    Document document(tarvelprotocol::Decode(writer.Finish().c_str()));
    ASSERT_TRUE(document) << c.name;

    // The target starts as 0xAA, not zero, so a byte that Read never sets shows as a difference.
    // The excluded ranges are zeroed in the original just below, so Read has to leave zeros there
    // as well, not merely skip them.
    std::vector<unsigned char> decoded(c.layout.size, 0xAA);
    EXPECT_TRUE(RecordCodec::Read(document->RootElement()->FirstChildElement("Record"), c.layout, decoded.data()))
        << c.name;
    for (const auto& range : c.notCarried)
        std::fill(original.begin() + static_cast<long>(range.first), original.begin() + static_cast<long>(range.second), 0);
    // Compares everything, bytes between fields included. The printed number is the offset of the
    // first difference, to be looked up in the record's layout.
    auto mismatch = std::mismatch(original.begin(), original.end(), decoded.begin());
    EXPECT_EQ(mismatch.first, original.end()) << c.name << ": differs from byte " << (mismatch.first - original.begin());
}

TEST(RecordTables, EveryRecordTravelsWholeButItsPointersCountsAndPassword)
{
    // A record may have more than one range. For PlayBackParam bytes 72 to 75 and 80 to 87 are
    // left out, but 76 to 79 between them are still compared. When a record gains a pointer or its
    // fields move, its offsets here must follow.
    const RecordCase cases[] = {
        {"ServerInfo", RecordTables::ServerInfo(), {}},
        {"UserInfo", RecordTables::UserInfo(), {{224, 304}}},
        {"UserChannelRights", RecordTables::UserChannelRights(), {}},
        {"ViewGroupInfo", RecordTables::ViewGroupInfo(), {}},
        {"GroupRecord", RecordTables::GroupRecord(), {{208, 220}}},
        {"ViewRecord", RecordTables::ViewRecord(), {{168, 180}}},
        {"ViewItemRecord", RecordTables::ViewItemRecord(), {{1400, 1412}}},
        {"CarouselItem", RecordTables::CarouselItem(), {}},
        {"DeviceParam", RecordTables::DeviceParam(), {}},
        {"ChannelParam", RecordTables::ChannelParam(), {}},
        {"StorageInfo", RecordTables::StorageInfo(), {}},
        {"ChannelScheduleInfo", RecordTables::ChannelScheduleInfo(), {}},
        {"ArchiveInfo", RecordTables::ArchiveInfo(), {}},
        {"SearchRecordParam", RecordTables::SearchRecordParam(), {}},
        {"RecordElementParam", RecordTables::RecordElementParam(), {{1448, 1456}}},
        {"PlayBackParam", RecordTables::PlayBackParam(), {{72, 76}, {80, 88}}},
        {"PlayBackCtrl", RecordTables::PlayBackCtrl(), {}},
        {"PtzParam", RecordTables::PtzParam(), {}},
        {"EMapInfo", RecordTables::EMapInfo(), {{1752, 1760}}},
        {"EMapItemParam", RecordTables::EMapItemParam(), {}},
        {"UserEMapInfo", RecordTables::UserEMapInfo(), {{96, 128}}},
        {"SearchAlarmParam", RecordTables::SearchAlarmParam(), {{52, 72}}},
        {"SearchAlarmResult", RecordTables::SearchAlarmResult(), {{0, 4}, {8, 16}}},
        {"AlarmData", RecordTables::AlarmData(), {}},
        {"RecordingStatus", RecordTables::RecordingStatus(), {}},
        {"OnlineStatus", RecordTables::OnlineStatus(), {}},
        {"MessageParam", RecordTables::MessageParam(), {}},
    };
    // One filler is passed by reference through all cases and all eight rounds, so whatever state
    // it keeps runs on from record to record.
    Filler filler;
    for (const auto& c : cases) {
        for (int round = 0; round < 8; ++round)
            RoundTrip(c, filler);
    }
}

TEST(RecordTables, TextsAreCutAtTheFieldWidthOnACharacterBoundary)
{
    // 46 ASCII bytes then a 3-byte character: 49 bytes do not fit 47.
    std::string guid(46, 'g');
    guid += "\xE4\xB8\xAD";
    std::string xml = "<?xml version=\"1.0\" ?><r><Record><Guid>" + guid + "</Guid><DisplayName>" + std::string(63, 'n')
        + "</DisplayName><PrivateAddress>" + std::string(40, 'a') + "</PrivateAddress></Record></r>";
    Document document(tarvelprotocol::Decode(xml.c_str()));
    ASSERT_TRUE(document);
    __tagQdServerInfo server;
    // Text that is too long is no error: Read still returns true although two of the three fields
    // get cut.
    EXPECT_TRUE(RecordCodec::Read(document->RootElement()->FirstChildElement("Record"), RecordTables::ServerInfo(), &server));
    // After 46 letters one byte of room is left. The three-byte character is dropped whole, since
    // keeping its first byte alone would leave broken UTF-8.
    EXPECT_EQ(qd::readText(server.Guid), std::string(46, 'g'));
    // 63 characters come back whole, while the 40 of the address are cut to 31, so each field is
    // cut by its own width and not by a common one.
    EXPECT_EQ(qd::readText(server.DisplayName), std::string(63, 'n'));
    EXPECT_EQ(qd::readText(server.PrivateAddress), std::string(31, 'a'));
}

TEST(RecordTables, NumbersOutsideTheirKindAreErrors)
{
    // The first two are one step outside the signed 32-bit range, which ends at 2147483647 and
    // -2147483648. The others show that the whole text must be a number: no trailing letter,
    // leading space, plus sign or empty text.
    const char* const bad[] = {"<PrivatePort>2147483648</PrivatePort>", "<PrivatePort>-2147483649</PrivatePort>",
                               "<PrivatePort>12a</PrivatePort>", "<PrivatePort> 12</PrivatePort>",
                               "<PrivatePort>+1</PrivatePort>", "<PrivatePort></PrivatePort>"};
    for (const char* field : bad) {
        std::string xml = std::string("<r><Record>") + field + "<Guid>kept</Guid></Record></r>";
        Document document(tarvelprotocol::Decode(xml.c_str()));
        ASSERT_TRUE(document);
        __tagQdServerInfo server;
        // A bad number makes Read return false but does not stop it: the Guid that follows is
        // still read, and the bad field comes out as 0 rather than as a clamped or partly parsed
        // value such as 12.
        EXPECT_FALSE(RecordCodec::Read(document->RootElement()->FirstChildElement("Record"), RecordTables::ServerInfo(), &server))
            << field;
        EXPECT_EQ(qd::readText(server.Guid), "kept") << field;
        EXPECT_EQ(server.PrivatePort, 0) << field;
    }
    // startTime is unsigned. -1 must not wrap round to 4294967295, and 4294967296 is one more than
    // 32 bits can hold.
    const char* const badUnsigned[] = {"<startTime>-1</startTime>", "<startTime>4294967296</startTime>"};
    for (const char* field : badUnsigned) {
        std::string xml = std::string("<r><Record>") + field + "</Record></r>";
        Document document(tarvelprotocol::Decode(xml.c_str()));
        __tagQdSearchRecordParam search;
        EXPECT_FALSE(RecordCodec::Read(document->RootElement()->FirstChildElement("Record"),
                                       RecordTables::SearchRecordParam(), &search))
            << field;
    }
}

} // namespace
