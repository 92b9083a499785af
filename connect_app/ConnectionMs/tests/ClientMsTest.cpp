// Connections against a loopback echo listener (kind 0) and a listening
// transport port (kind 1).
#include <arpa/inet.h>
#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <event2/listener.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DebugMs.h"
#include "UdpRelay.h"
#include "ground_call.h"
#include "asyn_connect_ms.h"

namespace {

using namespace std::chrono_literals;


// Guards g_log, which the debug hook may append to from different ground threads while a test
// searches it. The text is not cleared between tests.
std::mutex g_logMutex;
std::string g_log;
void captureLog(const char* text, void*)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_log += text;
}

// Echoes every byte back; with flood set, also keeps sending 1 KB every millisecond.
struct EchoServer {
    GroundMs* ground = nullptr;
    struct evconnlistener* listener = nullptr;
    uint16_t port = 0;
    std::atomic<bool> flood{false};
    // Accepting, dropping, flooding and stopping all touch this list on the echo ground's thread,
    // so it needs no lock. flood is atomic because the test thread sets it.
    std::vector<struct bufferevent*> peers;
    struct event* floodTimer = nullptr;

    // Moves the whole input buffer into the output, so the bytes go back in the order they came,
    // however they were split on arrival.
    static void onRead(struct bufferevent* bev, void*) { bufferevent_write_buffer(bev, bufferevent_get_input(bev)); }

    // A closed peer's slot is set to null rather than erased. onFlood and stop skip null slots, so
    // a freed bufferevent is neither written to nor freed a second time.
    static void onEvent(struct bufferevent* bev, short what, void* ctx)
    {
        if (what & (BEV_EVENT_EOF | BEV_EVENT_ERROR)) {
            EchoServer* self = static_cast<EchoServer*>(ctx);
            for (auto& p : self->peers)
                if (p == bev)
                    p = nullptr;
            bufferevent_free(bev);
        }
    }

    static void onAccept(struct evconnlistener*, evutil_socket_t fd, struct sockaddr*, int, void* ctx)
    {
        EchoServer* self = static_cast<EchoServer*>(ctx);
        // BEV_OPT_CLOSE_ON_FREE hands the accepted descriptor to the bufferevent, so freeing the
        // peer also closes it.
        struct bufferevent* bev =
            bufferevent_socket_new(evconnlistener_get_base(self->listener), fd, BEV_OPT_CLOSE_ON_FREE);
        bufferevent_setcb(bev, onRead, nullptr, onEvent, self);
        bufferevent_enable(bev, EV_READ | EV_WRITE);
        self->peers.push_back(bev);
    }

    static void onFlood(evutil_socket_t, short, void* ctx)
    {
        EchoServer* self = static_cast<EchoServer*>(ctx);
        // The timer ticks from start on, and the flag is looked at on each tick, so a test can
        // switch flooding on at any moment, before or after peers connect.
        if (!self->flood)
            return;
        char data[1024];
        memset(data, 'f', sizeof data);
        for (auto* p : self->peers)
            if (p != nullptr)
                bufferevent_write(p, data, sizeof data);
    }

    void start()
    {
        ground = GroundMsInit("echo", nullptr, nullptr);
        // Runs as a waited-for step on the echo ground, so port is filled in before start returns
        // and listener is set before the loop can deliver a connection to onAccept.
        GroundMsCall(ground, [&] {
            struct sockaddr_in a;
            memset(&a, 0, sizeof a);
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            listener = evconnlistener_new_bind(GroundMsGetBase(ground), onAccept, this,
                                               LEV_OPT_CLOSE_ON_FREE | LEV_OPT_REUSEABLE, 16,
                                               reinterpret_cast<struct sockaddr*>(&a), sizeof a);
            // The address was bound with port 0, which lets the kernel pick a free port;
            // getsockname reads back the one it chose.
            socklen_t len = sizeof a;
            getsockname(evconnlistener_get_fd(listener), reinterpret_cast<struct sockaddr*>(&a), &len);
            port = ntohs(a.sin_port);
            floodTimer = event_new(GroundMsGetBase(ground), -1, EV_PERSIST, onFlood, this);
            // 0 seconds and 1000 microseconds, that is one tick per millisecond.
            struct timeval ms = {0, 1000};
            event_add(floodTimer, &ms);
        });
    }

