// Session tokens and the sessions behind them.
#include "ServiceFixture.h"

#include <regex>
#include <set>
#include <thread>

using namespace servicetest;
using namespace tarvelprotocol;
using netservice_tarvel::TokenMng;
using netservice_tarvel::UserList;

namespace {

// Checks that tokens are unique and well formed, and that a session lives exactly as long as a
// connection is bound to it. Some tests drive TokenMng and UserList directly; the Sessions fixture
// runs the same rules through the service with real connections, logging in first and presenting
// the token in heartbeats from others. The recorded server SDK calls show when a session really
// ended: each end adds a logout and an unregister with the session's login id. The recorder is
// shared by the whole program, so tests that count its calls clear it first, directly or through
// the fixture.
__tagQdDeviceParam Login(const char* user, const char* password)
{
    __tagQdDeviceParam login{};
    qd::writeText(login.userName, user);
    qd::writeText(login.password, password);
    return login;
}

TEST(TokenMng, TokensAreUpperCaseUuidTextsAndNeverRepeatUnderConcurrentLogins)
{
    TokenMng tokens;
    const std::regex format("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    // Sized before the threads start, so each writes only to its own list and the test needs no
    // lock; any race would be in TokenMng itself.
    std::vector<std::vector<std::string>> issued(8);
    std::vector<std::thread> logins;
    for (size_t t = 0; t < issued.size(); ++t) {
        // The index is captured by value, because the loop changes it while the threads run.
        logins.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i)
                issued[t].push_back(tokens.GetToken());
        });
    }
    for (auto& login : logins)
        login.join();
    std::set<std::string> distinct;
    for (const auto& list : issued) {
        for (const auto& token : list) {
            EXPECT_TRUE(std::regex_match(token, format)) << token;
            distinct.insert(token);
        }
        // A lookup compares with every token issued: each thread's first and
        // last are looked up, not all 4000 (16 million comparisons).
        EXPECT_TRUE(tokens.ExistToken(list.front()));
        EXPECT_TRUE(tokens.ExistToken(list.back()));
    }
    // 8 threads with 500 tokens each; a single repeat would leave the set smaller than 4000.
    EXPECT_EQ(distinct.size(), 4000u);

    const std::string& some = *distinct.begin();
    EXPECT_EQ(tokens.DelToken(some), 0);
    EXPECT_FALSE(tokens.ExistToken(some));
    // Deleting a token that is already gone still counts as success.
    EXPECT_EQ(tokens.DelToken(some), 0);
    EXPECT_FALSE(tokens.ExistToken(""));
    EXPECT_EQ(tokens.AddToken(""), -1);
    EXPECT_EQ(tokens.AddToken("X"), 0);
    // Adding a token a second time is accepted, while an empty one is refused.
    EXPECT_EQ(tokens.AddToken("X"), 0);
    EXPECT_TRUE(tokens.ExistToken("X"));
}

