// Transport runs that take their time: tens of MB through the relay, the
// unanswered connect (15 s) and the liveness check (over 45 s).
#include "TransportFixture.h"

namespace transport_test {
namespace {

class BigTransfer : public TransportLink, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(BigTransfer, ByteExactInOrderAndWholeMessages) { runTransfer(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Relay, BigTransfer,
    ::testing::Values(TransferCase{"clean", 0, 0, 0, 0, 24u << 20, 0, false},
                      TransferCase{"loss1", 0.01, 0.01, 0.02, 2000, 16u << 20, 0, true},
                      TransferCase{"loss5", 0.05, 0.02, 0.05, 2000, 10u << 20, 0, true},
                      TransferCase{"wrap", 0.01, 0.01, 0.01, 2000, 12u << 20, 0x7FFFFFFF - 3000, true}),
    [](const ::testing::TestParamInfo<TransferCase>& info) { return std::string(info.param.name); });

TEST_F(TransportLink, UnansweredConnectSendsThirtyRequestsThenBreaksSilently)
{
    // Nothing listens behind the relay.
    relay->capture(RelayDirection::ToServer, 0, true);
    open(client, clientUdp);
    ASSERT_EQ(SctConnect(client.socket, "127.0.0.1", relay->port()), 0);
    // The break itself, waited for far beyond its 15 s: a loaded machine
    // (or the race detector) only makes every pause longer.
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (stateOf(client.socket, clientGround) != SCT_STATE_BROKEN && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    ASSERT_EQ(stateOf(client.socket, clientGround), SCT_STATE_BROKEN);
    // The last request left before the break; the relay may still be
    // stamping it.
    auto requests = relay->captured(RelayDirection::ToServer, 0);
    while (requests.size() < 30 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
        requests = relay->captured(RelayDirection::ToServer, 0);
    }
    ASSERT_EQ(requests.size(), 30u);
    // Each request waits 500 ms after the one before; the relay's stamps
    // can be late (one late stamp shortens the gap after it), so the
    // schedule is checked as a whole, and only from below.
    EXPECT_GT(requests.back().at - requests.front().at, 29 * 450ms);
    std::lock_guard<std::mutex> lock(client.mutex);
    EXPECT_TRUE(client.events.empty());
}

TEST_F(TransportLink, OnlyDataForMoreThan45SecondsBreaksTheLink)
{
    connect();
    End& server = serverEnds[0];
    for (int kind = 1; kind <= 7; ++kind)
        relay->dropKind(RelayDirection::ToClient, kind, true);
    auto start = std::chrono::steady_clock::now();
    char message[10000];
    uint64_t offset = 0;
    uint64_t receivedAt40 = 0;
    bool broken = false;
    while (std::chrono::steady_clock::now() - start < 70s) {
        for (size_t i = 0; i < sizeof message; ++i)
            message[i] = static_cast<char>(streamByte(offset + i));
        if (SctWrite(server.socket, message, sizeof message) == 0)
            offset += sizeof message;
        if (client.waitEvent(SCT_EVENT_ERROR, 100ms)) {
            broken = true;
            break;
        }
        if (receivedAt40 == 0 && std::chrono::steady_clock::now() - start > 40s) {
            std::lock_guard<std::mutex> lock(client.mutex);
            receivedAt40 = client.received;
        }
    }
    auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(broken);
    EXPECT_GT(elapsed, 45s);
    EXPECT_LT(elapsed, 60s);
    EXPECT_EQ(stateOf(client.socket, clientGround), SCT_STATE_BROKEN);
    std::lock_guard<std::mutex> lock(client.mutex);
    EXPECT_GT(receivedAt40, 0u);
    EXPECT_GT(client.received, receivedAt40);  // data kept coming until the end
    EXPECT_EQ(client.firstMismatch, -1);
}

}  // namespace
}  // namespace transport_test
