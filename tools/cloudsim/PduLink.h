// One TCP connection carrying PDUs, on the simulated cloud's loop. Closing
// frees the socket at once; the object itself is reaped by its owner later
// (it may be closed from inside its own callback).
#pragma once

#include <stdint.h>

#include <functional>
#include <string>

#include "PduWire.h"

struct bufferevent;
struct event_base;

namespace cloudsim {

class PduLink {
public:
    using OnPdu = std::function<void(PduLink*, const WireHeader&, const std::string& body)>;
    using OnState = std::function<void(PduLink*)>;

    // An accepted connection.
    PduLink(struct event_base* base, int fd, OnPdu on_pdu, OnState on_closed);
    // A connection to host:port; on_connected runs once it stands.
    PduLink(struct event_base* base, const std::string& host, uint16_t port, OnPdu on_pdu, OnState on_closed,
            OnState on_connected);
    ~PduLink();
    PduLink(const PduLink&) = delete;
    PduLink& operator=(const PduLink&) = delete;

    void Send(const std::string& bytes);
    void Close();
    bool Closed() const { return _bev == nullptr; }
    const std::string& PeerIp() const { return _peer_ip; }
    uint16_t PeerPort() const { return _peer_port; }

    // Free for the owner: who is on the other end.
    uint32_t login_id = 0;
    int role = -1;  // -1 before login, 0 app, 1 device
    std::string name;
    int gate_type = 2;
    uint32_t cookie = 0;

private:
    static void ReadCb(struct bufferevent* bev, void* self);
    static void EventCb(struct bufferevent* bev, short what, void* self);
    void Setup();
    void NotePeer(int fd);

    struct bufferevent* _bev = nullptr;
    OnPdu _on_pdu;
    OnState _on_closed;
    OnState _on_connected;
    std::string _peer_ip;
    uint16_t _peer_port = 0;
};

}  // namespace cloudsim
