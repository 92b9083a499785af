/*
 * Binds an IPv4 address and hands each accepted socket to the owner's callback, which from then on
 * has to close it. RegionService and RelayService call Start and Stop on the loop thread, where
 * the accept callback runs too.
 */
#include "TcpListener.h"

#include <arpa/inet.h>
#include <event2/listener.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace cloudsim {

bool TcpListener::Start(struct event_base* base, const std::string& address, uint16_t port, OnAccept on_accept)
{
    // A second Start replaces the first listener; when it fails, none is left.
    Stop();
    _on_accept = std::move(on_accept);
    struct sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &at.sin_addr) != 1)
        return false;
    _listener = evconnlistener_new_bind(base, AcceptCb, this, LEV_OPT_CLOSE_ON_FREE | LEV_OPT_REUSEABLE, 64,
                                        reinterpret_cast<struct sockaddr*>(&at), sizeof at);
    if (_listener == nullptr)
        return false;
    // With port 0 the system picks the number, so it is read back from the socket. It stays
    // readable after Stop.
    struct sockaddr_in bound = {};
    socklen_t length = sizeof bound;
    getsockname(evconnlistener_get_fd(_listener), reinterpret_cast<struct sockaddr*>(&bound), &length);
    _port = ntohs(bound.sin_port);
    return true;
}

void TcpListener::Stop()
{
    if (_listener != nullptr)
        evconnlistener_free(_listener);
    _listener = nullptr;
}

void TcpListener::AcceptCb(struct evconnlistener*, int fd, struct sockaddr*, int, void* self)
{
    TcpListener* listener = static_cast<TcpListener*>(self);
    if (listener->_on_accept)
        listener->_on_accept(fd);
}

}  // namespace cloudsim
