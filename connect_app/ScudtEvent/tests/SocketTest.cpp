// A connected pair on loopback (no relay): the receive dispatcher's
// acceptance rules, the open parameters, writes, water marks and time-outs.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "DebugMs.h"
#include "UdpRelay.h"
#include "api_scudt.h"
#include "ground_call.h"
#include "establish_scudt.h"
#include "united_scudt.h"

namespace {

using namespace std::chrono_literals;

int boundUdp(struct sockaddr_in* address) { return testing_support::UdpRelay::openLoopback(address); }

// Writes each word most significant byte first, as on the wire. A size other than 0 then cuts the
// result or pads it with 0x5A: a 16-word handshake with size 63 loses its last byte, with 65 it
// gains one.
std::vector<uint8_t> datagram(std::initializer_list<uint32_t> words, size_t size = 0)
{
    std::vector<uint8_t> d;
    for (uint32_t w : words)
        for (int shift = 24; shift >= 0; shift -= 8)
            d.push_back(static_cast<uint8_t>(w >> shift));
    if (size != 0)
        d.resize(size, 0x5A);
    return d;
}

// Runs on across tests and is not reset, so a test compares it with the value taken before its own
// step.
std::atomic<int> g_foreign{0};
std::vector<uint8_t> g_lastForeign;
std::mutex g_foreignMutex;

void onForeign(uint16_t, int, const void* data, int length, uint32_t, uint16_t, void*)
{
    std::lock_guard<std::mutex> lock(g_foreignMutex);
    g_lastForeign.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
    g_foreign++;
}

void quiet(const char*, void*) {}

// What the callbacks of one socket saw. They fill it under the mutex while the test thread waits
// or checks, so both sides must hold the lock. events and times grow together: times[i] belongs to
// events[i].
struct Events {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> events;
    std::vector<std::chrono::steady_clock::time_point> times;
    int reads = 0;
    // Bytes taken per read callback. It must not exceed the 64-byte buffer in onRead.
    int readSize = 6;
    std::vector<uint8_t> got;
};

// Takes only readSize bytes and leaves the rest buffered, so one larger write makes the callback
// run several times.
void onRead(SctSocket* s, void* user)
{
    Events* e = static_cast<Events*>(user);
    uint8_t buf[64];
    int n = SctRead(s, buf, static_cast<size_t>(e->readSize));
    std::lock_guard<std::mutex> lock(e->mutex);
    e->reads++;
    e->got.insert(e->got.end(), buf, buf + n);
    e->changed.notify_all();
}

void onEvent(SctSocket*, short what, void* user)
{
    Events* e = static_cast<Events*>(user);
    std::lock_guard<std::mutex> lock(e->mutex);
    e->events.push_back(what);
    e->times.push_back(std::chrono::steady_clock::now());
    e->changed.notify_all();
}

// Two grounds with a UDP descriptor each, on which connectPair builds a client and an accepted
// server socket. Tests that need only unconnected sockets skip connectPair and open their own on
// the client's ground.
class SocketPair : public ::testing::Test {
protected:
    void SetUp() override
    {
        MsDebugSetHook(quiet, nullptr);
        SctStartup(onForeign, nullptr);
        clientGround = GroundMsInit("client", nullptr, nullptr);
        serverGround = GroundMsInit("server", nullptr, nullptr);
        clientUdp = boundUdp(&clientAddress);
        serverUdp = boundUdp(&serverAddress);
    }

    void TearDown() override
    {
        // The tests leave their connected sockets open, so the library is shut down first, while
        // the grounds and descriptors those sockets use still exist.
        SctCleanup();
        GroundMsDestroy(clientGround, nullptr);
        GroundMsDestroy(serverGround, nullptr);
        close(clientUdp);
        close(serverUdp);
        MsDebugSetHook(nullptr, nullptr);
    }

    static void onAccept(SctPort*, SctSocket* s, void* user)
    {
        SocketPair* self = static_cast<SocketPair*>(user);
        // The callbacks are set before the socket is published, so a test that sees server set can
        // count on them being in place.
        SctClientSetCb(s, onRead, nullptr, onEvent, &self->serverEvents);
        std::lock_guard<std::mutex> lock(self->serverEvents.mutex);
        self->server = s;
        self->serverEvents.changed.notify_all();
    }

