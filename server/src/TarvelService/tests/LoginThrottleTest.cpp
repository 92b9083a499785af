// The wait of a login after wrong passwords, by address and by user name.
#include "LoginThrottle.h"

#include <gtest/gtest.h>

namespace {

using netservice_tarvel::LoginThrottle;

TEST(LoginThrottle, WaitDoublesAfterFiveFailuresAndEndsWithTheWindow)
{
    struct Case {
        int failures;
        int64_t delayMs;
    } cases[] = {{0, 0}, {4, 0}, {5, 1000}, {6, 2000}, {7, 4000}, {9, 16000}, {10, 30000}, {20, 30000}};
    for (const Case& c : cases) {
        LoginThrottle throttle;
        for (int i = 0; i < c.failures; ++i)
            throttle.Failed("10.0.0.1", "u" + std::to_string(i), 1000 + i);
        EXPECT_EQ(throttle.DelayMs("10.0.0.1", "other", 2000), c.delayMs) << c.failures << " by address";
        LoginThrottle byUser;
        for (int i = 0; i < c.failures; ++i)
            byUser.Failed("10.0.0." + std::to_string(i), "admin", 1000 + i);
        EXPECT_EQ(byUser.DelayMs("10.0.0.99", "admin", 2000), c.delayMs) << c.failures << " by user";
    }
    LoginThrottle throttle;
    for (int i = 0; i < 5; ++i)
        throttle.Failed("a", "u", 1000);
    EXPECT_EQ(throttle.DelayMs("a", "u", 1000 + LoginThrottle::kWindowMs - 1), 1000);
    EXPECT_EQ(throttle.DelayMs("a", "u", 1000 + LoginThrottle::kWindowMs), 0);
    for (int i = 0; i < 5; ++i)
        throttle.Failed("a", "u", 100000);
    throttle.Succeeded("a", "u");
    EXPECT_EQ(throttle.DelayMs("a", "u", 100001), 0);
}

} // namespace
