// A TCP client socket with a connect bounded by a wait time.
#pragma once

#include "CBaseSocket.h"

#include <sys/socket.h>

namespace netaccess_zul {

class CTcpClient final : public CBaseSocket {
public:
    // address is a dotted IPv4 text (no name lookup).
    bool Connect(const char* address, int port, unsigned waitMs);
    bool Connect(const sockaddr* address, int length);
};

}  // namespace netaccess_zul