    void stop()
    {
        // The timer, peers and listener belong to the ground's event base, so they are released on
        // its thread before GroundMsDestroy frees that base.
        GroundMsCall(ground, [&] {
            event_free(floodTimer);
            for (auto* p : peers)
                if (p != nullptr)
                    bufferevent_free(p);
            evconnlistener_free(listener);
        });
        GroundMsDestroy(ground, nullptr);
    }
};

// Record of what the connection callbacks saw. They run on the client's ground while the test
// waits on its own thread, so events, bufferedAtRead and got are guarded by mutex and the counters
// are atomic.
struct Seen {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> events;
    std::vector<size_t> bufferedAtRead;
    std::string got;
    // Bytes asked for per read callback. It must not exceed the 4096-byte buffer in readChunk.
    size_t chunk = 12;
    // Set once ClientMsFree has returned; a read or event callback that starts later counts itself
    // in afterFree.
    std::atomic<bool> freed{false};
    std::atomic<int> afterFree{0};
    std::atomic<int> callbacks{0};

    // The condition is evaluated with mutex held, so it may read the vectors and got directly but
    // must not lock mutex itself. The result is false if the condition still fails when the limit
    // runs out.
    bool waitFor(std::function<bool()> done, std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, limit, done);
    }
};

void readChunk(ClientMs* c, void* user)
{
    Seen* s = static_cast<Seen*>(user);
    if (s->freed)
        s->afterFree++;
    s->callbacks++;
    // Measured before the read, so the list shows how much was waiting at the start of each
    // callback.
    size_t buffered = evbuffer_get_length(ClientMsGetInput(c));
    char buf[4096];
    // One read per callback, leaving any remainder in the input. The low mark test depends on this
    // to see whether the callback fires again for the rest.
    int n = ClientMsRead(c, buf, s->chunk);
    std::lock_guard<std::mutex> lock(s->mutex);
    s->bufferedAtRead.push_back(buffered);
    s->got.append(buf, static_cast<size_t>(n > 0 ? n : 0));
    s->changed.notify_all();
}

void noteEvent(ClientMs*, short what, void* user)
{
    Seen* s = static_cast<Seen*>(user);
    if (s->freed)
        s->afterFree++;
    std::lock_guard<std::mutex> lock(s->mutex);
    s->events.push_back(what);
    s->changed.notify_all();
}

void noteWrite(ClientMs*, void* user)
{
    Seen* s = static_cast<Seen*>(user);
    std::lock_guard<std::mutex> lock(s->mutex);
    // Write callbacks share the event list under the marker -1, which cannot be confused with the
    // positive event bits.
    s->events.push_back(-1);
    s->changed.notify_all();
}

class Connections : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook goes in before the grounds start, so their start messages are captured too.
        MsDebugSetHook(captureLog, nullptr);
        ground = GroundMsInit("client", nullptr, nullptr);
        echo.start();
    }
    void TearDown() override
    {
        // The echo side goes first, then the transport if it was started, and the client ground
        // after both. The hook is removed last because grounds still log while they shut down.
        echo.stop();
        if (SctUnitedIsStarted())
            SctCleanup();
        GroundMsDestroy(ground, nullptr);
        MsDebugSetHook(nullptr, nullptr);
    }

    // Opens a TCP connection to the echo server and returns after the first event, which may also
    // be a failure, so a caller that cares must check events[0]. seen is handed to the callbacks
    // by address and has to outlive the connection. EXPECT is used because ASSERT cannot appear in
    // a function that returns a value.
    ClientMs* connected(Seen& seen)
    {
        ClientMs* c = ClientMsNew(ground, -1, CLIENT_MS_TCP);
        ClientMsSetCb(c, readChunk, nullptr, noteEvent, &seen);
        EXPECT_EQ(ClientMsConnect(c, "127.0.0.1", echo.port), 0);
        EXPECT_TRUE(seen.waitFor([&] { return !seen.events.empty(); }, 3000ms));
        return c;
    }

    GroundMs* ground = nullptr;
    EchoServer echo;
};