    void connectPair()
    {
        ASSERT_NE(SctServerOpen(serverGround, serverUdp, onAccept, this), nullptr);
        SctOpenParam p = {clientGround, clientUdp, 1400, 65536, 65536};
        client = SctClientOpen(&p);
        ASSERT_NE(client, nullptr);
        // Must come before SctConnect, which refuses a socket without an event callback.
        SctClientSetCb(client, onRead, nullptr, onEvent, &clientEvents);
        ASSERT_EQ(SctConnect(client, "127.0.0.1", ntohs(serverAddress.sin_port)), 0);
        std::unique_lock<std::mutex> lock(clientEvents.mutex);
        // The predicate also covers a connect event that came before the wait began, since the
        // list keeps it.
        ASSERT_TRUE(clientEvents.changed.wait_for(lock, 3s, [&] { return !clientEvents.events.empty(); }));
        ASSERT_EQ(clientEvents.events[0], SCT_EVENT_CONNECTED);
        // Released before the wait for the server, because onRead and onEvent of the client need
        // this mutex and would block on it meanwhile.
        lock.unlock();
        std::unique_lock<std::mutex> serverLock(serverEvents.mutex);
        ASSERT_TRUE(serverEvents.changed.wait_for(serverLock, 3s, [&] { return server != nullptr; }));
    }

    // Runs fn on the ground that owns the socket, so socket fields are not read from the test
    // thread. The tests use results captured by reference right after the call, so they rely on fn
    // having finished by then.
    void onGround(GroundMs* ground, const std::function<void()>& fn) { GroundMsCall(ground, fn); }

