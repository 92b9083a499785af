// Login per server key, owner-only logout, heartbeats and the server's
// answers a login can get.
#include "EngineFixture.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace netaccess_tarvel;
using namespace tarvel_test;

// Each case uses a new engine and checks the result code together with the two registries a login
// writes to.
TEST_F(EngineTest, LoginResultsByAnswer)
{
    struct Case {
        const char* what;
        std::string answer; // empty: the Login answer of code with no token
        // Used only when answer is empty.
        int code;
        int expected;
    };
    // Answer codes are translated: 1 becomes 8 and 2 becomes 22, while 10 stays 10. Code 0 is a
    // success only when a token comes with it; without one the result is 8, the same as for an
    // HTTP status of 500.
    const Case cases[] = {
        {"token", "", 0, 7},
        {"refused", "", 1, 8},
        {"too many users", "", 2, 22},
        {"not verified by the server", "", 10, 10},
        {"success without token", "", 0, 8},
        {"status 500", Packet(tarvelprotocol::kContentTypeXml, "<x/>", 500), 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the case after "token" would find a shared login under the same key and
        // never ask the peer.
        KeyManage::GetObject()->RemoveToken(m_key);
        std::string what = c.what;
        std::string answer = c.answer;
        int code = c.code;
        // The script gets its own copies because it may still run on the server's side after this
        // iteration has ended.
        m_server.SetScript([what, answer, code](ScriptedServer& server, const Request& request) {
            if (request.name != "Login")
                return;
            if (!answer.empty())
                server.Send(answer, request.connection);
            else
                server.Send(LoginAnswer(code, what == "token" ? kToken : "", request.seq), request.connection);
        });
        TarvelImplment* engine = NewEngine();
        auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(engine->Login("admin", "secret"), c.expected);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)); // answered at once
        // Only result 7 may leave a token under the key and a user for the engine; a refused login
        // leaves neither.
        EXPECT_EQ(KeyManage::GetObject()->ExistToken(m_key), c.expected == 7);
        EXPECT_EQ(Users::GetObject()->ExistUser(engine), c.expected == 7);
    }
}

