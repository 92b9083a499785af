// Receiving side of a connected socket: packets in sequence order, NAKs,
// ACKs with RTT, jitter, free window, arrival rate and link capacity, RTT
// from ACK2, and in-order bodies handed on without copying.
#pragma once

#include <stdint.h>

#include "RingArrayMs.h"
#include "packet_scudt.h"

struct event;
struct event_base;
struct evbuffer;

extern "C" {

typedef struct SctSocket SctSocket;

typedef void (*SctSendCtrlFunc)(SctSocket* socket, int type, uint32_t addInfo, uint32_t* body, int words);
typedef void (*SctNotifyFunc)(SctSocket* socket);

enum { INCOMING_STEP_NONE = 0, INCOMING_STEP_ACK = 1, INCOMING_STEP_NAK = 2 };

typedef struct IncomingAckEntry {
    int ackSeq;
    int ackNo;
    int64_t sentNs;
} IncomingAckEntry;

typedef struct Incoming {
    SctSocket* socket;
    RingAry* ring;  // packets keyed by sequence
    int rcvWin;
    int mss;
    int lastAckAckSeq;
    int lastSentAckSeq;
    int curSeq;
    int ackNo;
    int nakMark;  // -1 when no loss is outstanding
    int nakRepeat;
    int ackRepeat;
    int64_t lastAckNs;
    int waitMsg;
    int deliveredSeq;
    int64_t rttUs;
    int64_t rttVarUs;
    // arrival history
    int64_t arrivalRecordNs;
    int arrivalSlot;
    int arrivalCount[16];
    int64_t arrivalDuration[16];
    // probe pairs
    int64_t probeStartNs;
    int probeSlot;
    int64_t probeInterval[16];
    // jitter
    uint32_t jitterPrevStamp;
    int64_t jitterPrevArrival;
    int64_t jitterDeviation;
    int jitterSamples;
    int jitter;
    int64_t jitterPeriodStart;
    // ACK history
    IncomingAckEntry ackHistory[256];
    int ackInsert;
    int ackOldest;
    int ackCount;
    int64_t received;
    int64_t accepted;
    int64_t deliveredMessages;  // last packets of messages moved to the input
    SctSendCtrlFunc sendCtrl;
    SctNotifyFunc dataAvailable;
    struct event* timer;
    int pending;
    int64_t timerDueNs;  // when the pending step is due, in the transport's clock
} Incoming;

Incoming* IncomingInit(SctSocket* socket, struct event_base* base, int isn, int mss, int rcvWin, int readLow,
                       SctSendCtrlFunc sendCtrl, SctNotifyFunc dataAvailable);
// True when the packet was stored (the caller then needs a new receive packet).
bool IncomingOnData(Incoming* in, SctPacket* packet);
void IncomingOnAck2(Incoming* in, const SctPacket* packet);
// Moves in-order bodies into the buffer until it holds limit bytes.
void IncomingGetBuffer(Incoming* in, struct evbuffer* buffer, size_t limit);
void IncomingStop(Incoming* in);
void IncomingDestroy(Incoming* in);
void IncomingDebug(Incoming* in);
// The pending step, as the timer runs it.
void IncomingTimerFire(Incoming* in);
int IncomingGetMsgSize(Incoming* in);
int IncomingGetData(Incoming* in, void* buffer, int size);

}
