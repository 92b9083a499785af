// A TCP address and port bound and not listening: connections to it are
// refused, and no other program can bind it meanwhile (the socket does not
// allow address reuse). A service that goes down keeps its address this
// way, so that a parallel test's service does not take it and answer in its
// place.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdint.h>

#include <string>

namespace cloudsim {

class BoundPort {
public:
    BoundPort() = default;
    ~BoundPort() { Release(); }
    BoundPort(const BoundPort&) = delete;
    BoundPort& operator=(const BoundPort&) = delete;

    // False when the port cannot be bound now (for one, while connections
    // it served linger); it is then left free, as before.
    bool Hold(const std::string& address, uint16_t port)
    {
        Release();
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(port);
        if (inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1)
            return false;
        _fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (_fd >= 0 && bind(_fd, reinterpret_cast<sockaddr*>(&where), sizeof(where)) == 0)
            return true;
        Release();
        return false;
    }

    void Release()
    {
        if (_fd >= 0)
            close(_fd);
        _fd = -1;
    }

private:
    int _fd = -1;
};

}  // namespace cloudsim
