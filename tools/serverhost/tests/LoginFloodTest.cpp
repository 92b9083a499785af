// Wrong passwords: after five failures within a minute from one address or
// for one user name further attempts wait, 1 s doubling, and are answered
// as any wrong password; a flood of them from one address leaves a real
// login from another quick.
#include "SecurityWorld.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using security_testing::LoginAnswer;
using security_testing::RawClient;
using security_testing::ReceivedPacket;
using security_testing::SecurityWorld;

// One connection tries five passwords, each verified slowly on a loaded
// machine: its time to log in (a deadline with a test of its own) is made
// long enough not to close it in between.
class LoginFloodTest : public SecurityWorld {
protected:
    LoginFloodTest() { m_serverEnvironment = {"WARDEX_LOGIN_SECONDS=3600"}; }
};

struct Timed {
    LoginAnswer answer;
    double seconds = 0;
};

Timed TimedLogin(RawClient& client, const std::string& user, const std::string& password)
{
    auto start = std::chrono::steady_clock::now();
    Timed timed;
    timed.answer = security_testing::Login(client, user, password, 40000);
    timed.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return timed;
}

// How many times the server's output says it held a login of that user for
// that long.
int HeldLines(const std::string& output, const std::string& user, int ms)
{
    std::string line = "login of " + user + " held " + std::to_string(ms) + " ms";
    int count = 0;
    for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1))
        ++count;
    return count;
}

TEST_F(LoginFloodTest, FailuresSlowFurtherAttemptsByAddressAndByUser)
{
    RawClient guesser;
    ASSERT_TRUE(guesser.Connect(m_server.Port(), "127.0.0.5"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(TimedLogin(guesser, kViewer, "wrong-" + std::to_string(i)).answer.code, 1);
    EXPECT_EQ(m_server.Output().find("held"), std::string::npos) << "the first five are free";
    // The sixth and seventh from that address, then the eighth for that
    // user from another address: each waits twice as long as the one before.
    struct Step {
        const char* from;
        int ms;
    } steps[] = {{"127.0.0.5", 1000}, {"127.0.0.5", 2000}, {"127.0.0.6", 4000}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.from);
        RawClient client;
        ASSERT_TRUE(client.Connect(m_server.Port(), step.from));
        Timed held = TimedLogin(client, kViewer, "still-wrong");
        EXPECT_EQ(held.answer.code, 1);
        EXPECT_EQ(HeldLines(m_server.Output(), kViewer, step.ms), 1) << m_server.Output();
        // Not answered before the wait is over.
        EXPECT_GE(held.seconds, step.ms / 1000.0 - 0.05);
    }
    // Another user from another address is not held.
    RawClient admin;
    ASSERT_TRUE(admin.Connect(m_server.Port(), "127.0.0.8"));
    EXPECT_EQ(TimedLogin(admin, "admin", m_server.Password()).answer.code, 0);
    EXPECT_EQ(m_server.Output().find("login of admin held"), std::string::npos);
}

TEST_F(LoginFloodTest, FloodFromOneAddressLeavesAnotherLoginQuick)
{
    // The same login without a flood, the best of three: one verification
    // on this machine as loaded as it is now.
    double alone = 1e9;
    for (int i = 0; i < 3; ++i) {
        RawClient quiet;
        ASSERT_TRUE(quiet.Connect(m_server.Port(), "127.0.0.1"));
        Timed timed = TimedLogin(quiet, "admin", m_server.Password());
        ASSERT_EQ(timed.answer.code, 0);
        alone = std::min(alone, timed.seconds);
    }

    // As many connections as one address may hold waiting, four wrong
    // logins each, all sent before the real login.
    std::vector<std::unique_ptr<RawClient>> flood;
    for (int i = 0; i < 16; ++i) {
        flood.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(flood.back()->Connect(m_server.Port(), "127.0.0.7"));
    }
    for (int round = 0; round < 4; ++round) {
        for (size_t i = 0; i < flood.size(); ++i) {
            __tagQdDeviceParam login;
            qd::zeroFill(login);
            qd::writeText(login.userName, "guess" + std::to_string(i));
            qd::writeText(login.password, "wrong");
            ASSERT_TRUE(flood[i]->SendEncoded([&](char* b, int n) {
                return tarvelprotocol::GetLoginReqEncode(&login, "127.0.0.7", static_cast<unsigned int>(round + 1),
                                                         b, n);
            }));
        }
    }
    RawClient real;
    ASSERT_TRUE(real.Connect(m_server.Port(), "127.0.0.1"));
    Timed timed = TimedLogin(real, "admin", m_server.Password());
    EXPECT_EQ(timed.answer.code, 0);
    // Verified beside the flood, not after it: few of the flood's answers
    // came before it, however loaded the machine is.
    int before = 0;
    for (const auto& client : flood) {
        ReceivedPacket answer;
        while (client->Answer("Login", &answer, 0))
            ++before;
    }
    EXPECT_LE(before, 4);
    std::printf("login alone %.3f s, beside the flood %.3f s after %d of its answers\n", alone, timed.seconds,
                before);
}

} // namespace
