// The service started on a free loopback port with recording managers, and
// every log line captured.
#pragma once

#include "RecordingManagers.h"
#include "ServiceClock.h"
#include "ServiceExports.h"

#include <LoopbackPort.h>
#include <Logsmith/Logsmith.h>
#include <TarvelTestClient.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace servicetest {

// Starts the real service for each test with the recording managers in place, and keeps its log
// lines for the test to search or wait on. LogCapture hooks the logger for as long as it lives;
// ServiceFixture owns one, installs the managers, then initialises and starts the service, and
// undoes this in reverse. Tests connect clients to the chosen port and read the outcome from the
// call log, the captured lines or the server object.
class LogCapture {
public:
    LogCapture()
    {
        Logsmith::SetCaptureHook([this](int level, const std::string& function, const std::string& text) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back({level, function, text});
        });
    }
    // Takes the hook out before the members go, since the hook writes to them through this object.
    ~LogCapture() { Logsmith::SetCaptureHook({}); }

    struct Line {
        int level;
        std::string function;
        std::string text;
    };

    std::vector<Line> Lines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    // Counts lines, not occurrences: a line holding the text twice adds 1. It searches a copy, so
    // logging is not held up meanwhile.
    size_t Count(const std::string& text)
    {
        size_t count = 0;
        for (const auto& line : Lines())
            count += line.text.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    // Waits (bounded) until at least `count` lines hold the text.
    bool WaitFor(const std::string& text, size_t count = 1, int ms = 60000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // Checks before looking at the deadline, so text already logged succeeds even with a wait
        // of 0.
        while (Count(text) < count) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // Whether any line holds the text.
    bool Contains(const std::string& text) { return Count(text) > 0; }

private:
    std::mutex m_mutex;
    std::vector<Line> m_lines;
};

class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        hostkit::CallRecorder::Clear();
        log = std::make_shared<CallLog>();
        // Both managers are installed before the service is initialised, so it starts with these
        // and not the real ones.
        netservice_tarvel::OneToSomeMng::InitializeWith(std::make_unique<RecordingSome>(log));
        netservice_tarvel::OneToOneMng::InitializeWith(std::make_unique<RecordingOne>(log));
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_EQ(JwServiceInitialize(0), 0);
        port = wardex_testing::FreeLoopbackPort();
        ASSERT_EQ(JwStartService(0, "127.0.0.1", port, 100), 0);
    }

    void TearDown() override
    {
        JwStopService(0);
        JwServiceCleanup(0);
        // Drops a clock source the test may have set, so it does not reach the next test.
        netservice_tarvel::ServiceClock::SetSource(nullptr);
    }

    std::unique_ptr<wardex_testing::TarvelTestClient> Connect()
    {
        auto client = std::make_unique<wardex_testing::TarvelTestClient>();
        EXPECT_TRUE(client->Connect(port));
        return client;
    }

    netservice_tarvel::TarvelServer* Server() { return netservice_tarvel::TarvelServer::GetObject(); }

    // Created with the fixture and destroyed after TearDown, so lines from starting and stopping
    // the service are captured too.
    LogCapture logs;
    std::shared_ptr<CallLog> log;
    int port = 0;
};

} // namespace servicetest
