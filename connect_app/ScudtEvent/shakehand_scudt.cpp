/*
 * Sets up connections in two rounds of handshake datagrams. The connecting side repeats a type 1
 * request from a timer until an answer brings a cookie, then sends type -1 with that cookie; the
 * listener checks it, creates the accepted socket and returns the final parameters. The connecting
 * side keeps its request in the socket's shake words, the listener keeps a SctPending per
 * requester id in port->pending until a timer frees it. SctOnHandshake chooses the side by
 * destination id: zero is a request to the listener, anything else an answer to a socket.
 */
#include "shakehand_scudt.h"

#include <arpa/inet.h>
#include <event2/event.h>
#include <stdio.h>
#include <string.h>

#include "DebugMs.h"
#include "MemeryMs.h"
#include "common_scudt.h"
#include "establish_scudt.h"
#include "md5.h"

namespace {

// Thirty requests half a second apart give up after about 15 seconds. The count restarts when the
// cookie arrives, so the second round has its own 15 seconds.
const int kMaxRequests = 30;
const int kRequestPauseUs = 500000;
// Counted from the entry's creation; repeated requests do not extend it.
const int kPendingKeptUs = 15000000;

// Indices into the handshake body. They must agree with the word numbers in the SctSh accessors.
enum { WORD_VERSION, WORD_TYPE, WORD_ISN, WORD_MSS, WORD_FLOW, WORD_REQUEST, WORD_ID, WORD_COOKIE, WORD_ADDRESS };

void addTimer(struct event* ev, int64_t microseconds)
{
    struct timeval tv = SctMicroseconds(microseconds);
    evtimer_add(ev, &tv);
}

// Copies the address as stored, in network order. SctSendPacket still swaps it like every other
// control word, so a little-endian host puts its bytes on the wire reversed.
uint32_t addressWord(const struct sockaddr_in* a)
{
    uint32_t w;
    memcpy(&w, &a->sin_addr.s_addr, sizeof w);
    return w;
}

void sendHandshake(SctPort* port, const struct sockaddr_in* to, uint32_t destId, uint32_t* body)
{
    SctPacket p;
    SctPackCtrlPkt(&p, SCT_CTRL_HANDSHAKE, 0, 0, destId, body, 4 * SCT_HANDSHAKE_WORDS);
    SctSendPacket(port->udp, to, &p);
}

void sendOwnRequest(SctSocket* s)
{
    sendHandshake(s->port, &s->peer, static_cast<uint32_t>(s->peerId), s->shake);
    s->lastCtrlSendNs = SctNowNs();
}

// The timer is one-shot, so each run arms the next. Once the limit is reached it is not armed
// again and the socket becomes broken.
void ConnectSend(evutil_socket_t, short, void* arg)
{
    SctSocket* s = static_cast<SctSocket*>(arg);
    if (s->shakeCount >= kMaxRequests) {
        MsDebugHere(__func__, __LINE__);
        SctChangeState(s, SCT_STATE_BROKEN);
        return;
    }
    s->shakeCount++;
    sendOwnRequest(s);
    addTimer(s->shakeEvent, kRequestPauseUs);
}

bool samePeer(const struct sockaddr_in* a, const struct sockaddr_in* b)
{
    return a->sin_addr.s_addr == b->sin_addr.s_addr && a->sin_port == b->sin_port;
}

// Finds the socket by destination id and drops answers from any address but its peer's. A type 1
// answer moves the request to the second round; a type -1 answer completes the connection.
void onAnswer(SctPort* port, SctPacket* p, const struct sockaddr_in* from)
{
    SctSocket* s = static_cast<SctSocket*>(MsNodeData(UintMapFind(port->sockets, SctPktPeerID(p))));
    if (s == nullptr || !samePeer(&s->peer, from))
        return;
    int32_t request = SctShReqType(p);
    int32_t own = static_cast<int32_t>(s->shake[WORD_REQUEST]);
    if (request == 1) {
        if (s->state != SCT_STATE_CONNECTING)
            return;
        // Taken on the first cookie only. A duplicate type 1 answer finds own at -1 and just makes
        // the stored request go out again.
        if (own == 1) {
            s->shake[WORD_REQUEST] = static_cast<uint32_t>(-1);
            s->shake[WORD_COOKIE] = SctShCookie(p);
            s->shakeCount = 0;
        }
        sendOwnRequest(s);
        return;
    }
    if (request != -1)
        return;
    if (own != -1 || (s->state != SCT_STATE_CONNECTING && s->state != SCT_STATE_CONNECTED)) {
        MsDebugLine("%s:%d: Warning! There's a bug!\n", __func__, __LINE__);
        return;
    }
    // A repeated final answer needs nothing: answering it again would make
    // the listener answer again, and so on for as long as it keeps the
    // handshake.
    if (s->state == SCT_STATE_CONNECTED)
        return;
    // The MSS can only shrink here: 1500 against an answer of 1400 becomes 1400. MSS, peer id and
    // flow window are all set before SctEnterConnected, as accept does too.
    int mss = static_cast<int>(SctShMss(p));
    if (mss < s->mss)
        s->mss = mss;
    // The id of the accepted socket, which later packets must name as their destination.
    s->peerId = static_cast<int>(SctShLocalID(p));
    s->peerFlowWin = static_cast<int>(SctShFlowWin(p));
    // Without this ConnectSend would keep firing on a connected socket and finally mark it broken.
    if (s->shakeEvent != nullptr) {
        event_free(s->shakeEvent);
        s->shakeEvent = nullptr;
    }
    if (SctEnterConnected(s) != 0) {
        MsDebugHere(__func__, __LINE__);
        SctChangeState(s, SCT_STATE_BROKEN);
        return;
    }
    // Comes last; nothing here reads the socket after the callback.
    if (s->eventCb != nullptr)
        s->eventCb(s, SCT_EVENT_CONNECTED, s->user);
}

// Runs whether or not a socket was accepted. The entry leaves the map before it is freed, and port
// is read first because the last call still needs it.
void pendingExpired(evutil_socket_t, short, void* arg)
{
    SctPending* pending = static_cast<SctPending*>(arg);
    SctPort* port = pending->port;
    UintMapDelete(port->pending, static_cast<uint32_t>(pending->requesterId), nullptr, nullptr);
    SctPendingFree(pending);
    SctReleasePortIfIdle(port);
}

SctPending* newPending(SctPort* port, const SctPacket* p, const struct sockaddr_in* from)
{
    // accept leaves its entry in the map, so handshakes already completed still count against the
    // backlog until they expire.
    if (UintMapSize(port->pending) >= port->backlog) {
        MsDebugLine("%s:%d: Backlog full!\n", "SctListenShake", __LINE__);
        return nullptr;
    }
    SctPending* pending = static_cast<SctPending*>(MsCalloc(1, sizeof(SctPending)));
    if (pending == nullptr)
        return nullptr;
    pending->port = port;
    pending->requesterId = static_cast<int>(SctShLocalID(p));
    pending->from = *from;
    // The answer begins as an echo of the request, so a first request gets type 1 back with the
    // cookie filled in. accept later overwrites the negotiated words.
    for (int i = 0; i < SCT_HANDSHAKE_WORDS; ++i)
        pending->answer[i] = SctPktWord(p, i);
    pending->answer[WORD_COOKIE] = GenCookie(from);
    pending->expiry = evtimer_new(port->base, pendingExpired, pending);
    if (pending->expiry == nullptr || UintMapInsert(port->pending, static_cast<uint32_t>(pending->requesterId), pending, 0) == nullptr) {
        SctPendingFree(pending);
        return nullptr;
    }
    addTimer(pending->expiry, kPendingKeptUs);
    return pending;
}

// Creates the accepted socket for a verified repeated request.
bool accept(SctPort* port, SctPending* pending, const SctPacket* p)
{
    SctSocket* s = nullptr;
    if (SctUnitedNewAccepted(port, &s) != 0 || s == nullptr)
        return false;
    // The lower MSS wins: a port at 1500 and a request for 1400 open the socket at 1400. On any
    // failure below, socketId stays 0, so the requester's next repeat tries again.
    SctOpenParam param = {port->ground, port->udp, port->mss, port->inLimit, port->outLimit};
    int requested = static_cast<int>(SctShMss(p));
    if (requested < param.mss)
        param.mss = requested;
    if (SctSockInitInt(s, &param) != 0) {
        SctReleaseSocket(s);
        return false;
    }
    // Both ends use the requester's initial sequence number; the answer returns it.
    s->isn = static_cast<int>(SctShISN(p));
    s->peerId = pending->requesterId;
    s->peer = pending->from;
    s->peerFlowWin = static_cast<int>(SctShFlowWin(p));
    if (SctEnterConnected(s) != 0) {
        SctChangeState(s, SCT_STATE_CLOSED);
        SctReleaseSocket(s);
        return false;
    }
    // A nonzero id marks the handshake as done. If the final answer is lost, onRequest replays the
    // stored one instead of creating a second socket.
    pending->socketId = s->id;
    pending->answer[WORD_ISN] = static_cast<uint32_t>(s->isn);
    pending->answer[WORD_MSS] = static_cast<uint32_t>(s->mss);
    pending->answer[WORD_FLOW] = static_cast<uint32_t>(s->rcvWin);
    pending->answer[WORD_REQUEST] = static_cast<uint32_t>(-1);
    pending->answer[WORD_ID] = static_cast<uint32_t>(s->id);
    pending->answer[WORD_ADDRESS] = addressWord(&pending->from);
    sendHandshake(port, &pending->from, static_cast<uint32_t>(pending->requesterId), pending->answer);
    if (port->accept != nullptr)
        port->accept(port, s, port->acceptUser);
    return true;
}

void onRequest(SctPort* port, SctPacket* p, const struct sockaddr_in* from)
{
    if (port->listenId == 0 || port->closing || port->pending == nullptr)
        return;
    uint32_t requester = SctShLocalID(p);
    SctPending* pending = static_cast<SctPending*>(MsNodeData(UintMapFind(port->pending, requester)));
    if (pending != nullptr && !samePeer(&pending->from, from))
        return;  // another host using a known id
    int32_t request = SctShReqType(p);
    if (request == 1) {
        if (pending == nullptr)
            pending = newPending(port, p, from);
        if (pending != nullptr)
            sendHandshake(port, from, requester, pending->answer);
        return;
    }
    if (request != -1)
        return;
    // Only a requester that has seen our cookie at its address gets a socket.
    if (SctShCookie(p) != GenCookie(from))
        return;
    // The entry may have expired between the rounds. The cookie is recomputed from the address, so
    // the check above works without it and the entry is rebuilt from this request.
    if (pending == nullptr)
        pending = newPending(port, p, from);
    if (pending == nullptr)
        return;
    if (pending->socketId != 0) {
        sendHandshake(port, from, requester, pending->answer);
        return;
    }
    accept(port, pending, p);
}

}  // namespace

