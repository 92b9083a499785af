// Engines of the plug-in against the scripted peer: the plug-in started once
// per program, a peer per test, the clock put back after each test.
#pragma once

#include "ScriptedServer.h"

#include "EngineClock.h"
#include "KeyManage.h"
#include "TarvelImplment.h"
#include "Users.h"

#include <EventLog.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tarvel_test {

// GoogleTest runs SetUp() once before the first test and TearDown() once after the last, so each
// engine a test creates lives between the two plug-in calls.
class PluginEnvironment : public ::testing::Environment {
public:
    void SetUp() override { netaccess_tarvel::TarvelImplment::TarvelImplmentInit(); }
    void TearDown() override { netaccess_tarvel::TarvelImplment::TarvelImplmentRelease(); }
};

inline const std::string kToken = "0123ABCD-0000-1111-2222-333344445555";

// Answers Login with a token, Heartbeat and Notification, as a service does.
inline ScriptedServer::Script LoginScript(const std::string& token = kToken, int code = 0)
{
    // The token and code are captured by value, so the script can outlive the caller's variables.
    // Answers go back on the connection the request came in on and repeat its seq.
    return [token, code](ScriptedServer& server, const Request& request) {
        if (request.name == "Login")
            server.Send(LoginAnswer(code, code == 0 ? token : std::string(), request.seq), request.connection);
        else if (request.name == "Heartbeat")
            server.Send(Encoded([&](char* b, int s) { return tarvelprotocol::GetHeartBeatRespEncode(request.seq, b, s); }),
                        request.connection);
        else if (request.name == "Notification")
            server.Send(Encoded([&](char* b, int s) { return tarvelprotocol::GetNotificationRespEncode(0, request.seq, b, s); }),
                        request.connection);
    };
}

class EngineTest : public ::testing::Test {
protected:
    // The engines go before the clock is put back, so no live engine sees time jump backwards.
    void TearDown() override
    {
        // The last script may have read the test's locals, gone by now.
        m_server.SetScript({});
        m_engines.clear();
        netaccess_tarvel::EngineClock::SetOffset(0);
        netaccess_tarvel::EngineClock::Release();
        netaccess_tarvel::KeyManage::GetObject()->RemoveToken(m_key);
    }

    // The engine stays owned by m_engines, and the returned pointer is valid until that list is
    // cleared. Pass false for events to install another callback first.
    netaccess_tarvel::TarvelImplment* NewEngine(bool events = true)
    {
        auto engine = std::make_unique<netaccess_tarvel::TarvelImplment>();
        EXPECT_EQ(engine->Connect("127.0.0.1", m_server.Port(), m_key, QD_VENDER_QUENDRA), 0);
        if (events)
            engine->SetEventCallback(zul_host::EventLog::Callback, &m_events);
        m_engines.push_back(std::move(engine));
        return m_engines.back().get();
    }

    // This replaces the current script. The result 7 is what the tests expect of a successful
    // login.
    netaccess_tarvel::TarvelImplment* LoggedIn()
    {
        m_server.SetScript(LoginScript());
        netaccess_tarvel::TarvelImplment* engine = NewEngine();
        EXPECT_EQ(engine->Login("admin", "secret"), 7);
        return engine;
    }

    // Steps add up: Advance(5) and then Advance(2) leave the offset at 7.
    void Advance(long seconds)
    {
        netaccess_tarvel::EngineClock::SetOffset(netaccess_tarvel::EngineClock::Offset() + seconds);
    }

    ScriptedServer m_server;
    zul_host::EventLog m_events;
    // The test name keeps keys apart, so one test cannot join another's shared login.
    std::string m_key = "SERVER-KEY-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Declared last and so destroyed first, before the event log and server its engines use.
    std::vector<std::unique_ptr<netaccess_tarvel::TarvelImplment>> m_engines;
};

} // namespace tarvel_test