// These logins fail on their arguments alone, so the peer must not see any request.
TEST_F(EngineTest, LoginArgumentsRefusedBeforeSending)
{
    TarvelImplment* engine = NewEngine();
    // One byte over the longest accepted text, which the next test shows to be 64 bytes.
    const std::string longText(65, 'u');
    EXPECT_EQ(engine->Login("", "secret"), -1);
    EXPECT_EQ(engine->Login("admin", ""), -1);
    EXPECT_EQ(engine->Login(longText, "secret"), -1);
    EXPECT_EQ(engine->Login("admin", longText), -1);
    // This engine needs an empty server key, so it is built here instead of by NewEngine().
    // Connecting works without a key; logging in does not.
    TarvelImplment noKey;
    EXPECT_EQ(noKey.Connect("127.0.0.1", m_server.Port(), "", QD_VENDER_QUENDRA), 0);
    EXPECT_EQ(noKey.Login("admin", "secret"), -1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(m_server.Requests().size(), 0u);
}

// The upper limit itself must pass, and the name must not be cut on its way into the authorization
// header.
TEST_F(EngineTest, CredentialsOfSixtyFourBytesTravelWhole)
{
    m_server.SetScript(LoginScript());
    TarvelImplment* engine = NewEngine();
    const std::string user(64, 'n');
    EXPECT_EQ(engine->Login(user, "secret"), 7);
    std::vector<Request> requests = m_server.Requests();
    ASSERT_FALSE(requests.empty());
    // The decoded header has the form user:password, so a name one byte short would fail the
    // comparison.
    std::string decoded = tarvelprotocol::GetAuthorizationDecode(requests[0].authorization.data(),
                                                                 static_cast<int>(requests[0].authorization.size()));
    EXPECT_EQ(decoded, user + ":secret");
    EXPECT_EQ(requests[0].seq, 1u);
}

// Engines with the same server key share one session. The engine that sent Login owns it, and only
// its logout ends it at the service.
TEST_F(EngineTest, SharedLoginOneLoginOneNotificationOwnerLogout)
{
    TarvelImplment* owner = LoggedIn();
    ASSERT_TRUE(m_server.WaitFor("Notification"));
    // NewEngine() uses the same m_key, so this login succeeds with the token already held and
    // sends no Login of its own.
    TarvelImplment* joiner = NewEngine();
    EXPECT_EQ(joiner->Login("admin", "secret"), 7);
    // The joiner presents the token at once, so the service binds its
    // connection to the session.
    ASSERT_TRUE(m_server.WaitFor("Heartbeat"));
    // Gives a second Login or Notification time to show up before the counts are checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(m_server.Count("Login"), 1);
    EXPECT_EQ(m_server.Count("Notification"), 1);
    for (const Request& r : m_server.Requests()) {
        if (r.name == "Heartbeat") {
            EXPECT_EQ(r.token, kToken);
        }
    }

    // The joiner's logout succeeds locally: nothing is sent and the shared token stays for the
    // owner.
    EXPECT_EQ(joiner->Logout(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(m_server.Count("Logout"), 0);
    EXPECT_TRUE(KeyManage::GetObject()->ExistToken(m_key));

    // The owner's logout is sent to the service and removes the token, so no later engine can join
    // with it.
    EXPECT_EQ(owner->Logout(), 0);
    EXPECT_TRUE(m_server.WaitFor("Logout"));
    EXPECT_FALSE(KeyManage::GetObject()->ExistToken(m_key));
    EXPECT_EQ(joiner->GetUserParam(404, m_key, nullptr, nullptr), -1);
}

// Holding the right server key is not enough: a joiner must present exactly the user and password
// the owner logged in with.
TEST_F(EngineTest, JoiningASharedLoginNeedsItsCredentials)
{
    TarvelImplment* owner = LoggedIn();
    ASSERT_TRUE(m_server.WaitFor("Notification"));
    struct Case {
        const char* user;
        const char* password;
        int expected;
    };
    // The empty password fails the argument check with -1, while the other rows reach the
    // comparison and get 8. The row "adminsecre" and "t" joins to the same "adminsecret" as the
    // owner's pair, so it would pass if the two texts were compared as one.
    const Case cases[] = {
        {"admin", "", -1},
        {"admin", "Secret", 8},
        {"admin", "secre", 8},
        {"admin", "secrett", 8},
        {"Admin", "secret", 8},
        {"adminsecre", "t", 8}, // same bytes, other split
        {"guest", "secret", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + ":" + c.password);
        TarvelImplment* joiner = NewEngine();
        EXPECT_EQ(joiner->Login(c.user, c.password), c.expected);
        EXPECT_FALSE(joiner->IsLogin());
        EXPECT_EQ(joiner->GetUserParam(404, m_key, nullptr, nullptr), -1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Refused joiners send nothing, and the owner's session stays.
    EXPECT_EQ(m_server.Count("Heartbeat"), 0);
    EXPECT_EQ(m_server.Count("Login"), 1);
    EXPECT_EQ(KeyManage::GetObject()->GetToken(m_key), kToken);
    EXPECT_TRUE(owner->IsLogin());
    // After all the refusals the right pair still joins. Its heartbeat is the first one the peer
    // sees, as the count was 0 above.
    EXPECT_EQ(NewEngine()->Login("admin", "secret"), 7);
    EXPECT_TRUE(m_server.WaitFor("Heartbeat"));
}

// Moving the clock replaces waiting: no heartbeat may be sent 5 seconds after the login, and one
// must be sent by the time the offset reaches 7.
TEST_F(EngineTest, HeartbeatPacingAndEvent)
{
    TarvelImplment* engine = NewEngine();
    EXPECT_EQ(engine->SendHeartBeat(), -1); // not logged in
    m_server.SetScript(LoginScript());
    ASSERT_EQ(engine->Login("admin", "secret"), 7);
    int before = m_server.Count("Heartbeat");
    // Whole seconds: the real clock may tick once while the test runs.
    Advance(5);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(m_server.Count("Heartbeat"), before);
    Advance(2);
    ASSERT_TRUE(m_server.WaitFor("Heartbeat", before + 1));
    EXPECT_TRUE(m_events.WaitFor(qd::plugin_event::Heartbeat, 60000));
    auto entries = m_events.Entries();
    for (const auto& entry : entries) {
        if (entry.type == qd::plugin_event::Heartbeat) {
            EXPECT_EQ(entry.third, 1);
        }
    }
}

// A connection closed by the peer ends the owner's session: one offline event, and both the token
// and the user entry are gone.
TEST_F(EngineTest, PeerCloseRaisesOnceAndDropsTheOwnersToken)
{
    TarvelImplment* engine = LoggedIn();
    m_server.CloseConnection();
    ASSERT_TRUE(m_events.WaitFor(qd::plugin_event::DeviceOffline, 60000));
    // The pause leaves room for a second offline event, which would be wrong.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(m_events.Count(qd::plugin_event::DeviceOffline), 1);
    EXPECT_FALSE(KeyManage::GetObject()->ExistToken(m_key));
    EXPECT_FALSE(Users::GetObject()->ExistUser(engine));
}

// Here the connection stays open but nothing arrives on it, so only the silence limit can raise
// the event.
TEST_F(EngineTest, SilentServerRaisesOfflineOnce)
{
    TarvelImplment* engine = LoggedIn();
    ASSERT_TRUE(m_server.WaitFor("Notification"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // its answer is in
    m_server.SetScript([](ScriptedServer&, const Request&) {}); // heartbeats go unanswered
    // Two seconds short of the limit leaves room for real time that passes during the test. The
    // next step of 3 brings the offset to one second past it.
    Advance(TarvelImplment::kSilenceSeconds - 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(m_events.Count(qd::plugin_event::DeviceOffline), 0);
    Advance(3);
    EXPECT_TRUE(m_events.WaitFor(qd::plugin_event::DeviceOffline, 60000));
    // A second full period of silence must not raise the event again.
    Advance(TarvelImplment::kSilenceSeconds + 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(m_events.Count(qd::plugin_event::DeviceOffline), 1);
    // Unlike a closed connection, silence only reports the device offline; the engine still counts
    // as logged in.
    EXPECT_TRUE(engine->IsLogin());
}

// The receive loop held up for seconds (as in a stopped process) while the
// clock passed the silence limit: the server is not blamed for the time
// nobody listened, and a real silence after it is still noticed.
TEST_F(EngineTest, ATimeTheLoopStoodStillIsNoSilenceOfTheServer)
{
    // An event callback that blocks its caller on a heartbeat event until released, then hands the
    // event on to the normal log. Both flags are guarded by the mutex.
    struct Holder {
        zul_host::EventLog* events = nullptr;
        std::mutex mutex;
        std::condition_variable changed;
        bool holding = false;
        bool released = false;
        static int Callback(__tagQdEventInfo* event, int second, int third, void* user)
        {
            auto* self = static_cast<Holder*>(user);
            if (event->type == qd::plugin_event::Heartbeat) {
                std::unique_lock<std::mutex> lock(self->mutex);
                self->holding = true;
                self->changed.notify_all();
                // The released flag is never cleared, so later heartbeats pass without waiting.
                self->changed.wait(lock, [self] { return self->released; });
            }
            return zul_host::EventLog::Callback(event, second, third, self->events);
        }
    } holder;
    holder.events = &m_events;
    TarvelImplment* engine = LoggedIn();
    ASSERT_TRUE(m_server.WaitFor("Notification"));
    engine->SetEventCallback(Holder::Callback, &holder);
    // A heartbeat's answer holds the loop in the callback.
    Advance(TarvelImplment::kHeartbeatSeconds);
    {
        std::unique_lock<std::mutex> lock(holder.mutex);
        // The clock may move on only once the loop is really stuck in the callback. Otherwise the
        // loop would be listening, and the jump would be a true silence.
        ASSERT_TRUE(holder.changed.wait_for(lock, std::chrono::seconds(60), [&] { return holder.holding; }));
    }
    Advance(TarvelImplment::kSilenceSeconds + 1);
    // The hold also lasts 5.5 real seconds, not just a jump of the offset.
    std::this_thread::sleep_for(std::chrono::milliseconds(5500));
    {
        std::lock_guard<std::mutex> lock(holder.mutex);
        holder.released = true;
    }
    holder.changed.notify_all();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(m_events.Count(qd::plugin_event::DeviceOffline), 0) << "the loop's own pause counted as silence";

    // From here the loop runs and the peer does not answer, so the same step of the clock must now
    // raise the event.
    m_server.SetScript([](ScriptedServer&, const Request&) {}); // heartbeats go unanswered
    Advance(TarvelImplment::kSilenceSeconds + 1);
    EXPECT_TRUE(m_events.WaitFor(qd::plugin_event::DeviceOffline, 60000));
    // The holder is a local and ends before TearDown() destroys the engine, so the engine must
    // drop its pointer to it here.
    engine->SetEventCallback(nullptr, nullptr);
}

// The same close that raises an offline event in the test above must raise none once StopEvent()
// has been called.
TEST_F(EngineTest, StoppedEventsRaiseNothing)
{
    TarvelImplment* engine = LoggedIn();
    engine->StopEvent();
    m_server.CloseConnection();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(m_events.Count(qd::plugin_event::DeviceOffline), 0);
}
