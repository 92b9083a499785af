// Reliable, message-preserving byte transport over UDP (UDT version 4
// packet layout). Every function may be called from any thread: the work
// runs on the socket's ground, and every callback runs there too.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <sys/time.h>

#include "DataStructMs.h"
#include "buffer_extend.h"
#include "ground_event_ms.h"

struct evbuffer;

extern "C" {

typedef struct SctSocket SctSocket;
typedef struct SctPort SctPort;

// Event flags are libevent's buffered-socket flags.
enum {
    SCT_EVENT_READING = 0x01,
    SCT_EVENT_WRITING = 0x02,
    SCT_EVENT_EOF = 0x10,
    SCT_EVENT_ERROR = 0x20,
    SCT_EVENT_TIMEOUT = 0x40,
    SCT_EVENT_CONNECTED = 0x80,
};

// Water-mark and enable flags.
enum { SCT_READ = 0x02, SCT_WRITE = 0x04 };

// Socket options.
enum {
    SCT_OPT_READ_LOW = 1,
    SCT_OPT_WRITE_LOW = 2,
    SCT_OPT_USER = 7,
    SCT_OPT_READ_CB = 8,
    SCT_OPT_WRITE_CB = 9,
    SCT_OPT_EVENT_CB = 10,
    SCT_OPT_WATERMARK = 11,
    SCT_OPT_CALLBACKS = 12,
    SCT_OPT_TIMEOUTS = 13,
    SCT_OPT_ENABLE = 14,
    SCT_OPT_DISABLE = 15,
    SCT_OPT_OUTPUT = 16,
    SCT_OPT_INPUT = 17,
};

typedef void (*SctReadCb)(SctSocket* socket, void* user);
typedef void (*SctWriteCb)(SctSocket* socket, void* user);
typedef void (*SctEventCb)(SctSocket* socket, short events, void* user);
// A listening port accepted a connection; the socket is connected (state 4).
typedef void (*SctAcceptCb)(SctPort* port, SctSocket* socket, void* user);
// A datagram the transport does not take: (local port, UDP socket, the
// datagram in network order, its length, sender address and port in host order, value).
typedef void (*SctForeignFunc)(uint16_t localPort, int udp, const void* datagram, int length, uint32_t ip,
                               uint16_t port, void* value);

typedef struct SctOpenParam {
    GroundMs* ground;
    int udp;       // the caller's UDP socket; the transport never closes it
    int mss;       // payload bytes per data packet
    int inLimit;   // bytes
    int outLimit;  // bytes
} SctOpenParam;

typedef struct SctListenParam {
    SctOpenParam open;
    int backlog;  // pending handshakes at most
    SctAcceptCb accept;
    void* user;
} SctListenParam;

// Option values: 11 {flags, low, high}, 12 the callbacks, 13 the time-outs
// (null for none); 1, 2, 14 and 15 point to an int; 7 is the user pointer
// itself; 8, 9 and 10 the callback itself.
typedef struct SctMarkOpt {
    short flags;
    size_t low;
    size_t high;
} SctMarkOpt;

typedef struct SctCbOpt {
    SctReadCb read;
    SctWriteCb write;
    SctEventCb event;
    void* user;
} SctCbOpt;

typedef struct SctTimeoutOpt {
    const struct timeval* read;
    const struct timeval* write;
} SctTimeoutOpt;

int SctStartup(SctForeignFunc foreign, void* value);
int SctCleanup(void);
// Frees at once every socket and port that lives on the ground, closing or
// not (call it on that ground, or from another thread while it runs, before
// destroying the ground). The UDP sockets stay open: they are the caller's.
int SctReleaseGround(GroundMs* ground);
int SctUnitedIsStarted(void);
void SctUnitedDebug(void);

SctSocket* SctClientOpen(const SctOpenParam* param);
int SctConnect(SctSocket* socket, const char* ip, uint16_t port);
int SctSockClose(SctSocket* socket);
int SctSetSockOpt(SctSocket* socket, int option, const void* value);
int SctGetSockOpt(SctSocket* socket, int option, void* value);
int SctClientSetCb(SctSocket* socket, SctReadCb read, SctWriteCb write, SctEventCb event, void* user);
int SctClientSetTimeouts(SctSocket* socket, const struct timeval* read, const struct timeval* write);
int SctClientSetWaterMark(SctSocket* socket, short flags, size_t low, size_t high);
int SctSocketEnable(SctSocket* socket, short flags);
int SctSocketDisable(SctSocket* socket, short flags);
// Each write is one message; -1 when refused (the bytes are dropped).
int SctWrite(SctSocket* socket, const void* data, size_t length);
int SctWriteBuffer(SctSocket* socket, struct evbuffer* buffer);
int SctWriteVec(SctSocket* socket, const MsVec* pairs, int count);
int SctRead(SctSocket* socket, void* buffer, size_t size);
int SctReadBuffer(SctSocket* socket, struct evbuffer* buffer);
struct evbuffer* SctGetInput(SctSocket* socket);
// The output is a queue of whole messages.
ChainQueue* SctGetOutput(SctSocket* socket);

SctPort* SctListenOpen(const SctListenParam* param);
// A listening port with MSS 1400, limits of 65,536 bytes and a backlog of 64.
SctPort* SctServerOpen(GroundMs* ground, int udp, SctAcceptCb accept, void* user);
int SctPortClose(SctPort* port);
int SctServerEnable(SctPort* port);
int SctServerDisable(SctPort* port);

}
