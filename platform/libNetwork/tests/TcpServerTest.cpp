#include "NetTestSupport.h"

#include <LoopbackPort.h>
#include <ThreadLib/Thread.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/ioctl.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

using namespace libnetwork;
using nettest::NextEvent;
using nettest::ReadBytes;

namespace {

class TcpServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TcpServer_Initialize();
        server = TcpServer_Create();
        ASSERT_TRUE(server);
        port = wardex_testing::FreeLoopbackPort();
        ASSERT_EQ(server->Listen("127.0.0.1", port), 0);
    }

    std::unique_ptr<TcpClient> Connect()
    {
        auto client = TcpClient_Create();
        EXPECT_EQ(client->Connect("127.0.0.1", port), 0);
        return client;
    }

    // The accept event of a new connection; its id.
    int AcceptedId()
    {
        auto event = NextEvent(*server);
        EXPECT_TRUE(event);
        if (!event)
            return 0;
        EXPECT_EQ(event->Type(), NET_EVENT_ACCEPT);
        return event->ConnectionId();
    }

    std::unique_ptr<TcpServer> server;
    int port = 0;
};

TEST_F(TcpServerTest, IdsStartAtOneEventsKeepOrderAndEachCloseComesOnce)
{
    auto first = Connect();
    EXPECT_EQ(AcceptedId(), 1);
    auto second = Connect();
    EXPECT_EQ(AcceptedId(), 2);

    ASSERT_EQ(first->Send("abc", 3), 3);
    ASSERT_EQ(first->Send("def", 3), 3);
    first->Disconnect();
    // Data of connection 1 arrives before its close, and the close once.
    std::string data;
    int closes = 0;
    for (int i = 0; i < 10 && closes == 0; ++i) {
        auto event = NextEvent(*server);
        ASSERT_TRUE(event);
        ASSERT_EQ(event->ConnectionId(), 1);
        if (event->Type() == NET_EVENT_DATA)
            data.append(event->Data(), static_cast<size_t>(event->DataLength()));
        else if (event->Type() == NET_EVENT_CLOSE)
            ++closes;
    }
    EXPECT_EQ(data, "abcdef");
    EXPECT_EQ(closes, 1);

    // Closing from the server side reports one close too, and the peer sees it.
    EXPECT_EQ(server->Close(2), 0);
    EXPECT_EQ(server->Close(2), 0);
    auto closed = NextEvent(*server);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->Type(), NET_EVENT_CLOSE);
    EXPECT_EQ(closed->ConnectionId(), 2);
    auto peerClosed = NextEvent(*second);
    ASSERT_TRUE(peerClosed);
    EXPECT_EQ(peerClosed->Type(), NET_EVENT_CLOSE);
    EXPECT_FALSE(NextEvent(*server, 200));
    EXPECT_EQ(server->Send(2, "x", 1), -1);

    auto third = Connect();
    EXPECT_EQ(AcceptedId(), 3);
}

TEST_F(TcpServerTest, SixteenThreadsSendingToOneConnectionNeverInterleave)
{
    auto client = Connect();
    int id = AcceptedId();

    // Each packet: 4-byte length, sender index, sequence, then a body filled
    // with the sender's byte; sizes vary so that packets straddle reads.
    constexpr int kThreads = 16;
    constexpr int kPackets = 200;
    std::atomic<int> failures{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&, t] {
            for (int seq = 0; seq < kPackets; ++seq) {
                uint32_t bodyLength = 100 + static_cast<uint32_t>((seq * 977 + t * 131) % 9000);
                std::vector<char> packet(12 + bodyLength, static_cast<char>('A' + t));
                uint32_t header[3] = {bodyLength, static_cast<uint32_t>(t), static_cast<uint32_t>(seq)};
                std::memcpy(packet.data(), header, sizeof(header));
                if (server->Send(id, packet.data(), static_cast<int>(packet.size())) != static_cast<int>(packet.size()))
                    ++failures;
            }
        });
    }
    for (auto& sender : senders)
        sender.join();
    ASSERT_EQ(failures.load(), 0);

    std::string stream;
    std::vector<int> nextSeq(kThreads, 0);
    int packets = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (packets < kThreads * kPackets && std::chrono::steady_clock::now() < deadline) {
        stream += ReadBytes(*client, 1, 200);
        size_t offset = 0;
        while (stream.size() - offset >= 12) {
            uint32_t header[3];
            std::memcpy(header, stream.data() + offset, sizeof(header));
            if (stream.size() - offset < 12 + header[0])
                break;
            ASSERT_LT(header[1], static_cast<uint32_t>(kThreads));
            int sender = static_cast<int>(header[1]);
            EXPECT_EQ(static_cast<int>(header[2]), nextSeq[sender]++);
            std::string body = stream.substr(offset + 12, header[0]);
            EXPECT_EQ(body.find_first_not_of(static_cast<char>('A' + sender)), std::string::npos);
            offset += 12 + header[0];
            ++packets;
        }
        stream.erase(0, offset);
    }
    EXPECT_EQ(packets, kThreads * kPackets);
}

