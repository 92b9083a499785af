// Packet records of the transport: a 16-byte header of four 32-bit words
// (host order in the record, network order on the wire) and a body.
#pragma once

#include <netinet/in.h>
#include <stdint.h>
#include <sys/uio.h>

#include "buffer_extend.h"

extern "C" {

enum {
    SCT_HEADER_SIZE = 16,
    SCT_CTRL_HANDSHAKE = 0,
    SCT_CTRL_KEEPALIVE = 1,
    SCT_CTRL_ACK = 2,
    SCT_CTRL_NAK = 3,
    SCT_CTRL_SHUTDOWN = 5,
    SCT_CTRL_ACK2 = 6,
    SCT_HANDSHAKE_WORDS = 12,
    SCT_ACK_WORDS = 6,
    SCT_RECV_BODY = 1984,  // the chain rounding gives 2000
    SCT_RECV_BATCH = 32,   // datagrams taken from the kernel in one call
};

typedef struct SctPacket {
    struct iovec vec[2];  // {header, 16}, {body, body length}
    int length;           // size of a received datagram
    uint32_t header[4];
    struct evbuffer_chain* chain;  // owns the body bytes, or null
} SctPacket;

SctPacket* SctNewPacket(int size);
void SctPacketFree(SctPacket* packet);
// Sets the vector for a record that lives on the stack or was copied.
void SctPacketInit(SctPacket* packet);

uint32_t SctPktSeqNo(const SctPacket* p);
uint32_t SctPktCtrlType(const SctPacket* p);
uint32_t SctPktFlag(const SctPacket* p);
uint32_t SctPktIsFirst(const SctPacket* p);
uint32_t SctPktIsLast(const SctPacket* p);
uint32_t SctPktMsgNo(const SctPacket* p);
uint32_t SctPktAddInfo(const SctPacket* p);
uint32_t SctPktTimeStamp(const SctPacket* p);
uint32_t SctPktPeerID(const SctPacket* p);
void* SctPktBody(const SctPacket* p);
int SctPktBodySize(const SctPacket* p);
int SctPktDataSize(const SctPacket* p);
// Body word i of a control packet (host order), 0 beyond the body.
uint32_t SctPktWord(const SctPacket* p, int i);
uint32_t SctPktDeliveryrate(const SctPacket* p);
uint32_t SctPktBandwidch(const SctPacket* p);
uint32_t SctShVersion(const SctPacket* p);
uint32_t SctShConType(const SctPacket* p);
uint32_t SctShISN(const SctPacket* p);
uint32_t SctShMss(const SctPacket* p);
uint32_t SctShFlowWin(const SctPacket* p);
int32_t SctShReqType(const SctPacket* p);
uint32_t SctShLocalID(const SctPacket* p);
uint32_t SctShCookie(const SctPacket* p);

void SctPackCtrlPkt(SctPacket* p, int type, uint32_t addInfo, uint32_t timeStamp, uint32_t destId, void* body,
                    int bodyLen);
void SctPackDataPkt(SctPacket* p, int seq, uint32_t msgWord, uint32_t timeStamp, uint32_t destId, void* body,
                    int bodyLen);
void SctSetFirstPkt(SctPacket* p);
void SctSetLastPkt(SctPacket* p);
void SctSetPktTimestamp(SctPacket* p, uint32_t timeStamp);
void SctSetPktPeerID(SctPacket* p, uint32_t destId);
void SctInitNakPkt(SctPacket* p, uint32_t destId, uint32_t* words);
// A loss: one word when first equals last, else the range's two words.
int SctSetNakPkt(uint32_t* words, int first, int last);
void SctSetNakPktSize(SctPacket* p, int words);

// Sends one packet to the address: control packets with every body word in
// network order, data packets with their header only. The record is left
// in host order.
int SctSendPacket(int udp, const struct sockaddr_in* to, SctPacket* p);
// Sends data packets to the address in as few calls as the kernel allows;
// the count sent. A packet the kernel refuses counts as lost.
int SctSendDataPackets(int udp, const struct sockaddr_in* to, SctPacket** packets, int count);
// Turns a received datagram of the given length in the record's buffers
// into host order and sets the body's bytes in use.
void SctPacketReceived(SctPacket* p, int length);

}
