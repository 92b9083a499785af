// The limits a host sets through the environment, and the list of
// connections waiting for a login that they bound.
#include "LoginWaiting.h"
#include "ServiceSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using netservice_tarvel::LoginWaiting;
using netservice_tarvel::ServiceSettings;

TEST(ServiceSettings, WholeNumbersInRangeOnly)
{
    struct Case {
        const char* text; // null: unset
        int expected;
    } cases[] = {
        {nullptr, 10}, {"", 10}, {"25", 25}, {"1", 1}, {"0", 10}, {"3601", 10}, {"-5", 10}, {"12s", 10}, {" 7", 7},
        {"x", 10},
    };
    for (const Case& c : cases) {
        if (c.text == nullptr)
            unsetenv("WARDEX_TEST_NUMBER");
        else
            setenv("WARDEX_TEST_NUMBER", c.text, 1);
        EXPECT_EQ(ServiceSettings::Number("WARDEX_TEST_NUMBER", 10, 1, 3600), c.expected) << (c.text ? c.text : "unset");
    }
    unsetenv("WARDEX_TEST_NUMBER");
}

TEST(LoginWaiting, BoundsPerAddressAndInAllAndExpires)
{
    LoginWaiting waiting(1000, 2, 3);
    EXPECT_TRUE(waiting.Add(1, "a", 0));
    EXPECT_TRUE(waiting.Add(2, "a", 100));
    EXPECT_FALSE(waiting.Add(3, "a", 100));
    EXPECT_TRUE(waiting.Add(4, "b", 200));
    EXPECT_FALSE(waiting.Add(5, "c", 200));
    waiting.Remove(1);
    EXPECT_TRUE(waiting.Add(6, "a", 300));
    auto none = [](int) { return false; };
    EXPECT_EQ(waiting.Expired(1100, none), (std::vector<int>{2}));
    EXPECT_EQ(waiting.Expired(1300, none), (std::vector<int>{4, 6}));
    EXPECT_TRUE(waiting.Connections().empty());
    EXPECT_TRUE(waiting.Add(7, "a", 1300));
}

// A login that came in time and is still being verified outlasts the
// deadline; once its answer has gone, a connection still without a session
// goes at the next sweep.
TEST(LoginWaiting, ALoginBeingVerifiedIsNotCutAtTheDeadline)
{
    LoginWaiting waiting(1000, 4, 4);
    ASSERT_TRUE(waiting.Add(1, "a", 0));
    ASSERT_TRUE(waiting.Add(2, "a", 0));
    bool verifying = true;
    auto first = [&](int connid) { return connid == 1 && verifying; };
    EXPECT_EQ(waiting.Expired(5000, first), (std::vector<int>{2}));
    EXPECT_EQ(waiting.Connections(), (std::vector<int>{1}));
    verifying = false;
    EXPECT_EQ(waiting.Expired(5100, first), (std::vector<int>{1}));
}

} // namespace