TEST_F(Connections, NothingIsDeliveredUntilTheLowMarkIsLoweredThenRecordsRefire)
{
    Seen seen;
    ClientMs* c = connected(seen);
    ASSERT_EQ(seen.events[0], BEV_EVENT_CONNECTED);
    std::string hundred(100, 'x');
    for (int i = 0; i < 100; ++i)
        hundred[i] = static_cast<char>('a' + i % 26);
    ASSERT_EQ(ClientMsWrite(c, hundred.data(), hundred.size()), 0);
    // Time for the echo to come back. The bytes arrive, but no read callback may have run yet.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(seen.callbacks, 0);
    size_t buffered = 0;
    // The length is read in a step on the connection's ground, the thread that also fills this
    // buffer.
    GroundMsCall(ground, [&] { buffered = evbuffer_get_length(ClientMsGetInput(c)); });
    EXPECT_EQ(buffered, 100u);
    // With the low mark at 12, the 100 buffered bytes must be delivered without new data arriving.
    // Eight callbacks take 12 bytes each, seeing 100, 88 and so on down to 16; the 4 bytes left
    // are below the mark and stay put, hence 96 bytes in got.
    ClientMsSetWaterMark(c, EV_READ, 12, 16384);
    ASSERT_TRUE(seen.waitFor([&] { return seen.got.size() >= 96; }, 2000ms));
    std::this_thread::sleep_for(100ms);
    std::lock_guard<std::mutex> lock(seen.mutex);
    EXPECT_EQ(seen.bufferedAtRead, (std::vector<size_t>{100, 88, 76, 64, 52, 40, 28, 16}));
    EXPECT_EQ(seen.got, hundred.substr(0, 96));
    ClientMsFree(c);
}

TEST_F(Connections, WriteCallbackStaysSilentWhileTheWriteLowMarkIsZero)
{
    Seen seen;
    ClientMs* c = ClientMsNew(ground, -1, CLIENT_MS_TCP);
    ClientMsSetCb(c, readChunk, noteWrite, noteEvent, &seen);
    ASSERT_EQ(ClientMsConnect(c, "127.0.0.1", echo.port), 0);
    ASSERT_TRUE(seen.waitFor([&] { return !seen.events.empty(); }, 3000ms));
    ClientMsWrite(c, "hello", 5);
    std::this_thread::sleep_for(100ms);
    {
        std::lock_guard<std::mutex> lock(seen.mutex);
        EXPECT_EQ(seen.events, std::vector<int>{BEV_EVENT_CONNECTED});
    }
    // From a write low mark of 1 on, the next write has to produce a second entry in events, the
    // -1 from noteWrite.
    ClientMsSetWaterMark(c, EV_WRITE, 1, 16384);
    ClientMsWrite(c, "again", 5);
    EXPECT_TRUE(seen.waitFor([&] { return seen.events.size() >= 2; }, 2000ms));
    ClientMsFree(c);
}

TEST_F(Connections, RefusedConnectIsAnErrorEvent)
{
    struct sockaddr_in a;
    close(testing_support::UdpRelay::openLoopback(&a, SOCK_STREAM));  // nobody listens on this port now
    Seen seen;
    ClientMs* c = ClientMsNew(ground, -1, CLIENT_MS_TCP);
    ClientMsSetCb(c, readChunk, nullptr, noteEvent, &seen);
    ClientMsConnect(c, "127.0.0.1", ntohs(a.sin_port));
    ASSERT_TRUE(seen.waitFor([&] { return !seen.events.empty(); }, 3000ms));
    // Tests the bit rather than the whole value, since an error event may carry further bits.
    EXPECT_TRUE(seen.events[0] & BEV_EVENT_ERROR);
    ClientMsFree(c);
}

