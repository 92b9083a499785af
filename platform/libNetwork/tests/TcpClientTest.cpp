#include "NetTestSupport.h"

#include <LoopbackPort.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace libnetwork;
using nettest::NextEvent;

namespace {

// A plain listener on a free loopback port; -1 when it could not be made.
int ListenOnLoopback(int backlog, int* port)
{
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener, backlog) != 0) {
        if (listener >= 0)
            close(listener);
        return -1;
    }
    socklen_t length = sizeof(address);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return listener;
}

TEST(TcpClient, ConnectToAFullBacklogTimesOut)
{
    // A listener that never accepts, with its queue filled by plain connects.
    int port = 0;
    int listener = ListenOnLoopback(0, &port);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        fillers.push_back(fd);
    }

    auto client = TcpClient_Create();
    auto start = std::chrono::steady_clock::now();
    EXPECT_LT(client->Connect("127.0.0.1", port, 400), 0);
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(350));
    EXPECT_LT(elapsed, std::chrono::seconds(3));
    EXPECT_FALSE(client->IsConnected());
    EXPECT_EQ(client->Send("x", 1), -1);

    for (int fd : fillers)
        close(fd);
    close(listener);
}

TEST(TcpClient, ReportsThePeerCloseOnceAndRefusesSendsAfterIt)
{
    auto server = TcpServer_Create();
    int port = wardex_testing::FreeLoopbackPort();
    ASSERT_EQ(server->Listen("127.0.0.1", port), 0);
    auto client = TcpClient_Create();
    EXPECT_LT(client->Connect("127.0.0.1", wardex_testing::FreeLoopbackPort(), 1000), 0);
    ASSERT_EQ(client->Connect("localhost", port), 0);
    auto accepted = NextEvent(*server);
    ASSERT_TRUE(accepted);

    ASSERT_EQ(server->Send(accepted->ConnectionId(), "hello", 5), 5);
    server->Close(accepted->ConnectionId());
    auto data = NextEvent(*client);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->Type(), NET_EVENT_DATA);
    EXPECT_EQ(std::string(data->Data(), 5), "hello");
    auto closed = NextEvent(*client);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->Type(), NET_EVENT_CLOSE);
    EXPECT_FALSE(NextEvent(*client, 200));
    EXPECT_FALSE(client->IsConnected());
    EXPECT_EQ(client->Send("x", 1), -1);
}

// True when the peer of fd has closed within ms: recv gives 0 or an error,
// or a send fails. Bytes still arriving are read and dropped.
bool PeerClosedWithin(int fd, int ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    char sink[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, 20) <= 0)
            continue;
        ssize_t got = recv(fd, sink, sizeof(sink), MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
            return true;
    }
    return false;
}