extern "C" {

// The first four digest bytes of "address:port:0". The same sender address and port give the same
// cookie, so nothing has to be stored to check it. The text takes at most 15 + 1 + 5 + 2 = 23
// characters.
uint32_t GenCookie(const struct sockaddr_in* from)
{
    char address[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &from->sin_addr, address, sizeof address);
    char text[64];
    int n = snprintf(text, sizeof text, "%s:%u:0", address, static_cast<unsigned>(ntohs(from->sin_port)));
    ms_md5_state_t state;
    ms_md5_init(&state);
    ms_md5_append(&state, reinterpret_cast<const uint8_t*>(text), n);
    uint8_t digest[16];
    ms_md5_finish(&state, digest);
    uint32_t cookie;
    memcpy(&cookie, digest, sizeof cookie);
    return cookie;
}

// A result of 0 means the attempt has started; success is reported through the event callback,
// which is why one is required. The timer is created before the state changes, so a failure leaves
// the socket opened.
int SctSockConnectInt(SctSocket* s, const struct sockaddr_in* peer)
{
    if (s->eventCb == nullptr) {
        MsDebugHere(__func__, __LINE__);
        return -1;
    }
    if (s->state != SCT_STATE_OPENED)
        return -1;
    if (s->shakeEvent == nullptr)
        s->shakeEvent = evtimer_new(s->port->base, ConnectSend, s);
    if (s->shakeEvent == nullptr)
        return -1;
    s->peer = *peer;
    s->state = SCT_STATE_CONNECTING;
    uint32_t body[SCT_HANDSHAKE_WORDS] = {4, 1, static_cast<uint32_t>(s->isn), static_cast<uint32_t>(s->mss),
                                          static_cast<uint32_t>(s->rcvWin), 1, static_cast<uint32_t>(s->id), 0,
                                          addressWord(peer), 0, 0, 0};
    memcpy(s->shake, body, sizeof body);
    s->shakeCount = 0;
    // A zero delay sends the first request from the event loop, not from inside this call.
    addTimer(s->shakeEvent, 0);
    return 0;
}

void SctOnHandshake(SctPort* port, SctPacket* p, const struct sockaddr_in* from)
{
    if (SctPktPeerID(p) != 0)
        onAnswer(port, p, from);
    else
        onRequest(port, p, from);
}

}
