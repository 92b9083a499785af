// Records shared by the transport's modules, and the process-wide manager
// of sockets and ports.
#pragma once

#include <netinet/in.h>
#include <stdint.h>
#include <sys/time.h>

#include "ThreadMold.h"
#include "UintMap.h"
#include "UintSet.h"
#include "api_scudt.h"
#include "incoming_scudt.h"
#include "outgoing_scudt.h"
#include "packet_scudt.h"

struct event;
struct event_base;
struct evbuffer;

extern "C" {

enum {
    SCT_STATE_OPENED = 1,
    SCT_STATE_CONNECTING = 3,
    SCT_STATE_CONNECTED = 4,
    SCT_STATE_CLOSING = 5,
    SCT_STATE_BROKEN = 6,
    SCT_STATE_CLOSED = 7,
};

struct SctPort {
    GroundMs* ground;
    struct event_base* base;
    uint16_t portNumber;
    int listenId;  // 0 for ports of connecting sockets
    int udp;
    struct sockaddr_in local;
    UintMap* sockets;  // id -> SctSocket
    // Sockets the manager has attached to the port, counted under its lock:
    // a socket joins here before its ground enters it into the map above.
    int users;
    struct event* recvEvent;
    SctPacket* recvPacket;  // the record the dispatcher works on
    // Records for one batched read (see SCT_RECV_BATCH); a record the
    // receiving side keeps is replaced by a new one.
    SctPacket* recvSlots[SCT_RECV_BATCH];
    // listening ports only
    int mss;
    int inLimit;
    int outLimit;
    int rcvWin;
    int sndWin;
    int backlog;
    SctAcceptCb accept;
    void* acceptUser;
    UintMap* pending;  // requester id -> SctPending
    int closing;
};

struct SctSocket {
    int id;
    SctPort* port;
    int inLimit;
    int outLimit;
    struct sockaddr_in peer;
    SctEventCb eventCb;
    void* user;
    int peerId;
    int isn;
    int mss;
    int peerFlowWin;
    int rcvWin;
    int sndWin;
    uint32_t shake[SCT_HANDSHAKE_WORDS];
    int shakeCount;
    int state;
    struct event* shakeEvent;
    struct event* closingEvent;
    int closingCount;
    struct event* closedEvent;
    struct event* keepAliveEvent;
    struct event* livenessEvent;
    int64_t lastCtrlSendNs;
    int64_t lastCtrlRecvNs;
    Incoming* incoming;
    Outgoing* outgoing;
    struct evbuffer* input;
    struct event* readNotify;
    struct event* readTimeoutEvent;
    struct timeval readTimeout;
    int readDisabled;
    size_t readLow;
    size_t readHigh;
    SctReadCb readCb;
    ChainQueue* output;
    struct event* writeNotify;
    struct event* writeTimeoutEvent;
    struct timeval writeTimeout;
    int writeDisabled;
    size_t writeLow;
    size_t writeHigh;
    SctWriteCb writeCb;
};

// A handshake a listening port is answering, kept 15 s.
typedef struct SctPending {
    SctPort* port;
    int requesterId;
    struct sockaddr_in from;
    uint32_t answer[SCT_HANDSHAKE_WORDS];
    int socketId;  // the accepted socket, 0 until then
    struct event* expiry;
} SctPending;

typedef struct SctGround {
    int users;
    UintSet* ports;
} SctGround;

typedef struct SctUnited {
    UintMap* sockets;  // id -> SctSocket
    UintMap* ports;    // port number -> SctPort
    UintMap* grounds;  // ground -> SctGround
    UintSet* ids;      // every id ever issued
    struct LockMs lock;
    int closing;
    SctForeignFunc foreign;
    void* foreignValue;
} SctUnited;

// The manager, created on first use (also reachable as glbUnitedObj).
extern SctUnited* glbUnitedObj;
SctUnited* SctUnitedGet(void);
int SctUnitedNewConnect(const SctOpenParam* param, SctSocket** socket);
int SctUnitedNewListen(const SctListenParam* param, SctPort** port);
// A socket for a listening port's accepted connection (entered in the manager).
int SctUnitedNewAccepted(SctPort* port, SctSocket** socket);
int SctUnitedDeleteSocket(SctSocket* socket);
int SctUnitedDeletePort(SctPort* port);
int SctUnitedFindSock(int id, SctSocket** socket);
int SctUnitedFindPort(uint16_t portNumber, SctPort** port);
int SctUnitedGetNewId(int* id);
int SctUnitedGetMsgFun(SctForeignFunc* function, void** value);

}
