/*
 * Accepts loopback connections on a libevent thread of its own, gathers the bytes of each until a
 * whole HTTP packet is there, and writes the same reply for every packet. The constructor builds
 * the base and the listener before it starts the thread. From then on the callbacks run on that
 * thread, so a connection's state needs no lock. The destructor joins the thread before it frees
 * what the loop uses.
 */
#include "BareServer.h"

#include <TarvelProtocol/Http.h>

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <event2/listener.h>

#include <netinet/in.h>
#include <netinet/tcp.h>

#include <cstring>
#include <vector>

namespace {

struct Connection {
    BareServer* server;
    std::string pending;
};

void OnRead(bufferevent* bev, void* context)
{
    auto* connection = static_cast<Connection*>(context);
    evbuffer* input = bufferevent_get_input(bev);
    size_t length = evbuffer_get_length(input);
    size_t old = connection->pending.size();
    connection->pending.resize(old + length);
    evbuffer_remove(input, &connection->pending[old], length);
    size_t start = 0;
    // One read may bring several packets or only part of one. With two and a half packets waiting,
    // two replies go out and the half stays in pending for the next read.
    for (;;) {
        int available = static_cast<int>(connection->pending.size() - start);
        int packet = tarvelprotocol::GetHttpPacketLength(connection->pending.data() + start, available);
        if (packet <= 0)
            break;
        const std::string& reply = connection->server->Reply();
        bufferevent_write(bev, reply.data(), reply.size());
        start += static_cast<size_t>(packet);
    }
    connection->pending.erase(0, start);
}

void OnEvent(bufferevent* bev, short what, void* context)
{
    if ((what & (BEV_EVENT_EOF | BEV_EVENT_ERROR)) == 0)
        return;
    // OnAccept allocated the connection and this is its end. Freeing bev also closes the socket,
    // because it was made with BEV_OPT_CLOSE_ON_FREE.
    delete static_cast<Connection*>(context);
    bufferevent_free(bev);
}

void OnAccept(evconnlistener* listener, evutil_socket_t fd, sockaddr*, int, void* self)
{
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    bufferevent* bev = bufferevent_socket_new(evconnlistener_get_base(listener), fd, BEV_OPT_CLOSE_ON_FREE);
    auto* connection = new Connection{static_cast<BareServer*>(self), {}};
    bufferevent_setcb(bev, OnRead, nullptr, OnEvent, connection);
    bufferevent_enable(bev, EV_READ);
}

} // namespace

BareServer::BareServer(int port, std::string reply) : m_reply(std::move(reply))
{
    m_base = event_base_new();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    m_listener = evconnlistener_new_bind(m_base, OnAccept, this, LEV_OPT_REUSEABLE | LEV_OPT_CLOSE_ON_FREE, -1,
                                         reinterpret_cast<sockaddr*>(&address), sizeof(address));
    m_thread = std::thread([this] { event_base_loop(m_base, EVLOOP_NO_EXIT_ON_EMPTY); });
}

BareServer::~BareServer()
{
    event_base_loopbreak(m_base);
    m_thread.join();
    evconnlistener_free(m_listener);
    // Connections still open are let go with the base.
    event_base_free(m_base);
}
