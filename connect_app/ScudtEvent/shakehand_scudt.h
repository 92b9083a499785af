// Handshakes: the connecting side's requests and the listening side's
// cookie and final answers.
#pragma once

#include "united_scudt.h"

extern "C" {

int SctSockConnectInt(SctSocket* socket, const struct sockaddr_in* peer);
// A handshake datagram the dispatcher has found well formed.
void SctOnHandshake(SctPort* port, SctPacket* packet, const struct sockaddr_in* from);
uint32_t GenCookie(const struct sockaddr_in* from);

}
