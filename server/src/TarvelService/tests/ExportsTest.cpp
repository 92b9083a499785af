// The service loaded by name, as a server host does, and driven through its
// four entry points only.
#include <LoopbackPort.h>
#include <Logsmith/Logsmith.h>
#include <TarvelTestClient.h>
#include <TestPaths.h>
#include <libNetwork/TcpServer.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// Loads the service's shared library at run time and checks its life cycle through four C
// functions looked up by name. The fixture resolves those functions and collects log text through
// a process-wide hook, so the test can judge return codes, log lines, network replies and printed
// output together. The single test runs one ordered sequence in which each step depends on the
// state left by the one before: calls before initialisation, start, client traffic, stop, a failed
// start, a restart and cleanup.
class LoadedService : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook captures this, so TearDown has to clear it before the fixture is destroyed. The
        // lock lets lines be logged from other threads while the test searches them.
        Logsmith::SetCaptureHook([this](int, const std::string&, const std::string& text) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(text);
        });
        // Kept loaded: the client SDK layer it pulls in keeps process-wide
        // state that an unload would turn into leaks.
        m_library = dlopen((testing_support::binDir() + "/libTarvelService.so").c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        // A failed assertion here ends SetUp, but TearDown still runs, hence its null check on the
        // handle.
        ASSERT_NE(m_library, nullptr) << dlerror();
        initialize = reinterpret_cast<int (*)(int)>(dlsym(m_library, "JwServiceInitialize"));
        start = reinterpret_cast<int (*)(int, const char*, int, int)>(dlsym(m_library, "JwStartService"));
        stop = reinterpret_cast<int (*)(int)>(dlsym(m_library, "JwStopService"));
        cleanup = reinterpret_cast<int (*)(int)>(dlsym(m_library, "JwServiceCleanup"));
        ASSERT_TRUE(initialize && start && stop && cleanup);
    }

    void TearDown() override
    {
        if (m_library != nullptr)
            dlclose(m_library);
        Logsmith::SetCaptureHook({});
    }

    // Matches a substring of any line since SetUp; lines are never cleared, so a hit does not show
    // when it was logged.
    bool Logged(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& line : m_lines) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    int (*initialize)(int) = nullptr;
    int (*start)(int, const char*, int, int) = nullptr;
    int (*stop)(int) = nullptr;
    int (*cleanup)(int) = nullptr;

private:
    void* m_library = nullptr;
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// True only if the reply to seq arrives with no other packet ahead of it, so a stray packet fails
// the check too.
bool HeartbeatAnswered(wardex_testing::TarvelTestClient& client, unsigned int seq)
{
    std::vector<wardex_testing::ReceivedPacket> before;
    return client.PacketsBeforeHeartbeat(seq, &before) && before.empty();
}

TEST_F(LoadedService, LifeCycleThroughTheFourEntryPoints)
{
    int port = wardex_testing::FreeLoopbackPort();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(start(0, "127.0.0.1", port, 10), -1); // not initialised
    EXPECT_EQ(stop(0), 0);                          // nothing to stop
    EXPECT_EQ(initialize(0), 0);
    EXPECT_EQ(stop(0), 0); // stop without a start
    EXPECT_EQ(start(0, "127.0.0.1", port, 10), 0);
    // A start while already running is expected to report success, even with a different port.
    EXPECT_EQ(start(0, "127.0.0.1", port + 1, 10), 0);
    EXPECT_TRUE(Logged("Server has start!ip:127.0.0.1,port:" + std::to_string(port)));

    wardex_testing::TarvelTestClient client;
    ASSERT_TRUE(client.Connect(port));
    EXPECT_TRUE(HeartbeatAnswered(client, 1));
    // The managers refuse everything so far: a query is answered 1.
    ASSERT_TRUE(client.SendEncoded([](char* b, int n) {
        return tarvelprotocol::GetServerInfoReqEncode("127.0.0.1", "T", 2, b, n);
    }));
    wardex_testing::ReceivedPacket answer;
    ASSERT_TRUE(client.NextPacket(&answer));
    EXPECT_EQ(answer.Name(), "GetServerInfo");
    EXPECT_EQ(answer.Result(), 1);

    EXPECT_EQ(stop(0), 0);
    int taken = wardex_testing::FreeLoopbackPort();
    // The holder keeps the port occupied, so the next start must fail with -1; the one after it
    // shows that a failed start does not block a later one.
    auto holder = libnetwork::TcpServer_Create();
    ASSERT_EQ(holder->Listen("127.0.0.1", taken), 0);
    EXPECT_EQ(start(0, "127.0.0.1", taken, 10), -1);
    int second = wardex_testing::FreeLoopbackPort();
    EXPECT_EQ(start(0, "127.0.0.1", second, 10), 0);
    // This is still the connection made to the first port: it must outlive stop and restart, and
    // close only after cleanup.
    EXPECT_TRUE(HeartbeatAnswered(client, 3));
    EXPECT_EQ(stop(0), 0);
    EXPECT_EQ(cleanup(0), 0);
    EXPECT_TRUE(client.WaitClosed());
    std::string printed = ::testing::internal::GetCapturedStdout();
    for (const char* entry : {"JwServiceInitialize", "JwStartService", "JwStopService", "JwServiceCleanup"})
        EXPECT_NE(printed.find(std::string("@@@ Plugin Implement ") + entry + "\n"), std::string::npos) << entry;
}

} // namespace
