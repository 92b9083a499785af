// The reachability test against loopback listeners, closed ports and full
// backlogs, the name lookups, and the datagram half of the toolkit.
#include <CSocketObject.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using netaccess_zul::CSocketObject;
using Clock = std::chrono::steady_clock;

namespace {

// A TCP listener on a free loopback port that never accepts.
class Listener {
public:
    explicit Listener(int backlog = 16)
    {
        // The kernel completes TCP handshakes for a listening socket on its own, so a client's
        // connect succeeds although accept is never called.
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed sin_port makes bind choose any free port, which keeps parallel test runs from
        // colliding on a fixed number.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(m_fd, backlog);
        // The chosen port is known only after bind, so it is read back here and turned from
        // network to host byte order for Port().
        socklen_t length = sizeof(address);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~Listener() { ::close(m_fd); }
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// A loopback port nothing listens on.
int closedPort()
{
    // The listener is destroyed on return, after its port number has been copied into the result,
    // so the caller gets a port that was just released.
    Listener listener;
    return listener.Port();
}

// Runs one connect on a fresh socket. The address is passed by reference because Connect may
// replace a host name with its dotted text. A result of -2 means no socket could be created, which
// keeps that failure apart from Connect's own -1.
int reach(std::string& address, int port, unsigned timeoutMs)
{
    CSocketObject socket;
    if (!socket.CreateSocket(AF_INET, SOCK_STREAM, "tcp"))
        return -2;
    return socket.Connect(address, port, timeoutMs);
}

}  // namespace

TEST(SocketObject, ReachabilityTable)
{
    Listener open;
    int closed = closedPort();
    struct Case {
        const char* name;
        std::string address;
        int port;
        int result;
        std::string addressAfter;
    } cases[] = {
        {"open port", "127.0.0.1", open.Port(), 0, "127.0.0.1"},
        {"host name", "localhost", open.Port(), 0, "127.0.0.1"},
        // Loopback reports a refusal after connect returned: only the
        // pending error tells it from an answer.
        {"closed port", "127.0.0.1", closed, -1, "127.0.0.1"},
        {"closed port by name", "localhost", closed, -1, "127.0.0.1"},
        {"empty address", "", open.Port(), -1, ""},
        {"port 0", "localhost", 0, -1, "localhost"},
        {"negative port", "localhost", -5, -1, "localhost"},
    };
    for (Case& c : cases) {
        // Works on a copy, since reach writes to its argument and c.address should stay the input
        // of the case.
        std::string address = c.address;
        EXPECT_EQ(reach(address, c.port, 1000), c.result) << c.name;
        EXPECT_EQ(address, c.addressAfter) << c.name;
    }
}

TEST(SocketObject, RefusalIsNeverReachableRepeatedly)
{
    int closed = closedPort();
    for (int i = 0; i < 20; ++i) {
        // Set anew in each round because Connect may write to it. ASSERT ends the test at the
        // first wrong answer, and the streamed i tells which round it was.
        std::string address = "127.0.0.1";
        ASSERT_EQ(reach(address, closed, 1000), -1) << i;
    }
}

TEST(SocketObject, AnAnswerFillsTheEndsAndLeavesTheSocketBlocking)
{
    Listener open;
    CSocketObject socket;
    ASSERT_TRUE(socket.CreateSocket(AF_INET, SOCK_STREAM, "tcp"));
    std::string address = "localhost";
    ASSERT_EQ(socket.Connect(address, open.Port(), 1000), 0);
    EXPECT_FALSE(socket.IsClosed());
    EXPECT_FALSE(socket.IsError());
    EXPECT_EQ(socket.GetRemoteIP(), "127.0.0.1");
    EXPECT_EQ(socket.GetRemotePort(), open.Port());
    EXPECT_EQ(socket.GetLocalIP(), "127.0.0.1");
    // The kernel picks the local port during connect, so the test can only require that it is
    // above zero.
    EXPECT_GT(socket.GetLocalPort(), 0);
    // With a time-out of 0 both calls only poll. The socket is writable at once, giving 1, while
    // the listener never sends anything, so the read side gives 0.
    EXPECT_EQ(socket.SelectWrite(0), 1);
    EXPECT_EQ(socket.SelectRead(0), 0);
    EXPECT_EQ(socket.CloseSocket(), 0);
    EXPECT_TRUE(socket.IsClosed());
    EXPECT_EQ(socket.GetSocketFD(), -1);
    // The first close reset the descriptor to -1, so a second one has nothing to close and must
    // report that.
    EXPECT_EQ(socket.CloseSocket(), -1);
    // No socket: every operation refuses.
    char byte = 0;
    EXPECT_TRUE(socket.IsError());
    EXPECT_EQ(socket.Recv(&byte, 1), -1);
    EXPECT_EQ(socket.Send(&byte, 1), -1);
    EXPECT_EQ(socket.SelectRead(0), -1);
    EXPECT_EQ(socket.SetReadBufferSize(4096), -1);
    EXPECT_FALSE(socket.SetNonBlock(true));
}

TEST(SocketObject, FullBacklogWaitsOutTheTimeOut)
{
    // Backlog 0 holds one pending connection; further SYNs are dropped.
    Listener full(0);
    std::vector<int> fillers;
    // More connects than the queue can hold, so that it is full before the measured attempt. They
    // are non-blocking because a blocking connect would itself hang here once the queue is full.
    for (int i = 0; i < 4; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        peer.sin_port = htons(static_cast<uint16_t>(full.Port()));
        ::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof(peer));
        // The descriptors stay open until the measurement is over, as closing them early could
        // free the place they hold in the queue.
        fillers.push_back(fd);
    }
    std::string address = "127.0.0.1";
    auto start = Clock::now();
    EXPECT_EQ(reach(address, full.Port(), 400), -1);
    // The steady clock is immune to changes of the system time. The bound is 390 rather than 400
    // ms, which leaves 10 ms for rounding and timer granularity; an early refusal would come in
    // far below it.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 390);
    for (int fd : fillers)
        ::close(fd);
}

TEST(SocketObject, UnresolvableNameSaysSoAndKeepsTheText)
{
    // A label over 63 characters: refused before any query leaves the host.
    std::string name = std::string(64, 'a') + ".invalid";
    std::string address = name;
    ::testing::internal::CaptureStdout();
    // Only this call runs under the capture, and its result is checked after the capture has
    // ended, so no test output mixes with the text being compared.
    int result = reach(address, 5000, 1000);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(address, name);
    // The match is exact, from the bracketed prefix to the newline, so a reworded message or one
    // more line of output fails here.
    EXPECT_EQ(out, "[Connect:601]getaddrinfo failed!\n");
}

TEST(SocketObject, UnknownProtocolMakesNoSocket)
{
    CSocketObject socket;
    EXPECT_FALSE(socket.CreateSocket(AF_INET, SOCK_STREAM, "no-such-protocol"));
    EXPECT_EQ(socket.GetSocketFD(), -1);
    // The same object is used again, which shows that a failed creation does not spoil it for the
    // next one.
    EXPECT_TRUE(socket.CreateSocket(AF_INET, SOCK_STREAM, ""));
}

TEST(SocketObject, HostNamesToDottedText)
{
    struct Case {
        const char* name;
        bool found;
        const char* address;
    } cases[] = {
        {"10.0.0.1", true, "10.0.0.1"},
        // Digits and dots are taken as they are, well-formed or not.
        {"1.2.3", true, "1.2.3"},
        {"localhost", true, "127.0.0.1"},
    };
    for (const Case& c : cases) {
        // A marker value: after a successful lookup it must be replaced, and after the failing one
        // below it must still be there.
        std::string address = "unchanged";
        EXPECT_EQ(CSocketObject::GetHostIpByName(c.name, address), c.found) << c.name;
        EXPECT_EQ(address, c.address) << c.name;
    }
    std::string address = "unchanged";
    EXPECT_FALSE(CSocketObject::GetHostIpByName((std::string(64, 'b') + ".invalid").c_str(), address));
    EXPECT_EQ(address, "unchanged");
}

TEST(SocketObject, DatagramsBothWaysAndAnEmptyOne)
{
    CSocketObject receiver;
    ASSERT_TRUE(receiver.CreateSocket(AF_INET, SOCK_DGRAM, "udp"));
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(receiver.GetSocketFD(), reinterpret_cast<sockaddr*>(&bound), sizeof(bound)), 0);
    // GetSocketAddress hands out the address in network byte order, hence the comparison with
    // htonl. GetSocketIpAndPort below gives the same address in host order, 0x7F000001 for
    // 127.0.0.1. Both report the port alike.
    unsigned long local = 0;
    int port = 0;
    ASSERT_TRUE(receiver.GetSocketAddress(receiver.GetSocketFD(), local, port));
    EXPECT_EQ(local, htonl(INADDR_LOOPBACK));
    unsigned long hostOrder = 0;
    int samePort = 0;
    ASSERT_TRUE(CSocketObject::GetSocketIpAndPort(receiver.GetSocketFD(), hostOrder, samePort));
    EXPECT_EQ(hostOrder, INADDR_LOOPBACK);
    EXPECT_EQ(samePort, port);

