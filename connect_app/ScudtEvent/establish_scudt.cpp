/*
 * Drives the life of ports and sockets on their ground. Datagrams are read in batches and
 * dispatched by kind and destination ID to handshake, control or data handling; in-order data then
 * moves from the receiving side to the input buffer, and queued output goes to the sending side.
 * Read and write callbacks run from notify events, not from within the packet handling. Leaving
 * the connected state stops the timers and both sides, and closing ends in a scheduled release
 * that frees the socket and, once idle, its port. The code takes no locks, so it must run on the
 * port's ground.
 */
#include "establish_scudt.h"

#include <arpa/inet.h>
#include <event2/buffer.h>
#include <event2/event.h>
#include <string.h>
#include <sys/socket.h>

#include "DebugMs.h"
#include "MemeryMs.h"
#include "SockMs.h"
#include "common_scudt.h"
#include "shakehand_scudt.h"

namespace {

// A time-out of this many seconds or more, about 34 years, counts as none; isNone tests for it.
const time_t kNoTimeout = 0x3FFFFFFF;
// Checked between batches, so the last batch of a turn may carry the count past 64.
const int kReadsPerTurn = 64;

bool samePeer(const struct sockaddr_in* a, const struct sockaddr_in* b)
{
    return a->sin_addr.s_addr == b->sin_addr.s_addr && a->sin_port == b->sin_port;
}

void addTimer(struct event* ev, int64_t microseconds)
{
    struct timeval tv = SctMicroseconds(microseconds);
    evtimer_add(ev, &tv);
}

void freeEvent(struct event** ev)
{
    // Clearing the pointer lets a later teardown call this again: closing frees shakeEvent and
    // SctSocketFreeRecord comes to it once more.
    if (*ev != nullptr) {
        event_free(*ev);
        *ev = nullptr;
    }
}

void armTimeout(struct event* ev, const struct timeval* tv)
{
    // Adding a timer that is already pending moves its deadline, so each call restarts the full
    // interval.
    if (ev != nullptr)
        evtimer_add(ev, tv);
}

bool isNone(const struct timeval* tv) { return tv->tv_sec >= kNoTimeout; }

// Restores a received packet's bytes to network order for the foreign-packet function.
void passForeign(SctPort* port, SctPacket* p, const struct sockaddr_in* from)
{
    SctForeignFunc fn = nullptr;
    void* value = nullptr;
    if (SctUnitedGetMsgFun(&fn, &value) != 0 || fn == nullptr)
        return;
    int length = p->length;
    uint8_t bytes[SCT_HEADER_SIZE + 2048];
    int headerBytes = length < SCT_HEADER_SIZE ? length : SCT_HEADER_SIZE;
    uint32_t header[4];
    // All four words are swapped back even for a short datagram, and only the bytes it really had
    // are copied.
    for (int i = 0; i < 4; ++i)
        header[i] = htonl(p->header[i]);
    memcpy(bytes, header, static_cast<size_t>(headerBytes));
    int body = length - SCT_HEADER_SIZE;
    if (body > 0 && p->vec[1].iov_base != nullptr) {
        memcpy(bytes + SCT_HEADER_SIZE, p->vec[1].iov_base, static_cast<size_t>(body));
        bool control = (p->header[0] & 0x80000000u) != 0;
        // Control bodies are swapped by whole words and data bodies stay as they are: 20 bytes
        // have 20 / 4 - 4 = 1 body word, and 23 bytes also 1, the odd 3 bytes being left alone.
        for (int i = 0; control && length >= 20 && i < length / 4 - 4; ++i) {
            uint32_t w;
            memcpy(&w, bytes + SCT_HEADER_SIZE + 4 * i, 4);
            w = htonl(w);
            memcpy(bytes + SCT_HEADER_SIZE + 4 * i, &w, 4);
        }
    }
    fn(port->portNumber, port->udp, bytes, length, ntohl(from->sin_addr.s_addr), ntohs(from->sin_port), value);
}

SctSocket* findSocket(SctPort* port, uint32_t id)
{
    return static_cast<SctSocket*>(MsNodeData(UintMapFind(port->sockets, id)));
}

// In the connecting, connected and closing states only the peer speaks for a socket.
bool fromElsewhere(const SctSocket* s, const struct sockaddr_in* from)
{
    // Relies on the numeric order of the states. Outside this range the sender's address is not
    // compared.
    return s->state >= SCT_STATE_CONNECTING && s->state <= SCT_STATE_CLOSING && !samePeer(&s->peer, from);
}

bool handshakeWellFormed(const SctPacket* p)
{
    if (p->length != SCT_HEADER_SIZE + 4 * SCT_HANDSHAKE_WORDS || p->header[1] != 0 || p->header[2] != 0)
        return false;
    // Read as signed, so values with the top bit set turn negative and fail the checks below.
    int32_t sender = static_cast<int32_t>(SctShLocalID(p));
    int32_t isn = static_cast<int32_t>(SctShISN(p));
    uint32_t mss = SctShMss(p);
    int32_t flow = static_cast<int32_t>(SctShFlowWin(p));
    // An MSS outside the accepted range or a window below 2 packets would
    // stall the link (an MSS of 0 cannot cut any message).
    return sender > 0 && SctShVersion(p) == 4 && SctShConType(p) == 1 && isn > 0 && mss >= 444 && mss <= 1478 &&
           flow >= 2;
}

void onShutdown(SctPort* port, SctPacket* p, const struct sockaddr_in* from)
{
    int32_t dest = static_cast<int32_t>(SctPktPeerID(p));
    // A shutdown is a header and one word, 20 bytes, just as the code here sends it.
    if (p->length != 20 || p->header[1] != 0 || p->header[2] != 0 || dest <= 0) {
        passForeign(port, p, from);
        return;
    }
    SctSocket* s = findSocket(port, static_cast<uint32_t>(dest));
    if (s == nullptr)
        return;
    if (fromElsewhere(s, from)) {
        passForeign(port, p, from);
        return;
    }
    // The peer's shutdown settles the close, so the closing timer need not run out.
    if (s->state == SCT_STATE_CLOSING) {
        SctChangeState(s, SCT_STATE_CLOSED);
        SctScheduleRelease(s, 0);
    } else if (s->state <= SCT_STATE_CONNECTED) {
        uint32_t zero = 0;
        // The reply goes to the sender, since a socket that is not connecting yet has no checked
        // peer address. It is sent before the state change, whose callback may close the socket.
        SctSendCtrlTo(s, from, SCT_CTRL_SHUTDOWN, &zero, 1);
        SctChangeState(s, SCT_STATE_BROKEN);
    }
}

void onControl(SctPort* port, SctPacket* p, const struct sockaddr_in* from, uint32_t type)
{
    SctSocket* s = findSocket(port, SctPktPeerID(p));
    if (s == nullptr || fromElsewhere(s, from)) {
        if (s == nullptr)
            MsDebugHere(__func__, __LINE__);
        passForeign(port, p, from);
        return;
    }
    // A peer that still sends may have missed our shutdown, so it is told again; nothing else of
    // its traffic is taken.
    if (s->state == SCT_STATE_CLOSING) {
        MsDebugLine("%s:%d: %d\n", __func__, __LINE__, static_cast<int>(type));
        uint32_t zero = 0;
        SctSendCtrlTo(s, from, SCT_CTRL_SHUTDOWN, &zero, 1);
        return;
    }
    if (s->state != SCT_STATE_CONNECTED) {
        MsDebugLine("%s:%d: [%d] %d\n", __func__, __LINE__, s->state, static_cast<int>(type));
        return;
    }
    if (type == SCT_CTRL_ACK2) {
        IncomingOnAck2(s->incoming, p);
    } else if (type == SCT_CTRL_NAK) {
        // A loss report the sending side rejects breaks the connection, and the receive time is
        // left as it was.
        if (!OutgoingOnNak(s->outgoing, p)) {
            SctChangeState(s, SCT_STATE_BROKEN);
            return;
        }
    } else if (type == SCT_CTRL_ACK) {
        OutgoingOnAck(s->outgoing, p);
    }
    // livenessTimer measures from here. Types without a branch above, such as keep-alive, do
    // nothing but refresh this time.
    s->lastCtrlRecvNs = SctNowNs();
}

void onData(SctPort* port, SctPacket* p, const struct sockaddr_in* from)
{
    SctSocket* s = findSocket(port, SctPktPeerID(p));
    if (s == nullptr || fromElsewhere(s, from)) {
        passForeign(port, p, from);
        return;
    }
    // Only whole packets the peer may send are taken.
    if (s->state != SCT_STATE_CONNECTED || SctPktDataSize(p) > s->mss)
        return;
    // True means the receiving side kept the record, so the port needs a fresh one or the next
    // datagram would overwrite held data. A failed allocation leaves null, which readRecord tries
    // again to fill.
    if (IncomingOnData(s->incoming, p))
        port->recvPacket = SctNewPacket(SCT_RECV_BODY);
}

// The port's read record in the given slot, made when missing and set to
// take a whole datagram; null when it cannot be made.
SctPacket* readRecord(SctPort* port, int slot)
{
    SctPacket*& p = port->recvSlots[slot];
    if (p == nullptr)
        p = SctNewPacket(SCT_RECV_BODY);
    if (p == nullptr)
        return nullptr;
    SctPacketInit(p);
    // Offers the chain's full room again, whatever length the record was last used with.
    p->vec[1].iov_base = evbuffer_chain_get_ptr(p->chain);
    p->vec[1].iov_len = evbuffer_chain_get_size(p->chain);
    return p;
}

// Hands the datagram in the slot to the dispatcher; a record the receiving
// side keeps leaves the slot for the new one the dispatcher made.
void dispatchSlot(SctPort* port, int slot, int length, const struct sockaddr_in* from)
{
    SctPacket* p = port->recvSlots[slot];
    // The dispatcher works on recvPacket, so it is set first and written back to the slot
    // afterwards; by then it may be another record, or null.
    port->recvPacket = p;
    SctPacketReceived(p, length);
    SctPortDispatch(port, from);
    port->recvSlots[slot] = port->recvPacket;
}

// Takes the waiting datagrams, up to a batch, from the kernel in one call
// and dispatches them in order; the count taken (0 when none was waiting).
int receiveBatch(SctPort* port)
{
    struct mmsghdr msgs[SCT_RECV_BATCH];
    struct sockaddr_in from[SCT_RECV_BATCH];
    int slots = 0;
    for (; slots < SCT_RECV_BATCH; ++slots) {
        SctPacket* p = readRecord(port, slots);
        if (p == nullptr)
            break;
        memset(&msgs[slots], 0, sizeof msgs[slots]);
        memset(&from[slots], 0, sizeof from[slots]);
        msgs[slots].msg_hdr.msg_name = &from[slots];
        msgs[slots].msg_hdr.msg_namelen = sizeof from[slots];
        msgs[slots].msg_hdr.msg_iov = p->vec;
        msgs[slots].msg_hdr.msg_iovlen = 2;
    }
    if (slots == 0) {
        // Without memory for a record the datagram is dropped, not left to wake us again.
        char scratch[1];
        // Reading one byte removes the whole datagram from the socket.
        return RecvfromMs(port->udp, scratch, sizeof scratch, &from[0]) >= 0 ? 1 : 0;
    }
    // With MSG_TRUNC each length is the datagram's own, so a cut one shows.
    int n = recvmmsg(port->udp, msgs, static_cast<unsigned>(slots), MSG_TRUNC, nullptr);
    // An error and an empty socket both count as nothing taken and end the turn.
    if (n <= 0)
        return 0;
    for (int i = 0; i < n; ++i) {
        size_t length = msgs[i].msg_len;
        // A datagram the kernel had to cut is no packet of ours.
        if (length > SCT_HEADER_SIZE + port->recvSlots[i]->vec[1].iov_len)
            continue;
        dispatchSlot(port, i, static_cast<int>(length), &from[i]);
    }
    return n;
}

// Every datagram waiting is handled in one turn (up to a bound, so the
// ground's other events keep their turn): a wake-up or a system call per
// datagram would cost more than the datagram.
void recvCallback(evutil_socket_t, short what, void* arg)
{
    SctPort* port = static_cast<SctPort*>(arg);
    if ((what & EV_READ) == 0) {
        MsDebugLine("%s:%d: Warning!\n", "SctPortRecvProcess", __LINE__);
        return;
    }
    for (int read = 0; read < kReadsPerTurn;) {
        int n = receiveBatch(port);
        read += n;
        // A short batch means the socket is drained.
        if (n < SCT_RECV_BATCH)
            break;
    }
}

// The release also frees the event that is firing, so arg may be gone when this returns.
void closedTimeout(evutil_socket_t, short, void* arg) { SctReleaseSocket(static_cast<SctSocket*>(arg)); }

void closingTimer(evutil_socket_t, short, void* arg)
{
    SctSocket* s = static_cast<SctSocket*>(arg);
    // The count starts at 1 for the shutdown sent by the close. Ticks one second apart raise it to
    // 30, and the 30th tick gives up, so an unanswered close lasts about 30 seconds.
    if (s->closingCount >= 30) {
        event_del(s->closingEvent);
        SctChangeState(s, SCT_STATE_CLOSED);
        SctScheduleRelease(s, 0);
        return;
    }
    uint32_t zero = 0;
    SctSendCtrl(s, SCT_CTRL_SHUTDOWN, 0, &zero, 1);
    s->closingCount++;
}

void keepAliveTimer(evutil_socket_t, short, void* arg)
{
    SctSocket* s = static_cast<SctSocket*>(arg);
    // Tested on a 3-second tick, so the quiet spell can grow longer: a control packet sent 1
    // second after a tick is 2 seconds old at the next one and 5 at the one that sends.
    if (SctNowNs() - s->lastCtrlSendNs >= 3000001000LL) {
        uint32_t zero = 0;
        SctSendCtrl(s, SCT_CTRL_KEEPALIVE, 0, &zero, 1);
    }
}

void livenessTimer(evutil_socket_t, short, void* arg)
{
    SctSocket* s = static_cast<SctSocket*>(arg);
    OutgoingDebug(s->outgoing);
    IncomingDebug(s->incoming);
    // Whole seconds are compared, so 45.9 still passes. With a check every 10 seconds, silence
    // from the start is found at 50. onControl refreshes the time, onData does not.
    if ((SctNowNs() - s->lastCtrlRecvNs) / 1000000000LL > 45)
        SctChangeState(s, SCT_STATE_BROKEN);
}

void readTimeoutFired(evutil_socket_t, short, void* arg)
{
    SctSocket* s = static_cast<SctSocket*>(arg);
    if (s->eventCb != nullptr)
        s->eventCb(s, SCT_EVENT_TIMEOUT | SCT_EVENT_READING, s->user);
}

void writeTimeoutFired(evutil_socket_t, short, void* arg)
{
    SctSocket* s = static_cast<SctSocket*>(arg);
    MsDebugHere("SctWriteTimeout", __LINE__);
    if (s->eventCb != nullptr)
        s->eventCb(s, SCT_EVENT_TIMEOUT | SCT_EVENT_WRITING, s->user);
}

bool readable(const SctSocket* s)
{
    size_t len = evbuffer_get_length(s->input);
    // A low mark of 0 still needs one byte, while a mark of 100 is met by exactly 100.
    return len > s->readLow || (len == s->readLow && s->readLow != 0);
}

void SocketCallUserToRecv(evutil_socket_t, short, void* arg)
{
    SctSocket* s = static_cast<SctSocket*>(arg);
    if (!readable(s) || s->readCb == nullptr)
        return;
    // Activates itself again, so the reader is called until the input falls below the mark. Doing
    // so before the callback lets a close inside it cancel the event.
    event_active(s->readNotify, EV_TIMEOUT, 0);
    s->readCb(s, s->user);
}

void SocketCallUserToSend(evutil_socket_t, short, void* arg)
{
    SctSocket* s = static_cast<SctSocket*>(arg);
    // Strictly below the mark, so with a low mark of 0 the writer is not called. The event does
    // not repeat itself; SocketPutDat, SocketWriteInt or a new setting activates it again.
    if (ChainQueueLength(s->output) < s->writeLow && s->writeCb != nullptr)
        s->writeCb(s, s->user);
    else
        event_del(s->writeNotify);
}

void rearmReadTimeout(SctSocket* s)
{
    if (!isNone(&s->readTimeout))
        armTimeout(s->readTimeoutEvent, &s->readTimeout);
}

void rearmWriteTimeout(SctSocket* s)
{
    if (!isNone(&s->writeTimeout))
        armTimeout(s->writeTimeoutEvent, &s->writeTimeout);
}

// Moves in-order data into the input buffer and notifies the reader.
void SocketGotData(SctSocket* s)
{
    // Data is left with the receiving side here; a later read, or enabling reads, fetches it.
    if (s->readDisabled || evbuffer_get_length(s->input) > s->readHigh) {
        MsDebugLine("%s:%d: \n", __func__, __LINE__);
        return;
    }
    size_t before = evbuffer_get_length(s->input);
    IncomingGetBuffer(s->incoming, s->input, s->readHigh);
    if (evbuffer_get_length(s->input) > before)
        rearmReadTimeout(s);
    // Activated even when nothing moved, since SocketCallUserToRecv checks the mark itself.
    if (s->readCb != nullptr)
        event_active(s->readNotify, EV_TIMEOUT, 0);
}

// Hands the output to the sending side; true when it took a message.
bool feedSender(SctSocket* s)
{
    if (s->outgoing == nullptr || s->writeDisabled || ChainQueueLength(s->output) == 0)
        return false;
    if (OutgoingInsert(s->outgoing, s->output) != 0)
        return false;
    rearmWriteTimeout(s);
    return true;
}

void SocketPutDat(SctSocket* s)
{
    if (s->state != SCT_STATE_CONNECTED)
        return;
    // The sending side is given this function to ask for more: queued messages go first, then the
    // writer may add some.
    feedSender(s);
    if (s->writeCb != nullptr && !s->writeDisabled)
        event_active(s->writeNotify, EV_TIMEOUT, 0);
}

void sendCtrlFromSide(SctSocket* s, int type, uint32_t addInfo, uint32_t* body, int words)
{
    SctSendCtrl(s, type, addInfo, body, words);
}

void setMarks(SctSocket* s, const SctMarkOpt* m)
{
    if (m->flags & SCT_READ) {
        s->readLow = m->low;
        s->readHigh = m->high;
        if (s->readCb != nullptr) {
            // The new mark is applied at once, waking the reader or cancelling a wake-up that the
            // old mark had allowed.
            if (readable(s))
                event_active(s->readNotify, EV_TIMEOUT, 0);
            else
                event_del(s->readNotify);
        }
    }
    if (m->flags & SCT_WRITE) {
        s->writeLow = m->low;
        s->writeHigh = m->high;
        if (s->writeCb != nullptr && s->state == SCT_STATE_CONNECTED) {
            if (ChainQueueLength(s->output) >= s->writeLow)
                event_del(s->writeNotify);
            else
                event_active(s->writeNotify, EV_TIMEOUT, 0);
        }
    }
}

void setTimeouts(SctSocket* s, const SctTimeoutOpt* t)
{
    // A null time-out is stored and armed as the huge value, which replaces an earlier, shorter
    // deadline.
    struct timeval none = {kNoTimeout, 0};
    s->readTimeout = t->read != nullptr ? *t->read : none;
    armTimeout(s->readTimeoutEvent, &s->readTimeout);
    if (t->write != nullptr) {
        s->writeTimeout = *t->write;
    } else {
        s->writeTimeout = none;
        MsDebugHere("SctSetTimeoutsInt", __LINE__);
    }
    ShowValue(&s->writeTimeout, sizeof s->writeTimeout);
    armTimeout(s->writeTimeoutEvent, &s->writeTimeout);
}

void enable(SctSocket* s, int flags)
{
    if (flags & SCT_READ) {
        s->readDisabled = 0;
        // Fetches what SocketGotData left behind while reading was off.
        if (evbuffer_get_length(s->input) < s->readHigh && s->incoming != nullptr) {
            IncomingGetBuffer(s->incoming, s->input, s->readHigh);
            if (s->readCb != nullptr)
                event_active(s->readNotify, EV_TIMEOUT, 0);
        }
        return;
    }
    if (flags & SCT_WRITE) {
        s->writeDisabled = 0;
        if (ChainQueueLength(s->output) > 0) {
            feedSender(s);
            if (s->writeCb != nullptr)
                event_active(s->writeNotify, EV_TIMEOUT, 0);
        }
    }
}

}  // namespace

