// What every test of the client program starts from: a private X server, a
// scratch database and the client in a program folder of its own that uses
// it; the simulated device and the server host for the tests that log in.
#pragma once

#include "DrivenClient.h"

#include <DeviceSimProcess.h>
#include <MariaDbFixture.h>
#include <ServerProcess.h>
#include <XdoTool.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

class ClientWorldTest : public ::testing::Test {
protected:
    explicit ClientWorldTest(const std::string& screen = "1920x1080x24") : m_seat(screen) {}

    void SetUp() override
    {
        if (!m_display.installed() || !wardex_testing::XdoTool::installed())
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        ASSERT_FALSE(m_display.display().empty());
        ASSERT_TRUE(m_database.ready());
        ASSERT_TRUE(m_seat.prepare(m_database));
    }

    // False once the set-up skipped or failed: the derived set-up stops.
    bool worldReady() const { return !IsSkipped() && !HasFatalFailure(); }

    // The simulated device as the run script starts it.
    void startDevice() { ASSERT_TRUE(m_device.Start({"--port", "0", "--frame-size", "1000"})) << m_device.Output(); }

    // The device, then the seeded server host, which the client logs in to.
    void startServer()
    {
        startDevice();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_server.Start(m_database, m_device.Port())) << m_server.Output();
        ASSERT_TRUE(m_client->useServer("127.0.0.1:" + std::to_string(m_server.Port())));
    }

    // A device of that many channels and the server host seeded with them,
    // which the client logs in to.
    void startServerWithChannels(int channels)
    {
        ASSERT_TRUE(m_device.Start({"--port", "0", "--channels", std::to_string(channels), "--frame-size", "1000"}))
            << m_device.Output();
        wardex_testing::ServerOptions options;
        options.extraArgs = {"--device-channels", std::to_string(channels)};
        ASSERT_TRUE(m_server.Start(m_database, m_device.Port(), options)) << m_server.Output();
        ASSERT_TRUE(m_client->useServer("127.0.0.1:" + std::to_string(m_server.Port())));
    }

    // The client's message boxes recorded, and the dialog driven as a
    // person drives it.
    void driveDialogs() { ASSERT_TRUE(m_seat.driveDialogs()); }

    testing_support::ScratchDatabase m_database;
    wardex_testing::DeviceSimProcess m_device;
    wardex_testing::ServerProcess m_server;
    // The test's client and what drives it; the names below are its parts.
    DrivenClient m_seat;
    wardex_testing::XvfbServer& m_display = m_seat.display;
    std::unique_ptr<wardex_testing::ClientProcess>& m_client = m_seat.client;
    std::unique_ptr<wardex_testing::LoginDialogDriver>& m_driver = m_seat.driver;
};