    CSocketObject sender;
    ASSERT_TRUE(sender.CreateSocket(AF_INET, SOCK_DGRAM, "udp"));
    EXPECT_EQ(sender.SendTo("hello", 5, "127.0.0.1", port), 5);
    // UDP carries datagrams without payload, so a return of 0 here is a successful send of zero
    // bytes.
    EXPECT_EQ(sender.SendTo("", 0, "127.0.0.1", port), 0);
    // ASSERT rather than EXPECT: if nothing arrived, the RecvFrom below could block forever on
    // this socket.
    ASSERT_EQ(receiver.SelectRead(1000), 1);
    char buffer[16] = {};
    unsigned long from = 0;
    unsigned short fromPort = 0;
    // One call takes one datagram, so the result is 5 although the buffer has room for 16 and a
    // second datagram was sent.
    EXPECT_EQ(receiver.RecvFrom(buffer, sizeof(buffer), from, fromPort), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(from, htonl(INADDR_LOOPBACK));
    // The sender was never bound; the kernel gave it a port at its first send.
    EXPECT_GT(fromPort, 0);
    ASSERT_EQ(receiver.SelectRead(1000), 1);
    // SelectRead returned 1 just before, so this 0 stands for the empty datagram and not for
    // missing data.
    EXPECT_EQ(receiver.RecvFrom(buffer, sizeof(buffer), from, fromPort), 0);
}