    GroundMs* clientGround = nullptr;
    GroundMs* serverGround = nullptr;
    int clientUdp = -1;
    int serverUdp = -1;
    struct sockaddr_in clientAddress;
    struct sockaddr_in serverAddress;
    SctSocket* client = nullptr;
    // Set by onAccept under the mutex of serverEvents; null until the server side has accepted.
    SctSocket* server = nullptr;
    Events clientEvents;
    Events serverEvents;
};

// More packets than one hand-over to the kernel takes: every one arrives,
// in order, header in network order, body as it was; the records stay in
// host order.
TEST(DataPackets, LeaveInOrderWithTheirHeadersInNetworkOrder)
{
    struct sockaddr_in toAddress;
    struct sockaddr_in fromAddress;
    int to = boundUdp(&toAddress);
    int from = boundUdp(&fromAddress);
    const int count = 150;
    // Sized once and never grown, as are the packets: the packets point into these bodies and the
    // list points at the packets, so a reallocation would leave both dangling.
    std::vector<std::vector<uint8_t>> bodies(count);
    std::vector<SctPacket> packets(count);
    std::vector<SctPacket*> list;
    for (int i = 0; i < count; ++i) {
        // Each body has its own length and fill byte, so a swapped or merged packet shows. Lengths
        // run from 1 to 1 + 149 * 9 = 1342 bytes, which with the header still fits the 2048-byte
        // read buffer.
        bodies[i].assign(static_cast<size_t>(1 + i * 9), static_cast<uint8_t>(i));
        // The last number is 0x7FFFFF00 + 149 = 0x7FFFFF95, still below the wrap, so the top bit
        // that marks control packets stays clear.
        SctPackDataPkt(&packets[i], 0x7FFFFF00 + i, 0xC0000000u | static_cast<uint32_t>(i), 7, 0x01020304,
                       bodies[i].data(), static_cast<int>(bodies[i].size()));
        list.push_back(&packets[i]);
    }
    // All 150 datagrams are sent before the first is read, so the receiving socket has to buffer
    // 103125 bytes of headers and bodies.
    EXPECT_EQ(SctSendDataPackets(from, &toAddress, list.data(), count), count);
    for (int i = 0; i < count; ++i) {
        uint8_t buf[2048];
        ssize_t n = recv(to, buf, sizeof buf, 0);
        ASSERT_EQ(n, static_cast<ssize_t>(SCT_HEADER_SIZE + bodies[i].size())) << i;
        uint32_t words[4];
        memcpy(words, buf, sizeof words);
        EXPECT_EQ(ntohl(words[0]), static_cast<uint32_t>(0x7FFFFF00 + i)) << i;
        EXPECT_EQ(ntohl(words[1]), 0xC0000000u | static_cast<uint32_t>(i)) << i;
        EXPECT_EQ(ntohl(words[2]), 7u);
        EXPECT_EQ(ntohl(words[3]), 0x01020304u);
        EXPECT_EQ(memcmp(buf + SCT_HEADER_SIZE, bodies[i].data(), bodies[i].size()), 0) << i;
        EXPECT_EQ(packets[i].header[3], 0x01020304u);
    }
    close(to);
    close(from);
}

// Feeds hand-made datagrams straight into the client's port with a chosen source address, and
// checks for each whether it goes to the foreign callback. The connection must survive them all.
TEST_F(SocketPair, DispatcherTakesOnlyWellFormedPacketsFromThePeer)
{
    connectPair();
    uint32_t id = 0;
    uint32_t peerId = 0;
    // The ids are assigned at run time, so the datagrams below are built from the live socket.
    onGround(clientGround, [&] {
        id = static_cast<uint32_t>(client->id);
        peerId = static_cast<uint32_t>(client->peerId);
    });
    struct sockaddr_in stranger = serverAddress;
    // Same address as the peer, with only the port one higher, so the stranger rows show that the
    // port counts in the comparison.
    stranger.sin_port = htons(static_cast<uint16_t>(ntohs(serverAddress.sin_port) + 1));
    const uint32_t hs = 0x80000000u;
    auto handshake = [&](uint32_t version, uint32_t isn, uint32_t mss, uint32_t flow, uint32_t ts, size_t size) {
        // Four header words and twelve body words make the valid 64 bytes. Each argument is a
        // field that some row puts just outside its accepted range, such as MSS 443 or 1479, while
        // the others stay valid.
        return datagram({hs, 0, ts, id, version, 1, isn, mss, flow, static_cast<uint32_t>(-1), peerId, 0, 0, 0, 0, 0},
                        size);
    };
    // foreign says whether the datagram reaches onForeign. False covers both packets the port acts
    // on and packets it drops quietly, such as data of 1401 bytes on a 1400-byte MSS. No row is a
    // well-formed shutdown from the peer to the client's own id, as every row expects the state to
    // stay connected.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool fromPeer;
        bool foreign;
    } cases[] = {
        {"shorter than a header", std::vector<uint8_t>(15, 1), true, true},
        {"control type 8", datagram({0x80080000u, 0, 0, id, 0}), true, true},
        {"handshake of 63", handshake(4, 5, 1400, 46, 0, 63), true, true},
        {"handshake of 65", handshake(4, 5, 1400, 46, 0, 65), true, true},
        {"handshake with a time stamp", handshake(4, 5, 1400, 46, 9, 64), true, true},
        {"handshake version 5", handshake(5, 5, 1400, 46, 0, 64), true, true},
        {"handshake ISN 0", handshake(4, 0, 1400, 46, 0, 64), true, true},
        {"handshake MSS 443", handshake(4, 5, 443, 46, 0, 64), true, true},
        {"handshake MSS 1479", handshake(4, 5, 1479, 46, 0, 64), true, true},
        {"handshake window 1", handshake(4, 5, 1400, 1, 0, 64), true, true},
        {"well-formed repeated final answer", handshake(4, 5, 1400, 46, 0, 64), true, false},
        {"shutdown of 24", datagram({0x80050000u, 0, 0, id, 0, 0}), true, true},
        {"shutdown to id 0", datagram({0x80050000u, 0, 0, 0, 0}), true, true},
        {"shutdown with info", datagram({0x80050000u, 3, 0, id, 0}), true, true},
        {"shutdown to nobody", datagram({0x80050000u, 0, 0, id + 1, 0}), true, false},
        {"keep-alive to nobody", datagram({0x80010000u, 0, 0, id + 1, 0}), true, true},
        {"keep-alive from a stranger", datagram({0x80010000u, 0, 0, id, 0}), false, true},
        {"shutdown from a stranger", datagram({0x80050000u, 0, 0, id, 0}), false, true},
        {"NAK from a stranger", datagram({0x80030000u, 0, 0, id, 0x7FFFFFF0u}), false, true},
        {"data to nobody", datagram({5, 0xC0000001u, 0, id + 1}, 100), true, true},
        {"data from a stranger", datagram({5, 0xC0000001u, 0, id}, 100), false, true},
        {"data longer than the MSS", datagram({5, 0xC0000001u, 0, id}, 16 + 1401), true, false},
        {"type 4", datagram({0x80040000u, 0, 0, id, 0}), true, false},
        {"type 7", datagram({0x80070000u, 0, 0, id, 0}), true, false},
        {"keep-alive", datagram({0x80010000u, 0, 0, id, 0}), true, false},
    };
    for (const Case& c : cases) {
        // Taken per row, so a wrong result in one row does not spill over into the next.
        int before = g_foreign.load();
        const struct sockaddr_in* from = c.fromPeer ? &serverAddress : &stranger;
        onGround(clientGround, [&] {
            SctPortFeed(client->port, c.bytes.data(), static_cast<int>(c.bytes.size()), from);
        });
        // Exactly one call for a foreign datagram: handing it on twice would fail as well.
        EXPECT_EQ(g_foreign.load() - before, c.foreign ? 1 : 0) << c.name;
        int state = 0;
        onGround(clientGround, [&] { state = client->state; });
        EXPECT_EQ(state, SCT_STATE_CONNECTED) << c.name;
    }
    // A foreign datagram is handed on as it came off the wire.
    std::vector<uint8_t> nak = datagram({0x80030000u, 0, 0, id, 0x12345678u, 0x0000FFFFu});
    onGround(clientGround, [&] { SctPortFeed(client->port, nak.data(), static_cast<int>(nak.size()), &stranger); });
    std::lock_guard<std::mutex> lock(g_foreignMutex);
    EXPECT_EQ(g_lastForeign, nak);
}

