// A listening TCP socket on the simulated cloud's loop.
#pragma once

#include <stdint.h>
#include <sys/socket.h>

#include <functional>
#include <string>

struct evconnlistener;
struct event_base;

namespace cloudsim {

class TcpListener {
public:
    using OnAccept = std::function<void(int fd)>;

    TcpListener() = default;
    ~TcpListener() { Stop(); }
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Port 0 takes a free one. False when the address cannot be bound.
    bool Start(struct event_base* base, const std::string& address, uint16_t port, OnAccept on_accept);
    void Stop();
    bool Listening() const { return _listener != nullptr; }
    uint16_t Port() const { return _port; }

private:
    static void AcceptCb(struct evconnlistener* listener, int fd, struct sockaddr* from, int length, void* self);

    struct evconnlistener* _listener = nullptr;
    OnAccept _on_accept;
    uint16_t _port = 0;
};

}  // namespace cloudsim
