// Real logins to the server host from one loopback address (127.0.0.2),
// one after another, while 50 connections from another (127.0.0.1) keep
// sending wrong passwords, four outstanding on each; beside the same logins
// with no flood, in one run. Each round times 7 logins, from the connect
// to the answer; the median and the slowest of a round are its figures, and
// the lowest and highest of them over the rounds are counters.
#include <LoopbackPort.h>
#include <MariaDbFixture.h>
#include <RawTarvelClient.h>
#include <ServerProcess.h>
#include <TarvelProtocol/TarvelProtocol.h>
#include <qd/QdBase.h>

#include "../support/Range.h"
#include "../support/WorldMain.h"

#include <benchmark/benchmark.h>

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using wardex_testing::RawTarvelClient;
using wardex_testing::ReceivedPacket;

constexpr int kRounds = 3;
constexpr int kLoginsPerRound = 7;
constexpr int kFloodConnections = 50;
constexpr int kFloodOutstanding = 4;
// Wrong passwords the server verifies before it throttles an address.
constexpr int kFreeFailures = 5;
const char* const kRealAddress = "127.0.0.2";
const char* const kFloodAddress = "127.0.0.1";

class World {
public:
    bool Start(std::string* error)
    {
        // Every flooding connection may wait for its login at once.
        setenv("WARDEX_LOGIN_WAITING_PER_ADDRESS", "64", 1);
        const char* ini = std::getenv("WARDEX_DB_INI");
        auto settings = testing_support::mariaDbSettings(ini != nullptr ? ini : testing_support::mariaDbIniPath());
        m_database = std::make_unique<testing_support::ScratchDatabase>(settings);
        if (!m_database->ready()) {
            *error = "no database server: start one with testing/mariadb/mariadb-fixture.sh start <build>/tests/mariadb "
                     "<source>/schema/schema.sql, or name its settings in WARDEX_DB_INI";
            return false;
        }
        wardex_testing::ServerOptions options;
        options.maxUsers = 1000;
        // No device answers there: the seeded device is only a record.
        if (!m_server.Start(*m_database, wardex_testing::FreeLoopbackPort(), options)) {
            *error = "the server host did not start: " + m_server.Output();
            return false;
        }
        return true;
    }
    void Stop()
    {
        m_server.Kill();
        m_database.reset();
    }
    int Port() const { return m_server.Port(); }
    const std::string& Password() const { return m_server.Password(); }

private:
    std::unique_ptr<testing_support::ScratchDatabase> m_database;
    wardex_testing::ServerProcess m_server;
};

World& TheWorld()
{
    static World world;
    return world;
}

// Wrong passwords for made-up user names from one address, as fast as the
// server answers them: each connection keeps four logins outstanding and
// connects again when the server closes it.
class Flood {
public:
    explicit Flood(int port) : m_port(port), m_thread([this] { Run(); }) {}
    ~Flood()
    {
        m_stop = true;
        m_thread.join();
    }
    long Answered() const { return m_answered; }

private:
    void Run()
    {
        std::vector<std::unique_ptr<RawTarvelClient>> clients;
        for (int i = 0; i < kFloodConnections; ++i) {
            clients.push_back(std::make_unique<RawTarvelClient>());
            Refill(*clients.back(), i);
        }
        while (!m_stop) {
            std::vector<pollfd> waits;
            for (const auto& client : clients)
                waits.push_back(pollfd{client->Fd(), POLLIN, 0});
            poll(waits.data(), waits.size(), 20);
            for (size_t i = 0; i < clients.size() && !m_stop; ++i) {
                ReceivedPacket packet;
                while (clients[i]->Answer("Login", &packet, 0)) {
                    ++m_answered;
                    SendWrong(*clients[i], static_cast<int>(i));
                }
                if (clients[i]->Closed() || clients[i]->Fd() < 0)
                    Refill(*clients[i], static_cast<int>(i));
            }
        }
    }
    void Refill(RawTarvelClient& client, int index)
    {
        if (!client.Connect(m_port, kFloodAddress))
            return;
        for (int k = 0; k < kFloodOutstanding; ++k)
            SendWrong(client, index);
    }
    void SendWrong(RawTarvelClient& client, int index)
    {
        __tagQdDeviceParam login;
        qd::zeroFill(login);
        qd::writeText(login.userName, "guess" + std::to_string(index));
        qd::writeText(login.password, "wrong-" + std::to_string(m_seq));
        const unsigned int seq = ++m_seq;
        client.SendEncoded(
            [&](char* b, int n) { return tarvelprotocol::GetLoginReqEncode(&login, kFloodAddress, seq, b, n); });
    }

    int m_port;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_answered{0};
    unsigned int m_seq = 0;
    std::thread m_thread;
};

struct Round {
    double median = 0;
    double slowest = 0;
    bool ok = true;
};

// kLoginsPerRound logins of the administrator from the real address, one
// after another, each on a connection of its own.
Round TimeLogins()
{
    std::vector<double> seconds;
    Round round;
    for (int i = 0; i < kLoginsPerRound; ++i) {
        RawTarvelClient client;
        const auto start = Clock::now();
        if (!client.Connect(TheWorld().Port(), kRealAddress)) {
            round.ok = false;
            continue;
        }
        wardex_testing::LoginAnswer answer = wardex_testing::Login(client, "admin", TheWorld().Password(), 40000);
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        round.ok = round.ok && answer.code == 0;
    }
    if (seconds.empty())
        return Round{0, 0, false};
    std::sort(seconds.begin(), seconds.end());
    round.median = seconds[seconds.size() / 2];
    round.slowest = seconds.back();
    return round;
}

void RunRounds(benchmark::State& state, bool flooded)
{
    benchsupport::Range median;
    benchsupport::Range slowest;
    long floodAnswers = 0;
    for (auto _ : state) {
        std::unique_ptr<Flood> flood;
        if (flooded) {
            flood = std::make_unique<Flood>(TheWorld().Port());
            // The real logins start once the flood's first wrong passwords
            // were answered: its connections are open and all its attempts
            // sent, the throttle about to begin.
            const auto until = Clock::now() + std::chrono::seconds(30);
            while (flood->Answered() < kFreeFailures && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        Round round = TimeLogins();
        if (flood)
            floodAnswers += flood->Answered();
        flood.reset();
        if (!round.ok) {
            state.SkipWithError("a real login failed");
            return;
        }
        state.SetIterationTime(round.median);
        median.Add(round.median * 1000);
        slowest.Add(round.slowest * 1000);
    }
    state.counters["median_ms_min"] = median.low;
    state.counters["median_ms_max"] = median.high;
    state.counters["slowest_ms_min"] = slowest.low;
    state.counters["slowest_ms_max"] = slowest.high;
    if (flooded)
        state.counters["flood_answers"] = static_cast<double>(floodAnswers);
}

void BM_QuietLogin(benchmark::State& state)
{
    RunRounds(state, false);
}
BENCHMARK(BM_QuietLogin)->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kMillisecond);

void BM_LoginDuringWrongPasswordFlood(benchmark::State& state)
{
    RunRounds(state, true);
}
BENCHMARK(BM_LoginDuringWrongPasswordFlood)->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksInWorld(argc, argv, TheWorld(), "login flood bench");
}
