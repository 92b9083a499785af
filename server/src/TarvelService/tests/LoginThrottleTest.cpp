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

// Attempts sent together are let through one at a time while throttled,
// each its delay after the one before, by address and by user name alike.
TEST(LoginThrottle, ThrottledAttemptsAreLetThroughOneAtATime)
{
    LoginThrottle throttle;
    EXPECT_EQ(throttle.AdmitMs("10.0.0.1", "u", 1000), 0) << "not throttled: no wait";
    EXPECT_EQ(throttle.AdmitMs("10.0.0.1", "u", 1000), 0);
    for (int i = 0; i < 6; ++i) {
        throttle.Failed("10.0.0.1", "u" + std::to_string(i), 1000);
        throttle.Failed("10.0.1." + std::to_string(i), "admin", 1000);
    }
    struct Step {
        const char* address;
        const char* user;
        int64_t atMs;
        int64_t waitMs;
    } steps[] = {
        {"10.0.0.1", "x", 2000, 0},    // the first since the throttle began
        {"10.0.0.1", "y", 2000, 2000}, // six failures: 2 s after it
        {"10.0.0.1", "y", 3500, 500},
        {"10.0.0.2", "z", 3500, 0},    // neither throttled
        {"10.0.0.1", "y", 4000, 0},
        {"10.0.0.1", "x", 4000, 2000},
        {"10.0.2.1", "admin", 2000, 0}, // by user name, from any address
        {"10.0.2.2", "admin", 2000, 2000},
    };
    for (const Step& step : steps)
        EXPECT_EQ(throttle.AdmitMs(step.address, step.user, step.atMs), step.waitMs)
            << step.address << " " << step.user << " at " << step.atMs;
    throttle.Succeeded("10.0.0.1", "x");
    EXPECT_EQ(throttle.AdmitMs("10.0.0.1", "x", 4000), 0) << "a success forgets the address";
}

} // namespace