// The wanted windows are the corrected limits divided by the corrected MSS, rounded down: 65536 /
// 1400 gives 46, 23072 / 1442 gives 16, and 1476608 / 444 gives 3325.
TEST_F(SocketPair, OpenParametersAreCorrected)
{
    // An MSS out of range is replaced by 1442, not moved to the nearest bound: both 100 and 1479
    // become 1442, while 444 is kept. The buffer limits are moved to the nearest bound: 10000 and
    // 23071 rise to 23072, 2000000 and 1476609 fall to 1476608.
    struct Case {
        int mss, in, out;
        int wantMss, wantIn, wantOut, rcvWin, sndWin;
    } cases[] = {
        {1400, 65536, 65536, 1400, 65536, 65536, 46, 46},
        {100, 10000, 2000000, 1442, 23072, 1476608, 16, 1024},
        {1479, 23071, 1476609, 1442, 23072, 1476608, 16, 1024},
        {444, 23072, 1476608, 444, 23072, 1476608, 51, 3325},
    };
    for (const Case& c : cases) {
        SctOpenParam p = {clientGround, clientUdp, c.mss, c.in, c.out};
        SctSocket* s = SctClientOpen(&p);
        ASSERT_NE(s, nullptr);
        onGround(clientGround, [&] {
            EXPECT_EQ(s->mss, c.wantMss);
            EXPECT_EQ(s->inLimit, c.wantIn);
            EXPECT_EQ(s->outLimit, c.wantOut);
            EXPECT_EQ(s->rcvWin, c.rcvWin);
            EXPECT_EQ(s->sndWin, c.sndWin);
            // The start number differs from socket to socket, so only its range of 1 to 99 can be
            // checked.
            EXPECT_GE(s->isn, 1);
            EXPECT_LE(s->isn, 99);
            EXPECT_EQ(s->state, SCT_STATE_OPENED);
        });
        SctSockClose(s);
    }
    // A missing ground or an invalid descriptor is refused with null, not corrected like the sizes
    // above.
    SctOpenParam none = {nullptr, clientUdp, 1400, 65536, 65536};
    EXPECT_EQ(SctClientOpen(&none), nullptr);
    SctOpenParam badUdp = {clientGround, -1, 1400, 65536, 65536};
    EXPECT_EQ(SctClientOpen(&badUdp), nullptr);
}

TEST_F(SocketPair, ASocketJoiningAPortBeingReleasedKeepsIt)
{
    // Each close releases its socket on the ground while the next open,
    // on this thread, joins the same port.
    SctOpenParam p = {clientGround, clientUdp, 1400, 65536, 65536};
    // The overlap of release and open depends on thread timing, so one round could miss it; many
    // rounds make a hit likely.
    for (int i = 0; i < 300; ++i) {
        SctSocket* s = SctClientOpen(&p);
        ASSERT_NE(s, nullptr);
        SctSockClose(s);
    }
    SctSocket* last = SctClientOpen(&p);
    ASSERT_NE(last, nullptr);
    int state = 0;
    onGround(clientGround, [&] { state = last->state; });
    EXPECT_EQ(state, SCT_STATE_OPENED);
}