TEST(UserList, SessionsOfAConnectionEndTogetherAndOthersStay)
{
    hostkit::CallRecorder::Clear();
    UserList users;
    auto first = Login("first", "one");
    EXPECT_EQ(users.AddUser("T1", 7, &first, 71), 0);
    EXPECT_EQ(users.AddUser("T2", 7, &first, 72), 0);
    EXPECT_EQ(users.AddUser("T3", 7, &first, 73), 0);
    auto other = Login("other", "two");
    EXPECT_EQ(users.AddUser("T4", 8, &other, 81), 0);
    // A second session under a token is refused; the first stays.
    EXPECT_EQ(users.AddUser("T4", 9, &first, 91), -1);
    // A session needs a login record, so null is refused. Neither refusal is counted below: three
    // sessions on connection 7 and one on 8 make 4.
    EXPECT_EQ(users.AddUser("T5", 9, nullptr, 92), -1);
    EXPECT_EQ(users.UserCounter(), 4);

    // The session keeps its own copy of the record.
    qd::writeText(other.userName, "changed");
    // Starts at a value that neither outcome gives, so the 0 below shows that the call wrote it.
    int result = -5;
    EXPECT_EQ(qd::readText(users.GetDeviceParam("T4", &result).userName), "other");
    EXPECT_EQ(result, 0);
    __tagQdDeviceParam absent = users.GetDeviceParam("T9", &result);
    EXPECT_EQ(result, -1);
    __tagQdDeviceParam zero{};
    // An unknown token yields an all-zero record along with -1, compared byte by byte.
    EXPECT_EQ(std::memcmp(&absent, &zero, sizeof(zero)), 0);
    auto wanted = Login("other", "two");
    EXPECT_TRUE(users.ExistUser(&wanted));
    // The user name matches but the password does not, so both must agree.
    auto wrong = Login("other", "two!");
    EXPECT_FALSE(users.ExistUser(&wrong));

    std::vector<std::string> ended;
    EXPECT_EQ(users.DelUserConnid(7, &ended), 0);
    // The ended tokens are reported, in this order, so the caller can drop them as well.
    EXPECT_EQ(ended, (std::vector<std::string>{"T1", "T2", "T3"}));
    EXPECT_EQ(users.UserCounter(), 1);
    EXPECT_FALSE(users.ExistUserConnid(7));
    EXPECT_TRUE(users.ExistUserConnid(8));
    auto calls = hostkit::CallRecorder::Calls();
    // Three sessions with two calls each. For i = 1 the pair is calls 2 and 3, both with id 72, so
    // each session is logged out and unregistered before the next one.
    ASSERT_EQ(calls.size(), 6u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[2 * i].name, "QdSvrLogout");
        EXPECT_EQ(calls[2 * i + 1].name, "QdSvrUnRegisterLogin");
        EXPECT_EQ(calls[2 * i].id, 71 + static_cast<int>(i));
        EXPECT_EQ(calls[2 * i + 1].id, 71 + static_cast<int>(i));
    }
    EXPECT_EQ(users.DelUserToken("T4"), 0);
    // The second delete also returns 0 but ends nothing: the total below is 6 + 2 = 8 calls, not
    // 10.
    EXPECT_EQ(users.DelUserToken("T4"), 0);
    EXPECT_EQ(users.UserCounter(), 0);
    EXPECT_EQ(hostkit::CallRecorder::Calls().size(), 8u);
}

TEST(UserList, ASessionEndsWithItsLastBoundConnection)
{
    hostkit::CallRecorder::Clear();
    UserList users;
    auto login = Login("u", "p");
    users.AddUser("T", 1, &login, 10);
    EXPECT_EQ(users.BindConnection("T", 2), 0);
    EXPECT_EQ(users.BindConnection("absent", 3), -1);
    std::vector<std::string> ended;
    users.DelUserConnid(1, &ended);
    // Connection 2 still holds the session, so closing connection 1 reports no token and makes no
    // SDK call.
    EXPECT_TRUE(ended.empty());
    EXPECT_TRUE(users.ExistUserConnid(2));
    EXPECT_TRUE(hostkit::CallRecorder::Calls().empty());
    users.DelUserConnid(2, &ended);
    // The last bound connection ends the session, though it was not the one that logged in.
    EXPECT_EQ(ended, (std::vector<std::string>{"T"}));
    EXPECT_EQ(users.UserCounter(), 0);
    EXPECT_EQ(hostkit::CallRecorder::Calls().size(), 2u);
}

class Sessions : public ServiceFixture {
protected:
    // Logs in on the client's connection; the token.
    std::string LogIn(wardex_testing::TarvelTestClient& client, unsigned int seq)
    {
        // Must come before the request is sent: without it the recording manager returns -1 and
        // neither a token nor an answer is produced.
        log->SetResult("Login", 0);
        auto login = Login("operator", "pass");
        EXPECT_TRUE(client.SendEncoded([&](char* b, int n) { return GetLoginReqEncode(&login, "127.0.0.1", seq, b, n); }));
        wardex_testing::ReceivedPacket answer;
        EXPECT_TRUE(client.NextPacket(&answer));
        int code = -1;
        int status = -1;
        std::string token = GetLoginRespTokenDecode(answer.document.get(), &code, &status);
        EXPECT_EQ(code, 0);
        return token;
    }

