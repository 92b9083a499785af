/*
 * Gives a TCP bufferevent and an Sct socket one connection interface, with the kind fixed at
 * creation choosing the branch. TCP work mostly runs through onGround, which waits, so results
 * come back in captured locals; the other kind mostly passes straight to the Sct functions. TCP
 * input reaches the user's callback through bevReadPath, started either by libevent on new data or
 * by readNotify when enough data is already buffered. After creation the callbacks come first,
 * because water marks and timeouts are refused until an event callback is set; connecting and
 * freeing follow.
 */
#include "asyn_connect_ms.h"

#include <arpa/inet.h>
#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <event2/util.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>

#include <functional>

#include "DebugMs.h"
#include "MemeryMs.h"
#include "ground_call.h"

namespace {

// Far above kDefaultHigh, where libevent stops reading, so the read callback stays quiet until the
// caller lowers the mark.
const size_t kDefaultReadLow = 0x0FFFFFFF;
const size_t kDefaultHigh = 16384;

// Runs the work on the connection's ground and waits for it.
void onGround(GroundMs* ground, const std::function<void()>& work) { GroundMsCall(ground, work); }

bool wantsIPv6(int family) { return family == CLIENT_MS_FAMILY_INET6 || family == AF_INET6; }

size_t inputLength(ClientMs* c) { return c->input != nullptr ? evbuffer_get_length(c->input) : 0; }

// The test for len > 0 matters when readLow is 0: an empty buffer must not count as something to
// deliver.
bool enoughBuffered(ClientMs* c)
{
    size_t len = inputLength(c);
    return len > 0 && len >= c->readLow;
}

// Serves both libevent's read callback and readNotified, which has no bufferevent to pass. The
// length is checked again here because the data may have been drained after the event was queued.
void bevReadPath(struct bufferevent*, void* ctx)
{
    ClientMs* c = static_cast<ClientMs*>(ctx);
    if (enoughBuffered(c) && c->readCb != nullptr)
        c->readCb(c, c->user);
}

void bevWritePath(struct bufferevent*, void* ctx)
{
    ClientMs* c = static_cast<ClientMs*>(ctx);
    if (c->writeCb != nullptr)
        c->writeCb(c, c->user);
}

void bevEventPath(struct bufferevent* bev, short what, void* ctx)
{
    ClientMs* c = static_cast<ClientMs*>(ctx);
    // A new bufferevent has only writing enabled, so reading is switched on here once connected.
    // This comes before the user's callback, which can therefore still disable it or free the
    // connection; c is not touched afterwards.
    if ((what & BEV_EVENT_CONNECTED) && c->readCb != nullptr)
        bufferevent_enable(bev, EV_READ);
    if (c->eventCb != nullptr)
        c->eventCb(c, what, c->user);
}

void readNotified(evutil_socket_t, short, void* ctx) { bevReadPath(nullptr, ctx); }

// No length check as in bevReadPath: the marks of this kind are handed to the Sct socket by
// ClientMsSetWaterMark.
void sctRead(SctSocket*, void* user)
{
    ClientMs* c = static_cast<ClientMs*>(user);
    if (c->readCb != nullptr)
        c->readCb(c, c->user);
}

void sctWrite(SctSocket*, void* user)
{
    ClientMs* c = static_cast<ClientMs*>(user);
    if (c->writeCb != nullptr)
        c->writeCb(c, c->user);
}

void sctEvent(SctSocket*, short what, void* user)
{
    ClientMs* c = static_cast<ClientMs*>(user);
    MsDebugLine("%s:%d: %X\n", "ClientMsSctEvent", __LINE__, static_cast<unsigned>(what));
    if (c->eventCb != nullptr)
        c->eventCb(c, what, c->user);
}

// Must run again whenever writeCb or writeLow changes. A write low mark of 0, the default,
// installs no write callback even if the user gave one; setting it to 1 installs bevWritePath.
void applyBevCallbacks(ClientMs* c)
{
    c->bevWrite = (c->writeCb != nullptr && c->writeLow != 0) ? bevWritePath : nullptr;
    bufferevent_setcb(c->bev, c->bevRead, c->bevWrite, c->bevEvent, c);
}

// Also takes a half-built TCP connection, which ClientMsNew passes after a failed step, hence the
// null checks. Freeing the bufferevent closes its socket as well, because of
// BEV_OPT_CLOSE_ON_FREE.
void teardown(ClientMs* c)
{
    if (c->kind == CLIENT_MS_SCT) {
        SctSockClose(c->sct);
        return;
    }
    if (c->readNotify != nullptr)
        event_free(c->readNotify);
    if (c->bev != nullptr)
        bufferevent_free(c->bev);
    c->readNotify = nullptr;
    c->bev = nullptr;
}

struct AsyncFree {
    ClientMs* connection;
    void* unused;
};

void freeStep(void* argument)
{
    ClientMs* c = static_cast<AsyncFree*>(argument)->connection;
    teardown(c);
    MsFree(c);
}

}  // namespace

