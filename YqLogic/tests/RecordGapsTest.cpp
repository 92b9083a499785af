// The stretches of an export's range that no recording covers.
#include "RecordGaps.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

using Spans = std::vector<RecordGaps::Span>;

// Checks the subtraction of recordings from a range in whole seconds, and the text made from what
// is left. Both ends of a span belong to it, so taking 120 to 180 out of 100 to 200 leaves 100 to
// 119 and 181 to 200. A table feeds leftOut one case at a time, and a separate test covers
// wholeRange and text.
struct GapCase {
    const char* name;
    uint32_t start;
    uint32_t stop;
    Spans recordings;
    Spans gaps;
};

class Gaps : public ::testing::TestWithParam<GapCase> {};

TEST_P(Gaps, AreTheRangeLessItsRecordings)
{
    const GapCase& c = GetParam();
    EXPECT_EQ(c.gaps, RecordGaps::leftOut(c.start, c.stop, c.recordings));
}

// In OverlapsAndOrder the first two recordings in time reach 130 and the next starts at 150, which
// leaves 131 to 149. EndOfTime stops at the largest 32-bit value, where the second after the stop
// would wrap to 0.
INSTANTIATE_TEST_SUITE_P(
    Ranges, Gaps,
    ::testing::Values(GapCase{"NothingRecorded", 100, 200, {}, {{100, 200}}},
                      GapCase{"RecordingsBesideTheRange", 100, 200, {{10, 99}, {201, 300}}, {{100, 200}}},
                      GapCase{"WhollyCovered", 100, 200, {{50, 250}}, {}},
                      GapCase{"BothEndsLeftOut", 100, 200, {{120, 180}}, {{100, 119}, {181, 200}}},
                      // Overlapping recordings in any order; the second after
                      // one ends is where the next may start.
                      GapCase{"OverlapsAndOrder", 100, 200, {{150, 170}, {100, 120}, {110, 130}, {171, 200}},
                              {{131, 149}}},
                      GapCase{"OneSecondRange", 100, 100, {{100, 100}}, {}},
                      GapCase{"BackwardRecordingCoversNothing", 100, 200, {{180, 120}}, {{100, 200}}},
                      GapCase{"EndOfTime", 0xFFFFFFF0u, 0xFFFFFFFFu, {{0xFFFFFFF0u, 0xFFFFFFFFu}}, {}},
                      GapCase{"BackwardRange", 200, 100, {}, {}}),
    [](const ::testing::TestParamInfo<GapCase>& info) { return std::string(info.param.name); });

TEST(Gaps, TheWholeRangeMeansNoRecordAndTheTextNamesEachStretch)
{
    // The last argument is a list of gaps: one gap as long as the range means nothing was
    // recorded, and no gap means everything was.
    EXPECT_TRUE(RecordGaps::wholeRange(100, 200, {{100, 200}}));
    EXPECT_FALSE(RecordGaps::wholeRange(100, 200, {{100, 150}, {160, 200}}));
    EXPECT_FALSE(RecordGaps::wholeRange(100, 200, {}));
    // TZ is pinned in tests: local times are the zone's.
    const uint32_t day = static_cast<uint32_t>(QDateTime(QDate(2024, 1, 2), QTime(10, 0, 0)).toSecsSinceEpoch());
    EXPECT_EQ("10:00:00 - 10:02:10, 10:30:00 - 10:31:00",
              RecordGaps::text({{day, day + 130}, {day + 1800, day + 1860}}));
    // From 10:00:00, 50340 seconds lead to 23:59:00 and 50460 to 00:01:00 the next day. A time
    // after midnight gets its date, except a stop on the same day as its start.
    EXPECT_EQ("23:59:00 - 2024/01/03 00:01:00, 2024/01/03 00:05:00 - 00:06:00",
              RecordGaps::text({{day + 50340, day + 50460}, {day + 50700, day + 50760}}));
}

} // namespace
