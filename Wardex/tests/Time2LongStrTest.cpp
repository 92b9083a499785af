#include "Time2LongStr.h"

#include <gtest/gtest.h>

// The test main pins TZ to CST-8, so local time is UTC + 8 hours.
TEST(Time2LongStr, ZeroAndLocalTimes)
{
    const struct {
        long time;
        const char* text;
    } cases[] = {
        {0, "00000000000000"},
        {1, "19700101080001"},
        {-1, "19700101075959"},
        {1700000000, "20231115061320"},
        // The day turns over in local time before it does in UTC.
        {1704067200 - 8 * 3600, "20240101000000"},
        {951782400 - 8 * 3600, "20000229000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Time2LongStr(c.time), c.text) << c.time;
}