TEST_F(TcpServerTest, PeerThatStopsReadingIsDroppedWhileOthersKeepReceiving)
{
    auto reader = Connect();
    int readerId = AcceptedId();
    int stalled = nettest::RawConnect(port);
    ASSERT_GE(stalled, 0);
    int stalledId = AcceptedId();

    // The reading peer is fed as fast as it reads (at most 8 MiB ahead).
    std::vector<char> chunk(1024 * 1024, 'x');
    std::atomic<bool> stop{false};
    std::atomic<size_t> received{0};
    std::atomic<int> readerFailures{0};
    std::thread readerSender([&] {
        size_t queued = 0;
        while (!stop.load()) {
            if (queued > received.load() + 8u * 1024 * 1024) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            if (server->Send(readerId, chunk.data(), static_cast<int>(chunk.size())) > 0)
                queued += chunk.size();
            else
                ++readerFailures;
        }
    });

    // Sends to the stalled peer are accepted until its queue passes 16 MiB;
    // then it is dropped, and the sender was never held.
    int accepted = 0;
    int result = 0;
    for (int i = 0; i < 200; ++i) {
        result = server->Send(stalledId, chunk.data(), static_cast<int>(chunk.size()));
        if (result < 0)
            break;
        ++accepted;
    }
    EXPECT_EQ(result, -2);
    EXPECT_GE(accepted, 16);
    EXPECT_EQ(server->Send(stalledId, chunk.data(), 1), -1);

    // Bounded far beyond what an idle machine takes (a second or two): the
    // bytes are waited for, not a time.
    bool stalledClosed = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while ((!stalledClosed || received < 64u * 1024 * 1024) && std::chrono::steady_clock::now() < deadline) {
        received += ReadBytes(*reader, 1, 5).size();
        if (server->Wait(0) > 0) {
            auto event = server->TakeEvent();
            if (event && event->Type() == NET_EVENT_CLOSE) {
                EXPECT_EQ(event->ConnectionId(), stalledId);
                stalledClosed = true;
            }
        }
    }
    stop = true;
    readerSender.join();
    close(stalled);
    EXPECT_TRUE(stalledClosed);
    EXPECT_GE(received.load(), 64u * 1024 * 1024);
    EXPECT_EQ(readerFailures.load(), 0);
}

