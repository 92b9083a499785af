// Connections that have not logged in: each has ten seconds to do so,
// whether silent or sending its header slowly, and only 256 of one address
// (what a client opening its largest layout needs, and no more) and 1024 in
// all may wait at once; a logged-in connection stays.
#include "SecurityWorld.h"

#include <memory>

namespace {

using security_testing::LoginAnswer;
using security_testing::RawClient;
using security_testing::ReceivedPacket;
using security_testing::SecurityWorld;

using LoginDeadlineTest = SecurityWorld;

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(LoginDeadlineTest, SilentAndSlowConnectionsAreClosedAfterTenSeconds)
{
    RawClient silent;
    RawClient slow;
    RawClient member;
    ASSERT_TRUE(silent.Connect(m_server.Port()));
    ASSERT_TRUE(slow.Connect(m_server.Port()));
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(member.Connect(m_server.Port()));
    LoginAnswer login = security_testing::Login(member, "admin", m_server.Password());
    ASSERT_EQ(login.code, 0);

    // A header that keeps coming, a byte a second, but never ends.
    const std::string header = "POST /servercommandservice/manage HTTP/1.1\r\nContent-Type: text/xml\r\n";
    double silentClosed = -1;
    double slowClosed = -1;
    for (size_t i = 0; SecondsSince(start) < 14 && (silentClosed < 0 || slowClosed < 0); ++i) {
        if (slowClosed < 0 && i < header.size())
            slow.Send(header.substr(i, 1));
        if (silentClosed < 0 && silent.WaitClosed(500))
            silentClosed = SecondsSince(start);
        if (slowClosed < 0 && slow.WaitClosed(500))
            slowClosed = SecondsSince(start);
    }
    EXPECT_GT(silentClosed, 9.0);
    EXPECT_LT(silentClosed, 11.5);
    EXPECT_GT(slowClosed, 9.0);
    EXPECT_LT(slowClosed, 11.5);

    ASSERT_TRUE(member.SendEncoded([&](char* b, int n) {
        return tarvelprotocol::GetHeartBeatReqEncode("127.0.0.1", login.token, 9, b, n);
    }));
    ReceivedPacket answer;
    EXPECT_TRUE(member.Answer("Heartbeat", &answer));
}

TEST_F(LoginDeadlineTest, WaitingConnectionsAreBoundedPerAddressAndInAll)
{
    // 4 addresses with 256 waiting connections each: 1024 in all.
    std::vector<std::unique_ptr<RawClient>> waiting;
    for (int address = 1; address <= 4; ++address) {
        for (int i = 0; i < 256; ++i) {
            waiting.push_back(std::make_unique<RawClient>());
            ASSERT_TRUE(waiting.back()->Connect(m_server.Port(), "127.0.1." + std::to_string(address)));
        }
    }
    RawClient overAddress;
    ASSERT_TRUE(overAddress.Connect(m_server.Port(), "127.0.1.1"));
    EXPECT_TRUE(overAddress.WaitClosed(3000)) << "a 257th of one address";
    RawClient overAll;
    ASSERT_TRUE(overAll.Connect(m_server.Port(), "127.0.1.5"));
    EXPECT_TRUE(overAll.WaitClosed(3000)) << "a 1025th in all";
    for (const auto& client : waiting)
        ASSERT_FALSE(client->WaitClosed(0));

    // One of them leaves: another address may wait, and log in.
    waiting.front()->Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    RawClient next;
    ASSERT_TRUE(next.Connect(m_server.Port(), "127.0.1.5"));
    EXPECT_EQ(security_testing::Login(next, "admin", m_server.Password()).code, 0);
}

} // namespace
