// A login while the user database is down is answered as the server's
// failure, not as a wrong password, and counts as no failed attempt; once
// the database is back the next login gets in.
#include "SecurityWorld.h"

namespace {

using security_testing::LoginAnswer;
using security_testing::RawClient;

TEST(LoginOutageTest, AnsweredAsServerFailureThenLoggedInAfterTheDatabaseReturns)
{
    testing_support::PrivateMariaDb server("login-outage-db");
    ASSERT_TRUE(server.ready()) << server.log();
    testing_support::ScratchDatabase database(server.settings());
    ASSERT_TRUE(database.ready());
    devicesim::DeviceSim device;
    ASSERT_TRUE(device.Start());
    wardex_testing::ServerProcess host;
    ASSERT_TRUE(host.Start(database, device.Port())) << host.Output();

    RawClient before;
    ASSERT_TRUE(before.Connect(host.Port()));
    EXPECT_EQ(security_testing::Login(before, "admin", host.Password()).code, 0);

    ASSERT_EQ(server.halt(), 0) << server.log();
    // More attempts than the wrong-password hold allows: none is held.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        RawClient during;
        ASSERT_TRUE(during.Connect(host.Port()));
        LoginAnswer answer = security_testing::Login(during, "admin", host.Password(), 30000);
        EXPECT_EQ(answer.code, tarvelprotocol::kLoginServerFailure);
        EXPECT_TRUE(answer.token.empty());
    }
    EXPECT_EQ(host.Output().find("held"), std::string::npos);

    ASSERT_EQ(server.resume(), 0) << server.log();
    RawClient after;
    ASSERT_TRUE(after.Connect(host.Port()));
    LoginAnswer answer = security_testing::Login(after, "admin", host.Password(), 30000);
    EXPECT_EQ(answer.code, 0);
    EXPECT_FALSE(answer.token.empty());
}

} // namespace