TEST_F(Connections, TimeOutsNeedCallbacksFirst)
{
    ClientMs* c = ClientMsNew(ground, -1, CLIENT_MS_TCP);
    struct timeval tv = {0, 200000};
    // Before ClientMsSetCb the call is refused with -1; the same call returns 0 further down, once
    // callbacks are set and the connection is up.
    EXPECT_EQ(ClientMsSetTimeouts(c, &tv, nullptr), -1);
    Seen seen;
    ClientMsSetCb(c, readChunk, nullptr, noteEvent, &seen);
    ASSERT_EQ(ClientMsConnect(c, "127.0.0.1", echo.port), 0);
    ASSERT_TRUE(seen.waitFor([&] { return !seen.events.empty(); }, 3000ms));
    EXPECT_EQ(ClientMsSetTimeouts(c, &tv, nullptr), 0);
    // The client sends nothing, so the echo stays silent and the 200 ms read timeout arrives as
    // the second event.
    ASSERT_TRUE(seen.waitFor([&] { return seen.events.size() >= 2; }, 2000ms));
    EXPECT_EQ(seen.events[1], BEV_EVENT_TIMEOUT | BEV_EVENT_READING);
    ClientMsFree(c);
}

TEST_F(Connections, NumericAddressesForEachFamily)
{
    struct Case {
        const char* host;
        int family;
        int result;
        const char* text;
    } cases[] = {
        {"10.0.0.1", 30, 0, "[64:ff9b::a00:1]:554"},
        {"10.0.0.1", AF_INET6, 0, "[64:ff9b::a00:1]:554"},
        {"192.168.1.200", 30, 0, "[64:ff9b::c0a8:1c8]:554"},
        {"2001:db8::1", 30, 0, "[2001:db8::1]:554"},
        {"10.0.0.1", AF_INET, 0, "10.0.0.1:554"},
        {"2001:db8::1", AF_INET, -1, ""},
        {"camera.example", 30, -1, ""},
        {"", 30, -1, ""},
    };
    for (const Case& k : cases) {
        struct sockaddr_storage address;
        int length = 0;
        char text[128] = "";
        EXPECT_EQ(ClientMsNumericAddress(k.host, 554, k.family, &address, &length, text, sizeof text), k.result)
            << k.host;
        if (k.result == 0) {
            EXPECT_STREQ(text, k.text);
            EXPECT_EQ(address.ss_family, k.family == AF_INET ? AF_INET : AF_INET6);
        }
    }
}

TEST_F(Connections, ConnectV6OnLoopbackAndItsRefusals)
{
    Seen seen;
    ClientMs* c = ClientMsNew(ground, -1, CLIENT_MS_TCP);
    ClientMsSetCb(c, readChunk, nullptr, noteEvent, &seen);
    // Both refusals, a host name and an IPv6 address with AF_INET, must leave the connection
    // usable, because the next call connects the same object.
    EXPECT_EQ(ClientMsConnectV6(c, "camera.example", echo.port, 30, nullptr), -1);
    EXPECT_EQ(ClientMsConnectV6(c, "::1", echo.port, AF_INET, nullptr), -1);
    ASSERT_EQ(ClientMsConnectV6(c, "127.0.0.1", echo.port, AF_INET, nullptr), 0);
    ASSERT_TRUE(seen.waitFor([&] { return !seen.events.empty(); }, 3000ms));
    EXPECT_EQ(seen.events[0], BEV_EVENT_CONNECTED);
    // A second connect on the same connection is refused.
    EXPECT_EQ(ClientMsConnectV6(c, "127.0.0.1", echo.port, AF_INET, nullptr), -1);
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        EXPECT_NE(g_log.find("ClientMsConnectV6:"), std::string::npos);
        EXPECT_NE(g_log.find(": 127.0.0.1:"), std::string::npos);
    }
    ClientMsFree(c);
}

// Flooding keeps read callbacks coming while a third thread, neither the test's nor the ground's,
// frees the connection. Twenty rounds vary the moment at which the two meet.
TEST_F(Connections, NoCallbackAfterFreeFromAnotherThread)
{
    echo.flood = true;
    for (int round = 0; round < 20; ++round) {
        Seen seen;
        seen.chunk = 4096;
        ClientMs* c = connected(seen);
        ClientMsSetWaterMark(c, EV_READ, 1, 16384);
        ClientMsWrite(c, "go", 2);
        // Waits until data is really flowing before the free; the result is not checked, as the
        // round is valid either way.
        seen.waitFor([&] { return seen.got.size() > 2048; }, 2000ms);
        std::thread other([&] {
            ClientMsFree(c);
            seen.freed = true;
        });
        other.join();
        // Leaves about twenty flood ticks for a late callback to show up, while seen is still
        // alive to count it.
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(seen.afterFree, 0) << round;
    }
}