extern "C" {

int SctPortSetup(SctPort* port)
{
    // Sockets sharing a port and the listening setup both come through here, so a second call
    // finds the event and does nothing.
    if (port->recvEvent != nullptr)
        return 0;
    MsDebugLine("%s:%d: %p\n", __func__, __LINE__, static_cast<void*>(port));
    // recvCallback keeps reading until a batch comes up short; on a blocking socket the read after
    // a full last batch would stall the ground.
    SetSockNoBlock(port->udp);
    port->base = GroundMsGetBase(port->ground);
    port->recvPacket = readRecord(port, 0);
    port->recvEvent = event_new(port->base, port->udp, EV_READ | EV_PERSIST, recvCallback, port);
    if (port->recvPacket == nullptr || port->recvEvent == nullptr)
        return -1;
    event_add(port->recvEvent, nullptr);
    return 0;
}

int SctSockInitInt(SctSocket* s, const SctOpenParam* param)
{
    SctPort* port = s->port;
    if (SctPortSetup(port) != 0)
        return -1;
    s->mss = param->mss;
    s->inLimit = param->inLimit;
    s->outLimit = param->outLimit;
    s->readHigh = static_cast<size_t>(param->inLimit);
    s->writeHigh = static_cast<size_t>(param->outLimit);
    // Windows are counted in packets: 65536 / 1400 gives 46. After adjust neither division can
    // give 0, as the smallest limit over the largest MSS is 23072 / 1478 = 15.
    s->rcvWin = param->inLimit / param->mss;
    s->sndWin = param->outLimit / param->mss;
    s->peerFlowWin = s->rcvWin;
    s->isn = SctDrawInitialSeq();
    // Until a time-out is set, the rearm functions leave the timers alone.
    s->readTimeout.tv_sec = kNoTimeout;
    s->writeTimeout.tv_sec = kNoTimeout;
    s->input = evbuffer_new();
    s->output = ChainQueueNew();
    s->state = SCT_STATE_OPENED;
    // From here on packets with this ID reach the socket.
    UintMapInsert(port->sockets, static_cast<uint32_t>(s->id), s, 0);
    // The notify events have no descriptor or time-out and fire when event_active is called.
    s->readNotify = event_new(port->base, -1, 0, SocketCallUserToRecv, s);
    s->readTimeoutEvent = evtimer_new(port->base, readTimeoutFired, s);
    s->writeNotify = event_new(port->base, -1, 0, SocketCallUserToSend, s);
    s->writeTimeoutEvent = evtimer_new(port->base, writeTimeoutFired, s);
    s->closedEvent = evtimer_new(port->base, closedTimeout, s);
    if (s->input == nullptr || s->output == nullptr || s->readNotify == nullptr || s->readTimeoutEvent == nullptr ||
        s->writeNotify == nullptr || s->writeTimeoutEvent == nullptr || s->closedEvent == nullptr)
        return -1;
    return 0;
}

void SctPortFeed(SctPort* port, const void* datagram, int length, const struct sockaddr_in* from)
{
    SctPacket* p = readRecord(port, 0);
    if (p == nullptr || length < 0)
        return;
    // Larger datagrams are dropped, as receiveBatch does with cut ones.
    if (static_cast<size_t>(length) > SCT_HEADER_SIZE + p->vec[1].iov_len)
        return;
    const uint8_t* bytes = static_cast<const uint8_t*>(datagram);
    int head = length < SCT_HEADER_SIZE ? length : SCT_HEADER_SIZE;
    memset(p->header, 0, sizeof p->header);
    memcpy(p->header, bytes, static_cast<size_t>(head));
    if (length > SCT_HEADER_SIZE)
        memcpy(p->vec[1].iov_base, bytes + SCT_HEADER_SIZE, static_cast<size_t>(length - SCT_HEADER_SIZE));
    dispatchSlot(port, 0, length, from);
}

void SctPortDispatch(SctPort* port, const struct sockaddr_in* from)
{
    SctPacket* p = port->recvPacket;
    if (p->length < SCT_HEADER_SIZE) {
        passForeign(port, p, from);
        return;
    }
    if (!SctPktFlag(p)) {
        onData(port, p, from);
        return;
    }
    uint32_t type = SctPktCtrlType(p);
    // Handled apart from the other control types, as it may arrive before any socket exists for
    // the sender.
    if (type == SCT_CTRL_HANDSHAKE) {
        if (!handshakeWellFormed(p)) {
            passForeign(port, p, from);
            return;
        }
        SctOnHandshake(port, p, from);
        return;
    }
    if (type == SCT_CTRL_SHUTDOWN) {
        onShutdown(port, p, from);
        return;
    }
    if (type <= 7) {
        onControl(port, p, from, type);
        return;
    }
    MsDebugHere("SctPortRecvProcess", __LINE__);
    passForeign(port, p, from);
}

void SctSendCtrlTo(SctSocket* s, const struct sockaddr_in* to, int type, uint32_t* body, int words)
{
    SctPacket p;
    SctPackCtrlPkt(&p, type, 0, 0, static_cast<uint32_t>(s->peerId), body, words * 4);
    SctSendPacket(s->port->udp, to, &p);
    // Stamped so that keepAliveTimer stays quiet for a while; SctSendData sets no such time.
    s->lastCtrlSendNs = SctNowNs();
}

void SctSendCtrl(SctSocket* s, int type, uint32_t addInfo, uint32_t* body, int words)
{
    SctPacket p;
    SctPackCtrlPkt(&p, type, addInfo, 0, static_cast<uint32_t>(s->peerId), body, words * 4);
    SctSendPacket(s->port->udp, &s->peer, &p);
    s->lastCtrlSendNs = SctNowNs();
}

void SctSendData(SctSocket* s, SctPacket** packets, int count)
{
    SctSendDataPackets(s->port->udp, &s->peer, packets, count);
}

int SctEnterConnected(SctSocket* s)
{
    struct event_base* base = s->port->base;
    int64_t now = SctNowNs();
    // Both times start now; left at an old value, the first liveness check would break the link.
    s->lastCtrlSendNs = now;
    s->lastCtrlRecvNs = now;
    s->incoming = IncomingInit(s, base, s->isn, s->mss, s->rcvWin, static_cast<int>(s->readLow), sendCtrlFromSide,
                               SocketGotData);
    s->outgoing = OutgoingInit(s->id, s, base, s->isn, s->mss, s->peerFlowWin, s->sndWin, s->peerId, sendCtrlFromSide,
                               SctSendData, SocketPutDat);
    s->keepAliveEvent = event_new(base, -1, EV_PERSIST, keepAliveTimer, s);
    s->livenessEvent = event_new(base, -1, EV_PERSIST, livenessTimer, s);
    if (s->incoming == nullptr || s->outgoing == nullptr || s->keepAliveEvent == nullptr || s->livenessEvent == nullptr)
        return -1;
    addTimer(s->keepAliveEvent, 3000000);
    addTimer(s->livenessEvent, 10000000);
    // Set once both sides exist, because the packet handlers use them without a null check in this
    // state.
    s->state = SCT_STATE_CONNECTED;
    // Messages written while the handshake ran go out now.
    feedSender(s);
    return 0;
}

void SctChangeState(SctSocket* s, int state)
{
    int old = s->state;
    s->state = state;
    // Only leaving the connected state has anything to stop; other changes just store the number.
    if (old != SCT_STATE_CONNECTED || state == SCT_STATE_CONNECTED)
        return;
    IncomingStop(s->incoming);
    OutgoingStop(s->outgoing);
    if (s->keepAliveEvent != nullptr)
        event_del(s->keepAliveEvent);
    if (s->livenessEvent != nullptr)
        event_del(s->livenessEvent);
    event_del(s->readNotify);
    event_del(s->writeNotify);
    event_del(s->readTimeoutEvent);
    event_del(s->writeTimeoutEvent);
    // Comes last, as the user may close the socket in this callback and the state must already
    // read broken.
    if (state == SCT_STATE_BROKEN && s->eventCb != nullptr)
        s->eventCb(s, SCT_EVENT_ERROR, s->user);
}

void SctSocketCloseInt(SctSocket* s)
{
    switch (s->state) {
    case SCT_STATE_CONNECTING:
    case SCT_STATE_CONNECTED: {
        freeEvent(&s->shakeEvent);
        SctChangeState(s, SCT_STATE_CLOSING);
        s->closingEvent = event_new(s->port->base, -1, EV_PERSIST, closingTimer, s);
        uint32_t zero = 0;
        SctSendCtrl(s, SCT_CTRL_SHUTDOWN, 0, &zero, 1);
        s->closingCount = 1;
        if (s->closingEvent != nullptr)
            addTimer(s->closingEvent, 1000000);
        break;
    }
    case SCT_STATE_BROKEN:
        s->state = SCT_STATE_CLOSED;
        // The record stays for 30 seconds, so late data and control packets still find the ID and
        // are dropped, not passed on as foreign.
        SctScheduleRelease(s, 30000);
        break;
    // A second close changes nothing, as the first is already under way.
    case SCT_STATE_CLOSING:
    case SCT_STATE_CLOSED:
        break;
    default:
        // Not yet connecting, so there is no peer to tell.
        s->state = SCT_STATE_CLOSED;
        SctScheduleRelease(s, 0);
        break;
    }
}

// Even with 0 the release comes from the loop, so callers further up, such as dispatchSlot, can
// still use the socket and port.
void SctScheduleRelease(SctSocket* s, int milliseconds) { addTimer(s->closedEvent, static_cast<int64_t>(milliseconds) * 1000); }

void SctReleaseSocket(SctSocket* s)
{
    if (SctUnitedDeleteSocket(s) != 0)
        return;  // the manager is being cleaned up and frees it
    // Kept aside because the socket is freed before the port is looked at.
    SctPort* port = s->port;
    SctSocketFreeRecord(s);
    SctReleasePortIfIdle(port);
}

void SctReleasePortIfIdle(SctPort* port)
{
    if (UintMapSize(port->sockets) > 0)
        return;
    // listenId 0 marks a port that does not listen, which goes with its last socket. A listening
    // one also needs to be closed and without pending handshakes.
    if (port->listenId != 0 && (!port->closing || (port->pending != nullptr && UintMapSize(port->pending) > 0)))
        return;
    if (SctUnitedDeletePort(port) != 0)
        return;
    SctPortFreeRecord(port);
}

void SctSocketFreeRecord(SctSocket* s)
{
    // Taken out of the map first, so no packet can find a record that is being freed. Both sides
    // are stopped before the events and buffers they work with go.
    if (s->port != nullptr && s->port->sockets != nullptr)
        UintMapDelete(s->port->sockets, static_cast<uint32_t>(s->id), nullptr, nullptr);
    IncomingStop(s->incoming);
    OutgoingStop(s->outgoing);
    freeEvent(&s->shakeEvent);
    freeEvent(&s->closingEvent);
    freeEvent(&s->closedEvent);
    freeEvent(&s->keepAliveEvent);
    freeEvent(&s->livenessEvent);
    freeEvent(&s->readNotify);
    freeEvent(&s->readTimeoutEvent);
    freeEvent(&s->writeNotify);
    freeEvent(&s->writeTimeoutEvent);
    IncomingDestroy(s->incoming);
    OutgoingDestroy(s->outgoing);
    if (s->input != nullptr)
        evbuffer_free(s->input);
    ChainQueueFree(s->output);
    MsFree(s);
}

void SctPendingFree(void* value)
{
    SctPending* pending = static_cast<SctPending*>(value);
    // The timer must go before the record it belongs to.
    if (pending->expiry != nullptr)
        event_free(pending->expiry);
    MsFree(pending);
}

void SctPortFreeRecord(SctPort* port)
{
    // Reading stops before the slots it fills are freed.
    if (port->recvEvent != nullptr)
        event_free(port->recvEvent);
    for (SctPacket* p : port->recvSlots)
        SctPacketFree(p);
    UintMapDestroy(port->sockets);
    UintMapDestroy(port->pending);
    MsFree(port);
}

int SocketWriteInt(SctSocket* s, struct evbuffer_chain* message)
{
    size_t length = evbuffer_chain_get_off_len(message);
    // A message is sent whole or not at all: one that needs more packets
    // than the send queue holds is refused rather than half queued.
    if (ChainQueueLength(s->output) >= s->writeHigh || length == 0 ||
        SctPacketsFor(length, s->mss) > OUTGOING_QUEUE_SIZE || s->state > SCT_STATE_CONNECTED) {
        // Refused messages are freed here, so the caller has nothing to release either way.
        evbuffer_chain_free(message);
        return -1;
    }
    // The limit is checked before the append, so one message may take the queue past writeHigh.
    // Before the connection is up, messages wait here for SctEnterConnected.
    ChainQueueAppend(s->output, message);
    if (!s->writeDisabled && s->state == SCT_STATE_CONNECTED) {
        feedSender(s);
        if (ChainQueueLength(s->output) < s->writeLow)
            event_active(s->writeNotify, EV_TIMEOUT, 0);
    }
    return 0;
}

int SocketReadInt(SctSocket* s, void* buffer, size_t size)
{
    // Reading first makes room, and the refill goes into that room; its bytes are not part of the
    // returned count.
    int n = evbuffer_remove(s->input, buffer, size);
    if (!s->readDisabled && s->incoming != nullptr && evbuffer_get_length(s->input) < s->readHigh) {
        size_t before = evbuffer_get_length(s->input);
        IncomingGetBuffer(s->incoming, s->input, s->readHigh);
        if (evbuffer_get_length(s->input) > before)
            rearmReadTimeout(s);
    }
    return n < 0 ? 0 : n;
}

int SocketReadBufferInt(SctSocket* s, struct evbuffer* buffer)
{
    // Measured first, since evbuffer_add_buffer moves the data and leaves the input empty. That is
    // also why any length after the refill is new data.
    int n = static_cast<int>(evbuffer_get_length(s->input));
    evbuffer_add_buffer(buffer, s->input);
    if (!s->readDisabled && s->incoming != nullptr) {
        IncomingGetBuffer(s->incoming, s->input, s->readHigh);
        if (evbuffer_get_length(s->input) > 0)
            rearmReadTimeout(s);
    }
    return n;
}

int SctSetSockOptInt(SctSocket* s, int option, const void* value)
{
    switch (option) {
    case SCT_OPT_READ_LOW:
        s->readLow = static_cast<size_t>(*static_cast<const int*>(value));
        return 0;
    case SCT_OPT_WRITE_LOW:
        s->writeLow = static_cast<size_t>(*static_cast<const int*>(value));
        return 0;
    case SCT_OPT_USER:
        // The pointer itself is the value here, so null is a valid setting.
        s->user = const_cast<void*>(value);
        return 0;
    case SCT_OPT_READ_CB:
    case SCT_OPT_WRITE_CB:
    case SCT_OPT_EVENT_CB:
        if (value == nullptr) {
            MsDebugLine("%s:%d: \n", __func__, __LINE__);
            return -1;
        }
        if (option == SCT_OPT_READ_CB)
            s->readCb = reinterpret_cast<SctReadCb>(const_cast<void*>(value));
        else if (option == SCT_OPT_WRITE_CB)
            s->writeCb = reinterpret_cast<SctWriteCb>(const_cast<void*>(value));
        else
            s->eventCb = reinterpret_cast<SctEventCb>(const_cast<void*>(value));
        return 0;
    case SCT_OPT_WATERMARK:
        if (s->eventCb == nullptr) {
            MsDebugLine("%s:%d: \n", "SctSetMarkInt", __LINE__);
            return -1;
        }
        setMarks(s, static_cast<const SctMarkOpt*>(value));
        return 0;
    case SCT_OPT_CALLBACKS: {
        const SctCbOpt* cb = static_cast<const SctCbOpt*>(value);
        // The four fields are replaced together and may be null, while the single callback options
        // refuse null.
        s->readCb = cb->read;
        s->writeCb = cb->write;
        s->eventCb = cb->event;
        s->user = cb->user;
        return 0;
    }
    case SCT_OPT_TIMEOUTS:
        if (s->eventCb == nullptr)
            return -1;
        setTimeouts(s, static_cast<const SctTimeoutOpt*>(value));
        return 0;
    case SCT_OPT_ENABLE:
        enable(s, *static_cast<const int*>(value));
        return 0;
    case SCT_OPT_DISABLE: {
        int flags = *static_cast<const int*>(value);
        if (flags & SCT_READ)
            s->readDisabled = 1;
        else if (flags & SCT_WRITE)
            s->writeDisabled = 1;
        return 0;
    }
    default:
        MsDebugLine("%s:%d: opt type %x not regnize\n", __func__, __LINE__, static_cast<unsigned>(option));
        return -1;
    }
}

int SctGetSockOptInt(SctSocket* s, int option, void* value)
{
    switch (option) {
    case SCT_OPT_USER:
        *static_cast<void**>(value) = s->user;
        break;
    case SCT_OPT_OUTPUT:
        *static_cast<ChainQueue**>(value) = s->output;
        break;
    case SCT_OPT_INPUT:
        *static_cast<struct evbuffer**>(value) = s->input;
        break;
    default:
        MsDebugLine("%s:%d: opt type %x not regnize\n", __func__, __LINE__, static_cast<unsigned>(option));
        break;
    }
    return 0;
}

}
