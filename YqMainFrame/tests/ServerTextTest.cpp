// The server text's address and port, and the device record the login sends.
#include "ServerLoginRecord.h"
#include "ServerText.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstring>

TEST(ServerText, AddressAndPort)
{
    struct Case {
        const char* text;
        bool valid;
        const char* address;
        int port;
    };
    // The rows fix how a text is split at its colons. The second non-empty part is the port and
    // later ones are ignored, so host:1:2 gives port 1. Without a second part the port is 6858;
    // one that is no number from 0 to 65535 gives 0 and leaves the text valid, since validity
    // hangs on the address.
    const Case cases[] = {
        {"10.1.2.3:7000", true, "10.1.2.3", 7000},
        {"10.1.2.3", true, "10.1.2.3", 6858},
        {"10.1.2.3:", true, "10.1.2.3", 6858},
        {"10.1.2.3::7001", true, "10.1.2.3", 7001},
        {"host:1:2", true, "host", 1},
        {"10.1.2.3:abc", true, "10.1.2.3", 0},
        {"10.1.2.3:65535", true, "10.1.2.3", 65535},
        // Cut to 16 bits these would read as 4464 and 1.
        {"10.1.2.3:70000", true, "10.1.2.3", 0},
        {"10.1.2.3:4294967297", true, "10.1.2.3", 0},
        {"10.1.2.3:-1", true, "10.1.2.3", 0},
        {"h\xC3\xA9te:80", true, "h\xC3\xA9te", 80},
        // Empty parts are dropped before the address is taken.
        {":7002", true, "7002", 6858},
        {"", false, "", 6858},
        {":", false, "", 6858},
        {"\xE4\xB8\xBB\xE6\x9C\xBA:80", false, "\xE4\xB8\xBB\xE6\x9C\xBA", 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ServerText server(QString::fromUtf8(c.text));
        EXPECT_EQ(c.valid, server.isValid());
        EXPECT_EQ(QString::fromUtf8(c.address), server.address());
        EXPECT_EQ(c.port, server.port());
    }
    // The record's address starts at byte 196 and the port at 1220, which leaves 1024 bytes: 1023
    // characters and the terminating zero just fit.
    EXPECT_TRUE(ServerText(QString(1023, 'a')).isValid());
    EXPECT_FALSE(ServerText(QString(1024, 'a')).isValid()) << "longer than the record's field";
}

TEST(ServerLoginRecord, FillsOnlyItsFields)
{
    __tagQdDeviceParam record;
    // The record starts full of non-zero bytes, so a byte that fill() neither writes nor clears is
    // counted as stray below. A zeroed record would hide it.
    std::memset(&record, 0xAB, sizeof(record));
    ASSERT_EQ(ServerLoginRecord::Ok,
              ServerLoginRecord::fill(&record, "10.0.0.5:7000", QString::fromUtf8("J\xC3\xBCrgen"), "pw"));
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    // Reads through memcpy, so the offset needs no alignment and no int pointer is laid over the
    // bytes.
    auto intAt = [&](size_t offset) {
        int32_t value;
        std::memcpy(&value, bytes + offset, 4);
        return value;
    };
    EXPECT_EQ(13, intAt(96));
    EXPECT_EQ(902, intAt(100));
    EXPECT_STREQ("10.0.0.5", reinterpret_cast<const char*>(bytes + 196));
    // The one port of the server text is expected in two neighbouring fields.
    EXPECT_EQ(7000, intAt(1220));
    EXPECT_EQ(7000, intAt(1224));
    EXPECT_STREQ("J\xC3\xBCrgen", reinterpret_cast<const char*>(bytes + 1232));
    EXPECT_STREQ("pw", reinterpret_cast<const char*>(bytes + 1296));
    // The length is bounded by 48, so a missing terminator cannot lead the test past that span. 36
    // is a GUID's text with its hyphens and without braces.
    EXPECT_EQ(36u, strnlen(reinterpret_cast<const char*>(bytes + 1364), 48)) << "a GUID text";
    // Everything else stays zero.
    const std::pair<size_t, size_t> written[] = {{96, 8}, {196, 9}, {1220, 8}, {1232, 7}, {1296, 3}, {1364, 37}};
    // The spans are offset and length in bytes. A zero outside them is not stray, so a text's
    // terminator may lie beyond its span, as after the 7 UTF-8 bytes of the user name.
    size_t stray = 0;
    for (size_t i = 0; i < sizeof(record); ++i) {
        bool inside = false;
        for (const auto& field : written)
            inside = inside || (i >= field.first && i < field.first + field.second);
        stray += !inside && bytes[i] != 0 ? 1 : 0;
    }
    EXPECT_EQ(0u, stray);
}

TEST(ServerLoginRecord, RefusesTextsTheFieldsCannotHold)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString cjk = QString::fromUtf8("\xE8\xAA\x9E");
    struct Case {
        const char* name;
        QString server;
        QString user;
        QString password;
        ServerLoginRecord::Check expected;
    };
    // Lengths count in UTF-8 bytes, with 63 the most that fits. 21 characters of three bytes make
    // 63 and pass; 21 of four make 84 and fail, and 16 of four make 64, one too many.
    const Case cases[] = {
        {"63 bytes fit", "h", QString(63, 'u'), QString(63, 'p'), ServerLoginRecord::Ok},
        {"21 three-byte characters fit", "h", cjk.repeated(21), cjk.repeated(21), ServerLoginRecord::Ok},
        {"64-byte user", "h", QString(64, 'u'), "p", ServerLoginRecord::BadUser},
        {"21 four-byte characters", "h", emoji.repeated(21), "p", ServerLoginRecord::BadUser},
        {"long password", "h", "u", emoji.repeated(16), ServerLoginRecord::BadPassword},
        {"empty user", "h", "", "p", ServerLoginRecord::BadUser},
        {"empty password", "h", "u", "", ServerLoginRecord::BadPassword},
        {"no address", ":", "u", "p", ServerLoginRecord::BadAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        __tagQdDeviceParam record;
        EXPECT_EQ(c.expected, ServerLoginRecord::fill(&record, c.server, c.user, c.password));
    }
}