// A stalled peer fed at a live stream's pace is dropped by the set bound,
// bytes or time, whichever it passes; a peer that reads stays.
TEST_F(TcpServerTest, SlowReaderLimitsDropAStalledPeerByBytesOrByTime)
{
    struct Case {
        int maxBytes;
        int maxBehindMs;
        int minMs; // the drop comes no sooner
        int maxMs; // and no later
    };
    const Case cases[] = {{512 * 1024, 0, 0, 3000}, {64 * 1024 * 1024, 400, 400, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxBehindMs);
        server = TcpServer_Create();
        port = wardex_testing::FreeLoopbackPort();
        ASSERT_EQ(server->Listen("127.0.0.1", port), 0);
        server->SetSlowReaderLimits(c.maxBytes, c.maxBehindMs);
        auto reader = Connect();
        int readerId = AcceptedId();
        int stalled = nettest::RawConnect(port);
        ASSERT_GE(stalled, 0);
        int stalledId = AcceptedId();
        // A burst well past what the sockets hold, then a live pace.
        std::vector<char> chunk(64 * 1024, 'x');
        auto start = std::chrono::steady_clock::now();
        int result = 0;
        for (int i = 0; result >= 0 && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(c.maxMs);
             ++i) {
            result = server->Send(stalledId, chunk.data(), static_cast<int>(chunk.size()));
            if (i < 128)
                continue;
            ASSERT_EQ(server->Send(readerId, chunk.data(), static_cast<int>(chunk.size())), 64 * 1024);
            ReadBytes(*reader, 1, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(result, -2);
        EXPECT_GE(elapsed, std::chrono::milliseconds(c.minMs));
        bool closed = false;
        while (!closed) {
            auto event = NextEvent(*server);
            if (!event)
                break;
            closed = event->Type() == NET_EVENT_CLOSE && event->ConnectionId() == stalledId;
        }
        EXPECT_TRUE(closed);
        EXPECT_EQ(server->Send(readerId, "y", 1), 1);
        close(stalled);
    }
}

// Shared sends made inside a worker's pass: while the pass lasts, nothing
// goes out unless the queue passes the pass's write size, however far past
// the size at which a sender outside a pass writes; everything arrives
// whole and in order, a receive buffer too small for it included, whose
// rest the loop writes once the pass has ended.
TEST_F(TcpServerTest, SharedSendsOfAPassGoOutAtItsEndWholeAndInOrder)
{
    struct Case {
        const char* name;
        int packets;
        int receiveBuffer; // 0: the system's
        bool heldWhole;    // nothing is read before the pass ends
    };
    const Case cases[] = {{"below the sender's write size", 40, 0, true},
                          {"past the sender's write size, below the pass's", 400, 0, true},
                          {"past the pass's write size, into a small receive buffer", 3000, 4096, false}};
    class Pass : public ThreadLib::Thread {
    public:
        explicit Pass(std::function<void()> step) : m_step(std::move(step)) {}
        ~Pass() override { DestroyThread(); }
        void Repetition() override
        {
            m_step();
            SetExit(true);
        }

    private:
        std::function<void()> m_step;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server = TcpServer_Create();
        port = wardex_testing::FreeLoopbackPort();
        ASSERT_EQ(server->Listen("127.0.0.1", port), 0);
        int fd = wardex_testing::ConnectLoopback(port, c.receiveBuffer, 30);
        ASSERT_GE(fd, 0);
        int id = AcceptedId();
        std::string expected;
        std::atomic<int> failures{0};
        std::atomic<int> readInPass{-1};
        std::atomic<bool> ended{false};
        Pass pass([&] {
            for (int i = 0; i < c.packets; ++i) {
                std::vector<char> packet(1200, static_cast<char>('a' + i % 26));
                std::memcpy(packet.data(), &i, sizeof(i));
                expected.append(packet.data(), packet.size());
                auto shared = std::make_shared<const std::vector<char>>(std::move(packet));
                if (server->SendShared(id, shared) != 1200)
                    ++failures;
            }
            // Time the loop would need to write what it was asked for.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            int waiting = -1;
            ioctl(fd, FIONREAD, &waiting);
            readInPass = waiting;
            ended = true;
        });
        ASSERT_TRUE(pass.CreateThread(true, 0));
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!ended.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(ended.load());
        if (c.heldWhole) {
            EXPECT_EQ(readInPass.load(), 0);
        }
        std::string received;
        std::vector<char> buffer(1 << 16);
        while (received.size() < expected.size() && std::chrono::steady_clock::now() < deadline) {
            ssize_t got = recv(fd, buffer.data(), buffer.size(), 0);
            if (got <= 0)
                break;
            received.append(buffer.data(), static_cast<size_t>(got));
        }
        close(fd);
        EXPECT_EQ(failures.load(), 0);
        ASSERT_EQ(received.size(), expected.size());
        EXPECT_TRUE(received == expected);
    }
}

// A stream's passes fanned out to many connections: the writes of each pass
// are shared between the sending thread and the loop, pass after pass, and
// every connection still gets every packet, whole and in order.
TEST_F(TcpServerTest, PassesFannedOutToManyConnectionsArriveWholeAndInOrderOnEach)
{
    // Each pass holds enough for every connection for the loop to share it.
    constexpr int kConnections = 8;
    constexpr int kPasses = 20;
    constexpr int kPacketsPerPass = 12;
    class Passes : public ThreadLib::Thread {
    public:
        explicit Passes(std::function<bool()> step) : m_step(std::move(step)) {}
        ~Passes() override { DestroyThread(); }
        void Repetition() override
        {
            if (!m_step())
                SetExit(true);
        }

    private:
        std::function<bool()> m_step;
    };
    std::vector<int> fds;
    std::vector<int> ids;
    for (int c = 0; c < kConnections; ++c) {
        fds.push_back(wardex_testing::ConnectLoopback(port, 0, 30));
        ASSERT_GE(fds.back(), 0);
        ids.push_back(AcceptedId());
    }
    std::string expected;
    std::vector<SharedBytes> packets;
    for (int number = 0; number < kPasses * kPacketsPerPass; ++number) {
        std::vector<char> packet(11000 + number % 5 * 1000, static_cast<char>('a' + number % 26));
        std::memcpy(packet.data(), &number, sizeof(number));
        expected.append(packet.data(), packet.size());
        packets.push_back(std::make_shared<const std::vector<char>>(std::move(packet)));
    }
    std::atomic<int> failures{0};
    int pass = 0;
    Passes passes([&] {
        for (int i = 0; i < kPacketsPerPass; ++i) {
            const SharedBytes& packet = packets[static_cast<size_t>(pass * kPacketsPerPass + i)];
            for (int id : ids) {
                if (server->SendShared(id, packet) != static_cast<int>(packet->size()))
                    ++failures;
            }
        }
        return ++pass < kPasses;
    });
    ASSERT_TRUE(passes.CreateThread(true, 0));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<std::string> received(kConnections);
    std::vector<char> buffer(1 << 16);
    for (int c = 0; c < kConnections; ++c) {
        while (received[c].size() < expected.size() && std::chrono::steady_clock::now() < deadline) {
            pollfd readable{fds[c], POLLIN, 0};
            if (poll(&readable, 1, 100) != 1)
                continue;
            ssize_t got = recv(fds[c], buffer.data(), buffer.size(), 0);
            if (got <= 0)
                break;
            received[c].append(buffer.data(), static_cast<size_t>(got));
        }
    }
    passes.DestroyThread();
    EXPECT_EQ(failures.load(), 0);
    for (int c = 0; c < kConnections; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(received[c].size(), expected.size());
        EXPECT_TRUE(received[c] == expected);
        close(fds[c]);
    }
}

// A reader with a small receive buffer that starts reading late: the queue
// holds far more pieces than one gathered write takes, writes stop midway
// through pieces, and a close follows at once. Everything arrives, whole
// and in order, then the end.
TEST_F(TcpServerTest, QueuedSendsToASmallReceiveBufferArriveWholeInOrderThroughAClose)
{
    int fd = wardex_testing::ConnectLoopback(port, 4096);
    ASSERT_GE(fd, 0);
    int id = AcceptedId();

    // Small packets (as a live stream's), with a few large ones among them,
    // some sent as shared bytes; each carries its number.
    std::string expected;
    for (int i = 0; i < 4000; ++i) {
        size_t size = i % 500 == 7 ? 100000 : 8 + static_cast<size_t>((i * 733) % 1500);
        std::string packet(size, static_cast<char>('a' + i % 26));
        std::memcpy(&packet[0], &i, sizeof(i));
        if (i % 3 == 0) {
            auto shared = std::make_shared<const std::vector<char>>(packet.begin(), packet.end());
            ASSERT_EQ(server->SendShared(id, shared), static_cast<int>(size));
        } else {
            ASSERT_EQ(server->Send(id, packet.data(), static_cast<int>(size)), static_cast<int>(size));
        }
        expected += packet;
    }
    ASSERT_EQ(server->Close(id), 0);

    std::string received;
    std::vector<char> buffer(1 << 16);
    bool ended = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        ssize_t got = recv(fd, buffer.data(), buffer.size(), 0);
        ended = got <= 0;
        if (got > 0)
            received.append(buffer.data(), static_cast<size_t>(got));
    }
    close(fd);
    EXPECT_TRUE(ended);
    ASSERT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
}

// Bytes shared by a reader and a stalled peer: the drop of the stalled one
// leaves the reader's copy whole, and the last holder frees them.
TEST_F(TcpServerTest, SharedBytesOutliveADroppedPeerAndAreFreedByTheLast)
{
    server->SetSlowReaderLimits(1024 * 1024, 0);
    int reader = nettest::RawConnect(port);
    ASSERT_GE(reader, 0);
    int readerId = AcceptedId();
    int stalled = nettest::RawConnect(port);
    ASSERT_GE(stalled, 0);
    int stalledId = AcceptedId();

    std::vector<char> bytes(256 * 1024);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 131 / 7);
    auto shared = std::make_shared<const std::vector<char>>(bytes);
    std::weak_ptr<const std::vector<char>> watch = shared;
    std::string received;
    std::vector<char> buffer(1 << 16);
    auto readUpTo = [&](size_t total) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (received.size() < total && std::chrono::steady_clock::now() < deadline) {
            ssize_t got = recv(reader, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (got > 0)
                received.append(buffer.data(), static_cast<size_t>(got));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    // The reader keeps up; the stalled peer's queue passes its bound.
    int sends = 0;
    int result = 0;
    while (result >= 0 && sends < 200) {
        result = server->SendShared(stalledId, shared);
        ASSERT_EQ(server->SendShared(readerId, shared), static_cast<int>(bytes.size()));
        ++sends;
        readUpTo(bytes.size() * static_cast<size_t>(sends));
    }
    ASSERT_EQ(result, -2);
    shared.reset();
    ASSERT_EQ(received.size(), bytes.size() * static_cast<size_t>(sends));
    for (int i = 0; i < sends; ++i)
        ASSERT_EQ(0, std::memcmp(received.data() + bytes.size() * static_cast<size_t>(i), bytes.data(), bytes.size()))
            << "copy " << i;
    bool closed = false;
    while (!closed) {
        auto event = NextEvent(*server);
        if (!event)
            break;
        closed = event->Type() == NET_EVENT_CLOSE && event->ConnectionId() == stalledId;
    }
    EXPECT_TRUE(closed);
    // The reader's last piece is let go just after its write.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!watch.expired() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(watch.expired());
    close(reader);
    close(stalled);
}

// A reader that takes its stream slowly but steadily, under limits that
// drop it at once when sent to as to a live viewer: paced sends wait for it
// and everything arrives whole and in order.
TEST_F(TcpServerTest, PacedSendsWaitForASlowReaderThatPlainSendsDrop)
{
    for (bool paced : {true, false}) {
        SCOPED_TRACE(paced ? "paced" : "plain");
        server = TcpServer_Create();
        port = wardex_testing::FreeLoopbackPort();
        ASSERT_EQ(server->Listen("127.0.0.1", port), 0);
        server->SetSlowReaderLimits(512 * 1024, 2000);
        int fd = wardex_testing::ConnectLoopback(port, 4096, 60);
        ASSERT_GE(fd, 0);
        int id = AcceptedId();

        // 12 MiB in numbered 96 KiB packets, far past the byte bound.
        constexpr int kPackets = 128;
        std::vector<char> packet(96 * 1024);
        std::atomic<int> failed{0};
        std::atomic<bool> sending{true};
        std::thread sender([&] {
            std::vector<char> numbered = packet;
            for (int i = 0; i < kPackets && failed.load() == 0; ++i) {
                std::memset(numbered.data(), 'a' + i % 26, numbered.size());
                std::memcpy(numbered.data(), &i, sizeof(i));
                int length = static_cast<int>(numbered.size());
                int result = paced ? server->SendPaced(id, numbered.data(), length)
                                   : server->Send(id, numbered.data(), length);
                if (result != length)
                    failed = result;
            }
            sending = false;
        });
        // The reader takes 16 KiB at a time with a pause between: about
        // 8 MB/s, far slower than the sender.
        std::string received;
        std::vector<char> buffer(16 * 1024);
        const size_t total = packet.size() * kPackets;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (received.size() < total && std::chrono::steady_clock::now() < deadline) {
            ssize_t got = recv(fd, buffer.data(), buffer.size(), 0);
            if (got <= 0)
                break;
            received.append(buffer.data(), static_cast<size_t>(got));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        sender.join();
        close(fd);
        if (!paced) {
            EXPECT_EQ(failed.load(), -2);
            EXPECT_LT(received.size(), total);
            continue;
        }
        EXPECT_EQ(failed.load(), 0);
        ASSERT_EQ(received.size(), total);
        for (int i = 0; i < kPackets; ++i) {
            int number = -1;
            std::memcpy(&number, received.data() + packet.size() * static_cast<size_t>(i), sizeof(number));
            ASSERT_EQ(number, i);
            ASSERT_EQ(received[packet.size() * static_cast<size_t>(i + 1) - 1], static_cast<char>('a' + i % 26));
        }
    }
}

// A paced send waiting for a reader that stopped ends: by the drop once the
// reader has taken nothing for the set time, or at once by a close without
// a time bound. Other connections go on meanwhile.
TEST_F(TcpServerTest, APacedSendWaitingForAStalledReaderEndsAtItsDropOrItsClose)
{
    struct Case {
        int maxBehindMs;
        bool close;
        int result;
    };
    const Case cases[] = {{400, false, -2}, {0, true, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxBehindMs);
        server = TcpServer_Create();
        port = wardex_testing::FreeLoopbackPort();
        ASSERT_EQ(server->Listen("127.0.0.1", port), 0);
        server->SetSlowReaderLimits(64 * 1024, c.maxBehindMs);
        int stalled = nettest::RawConnect(port);
        ASSERT_GE(stalled, 0);
        int stalledId = AcceptedId();
        auto reader = Connect();
        int readerId = AcceptedId();
        std::vector<char> chunk(64 * 1024, 'x');
        std::atomic<int> sends{0};
        std::atomic<int> result{0};
        auto start = std::chrono::steady_clock::now();
        std::thread sender([&] {
            int last = 0;
            while (last >= 0) {
                last = server->SendPaced(stalledId, chunk.data(), static_cast<int>(chunk.size()));
                ++sends;
            }
            result = last;
        });
        // Past the paced bound: the sender is held, or about to be.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (sends.load() < 32 && result.load() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(server->Send(readerId, "y", 1), 1);
        EXPECT_EQ(ReadBytes(*reader, 1), "y");
        if (c.close)
            server->Close(stalledId);
        sender.join();
        EXPECT_EQ(result.load(), c.result);
        if (!c.close)
            EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(c.maxBehindMs));
        close(stalled);
    }
}

TEST_F(TcpServerTest, StopKeepsConnectionsAndTheNextListenReadsThemAgain)
{
    auto client = Connect();
    int id = AcceptedId();
    server->Stop();
    EXPECT_FALSE(server->IsListening());

    // Sending still works while stopped; input waits.
    ASSERT_EQ(server->Send(id, "out", 3), 3);
    EXPECT_EQ(ReadBytes(*client, 3), "out");
    ASSERT_EQ(client->Send("in", 2), 2);
    EXPECT_FALSE(NextEvent(*server, 300));
    auto refused = TcpClient_Create();
    EXPECT_NE(refused->Connect("127.0.0.1", port, 500), 0);

    int newPort = wardex_testing::FreeLoopbackPort();
    ASSERT_EQ(server->Listen("127.0.0.1", newPort), 0);
    auto event = NextEvent(*server);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->Type(), NET_EVENT_DATA);
    EXPECT_EQ(event->ConnectionId(), id);
    EXPECT_EQ(std::string(event->Data(), static_cast<size_t>(event->DataLength())), "in");
}

TEST_F(TcpServerTest, ListenOnATakenPortFails)
{
    auto other = TcpServer_Create();
    EXPECT_LT(other->Listen("127.0.0.1", port), 0);
    EXPECT_FALSE(other->IsListening());
    EXPECT_LT(other->Listen("not an address", port), 0);
}

} // namespace
