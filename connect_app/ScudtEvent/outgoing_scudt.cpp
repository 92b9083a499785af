/*
 * Cuts outgoing messages into numbered packets, paces them onto the socket and keeps them queued
 * until the peer acknowledges them. One timer drives a small state machine: ADVANCE sends new
 * packets, LOSS resends what NAKs named, REPEAT resends from the oldest packet on, and IDLE waits
 * for ACKs or decides that a resend round is due. Insertions, ACKs and NAKs change the pending
 * step and arm that timer. ACKs also free packets and messages and feed the measurements that set
 * the packet interval, while a second timer adjusts the interval when ACKs stay away.
 */
#include "outgoing_scudt.h"

#include <event2/event.h>
#include <math.h>

#include "DebugMs.h"
#include "MemeryMs.h"
#include "common_scudt.h"

namespace {

const int64_t kStartInterval = 2500000;  // 400 packets per second
const int64_t kMaxInterval = 100000000;  // 10 packets per second
// A packet due this soon goes out now, with those due before it: a
// wake-up for every packet or two costs more than the packets (each one
// hops through every thread on the way, and at tens of thousands of packets
// per second the wake-ups, not the bytes, were most of the CPU time). The
// rate is kept because the due times run on; a burst holds at most half a
// millisecond of the rate, and never more than the flow window.
const int64_t kPacingSlackNs = 500000;
// Bounds the packet array of a batch; a longer burst goes out in several calls.
const int kSendBatch = 64;

// Packets stamped for sending, handed on together.
struct SendBatch {
    SctPacket* packets[kSendBatch];
    int count;
};

void freePacketValue(void* p) { SctPacketFree(static_cast<SctPacket*>(p)); }

// Adding a timer that is already pending moves it to the new time, so there is one due time for
// whichever step is pending. A due time in the past counts as now.
void armSend(Outgoing* out, int64_t nanoseconds)
{
    if (nanoseconds < 0)
        nanoseconds = 0;
    out->sendDueNs = SctNowNs() + nanoseconds;
    struct timeval tv = SctMicroseconds(nanoseconds / 1000);
    evtimer_add(out->sendEvent, &tv);
}

void armAckTimeout(Outgoing* out, int64_t microseconds)
{
    out->ackDueNs = SctNowNs() + (microseconds > 0 ? microseconds : 0) * 1000;
    struct timeval tv = SctMicroseconds(microseconds);
    evtimer_add(out->ackTimeout, &tv);
}

// 5 x RTT + 1 ms counted from when the next packet is due: at small RTTs
// the pacing gap is longer than 5 x RTT + 1 ms, and a time-out counted from
// the send would fire between two paced packets while every ACK is on time.
void armAckTimeoutAfterPacing(Outgoing* out, int64_t now)
{
    // With an RTT of 100 ms and the next packet due in 2.5 ms, the time-out is 500000 + 1000 +
    // 2500 = 503500 microseconds.
    int64_t gapNs = out->hasNext && out->nextSendNs > now ? out->nextSendNs - now : 0;
    armAckTimeout(out, 5 * out->rttUs + 1000 + gapNs / 1000);
}

// Replaces whatever step was pending, as both share the one timer; the new step runs from
// OutgoingSendFire.
void becomePending(Outgoing* out, int step, int64_t afterNs)
{
    out->pending = step;
    armSend(out, afterNs);
}

SctPacket* queued(Outgoing* out, int seq) { return static_cast<SctPacket*>(RingAryGetData(out->queue, seq)); }

// Milliseconds since this sender was created. A resent packet is stamped afresh, so its stamp
// tells when this copy went out.
void stamp(Outgoing* out, SctPacket* p, int64_t now)
{
    SctSetPktTimestamp(p, static_cast<uint32_t>((now - out->createNs) / 1000000));
}

void sendPacket(Outgoing* out, SctPacket* p, int64_t now)
{
    stamp(out, p, now);
    out->sendData(out->socket, &p, 1);
}

// The packets still belong to the queue after the call; releaseAcknowledged frees them once they
// are acknowledged.
void flush(Outgoing* out, SendBatch* batch)
{
    if (batch->count > 0)
        out->sendData(out->socket, batch->packets, batch->count);
    batch->count = 0;
}

void addToBatch(Outgoing* out, SendBatch* batch, SctPacket* p, int64_t now)
{
    stamp(out, p, now);
    batch->packets[batch->count++] = p;
    // Flushing as soon as the array is full leaves room for the next packet.
    if (batch->count == kSendBatch)
        flush(out, batch);
}

// The queued packet after the last sent one becomes the next to send.
bool pickNextAfterSent(Outgoing* out)
{
    int seq = SeqInc(out->lastSentSeq);
    if (queued(out, seq) == nullptr) {
        out->hasNext = 0;
        return false;
    }
    out->hasNext = 1;
    out->nextSeq = seq;
    return true;
}

// Looks again after two RTTs, for example when the flow window was full and ACKs may have opened
// it since.
void endAdvance(Outgoing* out) { becomePending(out, OUTGOING_STEP_IDLE, 2 * out->rttUs * 1000); }

// Sends the new packets that are due in one batch, then either re-arms itself for the next due
// time or goes idle when the window is full or nothing is left to send.
void advanceStep(Outgoing* out, int64_t now)
{
    if (!out->hasNext) {
        endAdvance(out);
        return;
    }
    if (now + kPacingSlackNs < out->nextSendNs) {
        armSend(out, out->nextSendNs - now);
        return;
    }
    SendBatch batch;
    batch.count = 0;
    bool ended = false;
    for (;;) {
        // The window counts from the last acknowledged number: with lastAckSeq 100 and a window of
        // 10, packet 108 still goes out, but 109 gives an offset of 10 and stops the loop.
        if (SeqOff(out->lastAckSeq, SeqInc(out->nextSeq)) >= out->peerFlowWin) {
            ended = true;
            break;
        }
        SctPacket* p = queued(out, out->nextSeq);
        if (p == nullptr) {
            out->hasNext = 0;
            ended = true;
            break;
        }
        int seq = out->nextSeq;
        addToBatch(out, &batch, p, now);
        out->lastSentSeq = seq;
        int phase = seq % 16;
        // A number divisible by 16 adds no gap, so its successor is due at the same moment and the
        // two form a probe pair. The double gap after phase 15 makes up for it: 14 single gaps and
        // one double one are 16 intervals for 16 packets.
        if (phase != 0)
            out->nextSendNs += out->intervalNs * (phase == 15 ? 2 : 1);
        if (!pickNextAfterSent(out)) {
            ended = true;
            break;
        }
        // Packets that fell due while these were stamped go out in the same turn.
        now = SctNowNs();
        if (now + kPacingSlackNs < out->nextSendNs)
            break;
    }
    bool sent = batch.count > 0;
    flush(out, &batch);
    // The time-out restarts only if something went out, and after pickNextAfterSent has settled
    // whether a pacing gap follows.
    if (sent)
        armAckTimeoutAfterPacing(out, now);
    if (ended)
        endAdvance(out);
    else
        armSend(out, out->nextSendNs - now);
}

// Starts resending from the oldest queued packet and returns whether a round began. It refuses
// while a LOSS or REPEAT step is already resending, before the hold-off has passed, and when
// nothing sent is unacknowledged.
bool startResendRound(Outgoing* out, int64_t now)
{
    if (out->pending == OUTGOING_STEP_LOSS || out->pending == OUTGOING_STEP_REPEAT || now < out->holdOffNs)
        return false;
    // The hold-off grows with the round count: at an RTT of 100 ms it is 300 ms after a count of 1
    // and at most 700 ms at the limit of 5.
    out->holdOffNs = now + out->rttNs + 100000000LL + out->roundCount * 100000000LL;
    if (SeqInc(out->lastSentSeq) == out->lastAckSeq || RingArySize(out->queue) == 0)
        return false;
    // hasResend is still set here when a NAK switched an earlier round to the LOSS step, so such
    // rounds count up, while one that ended by itself starts over at 1.
    if (out->hasResend && out->roundCount < 5)
        out->roundCount++;
    else if (!out->hasResend)
        out->roundCount = 1;
    out->hasResend = 1;
    out->resendSeq = RingAryMin(out->queue);
    // One before the start, so that OutgoingOnAck does not take an ACK for the oldest packet as
    // having overtaken the round.
    out->lastResendSeq = SeqDec(out->resendSeq);
    becomePending(out, OUTGOING_STEP_REPEAT, 0);
    return true;
}

// Resends one packet per call, going up through the queue with at least 10 ms between packets. The
// round ends when it reaches a packet that was not sent before, or when the queue is empty.
void repeatStep(Outgoing* out, int64_t now)
{
    const int64_t pause = out->intervalNs + 10000000LL;
    if (!out->hasResend) {
        if (RingArySize(out->queue) == 0) {
            out->pending = OUTGOING_STEP_NONE;
            return;
        }
        out->hasResend = 1;
        out->resendSeq = RingAryMin(out->queue);
        armSend(out, out->rttUs * 1000);
        return;
    }
    if (queued(out, out->resendSeq) == nullptr && RingArySize(out->queue) > 0 &&
        SeqCmp(out->resendSeq, RingAryMin(out->queue)) < 0)
        out->resendSeq = RingAryMin(out->queue);  // acknowledged meanwhile
    out->lastResendSeq = out->resendSeq;
    SctPacket* p = queued(out, out->resendSeq);
    if (p != nullptr && SeqCmp(out->resendSeq, out->lastSentSeq) <= 0) {
        sendPacket(out, p, now);
        out->nextSendNs = now + pause;
        int next = RingAryBigger(out->queue, out->resendSeq);
        // The highest queued packet was already sent, so there is no new data to go on to; the
        // round begins again at the oldest one until an ACK or a NAK ends it.
        if (next == -1) {
            out->resendSeq = RingAryMin(out->queue);
            out->lastResendSeq = SeqDec(out->resendSeq);
        } else {
            out->resendSeq = next;
        }
        armSend(out, pause);
        return;
    }
    out->hasResend = 0;
    MsDebugLine("%s:%d: %X, Resend Stop\n", __func__, __LINE__, static_cast<unsigned>(out->socketId));
    // The round ran into packets not sent yet, so ordinary sending takes over where lastSentSeq
    // left off.
    if (pickNextAfterSent(out))
        becomePending(out, OUTGOING_STEP_ADVANCE, 0);
    else
        becomePending(out, OUTGOING_STEP_IDLE, pause);
}

void lossStep(Outgoing* out, int64_t now)
{
    // Each number leaves the list when taken, so a packet lost once more has to be reported again
    // or caught by a resend round. Numbers acknowledged since the NAK are no longer queued and are
    // skipped without using up an interval.
    for (int seq = NakSndGet(out->loss); seq != -1; seq = NakSndGet(out->loss)) {
        if (SeqCmp(seq, out->lastSentSeq) > 0)
            continue;
        SctPacket* p = queued(out, seq);
        if (p == nullptr)
            continue;
        sendPacket(out, p, now);
        out->nextSendNs += out->intervalNs;
        if (now < out->nextSendNs) {
            armSend(out, out->nextSendNs - now);
            return;
        }
    }
    if (pickNextAfterSent(out))
        becomePending(out, OUTGOING_STEP_ADVANCE, 0);
    else
        becomePending(out, OUTGOING_STEP_IDLE, 2 * out->rttUs * 1000);
}

// Runs after a pause in sending. It ends the machine when all is acknowledged, goes back to
// ADVANCE when a packet waits and ACKs are recent, and turns to resending when five RTTs passed
// without an ACK while packets are outstanding.
void idleStep(Outgoing* out, int64_t now)
{
    if (out->nextAssignSeq == out->lastAckSeq) {
        out->pending = OUTGOING_STEP_NONE;
        MsDebugLine("%s:%d: %X, Send end\n", __func__, __LINE__, static_cast<unsigned>(out->socketId));
        return;
    }
    int64_t fiveRtt = 5 * out->rttNs;
    if (now - out->lastAckNs < fiveRtt || SeqInc(out->lastSentSeq) == out->lastAckSeq) {
        if (queued(out, SeqInc(out->lastSentSeq)) != nullptr) {
            if (!out->hasNext)
                pickNextAfterSent(out);
            becomePending(out, OUTGOING_STEP_ADVANCE, 0);
            return;
        }
        int64_t wait = out->lastAckNs + fiveRtt - now;
        // Keeps the wait at one second at most. Up to 1000000999 ns needs no cut, because armSend
        // divides by 1000 and gets 1000000 microseconds either way.
        if (wait > 1000000999LL)
            wait = 1000000000LL;
        armSend(out, wait);
        return;
    }
    MsDebugLine("%s:%d: %X\n", __func__, __LINE__, static_cast<unsigned>(out->socketId));
    if (startResendRound(out, now)) {
        MsDebugHere(__func__, __LINE__);
        return;
    }
    // The round was refused, so this waits until the hold-off allows the next attempt.
    armSend(out, out->holdOffNs > now ? out->holdOffNs - now : fiveRtt);
}

void resetRate(Outgoing* out)
{
    out->linkCapacity = 400;
    out->arrivalRate = 400;
    out->peerJitter = 50;
    out->intervalNs = kStartInterval;
    out->prevIntervalNs = kStartInterval;
}

void updateRate(Outgoing* out, int64_t now)
{
    if (out->rttNs <= 1500000000LL) {
        // The interval at which packets would just fill the link: a capacity of 400 packets per
        // second gives 2500000 ns. It is the lower bound for the interval in this branch.
        int64_t atCapacity = 1000000000LL / (out->linkCapacity > 0 ? out->linkCapacity : 1);
        if (atCapacity >= out->intervalNs) {
            out->intervalNs = atCapacity;
        } else {
            // The first update after a decrease goes back to the interval saved before it; later
            // ones shorten it step by step.
            if (out->increase) {
                double i = static_cast<double>(out->intervalNs);
                double seconds = static_cast<double>(now - out->lastRateUpdateNs) / 1e9;
                // The shortening depends on the time since the last update. At 2500000 ns the
                // ratio is about 0.188, so after 0.1 s the interval is multiplied by about 0.919
                // and becomes roughly 2297100 ns. After more than about 1.2 s the factor turns
                // negative, and the bound below then applies.
                double ratio = (512.0 * i + 8e8) / (4096.0 * i + 8e8);
                out->intervalNs = static_cast<int64_t>(i * (1.0 - seconds * (1.0 - ratio)));
            } else {
                out->increase = 1;
                out->intervalNs = out->prevIntervalNs;
            }
            out->lastRateUpdateNs = now;
            if (out->intervalNs < atCapacity)
                out->intervalNs = atCapacity;
        }
    } else {
        out->increase = 0;
        out->prevIntervalNs = out->intervalNs;
        out->intervalNs = 850000000LL / (out->arrivalRate > 0 ? out->arrivalRate : 1);
    }
    if (out->intervalNs > kMaxInterval)
        out->intervalNs = kMaxInterval;
}

// Frees the packets below ack. Storage holds one chain per message in the order of the packets, so
// the packet marked as last tells that the front chain is finished. The owner is notified once per
// call, and only if message bytes were released.
void releaseAcknowledged(Outgoing* out, int ack)
{
    size_t bytes = 0;
    while (RingArySize(out->queue) > 0 && SeqCmp(RingAryMin(out->queue), ack) < 0) {
        SctPacket* p = static_cast<SctPacket*>(RingAryPopBack(out->queue));
        if (SctPktIsLast(p)) {
            struct evbuffer_chain* chain = ChainQueuePopFront(out->storage);
            if (chain != nullptr) {
                bytes += evbuffer_chain_get_off_len(chain);
                evbuffer_chain_free(chain);
            }
        }
        SctPacketFree(p);
    }
    if (bytes > 0 && out->released != nullptr)
        out->released(out->socket);
}

void sendEventCallback(evutil_socket_t, short, void* arg) { OutgoingSendFire(static_cast<Outgoing*>(arg)); }

void ackTimeoutCallback(evutil_socket_t, short, void* arg) { OutgoingAckTimeoutFire(static_cast<Outgoing*>(arg)); }

}  // namespace

