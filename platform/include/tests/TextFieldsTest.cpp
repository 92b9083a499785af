#include <qd/QdBase.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// A field of `width` bytes inside a larger buffer filled with a marker, so
// writes past the field show up.
struct Field {
    static constexpr size_t kSlack = 8;
    char bytes[64 + kSlack];

    explicit Field(char marker = '#') { std::memset(bytes, marker, sizeof bytes); }
};

TEST(PlatformTextFields, ReadStopsAtTerminatorOrFieldEnd)
{
    const char terminated[8] = {'a', 'b', 'c', '\0', 'x', 'y', 'z', 'w'};
    EXPECT_EQ(qd::readText(terminated, sizeof terminated), "abc");

    // No terminator inside the field: the read stops at its end and never
    // looks at the following byte.
    const char full[9] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'X'};
    EXPECT_EQ(qd::readText(full, 8), "abcdefgh");

    EXPECT_EQ(qd::readText(full, 0), "");
    EXPECT_EQ(qd::readText(nullptr, 8), "");

    char array[4] = {'o', 'k', '\0', 'z'};
    EXPECT_EQ(qd::readText(array), "ok");
}

struct CutCase {
    const char* name;
    size_t width;
    std::string text;
    std::string expected;
};

void PrintTo(const CutCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlatformTextWrite : public testing::TestWithParam<CutCase> {};

TEST_P(PlatformTextWrite, CutsAtCharacterBoundaryAndTerminates)
{
    const CutCase& c = GetParam();
    Field field;
    qd::writeText(field.bytes, c.width, c.text);

    EXPECT_EQ(std::string(field.bytes), c.expected);
    // The rest of the field is zero-filled, and nothing past it is touched.
    for (size_t i = c.expected.size(); i < c.width; ++i)
        EXPECT_EQ(field.bytes[i], '\0') << "byte " << i;
    for (size_t i = c.width; i < sizeof field.bytes; ++i)
        EXPECT_EQ(field.bytes[i], '#') << "byte " << i;
}

// "é" is 2 bytes (C3 A9), "€" 3 (E2 82 AC), "😀" 4 (F0 9F 98 80).
INSTANTIATE_TEST_SUITE_P(
    Cuts, PlatformTextWrite,
    testing::Values(
        CutCase{"Empty", 8, "", ""},
        CutCase{"ExactFit", 6, "abcde", "abcde"},
        CutCase{"AsciiCut", 4, "abcdef", "abc"},
        CutCase{"TwoByteFitsWhole", 4, "a\xC3\xA9", "a\xC3\xA9"},
        CutCase{"TwoByteStraddles", 4, "ab\xC3\xA9", "ab"},
        CutCase{"ThreeByteStraddlesAfterLead", 5, "ab\xE2\x82\xAC", "ab"},
        CutCase{"ThreeByteStraddlesMiddle", 5, "abc\xE2\x82\xAC", "abc"},
        CutCase{"ThreeByteFitsWhole", 6, "ab\xE2\x82\xAC", "ab\xE2\x82\xAC"},
        CutCase{"FourByteStraddles", 5, "a\xF0\x9F\x98\x80", "a"},
        CutCase{"FourByteStraddlesLastByte", 7, "abc\xF0\x9F\x98\x80", "abc"},
        CutCase{"FourByteAtStartDoesNotFit", 4, "\xF0\x9F\x98\x80", ""},
        CutCase{"WidthOne", 1, "abc", ""},
        CutCase{"CutAfterWholeCharacter", 7, "ab\xE2\x82\xAC\xC3\xA9", "ab\xE2\x82\xAC"}),
    [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

TEST(PlatformTextFields, WriteOverwritesOldContentAndIgnoresEmptyField)
{
    char field[8];
    qd::writeText(field, "abcdefg");
    qd::writeText(field, "xy");
    EXPECT_EQ(qd::readText(field), "xy");
    for (size_t i = 2; i < sizeof field; ++i)
        EXPECT_EQ(field[i], '\0') << "byte " << i;

    Field untouched;
    qd::writeText(untouched.bytes, 0, "abc");
    EXPECT_EQ(untouched.bytes[0], '#');
    qd::writeText(nullptr, 8, "abc");
}

} // namespace
