// Two grounds, two loopback UDP sockets and the relay between them: a
// connecting socket on one side, a listening port on the other.
#pragma once

#include <arpa/inet.h>
#include <event2/buffer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "DebugMs.h"
#include "UdpRelay.h"
#include "api_scudt.h"
#include "ground_call.h"
#include "common_scudt.h"
#include "united_scudt.h"

namespace transport_test {

using namespace std::chrono_literals;
using testing_support::RelayDirection;
using testing_support::RelayLink;
using testing_support::UdpRelay;

// The caller owns the returned descriptor; TearDown closes the two that SetUp opens.
inline int boundUdp(uint16_t* port) { return UdpRelay::openLoopback(port); }

// The byte at a stream offset: every position has a value of its own, so a
// lost, doubled or misplaced byte shows.
inline uint8_t streamByte(uint64_t offset)
{
    // The multiplication wraps modulo 2^64 and its top byte is mixed with bits 8 to 15 of the
    // offset. Offset 0 gives 0x00, offset 1 gives 0x9E, and offset 256 gives 0x37 ^ 0x01 = 0x36.
    // Writer and checker both compute the byte from the offset alone, so no copy of the stream is
    // kept.
    uint64_t x = offset * 0x9E3779B97F4A7C15ull;
    return static_cast<uint8_t>((x >> 56) ^ (offset >> 8));
}

// One end of a connection with its events, a stream checker and a writer.
struct End {
    SctSocket* socket = nullptr;
    // Guards events, received and firstMismatch, which the callbacks change on a ground while the
    // test thread waits for them.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> events;
    uint64_t received = 0;
    // Stream offset of the first wrong byte, or -1 while everything matched. It keeps the first
    // value, since later bytes are usually wrong as a consequence.
    int64_t firstMismatch = -1;
    // writer
    uint64_t toSend = 0;
    // Counts bytes put into pending, not bytes accepted by SctWrite, so a refused message is
    // already included.
    uint64_t sent = 0;
    // Messages SctWrite accepted; runTransfer compares this with the receiver's count of delivered
    // messages.
    uint64_t messages = 0;
    // The fixed seed makes each run draw the same message sizes.
    std::mt19937 sizes{5};
    std::vector<uint8_t> pending;
    // Stays false until startWriting, so a write callback that comes earlier does nothing.
    bool writing = false;

    void noteEvent(short what)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(what);
        changed.notify_all();
    }

    bool waitEvent(int what, std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Events are kept, not consumed, so one that arrived before the call also satisfies the
        // wait. False means the limit passed.
        return changed.wait_for(lock, limit, [&] {
            for (int e : events)
                if (e == what)
                    return true;
            return false;
        });
    }

    bool waitReceived(uint64_t bytes, std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // A mismatch ends the wait too, so a damaged stream fails at once and not after the whole
        // limit. True therefore does not prove that all bytes came; callers check firstMismatch as
        // well.
        return changed.wait_for(lock, limit, [&] { return received >= bytes || firstMismatch >= 0; });
    }

    void readAll()
    {
        uint8_t buf[65536];
        for (;;) {
            // Reads until nothing is left. The mutex is taken after SctRead, so a waiting test
            // thread is not held up by the read itself.
            int n = SctRead(socket, buf, sizeof buf);
            if (n <= 0)
                return;
            std::lock_guard<std::mutex> lock(mutex);
            for (int i = 0; i < n; ++i) {
                // received moves on after the loop, so received + i is the byte's absolute stream
                // offset here.
                if (firstMismatch < 0 && buf[i] != streamByte(received + static_cast<uint64_t>(i)))
                    firstMismatch = static_cast<int64_t>(received) + i;
            }
            received += static_cast<uint64_t>(n);
            changed.notify_all();
        }
    }

    // Fills the output until it refuses; runs on the socket's ground.
    void writeMore()
    {
        std::uniform_int_distribution<int> pick(0, 99);
        // The second condition matters at the end of the stream: the last message may already be
        // counted in sent and still wait in pending.
        while (writing && (sent < toSend || !pending.empty())) {
            if (pending.empty()) {
                int p = pick(sizes);
                // Of 100 draws about 60 give 1 to 4000 bytes, 20 give exactly 1400, 2800 or 4200,
                // and 20 give 1 to 30000. The multiples of 1400, the size open() passes, hit the
                // boundary where a message ends exactly with a full packet.
                size_t size = p < 60 ? 1 + sizes() % 4000 : p < 80 ? 1400 * (1 + sizes() % 3) : 1 + sizes() % 30000;
                // Cuts the last message so that the stream ends exactly at toSend.
                if (size > toSend - sent)
                    size = static_cast<size_t>(toSend - sent);
                pending.resize(size);
                for (size_t i = 0; i < size; ++i)
                    pending[i] = streamByte(sent + i);
                sent += size;
            }
            // A refused message stays in pending, and the next write callback offers the same
            // bytes again. Drawing a new one instead would leave a hole in the stream.
            if (SctWrite(socket, pending.data(), pending.size()) != 0)
                return;
            messages++;
            pending.clear();
        }
    }
};

