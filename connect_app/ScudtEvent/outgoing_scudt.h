// Sending side of a connected socket: whole messages cut into packets
// without copying, paced sending within the peer's flow window, release of
// acknowledged messages, retransmission of reported losses, go-back
// resends, and the send interval that follows ACKs, NAKs and time-outs.
#pragma once

#include <stdint.h>

#include "RingArrayMs.h"
#include "buffer_extend.h"
#include "incoming_scudt.h"
#include "nak_scudt.h"
#include "packet_scudt.h"

struct event;
struct event_base;

extern "C" {

// Sends the packets in order (data packets, stamped).
typedef void (*SctSendDataFunc)(SctSocket* socket, SctPacket** packets, int count);

enum {
    OUTGOING_STEP_NONE = 0,
    OUTGOING_STEP_ADVANCE = 1,
    OUTGOING_STEP_REPEAT = 2,
    OUTGOING_STEP_LOSS = 3,
    OUTGOING_STEP_IDLE = 4,
    OUTGOING_QUEUE_SIZE = 8192,
};

typedef struct Outgoing {
    int socketId;
    SctSocket* socket;
    RingAry* queue;        // packets keyed by sequence; bodies point into their message
    ChainQueue* storage;   // every message with packets still queued, in order
    int sndWin;
    int mss;
    int peerId;
    int64_t createNs;
    int64_t nextSendNs;
    int64_t lastAckNs;
    int64_t lastAck2Ns;
    int hasNext;
    int nextSeq;
    int msgNo;
    int lastAckSeq;
    int isn;
    int lastSentSeq;
    int nextAssignSeq;
    int lastAckNoAnswered;
    int repeatAckCount;
    NakSnd* loss;
    int hasResend;
    int resendSeq;
    int lastResendSeq;
    int roundCount;
    int64_t holdOffNs;
    int64_t rttUs;
    int64_t rttNs;
    int64_t rttVarUs;
    int peerJitter;
    int64_t linkCapacity;
    int64_t arrivalRate;
    int peerFlowWin;
    int64_t intervalNs;
    int64_t prevIntervalNs;
    int64_t lastRateUpdateNs;
    int64_t lastDecreaseNs;
    int increase;
    SctSendCtrlFunc sendCtrl;
    SctSendDataFunc sendData;
    SctNotifyFunc released;
    int pending;
    struct event* sendEvent;
    struct event* ackTimeout;
    int64_t sendDueNs;  // when the send event is due, in the transport's clock
    int64_t ackDueNs;   // when the ACK time-out is due, likewise
} Outgoing;

Outgoing* OutgoingInit(int socketId, SctSocket* socket, struct event_base* base, int isn, int mss, int peerFlowWin,
                       int sndWin, int peerId, SctSendCtrlFunc sendCtrl, SctSendDataFunc sendData,
                       SctNotifyFunc released);
// Takes whole messages while the queue has room; 0 when one was taken.
int OutgoingInsert(Outgoing* out, ChainQueue* output);
void OutgoingOnAck(Outgoing* out, const SctPacket* packet);
// False when the NAK names numbers never sent: the connection breaks.
bool OutgoingOnNak(Outgoing* out, const SctPacket* packet);
void OutgoingStop(Outgoing* out);
void OutgoingDestroy(Outgoing* out);
void OutgoingDebug(Outgoing* out);
// The pending step and the ACK time-out, as their events run them.
void OutgoingSendFire(Outgoing* out);
void OutgoingAckTimeoutFire(Outgoing* out);
// Packets a message of this many bytes takes.
int SctPacketsFor(size_t length, int mss);

}
