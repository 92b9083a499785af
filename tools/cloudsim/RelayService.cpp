/*
 * Pairs app and device connections by session number and carries bytes between them, all on the
 * loop thread. ReadCb passes input to OnRead, which cuts whole messages from it until the
 * connection turns into a device's; from then on its bytes pass unparsed to the app. A hello makes
 * a peer an app with a new session, and a join naming that session ties the two by their partner
 * pointers. Close marks a peer and frees its bufferevent, but Reap deletes it later, so OnRead can
 * still test the closed flag.
 */
#include "RelayService.h"

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string.h>
#include <sys/socket.h>

namespace cloudsim {

namespace {

const size_t kHelloLength = 90;
const size_t kStartLength = 90;
const size_t kJoinLength = 20;

// Reads four bytes in the host's byte order; memcpy lets the field lie at any alignment.
uint32_t getU32(const unsigned char* at)
{
    uint32_t value;
    memcpy(&value, at, sizeof value);
    return value;
}

void putU32(std::string& bytes, size_t at, uint32_t value) { memcpy(&bytes[at], &value, sizeof value); }

// The text of a zero-padded field.
std::string fieldText(const unsigned char* at, size_t width)
{
    size_t n = 0;
    while (n < width && at[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(at), n);
}

}  // namespace

// One connection. The list in _peers owns it, partner is a plain pointer, and Close clears both
// directions, so neither end keeps a pointer to a closed one.
struct RelayService::Peer {
    RelayService* relay = nullptr;
    struct bufferevent* bev = nullptr;
    enum Role { UNKNOWN, APP, DEVICE } role = UNKNOWN;
    uint32_t session = 0;
    Peer* partner = nullptr;
    std::string to_device;  // the app's bytes for a device that has not joined yet
    bool closed = false;
};

RelayService::RelayService(SimLoop& loop) : _loop(loop) {}

RelayService::~RelayService() { Stop(); }

bool RelayService::Start(const std::string& address, uint16_t port)
{
    bool ok = false;
    _loop.Call([&] {
        ok = _listener.Start(_loop.Base(), address, port, [this](int fd) { OnAccept(fd); });
        _port = _listener.Port();
    });
    return ok;
}

void RelayService::Stop()
{
    _loop.Call([this] {
        _listener.Stop();
        // Deleting a Peer does not free its bufferevent, so each one is closed before the list is
        // emptied.
        for (auto& peer : _peers)
            Close(peer.get());
        _peers.clear();
    });
}

void RelayService::SetAccess(const std::string& access)
{
    _loop.Call([this, access] { _access = access; });
}

void RelayService::DropAll()
{
    _loop.Call([this] {
        for (auto& peer : _peers)
            Close(peer.get());
        Reap();
    });
}

void RelayService::OnAccept(int fd)
{
    Reap();
    Peer* peer = new Peer;
    peer->relay = this;
    _peers.emplace_back(peer);
    // Forwarded pieces go out as they come, not held for a full segment.
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    peer->bev = bufferevent_socket_new(_loop.Base(), fd, BEV_OPT_CLOSE_ON_FREE);
    bufferevent_set_max_single_read(peer->bev, 262144);
    bufferevent_setcb(peer->bev, ReadCb, nullptr, EventCb, peer);
    bufferevent_enable(peer->bev, EV_READ | EV_WRITE);
}

void RelayService::Close(Peer* peer)
{
    if (peer->closed)
        return;
    peer->closed = true;
    if (peer->bev != nullptr)
        bufferevent_free(peer->bev);
    peer->bev = nullptr;
    // A relay path ends for both of its ends.
    Peer* partner = peer->partner;
    // Both partner pointers are cleared before the nested call, so that call finds no partner and
    // the recursion ends after one step.
    peer->partner = nullptr;
    if (partner != nullptr) {
        partner->partner = nullptr;
        Close(partner);
    }
}

void RelayService::Reap()
{
    _peers.remove_if([](const std::unique_ptr<Peer>& peer) { return peer->closed; });
}

RelayService::Peer* RelayService::FindApp(uint32_t session)
{
    for (auto& peer : _peers) {
        // Closed peers can still be in the list until Reap, so they are passed over.
        if (!peer->closed && peer->role == Peer::APP && peer->session == session)
            return peer.get();
    }
    return nullptr;
}

void RelayService::ReadCb(struct bufferevent*, void* argument)
{
    Peer* peer = static_cast<Peer*>(argument);
    peer->relay->OnRead(peer);
}

void RelayService::EventCb(struct bufferevent*, short what, void* argument)
{
    Peer* peer = static_cast<Peer*>(argument);
    // End of file, errors and timeouts all close the peer, and its partner with it.
    if (what & BEV_EVENT_CONNECTED)
        return;
    peer->relay->Close(peer);
}

void RelayService::OnRead(Peer* peer)
{
    // One read event may bring several messages, so the loop goes on until the input holds less
    // than a whole one. The flag is tested first because bev is null once Close has run.
    while (!peer->closed) {
        struct evbuffer* input = bufferevent_get_input(peer->bev);
        size_t available = evbuffer_get_length(input);
        if (peer->role == Peer::DEVICE) {
            // The device's media goes to the app as it comes.
            if (available == 0)
                return;
            std::string bytes(available, '\0');
            evbuffer_remove(input, &bytes[0], available);
            _forwarded += available;
            if (peer->partner != nullptr && peer->partner->bev != nullptr)
                bufferevent_write(peer->partner->bev, bytes.data(), bytes.size());
            continue;
        }
        if (available < 12)
            return;
        unsigned char head[12];
        evbuffer_copyout(input, head, sizeof head);
        uint32_t magic = getU32(head);
        uint32_t command = getU32(head + 4);
        if (magic != MAGIC) {
            Close(peer);
            return;
        }
        // Hello and sub-session start are 90 bytes whatever their length
        // field says; the device's join is 20; a heartbeat is the header.
        size_t whole = command == HELLO ? kHelloLength
                       : command == SUB_SESSION ? kStartLength
                       : command == DEVICE_JOIN ? kJoinLength
                                                : 12 + getU32(head + 8);
        if (whole > 4096) {
            Close(peer);
            return;
        }
        if (available < whole)
            return;
        std::string message(whole, '\0');
        evbuffer_remove(input, &message[0], whole);
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(message.data());
        if (command == DEVICE_JOIN && peer->role == Peer::UNKNOWN) {
            Peer* app = FindApp(getU32(bytes + 12));
            // One device per session: a join for an unknown session, or for an app that already
            // has a partner, is closed.
            if (app == nullptr || app->partner != nullptr) {
                Close(peer);
                return;
            }
            peer->role = Peer::DEVICE;
            peer->partner = app;
            app->partner = peer;
            _pairs++;
            // Starts that came before the join go out now, ahead of any later one. Bytes left in
            // the input after the join are media, taken by the next round of the loop.
            if (!app->to_device.empty())
                bufferevent_write(peer->bev, app->to_device.data(), app->to_device.size());
            app->to_device.clear();
            continue;
        }
        OnAppMessage(peer, command, message.substr(12), message);
    }
}

void RelayService::OnAppMessage(Peer* peer, uint32_t command, const std::string& body, const std::string& whole)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(body.data());
    if (command == HELLO && peer->role == Peer::UNKNOWN) {
        {
            std::lock_guard<std::mutex> guard(_records_mutex);
            // Recorded before the access check, so Hellos() also lists refused ones.
            _hellos.push_back(whole);
        }
        // The body is the 90-byte hello less its 12-byte header, so the 64-byte field at offset 14
        // ends exactly where the body does (14 + 64 = 78).
        if (fieldText(bytes + 14, 64) != _access) {
            Close(peer);
            return;
        }
        peer->role = Peer::APP;
        peer->session = _next_session++;
        std::string answer(20, '\0');
        putU32(answer, 0, MAGIC);
        putU32(answer, 4, HELLO_ANSWER);
        // The length field counts the session and the socket number only: 12 + 8 makes the 20
        // bytes.
        putU32(answer, 8, 8);
        putU32(answer, 12, peer->session);
        putU32(answer, 16, static_cast<uint32_t>(bufferevent_getfd(peer->bev)));
        bufferevent_write(peer->bev, answer.data(), answer.size());
        return;
    }
    // Messages before an accepted hello are dropped without closing the connection.
    if (peer->role != Peer::APP)
        return;
    if (command == 0) {
        _heartbeats++;
        return;
    }
    if (command != SUB_SESSION)
        return;
    {
        std::lock_guard<std::mutex> guard(_records_mutex);
        _starts.push_back(whole);
    }
    // The device gets bytes 12 to 39 of the message, without the relay header. Until it joins they
    // wait in to_device, several starts one after another.
    std::string start = body.substr(0, 28);
    if (peer->partner != nullptr && peer->partner->bev != nullptr)
        bufferevent_write(peer->partner->bev, start.data(), start.size());
    else
        peer->to_device += start;
}

std::vector<std::string> RelayService::Hellos()
{
    std::lock_guard<std::mutex> guard(_records_mutex);
    return _hellos;
}

std::vector<std::string> RelayService::Starts()
{
    std::lock_guard<std::mutex> guard(_records_mutex);
    return _starts;
}

}  // namespace cloudsim