void onRead(SctSocket*, void* user);
void onWrite(SctSocket*, void* user);
void onEvent(SctSocket*, short what, void* user);

// For all three callbacks user is the End registered through SctClientSetCb.
inline void onRead(SctSocket*, void* user) { static_cast<End*>(user)->readAll(); }
inline void onWrite(SctSocket*, void* user) { static_cast<End*>(user)->writeMore(); }
inline void onEvent(SctSocket*, short what, void* user) { static_cast<End*>(user)->noteEvent(what); }

// Swallows the debug lines; SetUp installs it unless SCT_TEST_LOG is set in the environment.
inline void quiet(const char*, void*) {}

// The cases are filled by position, so the order of these fields must match the initializer lists
// in the tests. Loss, duplicate and reorder are fractions: 0.05 is 5%.
struct TransferCase {
    const char* name;
    double loss;
    double duplicate;
    double reorder;
    int delayUs;  // each way
    uint64_t bytes;
    int isn;  // 0: drawn as usual
    bool bothWays;
};

class TransportLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (getenv("SCT_TEST_LOG") == nullptr)
            MsDebugSetHook(quiet, nullptr);
        clientGround = GroundMsInit("client", nullptr, nullptr);
        serverGround = GroundMsInit("server", nullptr, nullptr);
        clientUdp = boundUdp(&clientPort);
        serverUdp = boundUdp(&serverPort);
        // The relay forwards to serverPort, so the server's socket has to be bound before this.
        relay = std::make_unique<UdpRelay>(serverPort);
    }

    void TearDown() override
    {
        // Runs first because it frees the records on their grounds, which must still exist. The
        // descriptors are closed last, after nothing uses them any more.
        SctCleanup();
        relay.reset();
        GroundMsDestroy(clientGround, nullptr);
        GroundMsDestroy(serverGround, nullptr);
        close(clientUdp);
        close(serverUdp);
        // The initial sequence number is a setting outside the fixture; without the reset a wrap
        // case would leak into the next test of the process.
        SctSetInitialSeq(0);
        MsDebugSetHook(nullptr, nullptr);
    }

    static void onAccept(SctPort*, SctSocket* socket, void* user)
    {
        TransportLink* self = static_cast<TransportLink*>(user);
        // The index is the number accepted so far, so serverEnds[i] belongs to accepted[i]. A
        // fifth socket gets no End and is not recorded.
        End* end = self->accepted.size() < 4 ? &self->serverEnds[self->accepted.size()] : nullptr;
        if (end == nullptr)
            return;
        end->socket = socket;
        SctClientSetCb(socket, onRead, onWrite, onEvent, end);
        SctClientSetWaterMark(socket, SCT_WRITE, 65536, 65536);
        // The socket is published after its End and callbacks are set, so a thread released by
        // waitAccepted finds both ready.
        std::lock_guard<std::mutex> lock(self->acceptMutex);
        self->accepted.push_back(socket);
        self->acceptChanged.notify_all();
    }

    void listen()
    {
        listener = SctServerOpen(serverGround, serverUdp, onAccept, this);
        ASSERT_NE(listener, nullptr);
    }

    SctSocket* open(End& end, int udp)
    {
        // The descriptor is a parameter so that a test can open two sockets on the same UDP port.
        SctOpenParam p = {clientGround, udp, 1400, 65536, 65536};
        end.socket = SctClientOpen(&p);
        SctClientSetCb(end.socket, onRead, onWrite, onEvent, &end);
        SctClientSetWaterMark(end.socket, SCT_WRITE, 65536, 65536);
        return end.socket;
    }

    // Opens the client, connects through the relay and waits for both ends.
    void connect()
    {
        // The listener has to exist before the first request arrives. The two waits below are both
        // needed, as each end reports on its own ground.
        listen();
        open(client, clientUdp);
        ASSERT_EQ(SctConnect(client.socket, "127.0.0.1", relay->port()), 0);
        ASSERT_TRUE(client.waitEvent(SCT_EVENT_CONNECTED, 5000ms));
        ASSERT_TRUE(waitAccepted(1, 5000ms));
    }

    bool waitAccepted(size_t count, std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(acceptMutex);
        return acceptChanged.wait_for(lock, limit, [&] { return accepted.size() >= count; });
    }

    void startWriting(GroundMs* ground, End& end, uint64_t bytes)
    {
        // bytes is the total length of the stream, not an addition to what was sent. The first
        // writeMore is run on the ground, where later ones come from the write callback.
        end.toSend = bytes;
        onGround(ground, [&] {
            end.writing = true;
            end.writeMore();
        });
    }

    int stateOf(SctSocket* s, GroundMs* ground)
    {
        int state = -1;
        // The state is read on the ground that changes it. Capturing locals by reference works
        // because onGround returns after the function has run.
        onGround(ground, [&] { state = s->state; });
        return state;
    }

    // Runs a function on a ground and waits for it.
    void onGround(GroundMs* ground, const std::function<void()>& fn) { GroundMsCall(ground, fn); }

    // Streams bytes through the relay as the case says and checks them at the far end.
    void runTransfer(const TransferCase& c)
    {
        // Must come before connect(), which fixes the connection's first sequence number.
        if (c.isn != 0)
            SctSetInitialSeq(c.isn);
        RelayLink link;
        link.loss = c.loss;
        link.duplicate = c.duplicate;
        link.reorder = c.reorder;
        link.delay = std::chrono::microseconds(c.delayUs);
        // Different seeds keep the two directions from losing the same packets; fixed ones make a
        // failure repeatable. Configuring before connect() exposes the handshake to the loss as
        // well.
        link.seed = 11;
        relay->configure(RelayDirection::ToServer, link);
        link.seed = 12;
        relay->configure(RelayDirection::ToClient, link);
        connect();
        End& server = serverEnds[0];
        startWriting(clientGround, client, c.bytes);
        if (c.bothWays)
            startWriting(serverGround, server, c.bytes / 2);
        ASSERT_TRUE(server.waitReceived(c.bytes, 120s)) << server.received << " of " << c.bytes;
        EXPECT_EQ(server.firstMismatch, -1);
        EXPECT_EQ(server.received, c.bytes);
        if (c.bothWays) {
            ASSERT_TRUE(client.waitReceived(c.bytes / 2, 120s)) << client.received;
            EXPECT_EQ(client.firstMismatch, -1);
            EXPECT_EQ(client.received, c.bytes / 2);
        }
        int64_t messages = 0;
        int lastSeq = 0;
        onGround(serverGround, [&] {
            messages = server.socket->incoming->deliveredMessages;
            lastSeq = server.socket->incoming->curSeq;
        });
        uint64_t written = 0;
        onGround(clientGround, [&] { written = client.messages; });
        // Matching bytes say nothing about message boundaries. Equal counts show that messages
        // were neither joined nor split.
        EXPECT_EQ(static_cast<uint64_t>(messages), written);
        if (c.isn != 0) {
            // Starting 300 below 0x7FFFFFFF, 2 MiB in bodies of at most 1400 bytes need at least
            // 1,498 packets, so the numbering passes the top and the last number ends up below the
            // first.
            EXPECT_LT(lastSeq, c.isn) << "the sequence numbers did not wrap";
        }
        EXPECT_EQ(stateOf(client.socket, clientGround), SCT_STATE_CONNECTED);
        if (c.loss > 0) {
            // Packets lost on the way to the server make it send NAKs, and these travel toward the
            // client.
            EXPECT_GT(relay->counters(RelayDirection::ToClient).forwarded[SCT_CTRL_NAK], 0u);
        }
    }

    GroundMs* clientGround = nullptr;
    GroundMs* serverGround = nullptr;
    int clientUdp = -1;
    int serverUdp = -1;
    uint16_t clientPort = 0;
    uint16_t serverPort = 0;
    std::unique_ptr<UdpRelay> relay;
    SctPort* listener = nullptr;
    End client;
    // Indexed in step with accepted; its size is the limit tested in onAccept.
    End serverEnds[4];
    std::mutex acceptMutex;
    std::condition_variable acceptChanged;
    std::vector<SctSocket*> accepted;
};

}  // namespace transport_test