TEST_F(SocketPair, WritesAreWholeMessagesOrRefused)
{
    SctOpenParam p = {clientGround, clientUdp, 1400, 65536, 65536};
    SctSocket* s = SctClientOpen(&p);
    std::vector<char> big(100000, 'b');
    // 100000 bytes are more than the 65536 of the output limit, yet an empty output takes the
    // message whole. After that even a single byte is refused.
    EXPECT_EQ(SctWrite(s, big.data(), big.size()), 0);  // one message into an empty output
    EXPECT_EQ(SctWrite(s, "x", 1), -1);                  // the output holds the high mark
    // A fresh socket, because the output of the first is already full and would refuse any size.
    SctSocket* t = SctClientOpen(&p);
    // One byte more than 8192 full packets of 1400 bytes, so it would need an 8193rd packet. The
    // same buffer without that byte is accepted below.
    std::vector<char> huge(8192u * 1400u + 1u, 'h');
    EXPECT_EQ(SctWrite(t, huge.data(), huge.size()), -1);  // more packets than the queue holds
    EXPECT_EQ(SctWrite(t, huge.data(), 8192u * 1400u), 0);
    EXPECT_EQ(SctWrite(t, nullptr, 0), -1);
    size_t queued = 0;
    // The length equals the one accepted write exactly, which shows that the refused and the empty
    // write left nothing behind.
    onGround(clientGround, [&] { queued = ChainQueueLength(t->output); });
    EXPECT_EQ(queued, 8192u * 1400u);
    // Without an event callback there is nothing to connect for.
    EXPECT_EQ(SctConnect(s, "127.0.0.1", 9), -1);
    EXPECT_EQ(SctClientSetTimeouts(s, nullptr, nullptr), -1);
    EXPECT_EQ(SctClientSetWaterMark(s, SCT_READ, 1, 2), -1);
}

TEST_F(SocketPair, ReadCallbackRunsWhileTheLowMarkIsBuffered)
{
    connectPair();
    // With 30 bytes sent and 6 taken per callback, the buffer goes 30, 24, 18, 12 and then 6. The
    // last is below the mark of 12, so the callback stops there.
    ASSERT_EQ(SctClientSetWaterMark(client, SCT_READ, 12, 65536), 0);
    ASSERT_EQ(SctWrite(server, "abcdefghijklmnopqrstuvwxyz0123", 30), 0);
    // A fixed wait instead of a condition, because the test must also show that no fifth callback
    // follows.
    std::this_thread::sleep_for(300ms);
    std::lock_guard<std::mutex> lock(clientEvents.mutex);
    // 30, 24, 18 and then exactly 12: the mark is not 0, so 12 still counts.
    EXPECT_EQ(clientEvents.reads, 4);
    // Four reads of 6 bytes give a to x; the remaining yz0123 stays in the socket's buffer.
    EXPECT_EQ(std::string(clientEvents.got.begin(), clientEvents.got.end()), "abcdefghijklmnopqrstuvwx");
}

TEST_F(SocketPair, ReadTimeOutFiresOncePerQuietSpell)
{
    connectPair();
    // Without an event callback the call changes nothing.
    EXPECT_EQ(SctClientSetCb(client, nullptr, nullptr, nullptr, nullptr), 0);
    struct timeval tv = {0, 300000};
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(SctClientSetTimeouts(client, &tv, nullptr), 0);
    // Three times the time-out, so a timer that kept repeating would have fired more than once by
    // now.
    std::this_thread::sleep_for(900ms);
    {
        std::lock_guard<std::mutex> lock(clientEvents.mutex);
        // The connect event and one time-out.
        ASSERT_EQ(clientEvents.events.size(), 2u);
        EXPECT_EQ(clientEvents.events[1], SCT_EVENT_TIMEOUT | SCT_EVENT_READING);
        auto after = clientEvents.times[1] - start;
        EXPECT_GT(after, 250ms);
        // The upper bound is two periods, so the time-out must belong to the first 300 ms and not
        // to a second round.
        EXPECT_LT(after, 600ms);
    }
    // Taken before the write, so the distance to the next time-out includes the delivery and can
    // only come out longer than the timer itself.
    auto wrote = std::chrono::steady_clock::now();
    ASSERT_EQ(SctWrite(server, "more", 4), 0);
    std::this_thread::sleep_for(700ms);
    std::lock_guard<std::mutex> lock(clientEvents.mutex);
    // The four bytes started a new quiet spell, and that spell brought exactly one more time-out.
    ASSERT_EQ(clientEvents.events.size(), 3u);
    EXPECT_GT(clientEvents.times[2] - wrote, 250ms);
    EXPECT_EQ(clientEvents.reads, 1);  // the callbacks set before are still in use
}

TEST_F(SocketPair, NullReadTimeOutNeverFires)
{
    connectPair();
    // The write time-out of 5 s is far beyond the 500 ms waited here, so it cannot be the source
    // of an event in this test.
    struct timeval write = {5, 0};
    ASSERT_EQ(SctClientSetTimeouts(server, nullptr, &write), 0);
    std::this_thread::sleep_for(500ms);
    std::lock_guard<std::mutex> lock(serverEvents.mutex);
    // Empty also means that the accepted side gets no connect event through this callback; it
    // learns of the connection from onAccept.
    EXPECT_TRUE(serverEvents.events.empty());
}

}  // namespace
