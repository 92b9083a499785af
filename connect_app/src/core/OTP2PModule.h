// A device session's direct UDP path through NAT: two UDP sockets learn
// their public addresses from the P2P (STUN) server, the app's address
// record goes to the device through the gateway, and punch packets go to the
// device's addresses until it confirms. Everything runs on the cloud ground;
// the public operations hand their work there and wait.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>

#include "NetWorkInfo.h"
#include "PunchMission.h"
#include "ground_event_ms.h"
#include "sigslot/has_slots.h"
#include "stun.h"

class AppDevSession;
struct UdpMgr;
struct event;

class OTP2PModule : public sigslot::has_slots {
public:
    OTP2PModule(AppDevSession* session, GroundMs* ground);
    ~OTP2PModule() override;

    int udp_mgr_init(StunAddress4* p2p_server, int app_login_id);
    bool is_udp_mapping() const;
    bool is_udp_mapped_failed() const;
    int udp_ses_new();
    int udp_ses_punch(NetWorkInfo* device_info, int device_login_id, PunchRoundCallback callback, void* user);
    void udp_ses_req_release();
    void device_udp_timeout();
    void start_mapped();
    void punch_begin();
    void udp_mgr_destroy();
    int udp_send_punch(int index, const char* ip, uint16_t port);

    // Results, read on the ground.
    bool punched() const { return _punched; }
    int punched_socket() const { return _punched_socket; }
    int socket_index() const { return _socket_index; }
    const std::string& peer_address() const { return _peer_address; }
    uint16_t peer_port() const { return _peer_port; }
    // A media connection over the path saw nothing: later plays choose
    // another kind.
    void clear_punched() { _punched = false; }
    // The app's record once udp_ses_new made it, else null.
    const NetWorkInfo* app_record() const;
    const UdpMgr* udp_mgr() const { return _udp_mgr; }
    int punch_rounds() const;

    // One datagram that arrived on socket `index` from ip:port (host order).
    void HandleDatagram(int index, const char* data, int length, uint32_t ip, uint16_t port);

private:
    struct Listener {
        OTP2PModule* module;
        int index;
    };

    static void udp_listen(int fd, short what, void* argument);
    static void MappingTimer(int fd, short what, void* self);
    static void PunchTimer(int fd, short what, void* self);
    static void PunchHeartbeat(int fd, short what, void* self);
    void StartMappedInt();
    void SendStunRequest(int index);
    void CheckMapping();
    void EndMapping(bool failed);
    void OnStunAnswer(int index, const char* data, int length, uint32_t ip, uint16_t port);
    void OnPunchPacket(int index, const char* data, uint32_t ip, uint16_t port);
    bool FromDevice(uint32_t ip, uint16_t port) const;
    void RememberAnswer(uint32_t ip, uint16_t port);
    void OnPunchSuccess(int index, const CdUdpPunch& packet, uint32_t ip, uint16_t port);
    void PunchBeginInt();
    void PunchRound();
    void SendPacketTo(int index, uint32_t ip, uint16_t port);
    void ReleaseMissionInt();
    void DestroyMgrInt();
    void Run(const std::function<void()>& work) const;

    UdpMgr* _udp_mgr = nullptr;
    AppDevSession* _session;
    PunchMission* _punch = nullptr;
    struct event* _punch_heartbeat = nullptr;
    GroundMs* _ground;
    bool _alive = true;
    bool _punched = false;
    int _punched_socket = -1;
    int _socket_index = 0;
    std::string _peer_address;
    uint16_t _peer_port = 0;
    Listener _listeners[2];
};
