// A socket's life on its ground: initialisation, the port's receive
// dispatcher, the connected state with keep-alive and liveness, closing and
// release, and the glue between the user-facing buffers and the two sides.
#pragma once

#include "united_scudt.h"

extern "C" {

// Sets the port up when this is its first socket, then the socket (state 1).
int SctSockInitInt(SctSocket* socket, const SctOpenParam* param);
// Sets a port's receive path up (receive packet and event), once.
int SctPortSetup(SctPort* port);
// Handles one datagram as if the port had just received it from the address.
void SctPortFeed(SctPort* port, const void* datagram, int length, const struct sockaddr_in* from);
// Handles the datagram held by the port's receive packet.
void SctPortDispatch(SctPort* port, const struct sockaddr_in* from);

void SctSendCtrl(SctSocket* socket, int type, uint32_t addInfo, uint32_t* body, int words);
void SctSendCtrlTo(SctSocket* socket, const struct sockaddr_in* to, int type, uint32_t* body, int words);
void SctSendData(SctSocket* socket, SctPacket** packets, int count);

// Connected: both sides, keep-alive every 3 s and liveness every 10 s.
int SctEnterConnected(SctSocket* socket);
void SctChangeState(SctSocket* socket, int state);
void SctSocketCloseInt(SctSocket* socket);
// Releases the socket after the delay (0: on the next loop turn).
void SctScheduleRelease(SctSocket* socket, int milliseconds);
void SctReleaseSocket(SctSocket* socket);
void SctReleasePortIfIdle(SctPort* port);
// Frees the records without touching the manager.
void SctSocketFreeRecord(SctSocket* socket);
void SctPortFreeRecord(SctPort* port);
// Release function of a listening port's map of pending handshakes.
void SctPendingFree(void* pending);

int SocketWriteInt(SctSocket* socket, struct evbuffer_chain* message);
int SocketReadInt(SctSocket* socket, void* buffer, size_t size);
int SocketReadBufferInt(SctSocket* socket, struct evbuffer* buffer);
int SctSetSockOptInt(SctSocket* socket, int option, const void* value);
int SctGetSockOptInt(SctSocket* socket, int option, void* value);

}
