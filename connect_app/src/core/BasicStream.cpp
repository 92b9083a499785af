/*
 * Picks a stream's media path, trying the LAN first and then the session's punched P2P link.
 */
#include "BasicStream.h"

#include "AppDevSession.h"
#include "AppDevSubSession.h"
#include "LocalDeviceSearchSingleton.h"
#include "OTP2PModule.h"

void BasicStream::ChooseConnType()
{
    // Set first, so a missing sub-session, session or P2P module simply leaves the relay chosen.
    _conn_type = 6;
    std::string ip;
    int port = 0;
    if (LocalDeviceSearchSingleton::get_instance()->get_local_tcp_conn_addr(_devid.c_str(), ip, port) == 0) {
        _conn_type = 1;
        return;
    }
    AppDevSession* session = _subsession != nullptr ? _subsession->Parent() : nullptr;
    OTP2PModule* p2p = session != nullptr ? session->P2PModule() : nullptr;
    if (p2p != nullptr && p2p->punched())
        _conn_type = 4;
}
