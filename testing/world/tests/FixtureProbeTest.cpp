// Runs only after both of its fixtures were set up: each setup leaves a
// mark that its cleanup takes away.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

bool marked(const std::string& fixture)
{
    return access((std::string(WORLD_MARKS) + "/" + fixture).c_str(), F_OK) == 0;
}

TEST(FixtureProbe, BothFixturesAreSetUp)
{
    EXPECT_TRUE(marked("world_fixture_a"));
    EXPECT_TRUE(marked("world_fixture_b"));
}

TEST(FixtureProbe, SecondTestOfTheProgram)
{
    EXPECT_TRUE(marked("world_fixture_a") && marked("world_fixture_b"));
}

} // namespace
