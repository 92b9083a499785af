/*
 * Receiving half of a socket: takes data packets, puts them in order and hands them to the reader.
 * IncomingOnData files each packet in a ring by sequence number, reports gaps at once and moves
 * curSeq over the unbroken run. The read functions then drain the ring from deliveredSeq up to
 * curSeq, which frees window. One timer drives either repeated acks or repeated loss reports, with
 * pending saying which. Replies to acks come in through IncomingOnAck2, which measures the round
 * trip and stops the ack timer once all is confirmed.
 */
#include "incoming_scudt.h"

#include <event2/buffer.h>
#include <event2/event.h>
#include <string.h>

#include "AlgorithmMs.h"
#include "DebugMs.h"
#include "MemeryMs.h"
#include "common_scudt.h"

namespace {

const int kMaxNakWords = 128;

// Both steps share one timer, so arming it for one step replaces whatever was scheduled for the
// other.
void armTimer(Incoming* in, int64_t microseconds, int step)
{
    if (microseconds < 0)
        microseconds = 0;
    in->pending = step;
    in->timerDueNs = SctNowNs() + microseconds * 1000;
    struct timeval tv = SctMicroseconds(microseconds);
    evtimer_add(in->timer, &tv);
}

// Only packets that are in order but still unread use up window; those waiting beyond a gap are
// not counted.
int freeWindow(const Incoming* in) { return in->rcvWin - SeqLen(in->deliveredSeq, in->curSeq); }

// Packets per second over the last slots. Each call closes the current slot and opens a zeroed
// one, so it must run once per ack. 40 packets in 20,000,000 ns give 2000.
int64_t arrivalRate(Incoming* in, int64_t now)
{
    in->arrivalDuration[in->arrivalSlot] = now - in->arrivalRecordNs;
    in->arrivalSlot = (in->arrivalSlot + 1) % 16;
    in->arrivalCount[in->arrivalSlot] = 0;
    in->arrivalDuration[in->arrivalSlot] = 0;
    in->arrivalRecordNs = now;
    int64_t packets = 0;
    int64_t duration = 0;
    for (int i = 0; i < 16; ++i) {
        if (in->arrivalDuration[i] != 0) {
            packets += in->arrivalCount[i];
            duration += in->arrivalDuration[i];
        }
    }
    return duration > 0 ? packets * 1000000000LL / duration : 0;
}

// Estimates packets per second from the probe gaps, pulling outliers to within an eighth and eight
// times the middle value.
int64_t linkCapacity(const Incoming* in)
{
    uint64_t sorted[16];
    for (int i = 0; i < 16; ++i)
        sorted[i] = static_cast<uint64_t>(in->probeInterval[i] > 0 ? in->probeInterval[i] : 0);
    Uint64NthElement(sorted, 16, 8);
    uint64_t median = sorted[7];
    uint64_t low = median >> 3;
    uint64_t high = median << 3;
    uint64_t sum = 0;
    for (int i = 0; i < 16; ++i) {
        uint64_t v = static_cast<uint64_t>(in->probeInterval[i] > 0 ? in->probeInterval[i] : 0);
        if (v < low)
            v = low;
        if (v > high)
            v = high;
        sum += v;
    }
    // The 1 added keeps the divisor above zero. With the initial gaps of 1,000,000 ns the sum is
    // 16,000,000 and the result 62 * 16 = 992.
    return static_cast<int64_t>(1000000000ull / (sum + 1)) * 16;
}

// Acks carry the next number expected, not the last one received. Each is logged with its send
// time so that IncomingOnAck2 can compute the round trip.
void sendAck(Incoming* in, int64_t now)
{
    int ack = SeqInc(in->curSeq);
    // Counts acks that repeat the same number, from 0 to 5 and then back to 0; ackStep stretches
    // its delay with it.
    if (ack == in->lastSentAckSeq)
        in->ackRepeat = in->ackRepeat >= 5 ? 0 : in->ackRepeat + 1;
    in->lastSentAckSeq = ack;
    int window = freeWindow(in);
    uint32_t body[SCT_ACK_WORDS];
    body[0] = static_cast<uint32_t>(ack);
    body[1] = static_cast<uint32_t>(in->rttUs);
    body[2] = static_cast<uint32_t>(in->jitter);
    body[3] = static_cast<uint32_t>(window > 2 ? window : 2);
    body[4] = static_cast<uint32_t>(arrivalRate(in, now));
    body[5] = static_cast<uint32_t>(linkCapacity(in));
    in->ackNo = AckInc(in->ackNo);
    IncomingAckEntry& e = in->ackHistory[in->ackInsert];
    e.ackSeq = ack;
    e.ackNo = in->ackNo;
    e.sentNs = now;
    in->ackInsert = (in->ackInsert + 1) % 256;
    // Once the log is full, the entry just written replaced the oldest, so the start moves on too.
    if (in->ackCount == 256)
        in->ackOldest = (in->ackOldest + 1) % 256;
    else
        in->ackCount++;
    in->lastAckNs = now;
    in->sendCtrl(in->socket, SCT_CTRL_ACK, static_cast<uint32_t>(in->ackNo), body, SCT_ACK_WORDS);
}

// The ack goes first because it updates ackRepeat, which sets the delay. At a round trip of
// 100,000 us, repeat 0 waits 200,000 us and repeat 1 waits 303,000 us.
void ackStep(Incoming* in, int64_t now, int step)
{
    sendAck(in, now);
    armTimer(in, (in->ackRepeat * 1000LL + in->rttUs) * (in->ackRepeat + 2), step);
    in->lastAckNs = now;
}

// Reports every gap up to nakMark again, or sends an ack if no loss is left.
void nakStep(Incoming* in, int64_t now)
{
    if (in->nakMark == -1 || SeqCmp(in->nakMark, in->curSeq) <= 0 || RingArySize(in->ring) == 0) {
        in->nakMark = -1;
        ackStep(in, now, INCOMING_STEP_NAK);
        return;
    }
    // Uses the count before it grows, so reports thin out: at a 100,000 us round trip the waits
    // run from 700,000 us up to 1,600,000 us.
    int64_t interval = in->rttUs + in->nakRepeat * 300000LL + 300000;
    if (in->nakRepeat <= 3)
        in->nakRepeat++;
    uint32_t words[kMaxNakWords];
    int count = 0;
    int prev = in->curSeq;
    // Gaps are found between neighbouring stored packets: with curSeq 10 and 13, 14, 17 stored, it
    // lists 11-12 and 15-16. Room for two words is checked first, since a range may need both.
    for (int s = RingAryBigger(in->ring, in->curSeq); s != -1 && count + 2 <= kMaxNakWords;
         s = RingAryBigger(in->ring, s)) {
        if (SeqCmp(s, in->nakMark) > 0)
            break;
        if (SeqInc(prev) != s)
            count += SctSetNakPkt(words + count, SeqInc(prev), SeqDec(s));
        prev = s;
    }
    if (count > 0)
        in->sendCtrl(in->socket, SCT_CTRL_NAK, 0, words, count);
    armTimer(in, interval, INCOMING_STEP_NAK);
}

void freePacketValue(void* p) { SctPacketFree(static_cast<SctPacket*>(p)); }

void timerCallback(evutil_socket_t, short, void* arg) { IncomingTimerFire(static_cast<Incoming*>(arg)); }

// Sums how far arrival spacing strays from the sender's spacing and folds the sum into jitter
// every 16 packets.
void noteJitter(Incoming* in, const SctPacket* p, int64_t now)
{
    uint32_t stamp = SctPktTimeStamp(p) * 1000000u;
    int64_t senderGap = stamp > in->jitterPrevStamp ? static_cast<int64_t>(stamp - in->jitterPrevStamp) : 0;
    int64_t arrivalGap = now - in->jitterPrevArrival;
    int64_t diff = arrivalGap - senderGap;
    in->jitterDeviation += diff < 0 ? -diff : diff;
    in->jitterSamples++;
    if (in->jitterSamples == 16) {
        int64_t period = now - in->jitterPeriodStart;
        if (period <= 0)
            period = 1;
        // The new share is a percentage of the period and weighs one eighth: jitter 50 with a
        // share of 20 becomes 370 >> 3 = 46.
        in->jitter = static_cast<int>((in->jitter * 7LL + in->jitterDeviation * 100 / period) >> 3);
        in->jitterSamples = 0;
        in->jitterDeviation = 0;
        in->jitterPeriodStart = now;
    }
    in->jitterPrevArrival = now;
    in->jitterPrevStamp = stamp;
}

// Times the gap between a number divisible by 16 and the one after it, as input for linkCapacity.
void noteProbe(Incoming* in, int seq, int64_t now)
{
    if (seq % 16 == 0) {
        in->probeStartNs = now;
    } else if (seq % 16 == 1) {
        in->probeInterval[in->probeSlot] = now - in->probeStartNs;
        in->probeSlot = (in->probeSlot + 1) % 16;
    }
}

// Reports the numbers between the expected sequence and the packet's.
void noteLoss(Incoming* in, int seq)
{
    // The packet is already in the ring, so its nearest stored neighbour below marks where the gap
    // starts; with none, curSeq does. At curSeq 10, packet 13 reports 11-12.
    int below = RingArySmaller(in->ring, seq);
    int expected = SeqInc(below == -1 ? in->curSeq : below);
    if (expected == seq)
        return;
    uint32_t words[2];
    int count = SctSetNakPkt(words, expected, SeqDec(seq));
    // nakMark only moves up. It holds the packet just above the highest known gap, so curSeq
    // reaching it means no loss is left.
    if (in->nakMark == -1 || SeqCmp(SeqDec(seq), in->nakMark) >= 0)
        in->nakMark = seq;
    // A loss timer already running is left alone, so new gaps cannot keep putting off the repeat
    // report.
    if (in->pending != INCOMING_STEP_NAK) {
        in->nakRepeat = 1;
        armTimer(in, in->rttUs + 300000, INCOMING_STEP_NAK);
    }
    in->sendCtrl(in->socket, SCT_CTRL_NAK, 0, words, count);
}

// Moves curSeq over the packets now contiguous, then decides whether to ack at once or later.
void advance(Incoming* in, int64_t now)
{
    for (;;) {
        SctPacket* next = static_cast<SctPacket*>(RingAryGetData(in->ring, SeqInc(in->curSeq)));
        if (next == nullptr)
            break;
        in->curSeq = SeqInc(in->curSeq);
        if (SctPktIsLast(next))
            in->waitMsg++;
    }
    bool ackDue = false;
    if (in->nakMark != -1) {
        if (SeqCmp(in->curSeq, in->nakMark) < 0)
            return;  // losses still outstanding
        in->nakMark = -1;
        armTimer(in, 200000, INCOMING_STEP_ACK);
        ackDue = true;
    }
    // The last ack named the next expected number, so after an ack of 100 it is packet 105 that
    // triggers another. Smaller amounts wait for the timer.
    if (SeqOff(in->lastSentAckSeq, in->curSeq) >= 5)
        ackDue = true;
    if (ackDue) {
        sendAck(in, now);
        if (in->pending == INCOMING_STEP_NONE)
            armTimer(in, 2 * in->rttUs, INCOMING_STEP_ACK);
    } else if (in->pending == INCOMING_STEP_NONE) {
        armTimer(in, 200000, INCOMING_STEP_ACK);
    }
}

}  // namespace