struct Acceptor {
    std::mutex mutex;
    SctSocket* socket = nullptr;
};

void echoSct(SctSocket* s, void*)
{
    char buf[4096];
    int n;
    // Reads until nothing is left, so one callback echoes everything that is waiting, in pieces of
    // up to 4096 bytes.
    while ((n = SctRead(s, buf, sizeof buf)) > 0)
        SctWrite(s, buf, static_cast<size_t>(n));
}

void onSctEvent(SctSocket*, short, void*) {}

void acceptSct(SctPort*, SctSocket* s, void* user)
{
    Acceptor* a = static_cast<Acceptor*>(user);
    // The callbacks are attached inside the accept callback, before the new socket is handed on.
    SctClientSetCb(s, echoSct, nullptr, onSctEvent, nullptr);
    std::lock_guard<std::mutex> lock(a->mutex);
    a->socket = s;
}

TEST_F(Connections, KindOneRunsOverTheTransport)
{
    // The server side runs on a ground of its own, so client and server progress on separate
    // threads.
    GroundMs* serverGround = GroundMsInit("udt-server", nullptr, nullptr);
    struct sockaddr_in a;
    int serverUdp = testing_support::UdpRelay::openLoopback(&a);
    Acceptor acceptor;
    ASSERT_NE(SctServerOpen(serverGround, serverUdp, acceptSct, &acceptor), nullptr);

    int clientUdp = socket(AF_INET, SOCK_DGRAM, 0);
    Seen seen;
    seen.chunk = 4096;
    ClientMs* c = ClientMsNew(ground, clientUdp, CLIENT_MS_SCT);
    ASSERT_NE(c, nullptr);
    // A connection of this kind reports no descriptor and refuses timeouts, unlike the TCP kind.
    EXPECT_EQ(ClientMsGetfd(c), -1);
    struct timeval tv = {1, 0};
    EXPECT_EQ(ClientMsSetTimeouts(c, &tv, &tv), -1);
    ClientMsSetCb(c, readChunk, nullptr, noteEvent, &seen);
    ASSERT_EQ(ClientMsConnect(c, "127.0.0.1", ntohs(a.sin_port)), 0);
    ASSERT_TRUE(seen.waitFor([&] { return !seen.events.empty(); }, 3000ms));
    EXPECT_EQ(seen.events[0], SCT_EVENT_CONNECTED);
    std::string message(50000, 'm');
    // Since 7 is odd, the low byte of i * 7 goes through 256 different values before repeating, so
    // a lost or swapped piece shows up in the comparison; index 37, for example, gives 259, stored
    // as 3.
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<char>(i * 7);
    ASSERT_EQ(ClientMsWrite(c, message.data(), message.size()), 0);
    // At up to 4096 bytes per callback, the 50000 bytes need at least 13 callbacks.
    ASSERT_TRUE(seen.waitFor([&] { return seen.got.size() >= message.size(); }, 5000ms));
    EXPECT_EQ(seen.got, message);
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        EXPECT_NE(g_log.find("ClientMsSctEvent:"), std::string::npos);
    }
    // Freed from another thread while the echo still flows: no callback after.
    ClientMsWrite(c, message.data(), message.size());
    std::thread other([&] {
        ClientMsFree(c);
        seen.freed = true;
    });
    other.join();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(seen.afterFree, 0);
    // The transport is shut down before the server ground is destroyed and before the test closes
    // the two UDP descriptors it opened.
    SctCleanup();
    GroundMsDestroy(serverGround, nullptr);
    // The transport may have released the client's port on its ground
    // meanwhile; a step there orders that before the socket's close.
    GroundMsCall(ground, [] {});
    close(serverUdp);
    close(clientUdp);
}

}  // namespace