    bool WaitUntil(const std::function<bool()>& condition)
    {
        // Up to 300 checks, 10 ms apart, so about 3 seconds before giving up. The first check
        // comes before any sleep.
        for (int i = 0; i < 300; ++i) {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(Sessions, AConnectionPresentingTheTokenJoinsTheSessionUntilTheLastCloses)
{
    auto owner = Connect();
    std::string token = LogIn(*owner, 1);
    // 32 hexadecimal digits and 4 hyphens.
    ASSERT_EQ(token.size(), 36u);
    auto* users = Server()->Users();
    auto* tokens = Server()->Tokens();

    // A second connection of the same client binds with its first
    // heartbeat; one with an unknown token binds nothing.
    auto shared = Connect();
    ASSERT_TRUE(shared->SendEncoded([&](char* b, int n) { return GetHeartBeatReqEncode("127.0.0.1", token, 2, b, n); }));
    wardex_testing::ReceivedPacket answer;
    // Waiting for the answer lets the server deal with the heartbeat before the bindings are
    // checked.
    ASSERT_TRUE(shared->NextPacket(&answer));
    auto stranger = Connect();
    ASSERT_TRUE(stranger->SendEncoded([](char* b, int n) { return GetHeartBeatReqEncode("127.0.0.1", "F00", 2, b, n); }));
    // An unknown token still gets an answer, so a reply alone does not show that the connection
    // was bound.
    ASSERT_TRUE(stranger->NextPacket(&answer));
    // Connection ids are 1, 2, 3 in connect order.
    EXPECT_TRUE(users->ExistUserConnid(1));
    EXPECT_TRUE(users->ExistUserConnid(2));
    EXPECT_FALSE(users->ExistUserConnid(3));

    owner->Disconnect();
    // The server handles the disconnect on its own time, so the test waits for its log line. The
    // text must match that line letter for letter, odd spelling included.
    ASSERT_TRUE(WaitUntil([&] { return logs.Contains("after close Clinets:1"); }));
    EXPECT_TRUE(tokens->ExistToken(token));
    // The session outlives the connection that logged in, because the second one is still bound to
    // it.
    EXPECT_EQ(users->UserCounter(), 1);
    EXPECT_TRUE(hostkit::CallRecorder::Calls().size() == 1); // QdSvrInitialize only

    shared->Disconnect();
    ASSERT_TRUE(WaitUntil([&] { return logs.Contains("after close Clinets:0"); }));
    EXPECT_FALSE(tokens->ExistToken(token));
    auto calls = hostkit::CallRecorder::Calls();
    // The initialisation call plus the logout and unregister of the one session.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].name, "QdSvrLogout");
    // The id given at login, 500 plus connection id 1. It is the owner's, although connection 2
    // was the last to close.
    EXPECT_EQ(calls[1].id, 501);
    EXPECT_EQ(calls[2].name, "QdSvrUnRegisterLogin");
    // Checked at the end, so login, heartbeats and both closes are covered: none of their lines
    // may hold the token.
    for (const auto& line : logs.Lines())
        EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;
}

TEST(UserList, AConnectionJoinsOnlyFromTheLoginsAddress)
{
    UserList users;
    auto login = Login("u", "p");
    users.AddUser("T", 1, &login, 10, "127.0.0.1");
    // The token is right but the address differs from the login's, so the connection is refused
    // and, as the next check shows, not bound.
    EXPECT_EQ(users.BindConnection("T", 2, "127.0.0.2"), -1);
    EXPECT_FALSE(users.IsBound("T", 2));
    EXPECT_EQ(users.BindConnection("T", 3, "127.0.0.1"), 0);
    EXPECT_TRUE(users.IsBound("T", 3));
    // Being bound to one session does not count for another: connection 3 belongs to T only.
    EXPECT_FALSE(users.IsBound("T-other", 3));
}

TEST(TokenMng, SameTokenComparesWholeTexts)
{
    // Covers a difference in the last character, a text that is only the beginning of the other,
    // in both directions, and empty texts, which match each other but nothing longer.
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"0A1B-2C", "0A1B-2C", true}, {"0A1B-2C", "0A1B-2D", false}, {"0A1B-2C", "0A1B-2", false},
        {"0A1B", "0A1B-2C", false},   {"", "", true},                {"", "0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TokenMng::SameToken(c.a, c.b), c.same) << c.a << " / " << c.b;
}

} // namespace
