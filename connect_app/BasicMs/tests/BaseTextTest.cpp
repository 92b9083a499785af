// Addresses, MD5, calendar conversion and the diagnostic line format.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "DataStructMs.h"
#include "DebugMs.h"
#include "TimeMs.h"
#include "md5.h"

namespace {

// Checks text and time helpers against fixed values: dotted addresses, MD5 digests, calendar
// fields in several zones and the shape of diagnostic output. The zone and debug tests change
// process-wide state, the TZ variable and the debug hook, and put it back: the first through a
// scope guard, the second by an explicit call.
TEST(MsIPv4StrToInt, Table)
{
    struct Case {
        const char* text;
        // Refused text is expected as 0, the same as 0.0.0.0. The first group may have four
        // digits, as in 0001, but not five.
        uint32_t value;
    } cases[] = {
        {"192.168.1.10", 0xC0A8010Au}, {"0.0.0.0", 0u},       {"255.255.255.255", 0xFFFFFFFFu},
        {"1.2.3.4", 0x01020304u},      {"0001.2.3.4", 0x01020304u},
        {"1.2.3.256", 0},              {"1.2.3", 0},           {"1..2.3", 0},
        {"a.b.c.d", 0},                {"1.2.3.4.5", 0},       {".1.2.3", 0},
        {"1.2.3.", 0},                 {"1.2.3.0004", 0},      {"00001.2.3.4", 0},
        {"1.2.3.4 ", 0},               {"", 0},                {"300.1.1.1", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MsIPv4StrToInt(c.text), c.value) << c.text;
    char text[16];
    MsIntToIPv4Str(0xC0A8010Au, text);
    EXPECT_STREQ(text, "192.168.1.10");
}

std::string md5Hex(const std::vector<std::string>& pieces)
{
    ms_md5_state_t state;
    ms_md5_init(&state);
    for (const std::string& p : pieces)
        ms_md5_append(&state, reinterpret_cast<const uint8_t*>(p.data()), static_cast<int>(p.size()));
    uint8_t digest[16];
    ms_md5_finish(&state, digest);
    char hex[33];
    // Each call writes two digits and a terminator that the next call overwrites; the last one
    // starts at offset 30 and ends the string at hex[32].
    for (int i = 0; i < 16; ++i)
        snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

TEST(Md5, Rfc1321SuiteWholeAndSplitAtEveryOffset)
{
    struct Case {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(md5Hex({c.input}), c.digest) << c.input;
        // The cut runs up to and including the size, so the outer pieces are empty at the ends;
        // "abc" is tried with 4 cuts. The empty middle piece must change nothing.
        for (size_t cut = 0; cut <= c.input.size(); ++cut)
            ASSERT_EQ(md5Hex({c.input.substr(0, cut), "", c.input.substr(cut)}), c.digest) << c.input << " cut " << cut;
    }
    // Negative lengths append nothing.
    ms_md5_state_t state;
    ms_md5_init(&state);
    ms_md5_append(&state, reinterpret_cast<const uint8_t*>("abc"), -3);
    uint8_t digest[16];
    ms_md5_finish(&state, digest);
    // 0xd4 is the first byte of the digest of empty input in the table above, so nothing was
    // appended.
    EXPECT_EQ(digest[0], 0xd4);
}

class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone)
    {
        const char* old = getenv("TZ");
        // Copied before setenv, which may invalidate the string getenv returned.
        saved_ = old != nullptr ? old : "";
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneGuard()
    {
        setenv("TZ", saved_.c_str(), 1);
        tzset();
    }

private:
    std::string saved_;
};

TEST(TimeMs, DatesInTwoZones)
{
    // In these zone strings the number is what must be added to local time to reach UTC, so CST-8
    // is 8 hours ahead and EST5 is 5 hours behind. GetDateFromTime must give the same fields in
    // all three.
    for (const char* zone : {"UTC0", "CST-8", "EST5"}) {
        ZoneGuard guard(zone);
        int y, mo, d, h, mi, s;
        GetDateFromTime(0, &y, &mo, &d, &h, &mi, &s);
        EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s}), std::vector<int>({1970, 1, 1, 0, 0, 0})) << zone;
        GetDateFromTime(1686832496, &y, &mo, &d, &h, &mi, &s);
        EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s}), std::vector<int>({2023, 6, 15, 12, 34, 56})) << zone;
    }
    {
        ZoneGuard guard("UTC0");
        EXPECT_EQ(GetTimeFromDate(1970, 1, 1, 0, 0, 0), 0);
        EXPECT_EQ(GetTimeFromDate(2023, 6, 15, 12, 34, 56), 1686832496);
    }
    {
        ZoneGuard guard("CST-8");
        // Local midnight comes 8 hours before UTC midnight, hence -8 * 3600 = -28800.
        EXPECT_EQ(GetTimeFromDate(1970, 1, 1, 0, 0, 0), -28800);
        EXPECT_EQ(GetTimeFromDate(2023, 6, 15, 20, 34, 56), 1686832496);
        // Local fields come from adding the zone offset before the UTC split.
        int y, mo, d, h, mi, s;
        GetDateFromTime(1686832496 + 28800, &y, &mo, &d, &h, &mi, &s);
        EXPECT_EQ(h, 20);
    }
    {
        ZoneGuard guard("EST5");
        EXPECT_EQ(GetTimeFromDate(1970, 1, 1, 0, 0, 0), 18000);
    }
    char text[64];
    // The offset of 3600 turns 12:34:56 UTC into 13:34:56.
    TimeToDateString(1686832496, 3600, text);
    EXPECT_STREQ(text, "2023-6-15-13:34:56");
}

std::string g_captured;
void capture(const char* text, void*) { g_captured += text; }

TEST(DebugMs, LinePrefixAndHexDump)
{
    g_captured.clear();
    MsDebugSetHook(capture, nullptr);
    // The times taken before and after the calls allow for an hour that turns over between them.
    time_t before = time(nullptr);
    MsDebugLine("%s:%d: hello %d\n", "Reporter", 42, 7);
    MsDebugHere("Quiet", 9);
    time_t after = time(nullptr);
    std::string lines = g_captured;
    g_captured.clear();
    unsigned char bytes[] = {0x01, 0xAB, 0x00};
    ShowValue(bytes, 3);
    std::string dump = g_captured;
    g_captured.clear();
    ShowValueNoN(bytes, 3);
    std::string reversed = g_captured;
    // Removed before the assertions, since a failing ASSERT returns from the test and would leave
    // the hook set.
    MsDebugSetHook(nullptr, nullptr);

    std::smatch m;
    std::regex line(R"(^\[(\d{2}):(\d{2}):(\d{2})\.\d{6}\] pid\[0x[0-9a-f]+\] Reporter:42: hello 7\n)"
                    R"(\[\d{2}:\d{2}:\d{2}\.\d{6}\] pid\[0x[0-9a-f]+\] Quiet:9\n$)");
    ASSERT_TRUE(std::regex_match(lines, m, line)) << lines;
    // The time of day is UTC, whatever the zone.
    struct tm a, b;
    gmtime_r(&before, &a);
    gmtime_r(&after, &b);
    int hour = std::stoi(m[1]);
    EXPECT_TRUE(hour == a.tm_hour || hour == b.tm_hour) << lines;
    EXPECT_EQ(dump, "01 AB 00 \n");
    EXPECT_EQ(reversed, "00 AB 01 ");
}

}  // namespace
