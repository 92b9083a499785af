// What the client benchmarks run against, started once for the whole run:
// a private X server, a scratch database of the MariaDB fixture (or of the
// server WARDEX_DB_INI names) seeded by the server host with 256 devices of
// 4 channels, the simulated devices behind them, and the client program in
// a folder of its own that logs in to that server.
#pragma once

#include <ClientProcess.h>
#include <DeviceSimProcess.h>
#include <MariaDbFixture.h>
#include <ServerProcess.h>
#include <XvfbServer.h>

#include <memory>
#include <string>

class ClientBenchWorld {
public:
    static constexpr int kDevices = 256;
    static constexpr int kChannels = 4;

    ClientBenchWorld() = default;
    ClientBenchWorld(const ClientBenchWorld&) = delete;
    ClientBenchWorld& operator=(const ClientBenchWorld&) = delete;

    // False with the reason when a part did not start.
    bool start(std::string* error);
    void stop();

    const std::string& display() const { return m_display->display(); }
    wardex_testing::ClientProcess& client() { return *m_client; }
    wardex_testing::ServerProcess& server() { return m_server; }
    // Whether the simulated devices run (WARDEX_CLIENT_BENCH_DEVICES=0
    // leaves them out, to see whether the login waits for them).
    bool devicesRunning() const { return m_withDevices; }

private:
    std::unique_ptr<wardex_testing::XvfbServer> m_display;
    std::unique_ptr<testing_support::ScratchDatabase> m_database;
    wardex_testing::DeviceSimProcess m_devices;
    wardex_testing::ServerProcess m_server;
    std::unique_ptr<wardex_testing::ClientProcess> m_client;
    bool m_withDevices = true;
};
