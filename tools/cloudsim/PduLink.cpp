/*
 * Cuts a TCP byte stream into PDUs and hands each whole one to the owner's callback. libevent
 * holds the raw object pointer, so a link must outlive any callback it is in. A null _bev marks a
 * closed link: Send then drops its bytes and reading stops. The closed callback runs when an event
 * or a bad length ends the link, not when the owner calls Close.
 */
#include "PduLink.h"

#include <arpa/inet.h>
#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <vector>

namespace cloudsim {

namespace {

// The simulated cloud takes larger bodies than the SDK does, so that the
// SDK's own limit is what a test sees.
const uint32_t kMaxPdu = 1 << 20;

}  // namespace

PduLink::PduLink(struct event_base* base, int fd, OnPdu on_pdu, OnState on_closed)
    : _on_pdu(std::move(on_pdu)), _on_closed(std::move(on_closed))
{
    _bev = bufferevent_socket_new(base, fd, BEV_OPT_CLOSE_ON_FREE);
    NotePeer(fd);
    Setup();
}

PduLink::PduLink(struct event_base* base, const std::string& host, uint16_t port, OnPdu on_pdu, OnState on_closed,
                 OnState on_connected)
    : _on_pdu(std::move(on_pdu)), _on_closed(std::move(on_closed)), _on_connected(std::move(on_connected))
{
    _bev = bufferevent_socket_new(base, -1, BEV_OPT_CLOSE_ON_FREE);
    // The callbacks are set before connecting, so that the outcome is not missed.
    Setup();
    struct sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    // Takes a dotted IPv4 address; names are not looked up.
    inet_pton(AF_INET, host.c_str(), &to.sin_addr);
    if (bufferevent_socket_connect(_bev, reinterpret_cast<struct sockaddr*>(&to), sizeof to) != 0) {
        // A connect that fails at once leaves the link closed, which the owner can see from
        // Closed() after construction.
        bufferevent_free(_bev);
        _bev = nullptr;
    }
}

PduLink::~PduLink()
{
    if (_bev != nullptr)
        bufferevent_free(_bev);
}

void PduLink::Setup()
{
    if (_bev == nullptr)
        return;
    bufferevent_setcb(_bev, ReadCb, nullptr, EventCb, this);
    bufferevent_enable(_bev, EV_READ | EV_WRITE);
}

void PduLink::NotePeer(int fd)
{
    struct sockaddr_in peer = {};
    socklen_t length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<struct sockaddr*>(&peer), &length) != 0)
        return;
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    _peer_ip = text;
    _peer_port = ntohs(peer.sin_port);
    int one = 1;
    // Small PDUs go out at once instead of waiting to be merged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void PduLink::Send(const std::string& bytes)
{
    if (_bev != nullptr)
        bufferevent_write(_bev, bytes.data(), bytes.size());
}

void PduLink::Close()
{
    if (_bev == nullptr)
        return;
    bufferevent_free(_bev);
    _bev = nullptr;
}

void PduLink::ReadCb(struct bufferevent* bev, void* self)
{
    PduLink* link = static_cast<PduLink*>(self);
    struct evbuffer* input = bufferevent_get_input(bev);
    // _bev is tested first: the PDU callback may have closed the link, and the input buffer is
    // freed with it.
    while (link->_bev != nullptr && evbuffer_get_length(input) >= WIRE_HEADER) {
        unsigned char bytes[WIRE_HEADER];
        evbuffer_copyout(input, bytes, sizeof bytes);
        WireHeader header = DecodeHeader(bytes);
        // The length includes the header, so 20 means a body of 4 bytes; below 16 the subtraction
        // further down would wrap.
        if (header.length < WIRE_HEADER || header.length > kMaxPdu) {
            link->Close();
            if (link->_on_closed)
                link->_on_closed(link);
            return;
        }
        // Nothing is drained yet, so the header is decoded again once more bytes are in.
        if (evbuffer_get_length(input) < header.length)
            return;
        evbuffer_drain(input, WIRE_HEADER);
        std::string body(header.length - WIRE_HEADER, '\0');
        if (!body.empty())
            evbuffer_remove(input, &body[0], body.size());
        if (link->_on_pdu)
            link->_on_pdu(link, header, body);
    }
}

void PduLink::EventCb(struct bufferevent* bev, short what, void* self)
{
    PduLink* link = static_cast<PduLink*>(self);
    // Connected is the one event that keeps the link. Others, such as end of stream or an error,
    // close it first, so the owner already finds it closed when told.
    if (what & BEV_EVENT_CONNECTED) {
        link->NotePeer(bufferevent_getfd(bev));
        if (link->_on_connected)
            link->_on_connected(link);
        return;
    }
    link->Close();
    if (link->_on_closed)
        link->_on_closed(link);
}

}  // namespace cloudsim
