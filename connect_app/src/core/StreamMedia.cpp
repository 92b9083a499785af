/*
 * Builds the media connection for a path that has already been chosen, from details gathered
 * earlier: the relay server kept in the resource singleton, the peer address and punched socket of
 * the session's P2P module, or the address found by the local search. A connection is made with
 * new and not kept here, so the caller has to hold on to it and be ready for null.
 */
#include "StreamMedia.h"

#include "AppDevSession.h"
#include "AppDevSubSession.h"
#include "CloudLog.h"
#include "GlobalResourceSingleton.h"
#include "LocalDeviceSearchSingleton.h"
#include "LocalTcpConnection.h"
#include "OTP2PModule.h"
#include "TcpRelayConnection.h"
#include "UdtConnection.h"

BasicConnection* StreamMedia::Open(uint32_t conn_type, const std::string& device_id, uint32_t dev_loginid,
                                   uint32_t channel, AppSubSessionReq* request, AppDevSubSession* subsession)
{
    if (conn_type == 6) {
        std::pair<std::string, uint32_t> relay = GlobalResourceSingleton::GetInstance()->RelayServer();
        CLOUD_DEBUG("relay address = %s:%d\n", relay.first.c_str(), static_cast<int>(relay.second));
        return new TcpRelayConnection(device_id, dev_loginid, channel, relay.first, static_cast<int>(relay.second),
                                      request);
    }
    if (conn_type == 4) {
        // The other two paths ignore subsession. Here a missing one, or a session without a P2P
        // module, ends in null.
        AppDevSession* session = subsession != nullptr ? subsession->Parent() : nullptr;
        OTP2PModule* p2p = session != nullptr ? session->P2PModule() : nullptr;
        if (p2p == nullptr)
            return nullptr;
        UdtConnection* udt = new UdtConnection(device_id, dev_loginid, channel, p2p->peer_address(), p2p->peer_port(),
                                               p2p->punched_socket(), request);
        udt->SetSubSession(subsession);
        return udt;
    }
    if (conn_type == 1) {
        std::string ip;
        int port = 0;
        if (LocalDeviceSearchSingleton::get_instance()->get_local_tcp_conn_addr(device_id.c_str(), ip, port) != 0)
            return nullptr;
        return new LocalTcpConnection(device_id, channel, ip, static_cast<uint16_t>(port), request);
    }
    return nullptr;
}
