#include <CTcpClient.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using netaccess_zul::CTcpClient;

// A port nobody listens on refuses the connection; on loopback the refusal
// can come after the connect call returned, as the socket's pending error.
TEST(TcpClient, ARefusedConnectionFailsAndAListenerConnects)
{
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    int port = ntohs(address.sin_port);
    ASSERT_EQ(::listen(listener, 4), 0);
    {
        CTcpClient client;
        EXPECT_TRUE(client.Connect("127.0.0.1", port, 1000));
    }
    ::close(listener);
    for (int i = 0; i < 20; ++i) {
        CTcpClient client;
        ASSERT_FALSE(client.Connect("127.0.0.1", port, 1000)) << "try " << i;
    }
}