extern "C" {

int SctPacketsFor(size_t length, int mss)
{
    if (mss <= 0)
        return 0;
    // Rounds up without adding to length first, which could overflow: 3000 bytes at an mss of 1456
    // give 2 and a remainder, so 3 packets.
    size_t n = length / static_cast<size_t>(mss) + (length % static_cast<size_t>(mss) != 0 ? 1 : 0);
    return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(n);
}

Outgoing* OutgoingInit(int socketId, SctSocket* socket, struct event_base* base, int isn, int mss, int peerFlowWin,
                       int sndWin, int peerId, SctSendCtrlFunc sendCtrl, SctSendDataFunc sendData,
                       SctNotifyFunc released)
{
    Outgoing* out = static_cast<Outgoing*>(MsCalloc(1, sizeof(Outgoing)));
    if (out == nullptr)
        return nullptr;
    out->queue = RingAryCreateSeq(freePacketValue, OUTGOING_QUEUE_SIZE);
    out->storage = ChainQueueNew();
    // Every number between the last ACK and the last sent one is queued,
    // so a loss table the size of the queue never folds two onto one entry.
    out->loss = NakSndInit(OUTGOING_QUEUE_SIZE);
    out->sendEvent = evtimer_new(base, sendEventCallback, out);
    out->ackTimeout = evtimer_new(base, ackTimeoutCallback, out);
    if (out->queue == nullptr || out->storage == nullptr || out->loss == nullptr || out->sendEvent == nullptr ||
        out->ackTimeout == nullptr) {
        OutgoingDestroy(out);
        return nullptr;
    }
    int64_t now = SctNowNs();
    out->socketId = socketId;
    out->socket = socket;
    out->sndWin = sndWin;
    out->mss = mss;
    out->peerId = peerId;
    out->createNs = now;
    out->nextSendNs = now;
    out->lastAckNs = now;
    out->lastAck2Ns = now;
    out->msgNo = 1;
    out->lastAckSeq = isn;
    out->isn = isn;
    // One before the first number, so that SeqInc(lastSentSeq) == lastAckSeq means that nothing is
    // outstanding, right from the start.
    out->lastSentSeq = SeqDec(isn);
    out->nextAssignSeq = isn;
    out->lastAckNoAnswered = isn;
    // The RTT is kept in microseconds and in nanoseconds; the two must be changed together, since
    // the steps use either one.
    out->rttUs = 100000;
    out->rttNs = 100000000;
    out->rttVarUs = 50000;
    out->peerFlowWin = peerFlowWin;
    out->lastRateUpdateNs = now;
    resetRate(out);
    out->sendCtrl = sendCtrl;
    out->sendData = sendData;
    out->released = released;
    return out;
}

// Moves whole messages from output into the queue. Returns 0 if at least one was taken and -1 if
// none was; empty chains are dropped and do not count. The send window is checked before each
// message, so the last one taken may go beyond it.
int OutgoingInsert(Outgoing* out, ChainQueue* output)
{
    int taken = 0;
    while (RingArySize(out->queue) < out->sndWin && ChainQueueFront(output) != nullptr) {
        struct evbuffer_chain* chain = ChainQueueFront(output);
        size_t length = evbuffer_chain_get_off_len(chain);
        int count = SctPacketsFor(length, out->mss);
        if (count == 0) {
            evbuffer_chain_free(ChainQueuePopFront(output));
            continue;
        }
        // A message waits until the whole of it fits into the queue.
        if (RingArySize(out->queue) + count > OUTGOING_QUEUE_SIZE)
            break;
        ChainQueueAppend(out->storage, ChainQueuePopFront(output));
        unsigned char* bytes = evbuffer_chain_get_ptr(chain);
        uint32_t msgWord = static_cast<uint32_t>(out->msgNo) & 0x1FFFFFFFu;
        out->msgNo = MsgInc(out->msgNo);
        for (int i = 0; i < count; ++i) {
            SctPacket* p = SctNewPacket(0);
            if (p == nullptr)
                break;
            size_t at = static_cast<size_t>(i) * static_cast<size_t>(out->mss);
            // The last packet takes the remainder: 3000 bytes at an mss of 1456 are sent as 1456,
            // 1456 and 88. A message of one packet is marked both first and last.
            size_t len = (i == count - 1) ? length - at : static_cast<size_t>(out->mss);
            SctPackDataPkt(p, out->nextAssignSeq, msgWord, 0, static_cast<uint32_t>(out->peerId), bytes + at,
                           static_cast<int>(len));
            if (i == 0)
                SctSetFirstPkt(p);
            if (i == count - 1)
                SctSetLastPkt(p);
            RingAryAdd(out->queue, out->nextAssignSeq, p);
            out->nextAssignSeq = SeqInc(out->nextAssignSeq);
        }
        taken++;
        // The other steps find the new packets themselves when they finish. Setting the due time
        // to now keeps a quiet period from being made up for with a burst.
        if (out->pending == OUTGOING_STEP_NONE || out->pending == OUTGOING_STEP_IDLE) {
            out->nextSendNs = SctNowNs();
            pickNextAfterSent(out);
            becomePending(out, OUTGOING_STEP_ADVANCE, 0);
        }
    }
    return taken > 0 ? 0 : -1;
}

void OutgoingOnAck(Outgoing* out, const SctPacket* p)
{
    int64_t now = SctNowNs();
    // Length and range first: nothing of a short or forged ACK is kept.
    if (p->length != SCT_HEADER_SIZE + 4 * SCT_ACK_WORDS)
        return;
    uint32_t w[SCT_ACK_WORDS];
    for (int i = 0; i < SCT_ACK_WORDS; ++i)
        w[i] = SctPktWord(p, i);
    int ack = static_cast<int>(w[0] & 0x7FFFFFFFu);
    // An acceptable number lies between the last ACK and one past the last sent packet, both
    // included; ack names the first number still missing, so everything below it has arrived.
    if ((w[0] & 0x80000000u) != 0 || SeqCmp(ack, out->lastAckSeq) < 0 || SeqCmp(ack, SeqInc(out->lastSentSeq)) > 0) {
        MsDebugLine("%s:%d: It maybe an attack action! Ackseq=%d, nLastRcvAckSeq=%d, SndSeqNo=%d, lastResend=%d\n",
                    __func__, __LINE__, static_cast<int>(w[0]), out->lastAckSeq, out->lastSentSeq, out->lastResendSeq);
        return;
    }
    out->peerFlowWin = static_cast<int>(w[3] > 0x7FFFFFFFu ? 0x7FFFFFFFu : w[3]);
    out->lastAckSeq = ack;
    out->lastAckNs = now;
    int ackNo = static_cast<int>(SctPktAddInfo(p));
    if (SeqCmp(ack, out->isn) <= 0) {
        // Nothing acknowledged yet: the peer keeps asking for the start.
        out->repeatAckCount++;
        // The count returns to zero with the first ACK that moves past the initial number. How
        // often a round really starts is limited by the hold-off in startResendRound.
        if (out->repeatAckCount >= 4) {
            MsDebugLine("%s:%d: Repeat ack recieved! %d\n", __func__, __LINE__, out->repeatAckCount);
            startResendRound(out, now);
        }
        if (now - out->lastAck2Ns >= 100000000LL) {
            out->lastAckNoAnswered = ackNo;
            out->lastAck2Ns = now;
        }
        return;
    }
    if (out->hasNext && SeqCmp(ack, out->nextSeq) > 0)
        out->hasNext = 0;
    releaseAcknowledged(out, ack);
    // Everything sent has arrived, so there is no ACK to wait for. If nothing unsent is queued
    // either, the rate starts over from its initial values.
    if (ack == SeqInc(out->lastSentSeq)) {
        evtimer_del(out->ackTimeout);
        if (ack == out->nextAssignSeq)
            resetRate(out);
    } else {
        armAckTimeoutAfterPacing(out, now);
    }
    // The peer is already past the packet resent last, so the rest of the round would be wasted.
    // Clearing the step here lets the check further down start ADVANCE in this same call.
    if (out->pending == OUTGOING_STEP_REPEAT && SeqCmp(out->lastResendSeq, ack) < -1) {
        out->pending = OUTGOING_STEP_NONE;
        out->hasResend = 0;
        // The spacing of resends is no pace for new data: the peer has caught up.
        out->nextSendNs = now;
        evtimer_del(out->sendEvent);
    }
    out->repeatAckCount = 0;
    int64_t rtt = static_cast<int64_t>(w[1]);
    // The shift by 10 divides by 1024, a cheap approximation of nanoseconds to microseconds:
    // 100000000 becomes 97656. This has to come before rttUs and rttNs take the new value. With a
    // variance of 50000 and a reported RTT of 100000, the new variance is (350000 + 2344) >> 3 =
    // 44043.
    int64_t diff = rtt - (out->rttNs >> 10);
    out->rttVarUs = (out->rttVarUs * 7 + (diff < 0 ? -diff : diff)) >> 3;
    out->peerJitter = static_cast<int>(w[2]);
    if (rtt > 0)
        out->rttUs = rtt;
    // Limits the RTT to 10 seconds in both units, which also limits the waits derived from it.
    if (out->rttUs <= 10000000) {
        out->rttNs = out->rttUs * 1000;
    } else {
        out->rttUs = 10000000;
        out->rttNs = 10000000000LL;
    }
    // If nothing is queued, ADVANCE finds no packet and passes through IDLE back to NONE.
    if (out->pending == OUTGOING_STEP_NONE && SeqOff(out->lastAckSeq, out->lastSentSeq) < out->peerFlowWin) {
        pickNextAfterSent(out);
        becomePending(out, OUTGOING_STEP_ADVANCE, 0);
    }
    // A zero leaves the previous estimate in place, and these two must be stored before updateRate
    // uses them.
    if (w[4] > 0)
        out->arrivalRate = w[4];
    if (w[5] > 0)
        out->linkCapacity = w[5];
    updateRate(out, now);
    // New ACK numbers are answered at most about every 10 ms, but a repeat of the number answered
    // last gets its ACK2 at once.
    if (out->lastAck2Ns + 10000000LL >= now && ackNo != out->lastAckNoAnswered)
        return;
    uint32_t zero = 0;
    out->sendCtrl(out->socket, SCT_CTRL_ACK2, static_cast<uint32_t>(ackNo), &zero, 1);
    out->lastAckNoAnswered = ackNo;
    out->lastAck2Ns = now;
}

// Reads a loss report into the loss list and returns false at the first entry that is malformed or
// names a packet not sent yet; entries before it stay in the list. A word with the top bit set
// opens a range that the next word closes: 80000005 and 00000009 mean 5 to 9.
bool OutgoingOnNak(Outgoing* out, const SctPacket* p)
{
    int64_t now = SctNowNs();
    int added = 0;
    if (p->length >= 20) {
        int words = SctPktDataSize(p) / 4;
        for (int i = 0; i < words; ++i) {
            uint32_t w = SctPktWord(p, i);
            if ((w & 0x80000000u) != 0) {
                if (i + 1 >= words)
                    break;  // a range opener without its end carries no number
                int first = static_cast<int>(w & 0x7FFFFFFFu);
                uint32_t endWord = SctPktWord(p, ++i);
                int last = static_cast<int>(endWord & 0x7FFFFFFFu);
                if ((endWord & 0x80000000u) != 0 || SeqCmp(first, last) > 0 || SeqCmp(last, out->lastSentSeq) > 0) {
                    MsDebugLine("%s:%d: [ %lld ] %X-%X, now %d\n", __func__, __LINE__, static_cast<long long>(i), w,
                                endWord, out->lastSentSeq);
                    return false;
                }
                // The acknowledged part of a range is cut off: 5 to 9 with lastAckSeq 7 inserts 7
                // to 9.
                if (SeqCmp(last, out->lastAckSeq) >= 0)
                    added += NakSndInsert(out->loss, SeqCmp(first, out->lastAckSeq) < 0 ? out->lastAckSeq : first, last);
                continue;
            }
            int seq = static_cast<int>(w);
            if (SeqCmp(seq, out->lastAckSeq) < 0)
                continue;
            if (SeqCmp(seq, out->lastSentSeq) > 0) {
                MsDebugLine("%s:%d: pLossList[ %lld ]=%X, nSndCurrSeqNo=%d, nLastRcvAckSeq=%d\n", __func__, __LINE__,
                            static_cast<long long>(i), w, out->lastSentSeq, out->lastAckSeq);
                return false;
            }
            added += NakSndInsert(out->loss, seq, seq);
        }
    }
    // Slows down for newly reported losses only, and not again until 16 intervals, one RTT and 100
    // ms have passed: 240 ms at a 2.5 ms interval and an RTT of 100 ms. The interval grows by a
    // quarter, so 2.5 ms becomes 3.125 ms, or 320 packets per second.
    if (added > 0 && now > out->intervalNs * 16 + out->rttNs + out->lastDecreaseNs + 100000000LL) {
        out->increase = 0;
        out->prevIntervalNs = out->intervalNs;
        out->intervalNs += out->intervalNs / 4;
        if (out->intervalNs > kMaxInterval)
            out->intervalNs = kMaxInterval;
        out->lastDecreaseNs = now;
        MsDebugLine("%s:%d: SendRate : %.2f Pkt/s\n", __func__, __LINE__, 1e9 / static_cast<double>(out->intervalNs));
    }
    out->nextSendNs = now + out->intervalNs;
    // A LOSS step already pending keeps its timer and will find the added numbers in the list.
    if (out->pending != OUTGOING_STEP_LOSS)
        becomePending(out, OUTGOING_STEP_LOSS, 0);
    return true;
}

// Each step either arms the timer again or sets the step to NONE, so the machine rests until an
// insertion, an ACK or a NAK wakes it.
void OutgoingSendFire(Outgoing* out)
{
    int64_t now = SctNowNs();
    switch (out->pending) {
    case OUTGOING_STEP_ADVANCE:
        advanceStep(out, now);
        break;
    case OUTGOING_STEP_REPEAT:
        repeatStep(out, now);
        break;
    case OUTGOING_STEP_LOSS:
        lossStep(out, now);
        break;
    case OUTGOING_STEP_IDLE:
        idleStep(out, now);
        break;
    default:
        break;
    }
}

// Resends nothing; that is left to idleStep. It sets the pace to the arrival rate the peer
// reported last, 2.5 ms for 400 packets per second, and keeps repeating every five RTTs until an
// ACK covers everything sent.
void OutgoingAckTimeoutFire(Outgoing* out)
{
    out->intervalNs = 1000000000LL / (out->arrivalRate > 0 ? out->arrivalRate : 1);
    armAckTimeout(out, 5 * out->rttUs);
}

// The queue and its packets stay. As the step is NONE, a later insertion would start the timer
// again.
void OutgoingStop(Outgoing* out)
{
    if (out == nullptr)
        return;
    evtimer_del(out->sendEvent);
    evtimer_del(out->ackTimeout);
    out->pending = OUTGOING_STEP_NONE;
}

// Also called by OutgoingInit for an object that is only partly built, hence the checks on the two
// events.
void OutgoingDestroy(Outgoing* out)
{
    if (out == nullptr)
        return;
    MsDebugLine("%s:%d: \n", __func__, __LINE__);
    RingAryDestroy(out->queue);
    ChainQueueFree(out->storage);
    NakSndDestroy(out->loss);
    if (out->sendEvent != nullptr)
        event_free(out->sendEvent);
    if (out->ackTimeout != nullptr)
        event_free(out->ackTimeout);
    MsFree(out);
}

void OutgoingDebug(Outgoing* out)
{
    // Indexed by the pending step, so the order has to match the values of the OUTGOING_STEP
    // constants.
    static const char* names[] = {"NULL", "AdvanceSendPro", "RepeatSendPro", "LossSendPro", "IdleSendPro"};
    const char* name = (out->pending >= 0 && out->pending <= 4) ? names[out->pending] : "Bug";
    int64_t now = SctNowNs();
    MsDebugLine("%s:%d: %X, %s, lastAck:%d, latDataAck:%d, SndCur:%d, lastAck2:%d, latestSeq:%d, lastResend:%d, "
                "buffers:%d, interval:%lld.%lld ms, lastAckTime=%lld, RTT=%lld, now=%lld\n",
                __func__, __LINE__, static_cast<unsigned>(out->socketId), name, out->lastAckSeq, out->isn,
                out->lastSentSeq, out->lastAckNoAnswered, out->nextAssignSeq, out->lastResendSeq,
                RingArySize(out->queue), static_cast<long long>(out->intervalNs / 1000000),
                static_cast<long long>(out->intervalNs % 1000000), static_cast<long long>(out->lastAckNs),
                static_cast<long long>(out->rttNs), static_cast<long long>(now));
}

}