extern "C" {

ClientMs* ClientMsNew(GroundMs* ground, int socket, int kind)
{
    if (ground == nullptr) {
        MsDebugHere(__func__, __LINE__);
        return nullptr;
    }
    ClientMs* c = static_cast<ClientMs*>(MsCalloc(1, sizeof(ClientMs)));
    if (c == nullptr) {
        MsDebugHere(__func__, __LINE__);
        return nullptr;
    }
    c->readLow = kDefaultReadLow;
    c->readHigh = kDefaultHigh;
    c->writeLow = 0;
    c->writeHigh = kDefaultHigh;
    c->ground = ground;
    // Every kind other than CLIENT_MS_SCT, say 5, is treated as TCP.
    c->kind = kind == CLIENT_MS_SCT ? CLIENT_MS_SCT : CLIENT_MS_TCP;
    bool ok = false;
    if (c->kind == CLIENT_MS_SCT) {
        SctOpenParam p = {ground, socket, 1400, 65536, 65536};
        c->sct = SctClientOpen(&p);
        c->input = c->sct != nullptr ? SctGetInput(c->sct) : nullptr;
        ok = c->sct != nullptr;
    } else {
        onGround(ground, [&] {
            struct event_base* base = GroundMsGetBase(ground);
            // The bufferevent owns the socket from here on. A socket of -1 is allowed, as libevent
            // then creates one when connecting.
            c->bev = bufferevent_socket_new(base, socket, BEV_OPT_CLOSE_ON_FREE);
            if (c->bev == nullptr)
                return;
            bufferevent_setwatermark(c->bev, EV_READ, c->readLow, c->readHigh);
            bufferevent_setwatermark(c->bev, EV_WRITE, c->writeLow, c->writeHigh);
            c->input = bufferevent_get_input(c->bev);
            // With no descriptor and no flags this event never fires by itself; only event_active
            // triggers it.
            c->readNotify = event_new(base, -1, 0, readNotified, c);
            ok = c->readNotify != nullptr;
        });
    }
    // A failed Sct open leaves nothing to close, while a TCP connection may already hold a
    // bufferevent, which has to be freed on the ground.
    if (!ok) {
        MsDebugHere(__func__, __LINE__);
        if (c->kind == CLIENT_MS_TCP)
            onGround(ground, [&] { teardown(c); });
        MsFree(c);
        return nullptr;
    }
    return c;
}

void ClientMsSetCb(ClientMs* c, ClientMsReadCb read, ClientMsWriteCb write, ClientMsEventCb event, void* user)
{
    onGround(c->ground, [&] {
        c->user = user;
        if (c->kind == CLIENT_MS_SCT) {
            // Without an event callback only the user pointer changes for this kind; callbacks set
            // earlier stay in force.
            if (event == nullptr)
                return;
            c->readCb = read;
            c->writeCb = write;
            c->eventCb = event;
            SctClientSetCb(c->sct, read != nullptr ? sctRead : nullptr, write != nullptr ? sctWrite : nullptr,
                           sctEvent, c);
            return;
        }
        if (event == nullptr) {
            bufferevent_setcb(c->bev, nullptr, nullptr, nullptr, nullptr);
            return;
        }
        c->eventCb = event;
        c->bevEvent = bevEventPath;
        if (read != nullptr) {
            c->readCb = read;
            c->bevRead = bevReadPath;
        } else {
            c->readCb = nullptr;
            // Takes back a delivery that event_active has queued but the loop has not yet run.
            event_del(c->readNotify);
            c->bevRead = nullptr;
        }
        if (write != nullptr)
            c->writeCb = write;
        applyBevCallbacks(c);
    });
}

void ClientMsSetWaterMark(ClientMs* c, short flags, size_t low, size_t high)
{
    onGround(c->ground, [&] {
        // Marks set before the event callback are dropped without notice, so ClientMsSetCb has to
        // come first.
        if (c->eventCb == nullptr)
            return;
        if (c->kind == CLIENT_MS_SCT) {
            SctClientSetWaterMark(c->sct, flags, low, high);
            return;
        }
        if (flags & EV_READ) {
            c->readLow = low;
            c->readHigh = high;
            bufferevent_setwatermark(c->bev, EV_READ, low, high);
            // libevent reports new arrivals, not data that a changed mark has made sufficient.
            // With 500 bytes buffered, lowering the mark to 100 queues a delivery, and raising it
            // to 1000 cancels a queued one. Going through event_active lets the callback run from
            // the loop, not inside this call.
            if (!enoughBuffered(c))
                event_del(c->readNotify);
            else if (c->readCb != nullptr)
                event_active(c->readNotify, EV_TIMEOUT, 0);
        }
        if (flags & EV_WRITE) {
            c->writeLow = low;
            c->writeHigh = high;
            // A move of writeLow between zero and non-zero decides whether the write callback is
            // installed at all.
            applyBevCallbacks(c);
            bufferevent_setwatermark(c->bev, EV_WRITE, low, high);
        }
    });
}

int ClientMsSetTimeouts(ClientMs* c, const struct timeval* read, const struct timeval* write)
{
    int result = -1;
    onGround(c->ground, [&] {
        // The same condition as for water marks, but here the caller sees it as -1.
        if (c->eventCb == nullptr) {
            MsDebugHere("ClientMsSetTimeouts", __LINE__);
            return;
        }
        if (c->kind == CLIENT_MS_SCT)
            result = SctClientSetTimeouts(c->sct, read, write);
        else
            result = bufferevent_set_timeouts(c->bev, read, write);
    });
    return result;
}

int ClientMsConnect(ClientMs* c, const char* host, uint16_t port)
{
    if (host == nullptr)
        return -1;
    if (c->kind == CLIENT_MS_SCT)
        return SctConnect(c->sct, host, port);
    int result = -1;
    onGround(c->ground, [&] {
        // The flag is not cleared again in this code, and ClientMsConnectV6 refuses a connection
        // that carries it.
        c->connecting = 1;
        c->family = AF_INET;
        c->port = port;
        // With a null DNS base libevent looks the name up by a blocking call, which holds up the
        // ground's thread meanwhile. A result of 0 means only that the attempt has begun; the
        // outcome arrives through the event callback.
        result = bufferevent_socket_connect_hostname(c->bev, nullptr, AF_INET, host, port);
    });
    return result;
}

int ClientMsNumericAddress(const char* host, uint16_t port, int family, struct sockaddr_storage* address,
                           int* length, char* text, size_t textSize)
{
    if (host == nullptr)
        return -1;
    struct in_addr v4;
    struct in6_addr v6;
    bool isV4 = evutil_inet_pton(AF_INET, host, &v4) == 1;
    bool isV6 = !isV4 && evutil_inet_pton(AF_INET6, host, &v6) == 1;
    if (!isV4 && !isV6)
        return -1;
    // The host's form and the family asked must fit. An IPv6 host with AF_INET gives -1, and so
    // does a family that is neither, such as 0.
    bool ipv6 = wantsIPv6(family);
    if (ipv6 && isV6) {
        snprintf(text, textSize, "[%s]:%d", host, port);
    } else if (!ipv6 && family == AF_INET && isV4) {
        snprintf(text, textSize, "%s:%d", host, port);
    } else if (ipv6 && isV4) {
        // The address is in network order, so ntohl has to come before the split. The value
        // 0xC0000221 gives the groups c000 and 221, which end the text as 64:ff9b::c000:221.
        uint32_t ip = ntohl(v4.s_addr);
        snprintf(text, textSize, "[64:ff9b::%x:%x]:%d", ip >> 16, ip & 0xFFFF, port);
    } else {
        return -1;
    }
    // Goes in as the room available and comes back as the size of the address actually parsed. The
    // caller's length is written only on success.
    int len = static_cast<int>(sizeof *address);
    memset(address, 0, sizeof *address);
    if (evutil_parse_sockaddr_port(text, reinterpret_cast<struct sockaddr*>(address), &len) != 0)
        return -1;
    *length = len;
    return 0;
}

int ClientMsConnectV6(ClientMs* c, const char* host, uint16_t port, int family, void* dns)
{
    c->dns = dns;
    if (c->kind == CLIENT_MS_SCT) {
        c->family = static_cast<uint16_t>(family);
        c->port = port;
        return SctConnect(c->sct, host, port);
    }
    int result = -1;
    onGround(c->ground, [&] {
        c->family = static_cast<uint16_t>(family);
        c->port = port;
        // One attempt per connection: a second call gets -1 and leaves the first running.
        if (c->connecting) {
            MsDebugHere("ClientMsConnectV6", __LINE__);
            return;
        }
        struct sockaddr_storage address;
        int length = 0;
        char text[128] = "";
        if (ClientMsNumericAddress(host, port, family, &address, &length, text, sizeof text) != 0) {
            // Names need a resolution service, which this system never gives.
            MsDebugLine("%s:%d: %s, %d\n", "ClientMsConnectV6", __LINE__, host != nullptr ? host : "", family);
            return;
        }
        MsDebugLine("%s:%d: %s\n", "ClientMsConnectV6", __LINE__, text);
        // Set only once an address has been found, so after a name was refused the caller can
        // still try a numeric host.
        c->connecting = 1;
        result = bufferevent_socket_connect(c->bev, reinterpret_cast<struct sockaddr*>(&address), length);
    });
    return result;
}

int ClientMsWrite(ClientMs* c, const void* data, size_t length)
{
    if (c->kind == CLIENT_MS_SCT)
        return SctWrite(c->sct, data, length);
    int result = -1;
    // The bytes are copied into the output buffer, so the caller may reuse data on return, and 0
    // means queued, not sent.
    onGround(c->ground, [&] { result = bufferevent_write(c->bev, data, length); });
    return result;
}

int ClientMsRead(ClientMs* c, void* buffer, size_t size)
{
    if (c->kind == CLIENT_MS_SCT)
        return SctRead(c->sct, buffer, size);
    int n = 0;
    onGround(c->ground, [&] {
        // With a low mark of 4 and 10 bytes buffered, a callback that reads 4 leaves 6 and is
        // queued again; the next read leaves 2, and delivery waits for new data.
        n = static_cast<int>(bufferevent_read(c->bev, buffer, size));
        // A reader that takes a record at a time is called again next turn.
        if (enoughBuffered(c))
            event_active(c->readNotify, EV_TIMEOUT, 0);
    });
    return n;
}

int ClientMsEnable(ClientMs* c, short flags)
{
    if (c->kind == CLIENT_MS_SCT)
        return SctSocketEnable(c->sct, flags);
    int result = -1;
    onGround(c->ground, [&] { result = bufferevent_enable(c->bev, flags); });
    return result;
}

int ClientMsDisable(ClientMs* c, short flags)
{
    if (c->kind == CLIENT_MS_SCT)
        return SctSocketDisable(c->sct, flags);
    int result = -1;
    onGround(c->ground, [&] {
        result = bufferevent_disable(c->bev, flags);
        // Disabling the bufferevent does not touch readNotify, so without this a queued delivery
        // would still reach the read callback.
        if (flags & EV_READ)
            event_del(c->readNotify);
    });
    return result;
}

void ClientMsFree(ClientMs* c)
{
    if (c == nullptr)
        return;
    // Waiting for the teardown means that, for a caller on another thread, the ground is done with
    // the connection before its memory goes.
    onGround(c->ground, [&] { teardown(c); });
    MsFree(c);
}

void ClientMsFreeAsyn(ClientMs* c)
{
    if (c == nullptr)
        return;
    AsyncFree args = {c, nullptr};
    // freeStep releases the memory as well, so c must not be used after this call.
    GroundMsAsyn(c->ground, freeStep, &args);
}

int ClientMsWriteBuffer(ClientMs* c, struct evbuffer* buffer)
{
    if (c->kind == CLIENT_MS_SCT)
        return SctWriteBuffer(c->sct, buffer);
    int result = -1;
    // libevent moves the contents instead of copying them: on success the caller's buffer is left
    // empty but still belongs to the caller.
    onGround(c->ground, [&] { result = bufferevent_write_buffer(c->bev, buffer); });
    return result;
}

int ClientMsWriteVec(ClientMs* c, const MsVec* pairs, int count)
{
    if (c->kind == CLIENT_MS_SCT)
        return SctWriteVec(c->sct, pairs, count);
    if (pairs == nullptr || count <= 0)
        return -1;
    // The pieces are gathered first so that they enter the output as one block, with a single trip
    // to the ground and no other thread's write between them.
    struct evbuffer* gathered = evbuffer_new();
    if (gathered == nullptr)
        return -1;
    for (int i = 0; i < count; ++i) {
        // Pairs of zero or negative length are skipped, which also keeps a negative length from
        // turning into a huge size_t.
        if (pairs[i].length > 0)
            evbuffer_add(gathered, pairs[i].data, static_cast<size_t>(pairs[i].length));
    }
    int result = ClientMsWriteBuffer(c, gathered);
    evbuffer_free(gathered);
    return result;
}

// For TCP this is the bufferevent's own buffer, so it becomes invalid when the connection is
// freed.
struct evbuffer* ClientMsGetInput(ClientMs* c) { return c->input; }

struct evbuffer* ClientMsGetOutput(ClientMs* c)
{
    return c->kind == CLIENT_MS_SCT ? nullptr : bufferevent_get_output(c->bev);
}

int ClientMsReadBuffer(ClientMs* c, struct evbuffer* buffer)
{
    if (c->kind == CLIENT_MS_SCT)
        return SctReadBuffer(c->sct, buffer);
    int n = 0;
    onGround(c->ground, [&] {
        // Measured before the move, because bufferevent_read_buffer takes everything and reports
        // only success or failure.
        n = static_cast<int>(inputLength(c));
        bufferevent_read_buffer(c->bev, buffer);
    });
    return n;
}

int ClientMsGetfd(ClientMs* c)
{
    if (c->kind == CLIENT_MS_SCT)
        return -1;
    return static_cast<int>(bufferevent_getfd(c->bev));
}

int ClientMsSetGround(ClientMs* c, GroundMs* ground)
{
    if (c->kind == CLIENT_MS_SCT || ground == nullptr)
        return -1;
    int result = -1;
    onGround(c->ground, [&] {
        // The event is bound to the old ground's base, so it is freed there and a new one is made
        // on the new ground.
        event_free(c->readNotify);
        c->readNotify = nullptr;
        result = bufferevent_base_set(GroundMsGetBase(ground), c->bev);
    });
    // A separate step on the new ground's thread. c->ground changes only here, after the old
    // ground has finished its part, and later calls go to the new one.
    onGround(ground, [&] {
        c->readNotify = event_new(GroundMsGetBase(ground), -1, 0, readNotified, c);
        c->ground = ground;
    });
    return c->readNotify != nullptr ? result : -1;
}

}
