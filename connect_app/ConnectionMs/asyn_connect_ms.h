// Asynchronous connections on a ground: kind 0 TCP (a libevent buffered
// socket), kind 1 the reliable transport over a UDP socket. Callbacks run on
// the ground's thread; every call may be made from any thread and runs its
// work on the ground (at once when already there).
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <sys/socket.h>
#include <sys/time.h>

#include "DataStructMs.h"
#include "api_scudt.h"
#include "ground_event_ms.h"

struct bufferevent;
struct evbuffer;
struct event;

extern "C" {

typedef struct ClientMs ClientMs;

typedef void (*ClientMsReadCb)(ClientMs* connection, void* user);
typedef void (*ClientMsWriteCb)(ClientMs* connection, void* user);
typedef void (*ClientMsEventCb)(ClientMs* connection, short events, void* user);
typedef void (*ClientMsBevDataCb)(struct bufferevent* bev, void* ctx);
typedef void (*ClientMsBevEventCb)(struct bufferevent* bev, short what, void* ctx);

enum { CLIENT_MS_TCP = 0, CLIENT_MS_SCT = 1 };
// The IPv6 family number callers pass (the platform's own AF_INET6 is taken too).
enum { CLIENT_MS_FAMILY_INET6 = 30 };

struct ClientMs {
    void* user;
    size_t readLow;   // 0x0FFFFFFF until lowered: nothing is delivered before
    size_t readHigh;
    size_t writeLow;
    size_t writeHigh;
    GroundMs* ground;
    int kind;
    struct bufferevent* bev;
    SctSocket* sct;
    ClientMsReadCb readCb;
    ClientMsWriteCb writeCb;
    ClientMsEventCb eventCb;
    ClientMsBevDataCb bevRead;
    ClientMsBevDataCb bevWrite;
    ClientMsBevEventCb bevEvent;
    struct evbuffer* input;
    struct event* readNotify;
    void* dns;       // never given in this system
    int dnsRequest;
    uint16_t family;
    uint16_t port;
    uint8_t connecting;
};

ClientMs* ClientMsNew(GroundMs* ground, int socket, int kind);
void ClientMsSetCb(ClientMs* c, ClientMsReadCb read, ClientMsWriteCb write, ClientMsEventCb event, void* user);
void ClientMsSetWaterMark(ClientMs* c, short flags, size_t low, size_t high);
int ClientMsSetTimeouts(ClientMs* c, const struct timeval* read, const struct timeval* write);
int ClientMsConnect(ClientMs* c, const char* host, uint16_t port);
int ClientMsConnectV6(ClientMs* c, const char* host, uint16_t port, int family, void* dns);
int ClientMsWrite(ClientMs* c, const void* data, size_t length);
int ClientMsRead(ClientMs* c, void* buffer, size_t size);
int ClientMsEnable(ClientMs* c, short flags);
void ClientMsFree(ClientMs* c);

int ClientMsWriteBuffer(ClientMs* c, struct evbuffer* buffer);
int ClientMsWriteVec(ClientMs* c, const MsVec* pairs, int count);
struct evbuffer* ClientMsGetInput(ClientMs* c);
// Kind 0's output buffer; kind 1 keeps whole messages and gives none.
struct evbuffer* ClientMsGetOutput(ClientMs* c);
int ClientMsReadBuffer(ClientMs* c, struct evbuffer* buffer);
int ClientMsDisable(ClientMs* c, short flags);
int ClientMsGetfd(ClientMs* c);
int ClientMsSetGround(ClientMs* c, GroundMs* ground);
void ClientMsFreeAsyn(ClientMs* c);

// The socket address a numeric host gives for the family asked (IPv4
// addresses reach IPv6 through the NAT64 prefix 64:ff9b::/96), and its text
// "[addr]:port" or "addr:port". 0, or -1 for names and unusable pairs.
int ClientMsNumericAddress(const char* host, uint16_t port, int family, struct sockaddr_storage* address,
                           int* length, char* text, size_t textSize);

}