TEST(TcpClient, DisconnectClosesTheSocketWhileBytesKeepArriving)
{
    int port = 0;
    int listener = ListenOnLoopback(4, &port);
    ASSERT_GE(listener, 0);

    // A live stream arriving during the disconnect leaves read callbacks
    // pending in the client's loop; the socket must close all the same. In
    // owner-read mode the owner's own descriptor of it must close as well.
    for (int round = 0; round < 60; ++round) {
        auto client = TcpClient_Create();
        client->SetOwnerReads(round % 2 == 1);
        ASSERT_EQ(client->Connect("127.0.0.1", port), 0);
        int peer = accept(listener, nullptr, nullptr);
        ASSERT_GE(peer, 0);
        std::atomic<bool> streaming{true};
        std::thread sender([&] {
            std::vector<char> frame(1200, 'f');
            while (streaming.load())
                if (send(peer, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN)
                    return;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 5));
        client->Send("bye", 3);
        client->Disconnect();
        EXPECT_FALSE(client->IsConnected());
        streaming.store(false);
        sender.join();
        ASSERT_TRUE(PeerClosedWithin(peer, 2000)) << "round " << round;
        close(peer);
    }
    close(listener);
}

TEST(TcpClient, LongStreamArrivesWholeAndInOrderWithEventsHandedBackOrNot)
{
    int port = 0;
    int listener = ListenOnLoopback(4, &port);
    ASSERT_GE(listener, 0);

    // Many read blocks' worth, not a multiple of any block size.
    std::string sent(6 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<char>(i % 251);
    auto client = TcpClient_Create();
    ASSERT_EQ(client->Connect("127.0.0.1", port), 0);
    int peer = accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    std::thread sender([&] {
        size_t at = 0;
        while (at < sent.size()) {
            ssize_t n = send(peer, sent.data() + at, std::min<size_t>(100000, sent.size() - at), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            at += static_cast<size_t>(n);
        }
        close(peer);
    });

    std::string received;
    int closes = 0;
    int events = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (closes == 0 && std::chrono::steady_clock::now() < deadline) {
        if (client->Wait(20) <= 0)
            continue;
        auto event = client->TakeEvent();
        if (!event)
            continue;
        if (event->Type() == NET_EVENT_CLOSE)
            ++closes;
        if (event->Type() == NET_EVENT_DATA)
            received.append(event->Data(), static_cast<size_t>(event->DataLength()));
        // Every other event goes back for reuse, the close event too.
        if (++events % 2 == 0)
            client->Recycle(std::move(event));
    }
    sender.join();
    client->Recycle(nullptr);
    EXPECT_EQ(closes, 1);
    ASSERT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent);
    EXPECT_FALSE(NextEvent(*client, 100));
    close(listener);
}

TEST(TcpClient, OwnerReadsTakeTheWholeStreamThenOneClose)
{
    int port = 0;
    int listener = ListenOnLoopback(4, &port);
    ASSERT_GE(listener, 0);

    std::string sent(3 * 1024 * 1024 + 5, '\0');
    for (size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<char>(i % 253);
    auto client = TcpClient_Create();
    client->SetOwnerReads(true);
    ASSERT_EQ(client->Connect("127.0.0.1", port), 0);
    int peer = accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    // Sends still go out in owner-read mode.
    ASSERT_EQ(client->Send("ping", 4), 4);
    char greeting[4] = {};
    ASSERT_EQ(recv(peer, greeting, sizeof(greeting), MSG_WAITALL), 4);
    std::thread sender([&] {
        size_t at = 0;
        while (at < sent.size()) {
            ssize_t n = send(peer, sent.data() + at, std::min<size_t>(70000, sent.size() - at), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            at += static_cast<size_t>(n);
        }
        close(peer);
    });

    // Reads of varying sizes, none of them a divisor of the stream's.
    const int sizes[] = {1, 4096, 65536, 333333};
    std::vector<char> buffer(333333);
    std::string received;
    int closes = 0;
    int dataEvents = 0;
    bool ended = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int i = 0; closes == 0 && std::chrono::steady_clock::now() < deadline; ++i) {
        if (client->Wait(20) <= 0)
            continue;
        if (auto event = client->TakeEvent()) {
            closes += event->Type() == NET_EVENT_CLOSE;
            dataEvents += event->Type() == NET_EVENT_DATA;
            // The close comes only once every byte was read.
            EXPECT_TRUE(ended);
            continue;
        }
        int got = client->Read(buffer.data(), sizes[i % 4]);
        if (got > 0)
            received.append(buffer.data(), static_cast<size_t>(got));
        ended = ended || got < 0;
    }
    sender.join();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(dataEvents, 0);
    ASSERT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent);
    EXPECT_EQ(client->Read(buffer.data(), 10), -1);
    EXPECT_FALSE(NextEvent(*client, 100));
    EXPECT_FALSE(client->IsConnected());
    close(listener);
}

} // namespace

// A loop that looks for work between reads (Wait(0)) keeps its core: a look
// that slept, even briefly, would hand the core to any other busy thread
// at every look.
TEST(TcpClient, LookingWithoutWaitingNeverSleeps)
{
    int port = 0;
    int listener = ListenOnLoopback(4, &port);
    ASSERT_GE(listener, 0);
    for (bool ownerReads : {false, true}) {
        SCOPED_TRACE(ownerReads ? "owner reads" : "events");
        auto client = TcpClient_Create();
        client->SetOwnerReads(ownerReads);
        ASSERT_EQ(client->Connect("127.0.0.1", port), 0);
        int peer = accept(listener, nullptr, nullptr);
        ASSERT_GE(peer, 0);
        constexpr int kLooks = 2000;
        rusage before{};
        getrusage(RUSAGE_THREAD, &before);
        int ready = 0;
        for (int i = 0; i < kLooks; ++i)
            ready += client->Wait(0);
        rusage after{};
        getrusage(RUSAGE_THREAD, &after);
        EXPECT_EQ(ready, 0);
        // A few for page faults or a signal; one per look is the fault.
        EXPECT_LT(after.ru_nvcsw - before.ru_nvcsw, kLooks / 20);
        close(peer);
    }
    close(listener);
}
