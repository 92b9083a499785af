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
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(SctConnect(client.socket, "127.0.0.1", relay->port()), 0);
    std::this_thread::sleep_for(16500ms);
    auto requests = relay->captured(RelayDirection::ToServer, 0);
    ASSERT_EQ(requests.size(), 30u);
    EXPECT_LT(requests[0].at - start, 100ms);
    // One late wake-up on a loaded machine stretches a single gap; the
    // schedule as a whole must still be one request every 500 ms.
    for (size_t i = 1; i < requests.size(); ++i) {
        auto gap = requests[i].at - requests[i - 1].at;
        EXPECT_GT(gap, 400ms) << i;
        EXPECT_LT(gap, 1500ms) << i;
    }
    auto meanGap = (requests.back().at - requests.front().at) / (requests.size() - 1);
    EXPECT_GT(meanGap, 450ms);
    EXPECT_LT(meanGap, 650ms);
    EXPECT_EQ(stateOf(client.socket, clientGround), SCT_STATE_BROKEN);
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
