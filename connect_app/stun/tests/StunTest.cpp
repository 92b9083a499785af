/*
 * Exercises the STUN codec from both sides: it encodes requests and compares the bytes, and it
 * parses messages assembled here byte by byte. The builders nest, with address giving a value,
 * attr wrapping it and message adding the header, so a case can break one layer and keep the
 * others valid. parse runs the parser with a debug hook installed and returns the result, the
 * record and the text it printed. That text passes through one global string, so two calls of
 * parse must not overlap.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DebugMs.h"
#include "stun.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes type and length high byte first, then the value without padding. A lengthField of zero or
// more replaces the real size, so a case can lie about it: with 8 value bytes and lengthField 12
// the header claims 4 bytes that do not follow.
Bytes attr(uint16_t type, const Bytes& value, int lengthField = -1)
{
    uint16_t len = lengthField < 0 ? static_cast<uint16_t>(value.size()) : static_cast<uint16_t>(lengthField);
    Bytes out = {static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type), static_cast<uint8_t>(len >> 8),
                 static_cast<uint8_t>(len)};
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

// Joins the attributes behind a 20-byte header: type, body length, then the id bytes A0 to AF. The
// length leaves out the header, so message({}) is 20 bytes long and carries length 0.
Bytes message(const std::vector<Bytes>& attrs, uint16_t type = 0x0101)
{
    Bytes body;
    for (const Bytes& a : attrs)
        body.insert(body.end(), a.begin(), a.end());
    Bytes out = {static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type), static_cast<uint8_t>(body.size() >> 8),
                 static_cast<uint8_t>(body.size())};
    for (int i = 0; i < 16; ++i)
        out.push_back(static_cast<uint8_t>(0xA0 + i));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Lays out the 8-byte address value with port and address high byte first. Port 5000 is 0x1388 and
// becomes 13 88; 0x0A000001 becomes 0A 00 00 01.
Bytes address(uint8_t family, uint16_t port, uint32_t ip, uint8_t pad = 0)
{
    return {pad, family, static_cast<uint8_t>(port >> 8), static_cast<uint8_t>(port), static_cast<uint8_t>(ip >> 24),
            static_cast<uint8_t>(ip >> 16), static_cast<uint8_t>(ip >> 8), static_cast<uint8_t>(ip)};
}

// Collects everything printed during one parse. capture appends, so the two lines that some
// failures print arrive here as one string in printing order.
std::string g_out;
void capture(const char* text, void*) { g_out += text; }

struct Parsed {
    bool ok;
    std::string output;
    StunMsg msg;
};

// Clears the text before the hook goes in and removes the hook right after the call, so the output
// belongs to this message alone. msg is handed over without being initialised; what the tests read
// from it has to come from the parser.
Parsed parse(const Bytes& b)
{
    Parsed p;
    g_out.clear();
    MsDebugSetHook(capture, nullptr);
    p.ok = stunParseMessage(reinterpret_cast<const char*>(b.data()), static_cast<unsigned>(b.size()), &p.msg);
    MsDebugSetHook(nullptr, nullptr);
    p.output = g_out;
    return p;
}

TEST(Stun, BindingRequestIs28Bytes)
{
    StunText empty;
    // Zeroing sets sizeValue to 0. The expected 28 bytes show that an empty username adds no
    // attribute.
    memset(&empty, 0, sizeof empty);
    StunMsg req;
    stunBuildReqSimple(&req, &empty, false, false, 1);
    char buf[288];
    // 20 bytes of header, 4 of attribute header and 4 of change request value make 28.
    ASSERT_EQ(stunEncodeMessage(&req, buf, sizeof buf, &empty), 28u);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(buf);
    EXPECT_EQ(Bytes(b, b + 4), (Bytes{0x00, 0x01, 0x00, 0x08}));
    // The id argument 1 is expected back as the first byte of the transaction id, which starts at
    // offset 4.
    EXPECT_EQ(b[4], 0x01);
    EXPECT_EQ(memcmp(b + 4, req.msgHdr.id, 16), 0);
    EXPECT_EQ(Bytes(b + 20, b + 28), (Bytes{0x00, 0x03, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00}));
    // One byte less than the message needs must give 0, not a cut message.
    EXPECT_EQ(stunEncodeMessage(&req, buf, 27, &empty), 0u);

    // Two requests carry different transaction ids.
    StunMsg other;
    stunBuildReqSimple(&other, &empty, true, true, 0);
    EXPECT_NE(memcmp(other.msgHdr.id, req.msgHdr.id, 16), 0);
    // Changing the port contributes 0x02 and changing the address 0x04, so both together give
    // 0x06.
    EXPECT_EQ(other.changeRequest, 0x06u);
}

// Pins the encoder's padding: zeros fill the value up to a multiple of four, while the attribute's
// own length field keeps the unpadded size.
TEST(Stun, UsernameIsPaddedButItsLengthIsNot)
{
    StunText user;
    memset(&user, 0, sizeof user);
    memcpy(user.value, "alice", 5);
    user.sizeValue = 5;
    StunMsg req;
    stunBuildReqSimple(&req, &user, true, false, 0);
    char buf[288];
    // The username attribute takes 12 bytes: 4 of header, 5 for alice and 3 zeros. With the 8-byte
    // change request that makes 20 after the header, the value checked in the length field below.
    ASSERT_EQ(stunEncodeMessage(&req, buf, sizeof buf, nullptr), 20u + 8 + 12);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(buf);
    EXPECT_EQ(Bytes(b + 2, b + 4), (Bytes{0x00, 20}));
    EXPECT_EQ(Bytes(b + 20, b + 28), (Bytes{0x00, 0x03, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02}));
    EXPECT_EQ(Bytes(b + 28, b + 40), (Bytes{0x00, 0x06, 0x00, 0x05, 'a', 'l', 'i', 'c', 'e', 0, 0, 0}));
}

// Runs one message per row and compares both the result and the exact debug text. The line endings
// are part of the comparison and differ between messages, some ending in \n\r\n and others in
// \r\n, so tidying them in the parser fails rows here.
TEST(Stun, ParseCases)
{
    struct Case {
        const char* name;
        // Several rows sit on both sides of a limit. Text of 255 bytes passes and 256 fails,
        // because the 256-byte array also holds the terminating zero. An error code of 131 bytes
        // is 4 fixed bytes plus a reason of 127, and 132 is refused. A list of 16 bytes is 8
        // types, the array's size; 18 would be 9 types, and 6 bytes fail although 3 types would
        // fit.
        Bytes bytes;
        // Unknown types split at 0x8000: 0x0020 lies below it and fails the message, while 0x8123
        // lies above it and is skipped with a warning, so the address behind it is still read.
        bool ok;
        // An empty string means nothing may be printed, which also holds for one failure: the
        // lifetime of the wrong size is refused silently. In the row with three bytes left, the
        // software attribute uses 5 bytes and the remaining 00 01 00 cannot hold a 4-byte
        // attribute header, yet the message still names type 1.
        const char* output;
    } cases[] = {
        {"header only", message({}), true, ""},
        {"too short", Bytes(19, 0), false, "WARNING: stun: message too short\n\r\n"},
        {"length mismatch", [] { Bytes b = message({}); b.push_back(0); return b; }(), false,
         "WARNING: stun: Message header length doesn't match message size: 0 - 21\n\r\n"},
        {"mapped and 0x8020", message({attr(0x0001, address(1, 5000, 0x0A000001)), attr(0x8020, address(1, 7, 9))}),
         true, ""},
        {"standard xor-mapped", message({attr(0x0020, address(1, 1, 1))}), false,
         "WARNING: stun: Unknown attribute: 0020\n\r\n"
         "ERROR: stun: Unknown Comprehension-Required attribute: 0020\n\r\n"},
        {"optional unknown skipped", message({attr(0x8123, {1, 2, 3}), attr(0x0001, address(1, 1, 2))}), true,
         "WARNING: stun: Unknown attribute: 8123\n\r\n"},
        {"ipv6 mapped", message({attr(0x0001, address(2, 1, 1))}), false,
         "ERROR: stun: ipv6 not supported\n\r\nERROR: stun: problem parsing SA_MAPPEDADDRESS\n\r\n"},
        {"bad family", message({attr(0x0002, address(7, 1, 1))}), false,
         "ERROR: stun: bad address family: 7\n\r\nERROR: stun: problem parsing SA_RESPONSEADDRESS\r\n"},
        {"short address", message({attr(0x0004, {0, 1, 0, 1})}), false,
         "ERROR: stun: hdrLen wrong for Address\n\r\nERROR: stun: problem parsing SA_SOURCEADDRESS\n\r\n"},
        {"early TURN address", message({attr(0x0011, {0, 1})}), false, "ERROR: stun: hdrLen wrong for Address\n\r\n"},
        {"change request size", message({attr(0x0003, {0, 0})}), false,
         "ERROR: stun: Incorrect size for SA_CHANGEREQUEST\r\nERROR: stun: problem parsing SA_CHANGEREQUEST\n\r\n"},
        {"lifetime size", message({attr(0x000D, {0, 0})}), false, ""},
        {"attribute beyond the end", message({attr(0x0001, address(1, 1, 1), 12)}), false,
         "ERROR: stun: claims attribute is larger than size of message (attribute type=1)\n\r\n"},
        {"three bytes left", message({attr(0x8022, {'a'}), Bytes{0x00, 0x01, 0x00}}), false,
         "ERROR: stun: claims attribute is larger than size of message (attribute type=1)\n\r\n"},
        {"software then address unpadded", message({attr(0x8022, {'h', 'e', 'l', 'l', 'o'}), attr(0x0001, address(1, 80, 4))}),
         true, ""},
        {"text of 255", message({attr(0x0006, Bytes(255, 'u'))}), true, ""},
        {"text of 256", message({attr(0x0007, Bytes(256, 'p'))}), false,
         "ERROR: stun: String is too large\r\nERROR: stun: problem parsing SA_PASSWORD\r\n"},
        {"integrity 19", message({attr(0x0008, Bytes(19, 1))}), false,
         "ERROR: stun: SA_MESSAGEINTEGRITY must be 20 bytes\r\nERROR: stun: problem parsing SA_MESSAGEINTEGRITY\r\n"},
        {"error code reason 127", message({attr(0x0009, [] { Bytes b = {0, 0, 4, 1}; b.resize(131, 'r'); return b; }())}),
         true, ""},
        {"error code reason 128", message({attr(0x0009, Bytes(132, 0))}), false,
         "ERROR: stun: Incorrect size for SA_ERRORCODE\r\nERROR: stun: problem parsing SA_ERRORCODE\r\n"},
        {"unknown list of 16", message({attr(0x000A, Bytes(16, 1))}), true, ""},
        {"unknown list of 18", message({attr(0x000A, Bytes(18, 1))}), false,
         "ERROR: stun: Incorrect size for SA_UNKNOWNATTRIBUTE\r\nERROR: stun: problem parsing SA_UNKNOWNATTRIBUTE\r\n"},
        {"unknown list of 6", message({attr(0x000A, Bytes(6, 1))}), false,
         "ERROR: stun: problem parsing SA_UNKNOWNATTRIBUTE\r\n"},
        {"data of 1499", message({attr(0x0013, Bytes(1499, 'd'))}), true, ""},
        {"data of 1500", message({attr(0x0013, Bytes(1500, 'd'))}), false,
         "ERROR: stun: Incorrect size for TA_DATA\r\nERROR: stun: problem parsing TA_DATA\r\n"},
        {"xor only", message({attr(0x0021, {1, 2, 3, 4, 5})}), true,
         "WARNING: stun: SA_XORONLY - non standard extension ignored\n\r\n"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.bytes);
        // The row's name is printed on a mismatch, and EXPECT lets the remaining rows run.
        EXPECT_EQ(p.ok, c.ok) << c.name;
        EXPECT_EQ(p.output, c.output) << c.name;
    }
}

TEST(Stun, ValuesLandInTheRecordInHostOrder)
{
    Parsed p = parse(message({attr(0x0001, address(1, 5000, 0x0A000001, 0x55)), attr(0x8020, address(1, 0x1234, 0xC0A80001)),
                              attr(0x8022, {'h', 'e', 'l', 'l', 'o'}), attr(0x000A, {0x00, 0x20, 0x80, 0x01})}));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.msg.msgHdr.msgType, 0x0101);
    // The ids from message count up from 0xA0, so the last one is 0xA0 + 15 = 0xAF.
    EXPECT_EQ(p.msg.msgHdr.id[15], 0xAF);
    ASSERT_TRUE(p.msg.hasMappedAddress);
    EXPECT_EQ(p.msg.mappedAddress.pad, 0x55);
    EXPECT_EQ(p.msg.mappedAddress.ipv4.port, 5000);
    EXPECT_EQ(p.msg.mappedAddress.ipv4.addr, 0x0A000001u);
    ASSERT_TRUE(p.msg.hasXorMappedAddress);
    // Port and address come back just as address wrote them: the parser applies no XOR to 0x8020.
    EXPECT_EQ(p.msg.xorMappedAddress.ipv4.port, 0x1234);
    EXPECT_EQ(p.msg.xorMappedAddress.ipv4.addr, 0xC0A80001u);
    ASSERT_TRUE(p.msg.hasServerName);
    // The value was sent as five bytes without a zero, so this comparison also relies on the
    // parser terminating the text.
    EXPECT_STREQ(p.msg.serverName.value, "hello");
    EXPECT_EQ(p.msg.serverName.sizeValue, 5);
    ASSERT_TRUE(p.msg.hasUnknownAttributes);
    // Four value bytes hold two 16-bit types, 0x0020 and 0x8001.
    EXPECT_EQ(p.msg.unknownAttributes.numAttributes, 2);
    EXPECT_EQ(p.msg.unknownAttributes.attrType[1], 0x8001);

    // A failed parse keeps what it read, the failing attribute's flag included.
    Parsed bad = parse(message({attr(0x0001, address(1, 9, 9)), attr(0x0005, address(2, 1, 1))}));
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(bad.msg.hasMappedAddress);
    // The flag is set although family 2 was refused, so after a failed parse a flag does not prove
    // that its value was decoded.
    EXPECT_TRUE(bad.msg.hasChangedAddress);
    EXPECT_EQ(bad.msg.mappedAddress.ipv4.port, 9);
}

}  // namespace