extern "C" {

// Returns null if memory, ring or timer cannot be had, releasing what was made. dataAvailable may
// be null; sendCtrl is called unchecked.
Incoming* IncomingInit(SctSocket* socket, struct event_base* base, int isn, int mss, int rcvWin, int,
                       SctSendCtrlFunc sendCtrl, SctNotifyFunc dataAvailable)
{
    Incoming* in = static_cast<Incoming*>(MsCalloc(1, sizeof(Incoming)));
    if (in == nullptr)
        return nullptr;
    in->ring = RingAryCreateSeq(freePacketValue, rcvWin > 0 ? rcvWin : 2);
    in->timer = evtimer_new(base, timerCallback, in);
    if (in->ring == nullptr || in->timer == nullptr) {
        RingAryDestroy(in->ring);
        if (in->timer != nullptr)
            event_free(in->timer);
        MsFree(in);
        return nullptr;
    }
    int64_t now = SctNowNs();
    in->socket = socket;
    in->rcvWin = rcvWin;
    in->mss = mss;
    in->lastAckAckSeq = isn;
    in->lastSentAckSeq = isn;
    // One below the first number, so that packet isn counts as offset 1 and is accepted.
    in->curSeq = SeqDec(isn);
    in->deliveredSeq = SeqDec(isn);
    in->nakMark = -1;
    in->rttUs = 100000;
    in->rttVarUs = 50000;
    in->jitter = 50;
    in->lastAckNs = now;
    in->arrivalRecordNs = now;
    in->probeStartNs = now;
    in->jitterPrevArrival = now;
    in->jitterPeriodStart = now;
    for (int i = 0; i < 16; ++i)
        in->probeInterval[i] = 1000000;
    in->sendCtrl = sendCtrl;
    in->dataAvailable = dataAvailable;
    return in;
}

// True means the ring now holds the packet; false means it was old, beyond the window or a
// duplicate, and was not stored.
bool IncomingOnData(Incoming* in, SctPacket* p)
{
    int64_t now = SctNowNs();
    int seq = static_cast<int>(SctPktSeqNo(p));
    int offset = SeqOff(in->curSeq, seq);
    // The statistics run before any rejection, so refused packets count as arrivals too.
    in->arrivalCount[in->arrivalSlot]++;
    noteProbe(in, seq, now);
    noteJitter(in, p, now);
    in->received++;
    if (offset <= 0)
        return false;
    int freeSize = freeWindow(in);
    if (offset > freeSize) {
        MsDebugLine("%s:%d: Full of packets\n", __func__, __LINE__);
        MsDebugLine("%s:%d: nOffset=%d, freesize=%d, windows=%d, seqlen=%d, waitMsg=%d\n", __func__, __LINE__, offset,
                    freeSize, in->rcvWin, SeqLen(in->deliveredSeq, in->curSeq), in->waitMsg);
        return false;
    }
    if (!RingAryAdd(in->ring, seq, p)) {
        MsDebugLine("%s:%d: Repeated!\n", __func__, __LINE__);
        return false;
    }
    in->accepted++;
    noteLoss(in, seq);
    int before = in->curSeq;
    if (seq == SeqInc(in->curSeq))
        advance(in, now);
    // The reader is told only when in-order data grew; a packet behind a gap stays silent.
    if (in->curSeq != before && in->dataAvailable != nullptr)
        in->dataAvailable(in->socket);
    return true;
}

// Matches the reply to a logged ack by number. Numbers no longer in the log are ignored.
void IncomingOnAck2(Incoming* in, const SctPacket* p)
{
    int ackNo = static_cast<int>(SctPktAddInfo(p));
    int found = -1;
    for (int i = 0; i < in->ackCount; ++i) {
        int at = (in->ackOldest + i) % 256;
        if (in->ackHistory[at].ackNo == ackNo) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        MsDebugLine("%s:%d: nAck:%d\n", __func__, __LINE__, ackNo);
        return;
    }
    const IncomingAckEntry e = in->ackHistory[(in->ackOldest + found) % 256];
    int64_t now = SctNowNs();
    int64_t sample = (now - e.sentNs) / 1000;
    if (sample > 10000000)
        sample = 10000000;
    if (sample < 0)
        sample = 0;
    // The new sample weighs one eighth: 100,000 us with a sample of 20,000 us gives 90,000 us.
    in->rttUs = (in->rttUs * 7 + sample) >> 3;
    // Drops the matched entry and all older ones, so a late reply to an earlier ack finds nothing.
    in->ackOldest = (in->ackOldest + found + 1) % 256;
    in->ackCount -= found + 1;
    if (SeqCmp(e.ackSeq, in->lastAckAckSeq) > 0)
        in->lastAckAckSeq = e.ackSeq;
    in->ackRepeat = 0;
    // Everything received has been acked and that ack confirmed, so the ack timer can rest until
    // new data arrives. A loss timer is not touched.
    if (SeqInc(in->curSeq) == in->lastSentAckSeq && in->lastAckAckSeq == in->lastSentAckSeq &&
        in->pending == INCOMING_STEP_ACK) {
        in->pending = INCOMING_STEP_NONE;
        evtimer_del(in->timer);
    }
}

// Hands over bytes without regard to message ends. The bound at curSeq keeps packets beyond a gap
// in the ring.
void IncomingGetBuffer(Incoming* in, struct evbuffer* buffer, size_t limit)
{
    while (SeqCmp(in->deliveredSeq, in->curSeq) < 0) {
        // Tested before each packet, so the last one may overshoot: a limit of 2000 with 1400-byte
        // packets yields 2800.
        if (evbuffer_get_length(buffer) >= limit)
            break;
        SctPacket* p = static_cast<SctPacket*>(RingAryPopBack(in->ring));
        if (p == nullptr)
            break;
        // The buffer owns the chain after a successful add; clearing the pointer keeps
        // SctPacketFree from releasing it.
        if (p->chain != nullptr && evbuffer_add_chain(buffer, p->chain) == 0)
            p->chain = nullptr;
        if (SctPktIsLast(p)) {
            in->waitMsg--;
            in->deliveredMessages++;
        }
        in->deliveredSeq = static_cast<int>(SctPktSeqNo(p));
        SctPacketFree(p);
    }
}

// The timer fires once per arming, so each step must arm it again to keep going.
void IncomingTimerFire(Incoming* in)
{
    int64_t now = SctNowNs();
    if (in->pending == INCOMING_STEP_ACK)
        ackStep(in, now, INCOMING_STEP_ACK);
    else if (in->pending == INCOMING_STEP_NAK)
        nakStep(in, now);
}

// Only unschedules the timer; the record and its packets stay until IncomingDestroy.
void IncomingStop(Incoming* in)
{
    if (in != nullptr)
        evtimer_del(in->timer);
}

void IncomingDestroy(Incoming* in)
{
    if (in == nullptr)
        return;
    double effect = in->received > 0 ? static_cast<double>(in->accepted) * 100.0 / static_cast<double>(in->received) : 0.0;
    MsDebugLine("%s:%d: nRcvLastAckAckSeq=%d, nLastSndAckSeq=%d, nRcvCurSeqNo=%d, nAckNo=%d, nLastNakSeq=%d "
                "PktEffect: %d / %d , %f%%\n",
                __func__, __LINE__, in->lastAckAckSeq, in->lastSentAckSeq, in->curSeq, in->ackNo, in->nakMark,
                static_cast<int>(in->accepted), static_cast<int>(in->received), effect);
    RingAryDestroy(in->ring);
    event_free(in->timer);
    MsFree(in);
}

void IncomingDebug(Incoming* in)
{
    static const char* names[] = {"NULL", "CtrlAck", "CtrlNak"};
    const char* name = (in->pending >= 0 && in->pending <= 2) ? names[in->pending] : "Bug";
    MsDebugLine("%s:%d: %s, lastAckAck:%d, lastAck:%d, CurSeq:%d, nAckNo:%d, nLastNakSeq:%d, buffers:%d, biggest:%d\n",
                __func__, __LINE__, name, in->lastAckAckSeq, in->lastSentAckSeq, in->curSeq, in->ackNo, in->nakMark,
                RingArySize(in->ring), RingAryMax(in->ring));
}

// Size of the next whole message without consuming it, or -1 when none is complete.
int IncomingGetMsgSize(Incoming* in)
{
    if (in->waitMsg <= 0)
        return -1;
    int size = 0;
    for (int s = SeqInc(in->deliveredSeq); SeqCmp(s, in->curSeq) <= 0; s = SeqInc(s)) {
        SctPacket* p = static_cast<SctPacket*>(RingAryGetData(in->ring, s));
        if (p == nullptr)
            return -1;
        size += SctPktDataSize(p);
        if (SctPktIsLast(p))
            return size;
    }
    return -1;
}

// Copies one whole message. If none is complete or the buffer is too small, it returns -1 and
// leaves the ring as it was, so the caller can retry with more room.
int IncomingGetData(Incoming* in, void* buffer, int size)
{
    int need = IncomingGetMsgSize(in);
    if (need < 0 || need > size)
        return -1;
    int copied = 0;
    while (copied < need) {
        SctPacket* p = static_cast<SctPacket*>(RingAryPopBack(in->ring));
        int n = SctPktDataSize(p);
        memcpy(static_cast<char*>(buffer) + copied, SctPktBody(p), static_cast<size_t>(n));
        copied += n;
        in->deliveredSeq = static_cast<int>(SctPktSeqNo(p));
        bool last = SctPktIsLast(p);
        SctPacketFree(p);
        if (last) {
            in->waitMsg--;
            break;
        }
    }
    return copied;
}

}
