// A TCP port on 127.0.0.1 that was free a moment ago, so a server under
// test can listen on it: bound, then released. It is taken below the
// kernel's range for outgoing connections' local ports (32768 up), as the
// run script's ports are: a port the kernel handed out for a bind to port 0
// is one that any connection made meanwhile, by any test, may take before
// the server binds it.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <random>

namespace wardex_testing {

inline bool BindsOnLoopback(int fd, int port, int* bound)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t length = sizeof(address);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return false;
    *bound = ntohs(address.sin_port);
    return true;
}

inline int FreeLoopbackPort()
{
    constexpr int kLowest = 20000;
    constexpr int kCount = 12000;
    constexpr int kTries = 64;
    std::random_device seed;
    std::minstd_rand pick(seed());
    std::uniform_int_distribution<int> inRange(kLowest, kLowest + kCount - 1);
    for (int attempt = 0; attempt <= kTries; ++attempt) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return -1;
        // The last try lets the kernel choose.
        const int wanted = attempt < kTries ? inRange(pick) : 0;
        int port = -1;
        const bool bound = BindsOnLoopback(fd, wanted, &port);
        close(fd);
        if (bound)
            return port;
    }
    return -1;
}

// A plain socket connected to 127.0.0.1:port, or -1. A receive buffer
// (bytes; 0 keeps the system's) is set before the connect, where it decides
// the window; a read bound (seconds; 0 for none) ends every blocked read.
inline int ConnectLoopback(int port, int receiveBuffer = 0, int readSeconds = 0)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    if (receiveBuffer > 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
    if (readSeconds > 0) {
        timeval bound{readSeconds, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof(bound));
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace wardex_testing
