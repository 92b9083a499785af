/*
 * Builds, parses, sends and receives the transport's packet records. Header words and control
 * bodies are swapped to network order at the socket and nowhere else, so packers and accessors
 * work on host integers, while data bodies pass through as raw bytes. A record to send is packed
 * over a body the caller owns and handed to a send function; a received one must go through
 * SctPacketReceived before the accessors mean anything.
 */
#include "packet_scudt.h"

#include <arpa/inet.h>
#include <errno.h>
#include <sys/socket.h>
#include <string.h>

#include "MemeryMs.h"
#include "SockMs.h"

extern "C" {

// vec[0] points into the record itself, so a copied struct still refers to the source's header
// until this runs. The body vector is left as it was.
void SctPacketInit(SctPacket* p)
{
    p->vec[0].iov_base = p->header;
    p->vec[0].iov_len = SCT_HEADER_SIZE;
}

SctPacket* SctNewPacket(int size)
{
    SctPacket* p = static_cast<SctPacket*>(MsCalloc(1, sizeof(SctPacket)));
    if (p == nullptr)
        return nullptr;
    SctPacketInit(p);
    if (size > 0) {
        p->chain = evbuffer_chain_new(static_cast<size_t>(size));
        if (p->chain == nullptr) {
            MsFree(p);
            return nullptr;
        }
        p->vec[1].iov_base = evbuffer_chain_get_ptr(p->chain);
        // This is the chain's whole room, which can exceed the size asked for, not the bytes in
        // use. After a receive, SctPktDataSize gives those.
        p->vec[1].iov_len = evbuffer_chain_get_size(p->chain);
    }
    return p;
}

void SctPacketFree(SctPacket* p)
{
    if (p == nullptr)
        return;
    evbuffer_chain_free(p->chain);
    MsFree(p);
}

uint32_t SctPktSeqNo(const SctPacket* p) { return p->header[0] & 0x7FFFFFFFu; }
// Bits 16 to 30 carry the type below the control flag: a NAK's 0x80030000 shifts to 0x8003 and
// masks to 3.
uint32_t SctPktCtrlType(const SctPacket* p) { return (p->header[0] >> 16) & 0x7FFFu; }
uint32_t SctPktFlag(const SctPacket* p) { return p->header[0] >> 31; }
uint32_t SctPktIsFirst(const SctPacket* p) { return p->header[1] >> 31; }
uint32_t SctPktIsLast(const SctPacket* p) { return (p->header[1] >> 30) & 1u; }
// The low 29 bits; bits 31 and 30 are the first and last flags, and bit 29 is masked off.
uint32_t SctPktMsgNo(const SctPacket* p) { return p->header[1] & 0x1FFFFFFFu; }
uint32_t SctPktAddInfo(const SctPacket* p) { return p->header[1]; }
uint32_t SctPktTimeStamp(const SctPacket* p) { return p->header[2]; }
uint32_t SctPktPeerID(const SctPacket* p) { return p->header[3]; }
void* SctPktBody(const SctPacket* p) { return p->vec[1].iov_base; }
int SctPktBodySize(const SctPacket* p) { return static_cast<int>(p->vec[1].iov_len); }
// Rests on length, which the pack functions leave unset, so it holds for received records. It is
// negative for a datagram shorter than the header.
int SctPktDataSize(const SctPacket* p) { return p->length - SCT_HEADER_SIZE; }

// Bounds i by the received length, not the buffer's room: a 24-byte datagram has 8 / 4 = 2 words,
// so i = 2 yields 0.
uint32_t SctPktWord(const SctPacket* p, int i)
{
    int words = SctPktDataSize(p) / 4;
    if (i < 0 || i >= words || p->vec[1].iov_base == nullptr)
        return 0;
    uint32_t w;
    memcpy(&w, static_cast<const uint8_t*>(p->vec[1].iov_base) + 4 * i, 4);
    return w;
}

// Body slots are shared between packet types: words 4 and 5 are rates in an ACK but flow window
// and request type in a handshake. The caller must have checked the type.
uint32_t SctPktDeliveryrate(const SctPacket* p) { return SctPktWord(p, 4); }
uint32_t SctPktBandwidch(const SctPacket* p) { return SctPktWord(p, 5); }
uint32_t SctShVersion(const SctPacket* p) { return SctPktWord(p, 0); }
uint32_t SctShConType(const SctPacket* p) { return SctPktWord(p, 1); }
uint32_t SctShISN(const SctPacket* p) { return SctPktWord(p, 2); }
uint32_t SctShMss(const SctPacket* p) { return SctPktWord(p, 3); }
uint32_t SctShFlowWin(const SctPacket* p) { return SctPktWord(p, 4); }
int32_t SctShReqType(const SctPacket* p) { return static_cast<int32_t>(SctPktWord(p, 5)); }
uint32_t SctShLocalID(const SctPacket* p) { return SctPktWord(p, 6); }
uint32_t SctShCookie(const SctPacket* p) { return SctPktWord(p, 7); }

// The body is borrowed, so it must stay valid and writable until the packet is sent.
void SctPackCtrlPkt(SctPacket* p, int type, uint32_t addInfo, uint32_t timeStamp, uint32_t destId, void* body,
                    int bodyLen)
{
    SctPacketInit(p);
    p->header[0] = 0x80000000u | (static_cast<uint32_t>(type) << 16);
    p->header[1] = addInfo;
    p->header[2] = timeStamp;
    p->header[3] = destId;
    p->vec[1].iov_base = body;
    p->vec[1].iov_len = bodyLen > 0 ? static_cast<size_t>(bodyLen) : 0;
}

// The mask keeps bit 31 clear, which would otherwise mark a control packet. msgWord is stored
// whole, with its first and last flags beside the message number.
void SctPackDataPkt(SctPacket* p, int seq, uint32_t msgWord, uint32_t timeStamp, uint32_t destId, void* body,
                    int bodyLen)
{
    SctPacketInit(p);
    p->header[0] = static_cast<uint32_t>(seq) & 0x7FFFFFFFu;
    p->header[1] = msgWord;
    p->header[2] = timeStamp;
    p->header[3] = destId;
    p->vec[1].iov_base = body;
    p->vec[1].iov_len = bodyLen > 0 ? static_cast<size_t>(bodyLen) : 0;
}

void SctSetFirstPkt(SctPacket* p) { p->header[1] |= 0x80000000u; }
void SctSetLastPkt(SctPacket* p) { p->header[1] |= 0x40000000u; }
void SctSetPktTimestamp(SctPacket* p, uint32_t timeStamp) { p->header[2] = timeStamp; }
void SctSetPktPeerID(SctPacket* p, uint32_t destId) { p->header[3] = destId; }

// Starts with an empty body. Fill words through SctSetNakPkt, then call SctSetNakPktSize, or the
// header goes out alone.
void SctInitNakPkt(SctPacket* p, uint32_t destId, uint32_t* words) { SctPackCtrlPkt(p, SCT_CTRL_NAK, 0, 0, destId, words, 0); }

// Bit 31 on a word says the next word ends the range: 13 to 14 becomes 0x8000000D, 14, while 12
// alone stays 12. The buffer needs room for two words.
int SctSetNakPkt(uint32_t* words, int first, int last)
{
    if (first == last) {
        words[0] = static_cast<uint32_t>(first);
        return 1;
    }
    words[0] = static_cast<uint32_t>(first) | 0x80000000u;
    words[1] = static_cast<uint32_t>(last);
    return 2;
}

void SctSetNakPktSize(SctPacket* p, int words) { p->vec[1].iov_len = static_cast<size_t>(words) * 4; }

int SctSendPacket(int udp, const struct sockaddr_in* to, SctPacket* p)
{
    uint32_t header[4];
    for (int i = 0; i < 4; ++i)
        header[i] = htonl(p->header[i]);
    struct iovec vec[2];
    vec[0].iov_base = header;
    vec[0].iov_len = SCT_HEADER_SIZE;
    vec[1] = p->vec[1];
    bool control = (p->header[0] & 0x80000000u) != 0;
    uint32_t* words = static_cast<uint32_t*>(p->vec[1].iov_base);
    size_t count = control && words != nullptr ? p->vec[1].iov_len / 4 : 0;
    // Swapped in place and swapped back after the send, because callers such as the handshake keep
    // the same body and send it again.
    for (size_t i = 0; i < count; ++i)
        words[i] = htonl(words[i]);
    int n = SendMsgMs(udp, vec, vec[1].iov_len > 0 ? 2 : 1, to);
    for (size_t i = 0; i < count; ++i)
        words[i] = ntohl(words[i]);
    return n;
}

int SctSendDataPackets(int udp, const struct sockaddr_in* to, SctPacket** packets, int count)
{
    // Headers in network order, one gather vector and message per packet.
    enum { kBatch = 64 };
    uint32_t headers[kBatch][4];
    struct iovec vecs[kBatch][2];
    struct mmsghdr msgs[kBatch];
    int sent = 0;
    while (count > 0) {
        int n = count < kBatch ? count : kBatch;
        for (int i = 0; i < n; ++i) {
            const SctPacket* p = packets[i];
            for (int w = 0; w < 4; ++w)
                headers[i][w] = htonl(p->header[w]);
            vecs[i][0].iov_base = headers[i];
            vecs[i][0].iov_len = SCT_HEADER_SIZE;
            vecs[i][1] = p->vec[1];
            memset(&msgs[i], 0, sizeof msgs[i]);
            msgs[i].msg_hdr.msg_name = const_cast<struct sockaddr_in*>(to);
            msgs[i].msg_hdr.msg_namelen = sizeof *to;
            msgs[i].msg_hdr.msg_iov = vecs[i];
            msgs[i].msg_hdr.msg_iovlen = p->vec[1].iov_len > 0 ? 2 : 1;
        }
        int done = 0;
        while (done < n) {
            // sendmmsg may stop early and reports an error only when its first message fails. If
            // the third of five fails, the calls return 2, -1 and 2, and the total sent is 4.
            int r = sendmmsg(udp, msgs + done, static_cast<unsigned>(n - done), MSG_NOSIGNAL);
            if (r <= 0) {
                if (r < 0 && errno == EINTR)
                    continue;
                done++;  // this one is lost, as a failed single send would be
                continue;
            }
            done += r;
            sent += r;
        }
        packets += n;
        count -= n;
    }
    return sent;
}

// Swaps in place, so it must run exactly once per datagram. The length must fit the header plus
// the body's room.
void SctPacketReceived(SctPacket* p, int length)
{
    p->length = length;
    for (int i = 0; i < 4; ++i)
        p->header[i] = ntohl(p->header[i]);
    int body = length - SCT_HEADER_SIZE;
    if (body < 0)
        body = 0;
    if (p->chain != nullptr)
        evbuffer_chain_set_off_len(p->chain, static_cast<size_t>(body));
    // Tests the flag after the header swap, since bit 31 is meaningful in host order. A 64-byte
    // handshake gives 64 / 4 - 4 = 12 words; a trailing partial word is left alone.
    if ((p->header[0] & 0x80000000u) != 0 && length >= 20 && p->vec[1].iov_base != nullptr) {
        uint8_t* bytes = static_cast<uint8_t*>(p->vec[1].iov_base);
        for (int i = 0; i < length / 4 - 4; ++i) {
            uint32_t w;
            memcpy(&w, bytes + 4 * i, 4);
            w = ntohl(w);
            memcpy(bytes + 4 * i, &w, 4);
        }
    }
}

}
