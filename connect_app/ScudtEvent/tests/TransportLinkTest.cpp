// The connecting side against the listening side through the relay.
#include "TransportFixture.h"

namespace transport_test {
namespace {

// Big-endian 32-bit word i, from bytes 4i to 4i + 3. There is no bounds check, so d must hold at
// least 4i + 4 bytes; word 3, the destination id, is bytes 12 to 15.
uint32_t word(const std::vector<uint8_t>& d, int i)
{
    return (static_cast<uint32_t>(d[4 * i]) << 24) | (static_cast<uint32_t>(d[4 * i + 1]) << 16) |
           (static_cast<uint32_t>(d[4 * i + 2]) << 8) | d[4 * i + 3];
}

// The reverse of word(), with 0xAB filling up to padTo. Four words with padTo 16 + 1401 give a
// 16-byte header and a body of 1401 bytes; a padTo no longer than the words adds nothing.
std::vector<uint8_t> datagram(std::initializer_list<uint32_t> words, size_t padTo = 0)
{
    std::vector<uint8_t> d;
    for (uint32_t w : words) {
        d.push_back(static_cast<uint8_t>(w >> 24));
        d.push_back(static_cast<uint8_t>(w >> 16));
        d.push_back(static_cast<uint8_t>(w >> 8));
        d.push_back(static_cast<uint8_t>(w));
    }
    if (d.size() < padTo)
        d.resize(padTo, 0xAB);
    return d;
}

TEST_F(TransportLink, CookieRoundThenFinalAnswer)
{
    // Capturing has to be on before connect(), or the first request would be missed.
    relay->capture(RelayDirection::ToServer, 0, true);
    relay->capture(RelayDirection::ToClient, 0, true);
    connect();
    auto requests = relay->captured(RelayDirection::ToServer, 0);
    auto answers = relay->captured(RelayDirection::ToClient, 0);
    // The relay is left without loss here, so the counts are exact: a request and answer for the
    // cookie, then a request and answer that create the connection.
    ASSERT_EQ(requests.size(), 2u);
    ASSERT_EQ(answers.size(), 2u);
    // Header: destination 0 until the listener's id is known.
    EXPECT_EQ(word(requests[0].bytes, 3), 0u);
    // Sixteen words: four of header, then the handshake body from word 4. The body words used
    // below are 6 for the initial sequence number, 9 for the request type, 10 for the sender's id
    // and 11 for the cookie.
    EXPECT_EQ(requests[0].bytes.size(), 64u);
    EXPECT_EQ(word(requests[0].bytes, 4), 4u);                    // version
    EXPECT_EQ(static_cast<int32_t>(word(requests[0].bytes, 9)), 1);  // first request
    EXPECT_EQ(word(requests[0].bytes, 11), 0u);                   // no cookie yet
    uint32_t clientId = word(requests[0].bytes, 10);
    // The answer is the request itself with the cookie, sent to the requester's id.
    EXPECT_EQ(word(answers[0].bytes, 3), clientId);
    EXPECT_EQ(static_cast<int32_t>(word(answers[0].bytes, 9)), 1);
    uint32_t cookie = word(answers[0].bytes, 11);
    EXPECT_NE(cookie, 0u);
    // Type -1 marks the request that brings the cookie back.
    EXPECT_EQ(static_cast<int32_t>(word(requests[1].bytes, 9)), -1);
    EXPECT_EQ(word(requests[1].bytes, 11), cookie);
    EXPECT_EQ(word(requests[1].bytes, 6), word(requests[0].bytes, 6));  // the same ISN
    // No initial sequence number was set, so this is the range of the usual draw.
    EXPECT_GE(word(requests[0].bytes, 6), 1u);
    EXPECT_LE(word(requests[0].bytes, 6), 99u);
    // The final answer names the accepted socket.
    EXPECT_EQ(static_cast<int32_t>(word(answers[1].bytes, 9)), -1);
    int acceptedId = 0;
    // The id is read on the server's ground, which owns the accepted socket.
    onGround(serverGround, [&] { acceptedId = accepted[0]->id; });
    EXPECT_EQ(word(answers[1].bytes, 10), static_cast<uint32_t>(acceptedId));
    EXPECT_EQ(word(answers[1].bytes, 8), 46u);  // 65,536 / 1400
    EXPECT_EQ(stateOf(client.socket, clientGround), SCT_STATE_CONNECTED);
    EXPECT_EQ(stateOf(accepted[0], serverGround), SCT_STATE_CONNECTED);
}

TEST_F(TransportLink, RequestWithAnotherCookieGetsNoSocket)
{
    listen();
    relay->capture(RelayDirection::ToClient, 0, true);
    uint32_t isn = 7;
    uint32_t id = 0x1234;
    // Built like the second request of a handshake, type -1 with a cookie, so it goes straight to
    // the cookie check without having asked for one.
    relay->inject(RelayDirection::ToServer, datagram({0x80000000u, 0, 0, 0, 4, 1, isn, 1400, 46,
                                                      static_cast<uint32_t>(-1), id, 0xDEADBEEF, 0, 0, 0, 0}));
    // That nothing is sent can only be seen by waiting; any answer would have been captured on its
    // way to the client.
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(relay->captured(RelayDirection::ToClient, 0).empty());
    EXPECT_TRUE(accepted.empty());
}

class Transfer : public TransportLink, public ::testing::WithParamInterface<TransferCase> {};

// Each case is a test of its own with new grounds, sockets and relay, so no sequence setting or
// relay fault carries over.
TEST_P(Transfer, ByteExactInOrderAndWholeMessages) { runTransfer(GetParam()); }

// Small enough for seconds each; the same at tens of MB runs among the slow tests.
INSTANTIATE_TEST_SUITE_P(
    Relay, Transfer,
    ::testing::Values(TransferCase{"clean", 0, 0, 0, 0, 4u << 20, 0, false},
                      TransferCase{"loss1", 0.01, 0.01, 0.02, 2000, 2u << 20, 0, true},
                      TransferCase{"loss5", 0.05, 0.02, 0.05, 2000, 1u << 20, 0, true},
                      TransferCase{"wrap", 0.01, 0.01, 0.01, 2000, 2u << 20, 0x7FFFFFFF - 300, true}),
    [](const ::testing::TestParamInfo<TransferCase>& info) { return std::string(info.param.name); });

TEST_F(TransportLink, ShutdownFromTheClient)
{
    connect();
    End& server = serverEnds[0];
    int clientId = 0;
    // Taken before the close, because the record may be gone afterwards and the map lookup below
    // needs the id.
    onGround(clientGround, [&] { clientId = client.socket->id; });
    SctSockClose(client.socket);
    // The peer's shutdown reaches the server as an error event and leaves its socket broken, but
    // still registered until it is closed.
    ASSERT_TRUE(server.waitEvent(SCT_EVENT_ERROR, 3000ms));
    EXPECT_EQ(stateOf(accepted[0], serverGround), SCT_STATE_BROKEN);
    // The client, closing, takes the answer as the end: no second shutdown.
    std::this_thread::sleep_for(1300ms);
    EXPECT_EQ(relay->counters(RelayDirection::ToServer).forwarded[SCT_CTRL_SHUTDOWN], 1u);
    EXPECT_EQ(relay->counters(RelayDirection::ToClient).forwarded[SCT_CTRL_SHUTDOWN], 1u);
    SctUnited* u = SctUnitedGet();
    // The maps belong to the manager and change on other threads, so they are read under its lock.
    LockMs(&u->lock);
    bool clientGone = UintMapFind(u->sockets, static_cast<uint32_t>(clientId)) == nullptr;
    int sockets = UintMapSize(u->sockets);
    UnlockMs(&u->lock);
    EXPECT_TRUE(clientGone);
    EXPECT_EQ(sockets, 1);  // the broken server socket waits for its own close
    // Closing its own socket must not report an error to the client; the connect event stays the
    // only one.
    std::lock_guard<std::mutex> lock(client.mutex);
    EXPECT_TRUE(client.events == std::vector<int>{SCT_EVENT_CONNECTED});
}

TEST_F(TransportLink, ShutdownFromTheServer)
{
    connect();
    SctSockClose(accepted[0]);
    ASSERT_TRUE(client.waitEvent(SCT_EVENT_ERROR, 3000ms));
    EXPECT_EQ(stateOf(client.socket, clientGround), SCT_STATE_BROKEN);
    // A broken socket refuses data with -1, even a single byte.
    EXPECT_EQ(SctWrite(client.socket, "x", 1), -1);
}

TEST_F(TransportLink, TwoSocketsShareOnePort)
{
    listen();
    End second;
    open(client, clientUdp);
    // The second open finds the port record already registered under this descriptor's port number
    // and joins it, which the pointer comparison below confirms.
    open(second, clientUdp);
    ASSERT_EQ(SctConnect(client.socket, "127.0.0.1", relay->port()), 0);
    ASSERT_EQ(SctConnect(second.socket, "127.0.0.1", relay->port()), 0);
    ASSERT_TRUE(client.waitEvent(SCT_EVENT_CONNECTED, 5000ms));
    ASSERT_TRUE(second.waitEvent(SCT_EVENT_CONNECTED, 5000ms));
    ASSERT_TRUE(waitAccepted(2, 5000ms));
    bool samePort = false;
    int ids[2] = {0, 0};
    onGround(clientGround, [&] {
        samePort = client.socket->port == second.socket->port;
        ids[0] = client.socket->id;
        ids[1] = second.socket->id;
    });
    EXPECT_TRUE(samePort);
    // Datagrams for both sockets arrive on one port, and the destination id in the header is what
    // tells them apart.
    EXPECT_NE(ids[0], ids[1]);
    // With the default seed both writers would draw the same message sizes; another seed makes the
    // two streams differ in their cuts.
    second.sizes.seed(99);
    startWriting(clientGround, client, 3u << 20);
    startWriting(clientGround, second, 2u << 20);
    // Each accepted socket carries exactly one of the two streams.
    uint64_t want[2] = {3u << 20, 2u << 20};
    uint64_t got[2] = {0, 0};
    auto until = std::chrono::steady_clock::now() + 30s;
    // Polls the sum because it is not known which accepted socket carries the longer stream, and
    // so how much each should wait for.
    while (got[0] + got[1] < want[0] + want[1] && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(20ms);
        for (int i = 0; i < 2; ++i) {
            std::lock_guard<std::mutex> lock(serverEnds[i].mutex);
            got[i] = serverEnds[i].received;
        }
    }
    for (int i = 0; i < 2; ++i) {
        std::lock_guard<std::mutex> lock(serverEnds[i].mutex);
        EXPECT_EQ(serverEnds[i].firstMismatch, -1);
    }
    // The order of acceptance is not fixed, so 3,145,728 and 2,097,152 bytes may stand either way
    // round. A sum that is right but split otherwise, with bytes moved between the streams, fails.
    EXPECT_TRUE((got[0] == want[0] && got[1] == want[1]) || (got[0] == want[1] && got[1] == want[0]))
        << got[0] << " " << got[1];
}

TEST_F(TransportLink, ForgedAndOversizedPacketsChangeNothing)
{
    relay->capture(RelayDirection::ToServer, UdpRelay::kData, true);
    connect();
    End& server = serverEnds[0];
    int clientId = 0;
    int serverId = 0;
    onGround(clientGround, [&] { clientId = client.socket->id; });
    onGround(serverGround, [&] { serverId = server.socket->id; });
    uint32_t cid = static_cast<uint32_t>(clientId);
    uint32_t sid = static_cast<uint32_t>(serverId);
    startWriting(clientGround, client, 4u << 20);
    // Gives the 4 MiB transfer time to get going, so that the forged packets meet a connection in
    // use.
    std::this_thread::sleep_for(300ms);
    // From another port, with the right ids: a NAK naming numbers never
    // sent, a shutdown and a full window ACK.
    relay->forge(RelayDirection::ToClient, datagram({0x80030000u, 0, 0, cid, 0x7FFFFFF0u}));
    relay->forge(RelayDirection::ToClient, datagram({0x80050000u, 0, 0, cid, 0}));
    relay->forge(RelayDirection::ToServer, datagram({0x80050000u, 0, 0, sid, 0}));
    relay->forge(RelayDirection::ToClient, datagram({0x80020000u, 1, 0, cid, 0x7FFFFFF0u, 10, 10, 100000, 10, 10}));
    // From the peer's own address: bodies longer than the MSS, and a
    // datagram longer than any packet, for the sequences about to come.
    auto data = relay->captured(RelayDirection::ToServer, UdpRelay::kData);
    ASSERT_FALSE(data.empty());
    // Word 0 of a data packet is its sequence number; counting starts after the last one captured.
    uint32_t next = word(data.back().bytes, 0) + 1;
    // The first datagram covers next to next + 59 with a body of 1401 bytes, one above the MSS;
    // the second covers next + 60 to next + 119 with 3000 bytes in all. If one were stored in
    // place of the real packet, its 0xAB filling would show up as a mismatch.
    for (uint32_t s = next; s < next + 60; ++s) {
        relay->inject(RelayDirection::ToServer, datagram({s, 0xC0000000u | 1, 0, sid}, 16 + 1401));
        relay->inject(RelayDirection::ToServer, datagram({s + 60, 0xC0000000u | 1, 0, sid}, 3000));
    }
    ASSERT_TRUE(server.waitReceived(4u << 20, 60s)) << server.received;
    EXPECT_EQ(server.firstMismatch, -1);
    EXPECT_EQ(stateOf(client.socket, clientGround), SCT_STATE_CONNECTED);
    EXPECT_EQ(stateOf(server.socket, serverGround), SCT_STATE_CONNECTED);
    std::lock_guard<std::mutex> lock(client.mutex);
    // No error event may have reached the client, although two of the forged packets were
    // shutdowns.
    EXPECT_TRUE(client.events == std::vector<int>{SCT_EVENT_CONNECTED});
}

// The server's ground is kept busy while datagrams pile up in its socket,
// more than one read takes: data it stores, duplicates it drops and
// datagrams too long for a packet, mixed. Every byte still arrives once,
// in order.
TEST_F(TransportLink, DatagramsPiledUpWhileTheGroundIsBusyAreAllTaken)
{
    relay->capture(RelayDirection::ToServer, UdpRelay::kData, true);
    RelayLink link;
    // About three packets in ten arrive twice, which supplies the duplicates for the mix.
    link.duplicate = 0.3;
    link.seed = 21;
    relay->configure(RelayDirection::ToServer, link);
    connect();
    End& server = serverEnds[0];
    int serverId = 0;
    onGround(serverGround, [&] { serverId = server.socket->id; });
    const uint64_t bytes = 3u << 20;
    startWriting(clientGround, client, bytes);
    for (int round = 0; round < 20; ++round) {
        // Sleeping inside the call keeps the server's ground from reading for 20 ms, while the
        // client's ground goes on sending. Twenty rounds of 20 injected datagrams make 400 that
        // are too long.
        onGround(serverGround, [&] {
            auto data = relay->captured(RelayDirection::ToServer, UdpRelay::kData);
            // Before the first data packet is captured the numbering starts at 0.
            uint32_t next = data.empty() ? 0 : word(data.back().bytes, 0) + 1;
            for (uint32_t s = next; s < next + 20; ++s)
                relay->inject(RelayDirection::ToServer,
                              datagram({s, 0xC0000000u | 1, 0, static_cast<uint32_t>(serverId)}, 3000));
            std::this_thread::sleep_for(20ms);
        });
        // The ground gets 30 ms to empty its socket before the next round blocks it again.
        std::this_thread::sleep_for(30ms);
    }
    ASSERT_TRUE(server.waitReceived(bytes, 60s)) << server.received;
    EXPECT_EQ(server.firstMismatch, -1);
    // Stricter than the wait, which is satisfied by more bytes than expected: a duplicate
    // delivered as data would make this count too high.
    EXPECT_EQ(server.received, bytes);
    EXPECT_EQ(stateOf(server.socket, serverGround), SCT_STATE_CONNECTED);
}

}  // namespace
}  // namespace transport_test
