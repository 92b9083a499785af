/*
 * Starts its parts one after another, because each later one is told where the earlier ones are:
 * the server gets the database and the device port, the client gets the display, the database and
 * the server's port. start() returns at the first part that fails and leaves the earlier ones up;
 * stop() takes them down in the reverse order.
 */
#include "ClientBenchWorld.h"

#include <LoopbackPort.h>

#include <cstdlib>

bool ClientBenchWorld::start(std::string* error)
{
    m_display = std::make_unique<wardex_testing::XvfbServer>("1920x1080x24");
    if (m_display->display().empty()) {
        *error = "Xvfb did not start (is it installed?)";
        return false;
    }
    const char* ini = std::getenv("WARDEX_DB_INI");
    auto settings = testing_support::mariaDbSettings(ini != nullptr ? ini : testing_support::mariaDbIniPath());
    m_database = std::make_unique<testing_support::ScratchDatabase>(settings);
    if (!m_database->ready()) {
        *error = "no database server: start one with testing/mariadb/mariadb-fixture.sh start <build>/tests/mariadb "
                 "<source>/schema/schema.sql, or name its settings in WARDEX_DB_INI";
        return false;
    }
    const char* devices = std::getenv("WARDEX_CLIENT_BENCH_DEVICES");
    // Only the exact text 0 turns the devices off; an unset or empty variable leaves them on.
    m_withDevices = devices == nullptr || std::string(devices) != "0";
    // Without the devices the server is still given a port, one that nothing in this class listens
    // on.
    int devicePort = wardex_testing::FreeLoopbackPort();
    if (m_withDevices) {
        if (!m_devices.Start({"--port", "0", "--devices", std::to_string(kDevices), "--channels",
                              std::to_string(kChannels), "--frame-size", "1000"},
                             60000)) {
            *error = "the simulated devices did not start: " + m_devices.Output();
            return false;
        }
        // The devices were started with port 0, so the port to use is known only now and is read
        // back from the process.
        devicePort = m_devices.Port();
    }
    wardex_testing::ServerOptions options;
    options.extraArgs = {"--devices", std::to_string(kDevices), "--device-channels", std::to_string(kChannels)};
    if (!m_server.Start(*m_database, devicePort, options)) {
        *error = "the server host did not start: " + m_server.Output();
        return false;
    }
    m_client = std::make_unique<wardex_testing::ClientProcess>(m_display->display());
    const auto& s = m_database->settings();
    if (!m_client->ready() || !m_client->useDatabase(s.host, s.port, s.user, s.password, m_database->name()) ||
        !m_client->useServer("127.0.0.1:" + std::to_string(m_server.Port()))) {
        *error = "the client's program folder could not be made";
        return false;
    }
    return true;
}

void ClientBenchWorld::stop()
{
    m_client.reset();
    m_server.Kill();
    m_devices.Stop();
    m_database.reset();
    m_display.reset();
}
