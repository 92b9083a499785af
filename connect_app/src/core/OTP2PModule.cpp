/*
 * Opens a direct UDP path to a device with two sockets. udp_mgr_init asks a STUN server for the
 * public address of socket 0, then of socket 1; udp_ses_new puts the results in the app's record,
 * and udp_ses_punch sends packets to the device's addresses in timed rounds until a success packet
 * arrives or the rounds run out. After a success the sockets are handed over and a heartbeat
 * replaces the rounds. The state sits in _udp_mgr and _punch, which public methods change through
 * Run, because timers and socket events work on the ground's event base.
 */
#include "OTP2PModule.h"

#include <arpa/inet.h>
#include <event2/event.h>
#include <string.h>
#include <time.h>

#include "CloudClock.h"
#include "CloudLog.h"
#include "GlobalResourceSingleton.h"
#include "IpAddress.h"
#include "SockMs.h"
#include "UdpMgr.h"
#include "ground_call.h"

namespace {

// Counted over both sockets together: 21 rounds of 700 ms give up after about 14.7 seconds.
const int kMappingRounds = 21;
// The first round comes after 200 ms and the others 300 ms apart, so the callback in round 5 runs
// at about 1.4 seconds, and the 30th round, the first above this limit, ends the punching at about
// 8.9.
const int kPunchRounds = 29;
const int kCallbackRound = 5;
const uint64_t kMappingIntervalUs = 700000;
const uint64_t kFirstRoundUs = 200000;
const uint64_t kRoundUs = 300000;
const uint64_t kHeartbeatUs = 10000000;
const size_t kAnsweredLimit = 16;

// Adding a timer that is already pending moves its deadline, so callers can restart one without
// deleting it.
void arm(struct event* timer, uint64_t microseconds)
{
    if (timer == nullptr)
        return;
    struct timeval tv = CloudClock::Delay(microseconds);
    evtimer_add(timer, &tv);
}

// Takes the pointer by reference and clears it, so a second call frees nothing and later checks
// for null hold.
void freeEvent(struct event*& e)
{
    if (e != nullptr)
        event_free(e);
    e = nullptr;
}

bool sameId(const StunMsgHdr& a, const StunMsgHdr& b) { return memcmp(a.id, b.id, sizeof a.id) == 0; }

bool announcedEndpoint(const NetWorkInfo& d, uint32_t ip, uint16_t port)
{
    return (ip == d.local0_addr && port == d.local0_port) || (ip == d.local1_addr && port == d.local1_port) ||
           (ip == d.map0_addr && port == d.map0_port) || (ip == d.map1_addr && port == d.map1_port);
}

// Leaves out the port, because a NAT may give the device another port towards this app than the
// one it announced.
bool announcedAddress(const NetWorkInfo& d, uint32_t ip)
{
    return ip == d.local0_addr || ip == d.local1_addr || ip == d.map0_addr || ip == d.map1_addr;
}

}  // namespace

OTP2PModule::OTP2PModule(AppDevSession* session, GroundMs* ground) : _session(session), _ground(ground)
{
    // The index tells udp_listen which socket a datagram came in on.
    _listeners[0] = {this, 0};
    _listeners[1] = {this, 1};
}

OTP2PModule::~OTP2PModule()
{
    _alive = false;
    Run([this] {
        DestroyMgrInt();
        ReleaseMissionInt();
        CLOUD_DEBUG("P2P session release..\n");
        freeEvent(_punch_heartbeat);
    });
    disconnect_all();
}

// Callers capture their locals by reference, so the work has to be finished when GroundMsCall
// returns. Without a ground nothing runs, and the caller gets no sign of it.
void OTP2PModule::Run(const std::function<void()>& work) const
{
    if (_ground != nullptr)
        GroundMsCall(_ground, work);
}

int OTP2PModule::udp_mgr_init(StunAddress4* p2p_server, int app_login_id)
{
    Run([&] {
        // A second call keeps the manager and its mapped addresses; udp_mgr_destroy must come
        // first to start anew.
        if (_udp_mgr != nullptr)
            return;
        _udp_mgr = new UdpMgr();
        if (p2p_server != nullptr)
            _udp_mgr->p2p_server = *p2p_server;
        _udp_mgr->app_login_id = static_cast<uint32_t>(app_login_id);
        struct event_base* base = GroundMsGetBase(_ground);
        for (int i = 0; i < 2; ++i) {
            int sock = UDPOpen();
            if (sock <= 0) {
                // The manager stays, so is_udp_mapped_failed can report the failure that the
                // return value of 0 does not show.
                _udp_mgr->mapping_failed = true;
                return;
            }
            _udp_mgr->sock[i] = sock;
            SetSockNoBlock(sock);
            // Port 0 lets the system choose; the choice is read back for udp_ses_new to announce.
            BindPort(sock, 0);
            struct sockaddr_in local;
            if (GetSockAddr(sock, &local) == 0)
                _udp_mgr->local_port[i] = ntohs(local.sin_port);
            _udp_mgr->read_event[i] = event_new(base, sock, EV_READ | EV_PERSIST, udp_listen, &_listeners[i]);
            if (_udp_mgr->read_event[i] != nullptr)
                event_add(_udp_mgr->read_event[i], nullptr);
        }
        // Must be set for the requests to lead anywhere, as MappingTimer and OnStunAnswer do
        // nothing while it is false.
        _udp_mgr->mapping = true;
        StartMappedInt();
    });
    return 0;
}

bool OTP2PModule::is_udp_mapping() const { return _udp_mgr != nullptr && _udp_mgr->mapping; }

bool OTP2PModule::is_udp_mapped_failed() const { return _udp_mgr == nullptr || _udp_mgr->mapping_failed; }

const NetWorkInfo* OTP2PModule::app_record() const { return _punch != nullptr ? &_punch->app_info : nullptr; }

int OTP2PModule::punch_rounds() const { return _punch != nullptr ? _punch->nPunchTimes : 0; }

void OTP2PModule::start_mapped()
{
    Run([this] { StartMappedInt(); });
}

void OTP2PModule::StartMappedInt()
{
    if (_udp_mgr == nullptr)
        return;
    _udp_mgr->request_count = 0;
    _udp_mgr->mapping1_started = false;
    SendStunRequest(0);
    freeEvent(_udp_mgr->mapping_timer);
    _udp_mgr->mapping_timer = evtimer_new(GroundMsGetBase(_ground), MappingTimer, this);
    arm(_udp_mgr->mapping_timer, kMappingIntervalUs);
}

void OTP2PModule::SendStunRequest(int index)
{
    StunMsg request;
    StunText noName;
    memset(&noName, 0, sizeof noName);
    stunBuildReqSimple(&request, &noName, false, false, 1);
    char buffer[2048];
    unsigned length = stunEncodeMessage(&request, buffer, sizeof buffer, nullptr);
    // Every request is remembered, retries too, so a late answer to an earlier one still matches
    // in OnStunAnswer.
    _udp_mgr->sent[index].push_back(request.msgHdr);
    int sock = _udp_mgr->sock[index];
    int sent = Sendto2Ms(sock, buffer, static_cast<int>(length), _udp_mgr->p2p_server.addr, _udp_mgr->p2p_server.port);
    if (sent != static_cast<int>(length))
        CLOUD_DEBUG("Warning!sock[%d] sendto %X:%d  %d bytes error!\n", sock, _udp_mgr->p2p_server.addr,
                    _udp_mgr->p2p_server.port, static_cast<int>(length));
}

void OTP2PModule::MappingTimer(int, short, void* self)
{
    OTP2PModule* module = static_cast<OTP2PModule*>(self);
    UdpMgr* mgr = module->_udp_mgr;
    if (mgr == nullptr || !mgr->mapping)
        return;
    // Asks again for the socket whose turn it is: 0 until it has been answered, then 1.
    module->SendStunRequest(mgr->mapping1_started ? 1 : 0);
    mgr->request_count++;
    // The timer fires once per arming. CheckMapping comes last because it may free it.
    arm(mgr->mapping_timer, kMappingIntervalUs);
    module->CheckMapping();
}

void OTP2PModule::CheckMapping()
{
    if (_udp_mgr->request_count < kMappingRounds)
        return;
    _udp_mgr->request_count = 0;
    EndMapping(true);
    CLOUD_DEBUG("Mapping end!\n");
}

void OTP2PModule::EndMapping(bool failed)
{
    _udp_mgr->mapping_failed = failed;
    _udp_mgr->mapping = false;
    _udp_mgr->mapping1_started = false;
    freeEvent(_udp_mgr->mapping_timer);
}

void OTP2PModule::udp_listen(int fd, short, void* argument)
{
    Listener* listener = static_cast<Listener*>(argument);
    char buffer[2048];
    // At most 16 datagrams a call, so a busy socket can't hold up the event loop; the persistent
    // event fires again for the rest.
    for (int i = 0; i < 16; ++i) {
        uint32_t ip = 0;
        uint16_t port = 0;
        int n = Recvfrom2Ms(fd, buffer, sizeof buffer, &ip, &port);
        if (n <= 0)
            return;
        listener->module->HandleDatagram(listener->index, buffer, n, ip, port);
        // A success packet hands the sockets over: stop reading at once.
        if (listener->module->_punched)
            return;
    }
}

void OTP2PModule::HandleDatagram(int index, const char* data, int length, uint32_t ip, uint16_t port)
{
    if (_udp_mgr == nullptr || index < 0 || index > 1 || data == nullptr || length <= 0)
        return;
    // Only the size tells a punch packet from a STUN answer.
    if (length == static_cast<int>(sizeof(CdUdpPunch))) {
        OnPunchPacket(index, data, ip, port);
        return;
    }
    OnStunAnswer(index, data, length, ip, port);
}

void OTP2PModule::OnStunAnswer(int index, const char* data, int length, uint32_t ip, uint16_t port)
{
    UdpMgr* mgr = _udp_mgr;
    if (!mgr->mapping)
        return;
    // Only the P2P server answers, and only to a request of this socket.
    if (ip != mgr->p2p_server.addr || port != mgr->p2p_server.port)
        return;
    StunMsg answer;
    if (!stunParseMessage(data, static_cast<unsigned>(length), &answer))
        return;
    bool asked = false;
    for (const StunMsgHdr& sent : mgr->sent[index])
        asked = asked || sameId(sent, answer.msgHdr);
    if (!asked)
        return;
    if (answer.hasMappedAddress)
        mgr->mapped[index] = answer.mappedAddress.ipv4;
    else if (answer.hasXorMappedAddress)
        mgr->mapped[index] = answer.xorMappedAddress.ipv4;
    // Socket 1 is asked only after socket 0 has its answer. The new deadline gives that request a
    // full 700 ms before a retry; a repeated answer on socket 0 finds the flag set and starts
    // nothing.
    if (index == 0 && !mgr->mapping1_started) {
        SendStunRequest(1);
        mgr->mapping1_started = true;
        arm(mgr->mapping_timer, kMappingIntervalUs);
        return;
    }
    if (index == 1) {
        mgr->mapped_time = static_cast<int64_t>(time(nullptr));
        EndMapping(false);
    }
}

void OTP2PModule::OnPunchPacket(int index, const char* data, uint32_t ip, uint16_t port)
{
    CdUdpPunch packet;
    memcpy(&packet, data, sizeof packet);
    // The exchange's login ids are sequential, so anyone may guess them:
    // they only narrow down who the device can be.
    bool ours = _punch != nullptr && _punch->punching && packet.device_login_id == _punch->device_login_id &&
                packet.app_login_id == _punch->app_login_id;
    // A success chooses the media peer, so it needs matching ids, a running exchange and a known
    // sender.
    if (packet.type == UDP_PUNCH_SUCCESS) {
        if (ours && FromDevice(ip, port))
            OnPunchSuccess(index, packet, ip, port);
        return;
    }
    if (ours && (packet.type == UDP_PUNCH_REQUEST || packet.type == UDP_PUNCH_PUNCH))
        RememberAnswer(ip, port);
    if (packet.type == UDP_PUNCH_REQUEST) {
        // Sent back with the ids unchanged, so the sender can match it to its exchange.
        packet.type = UDP_PUNCH_PUNCH;
        if (Sendto2Ms(_udp_mgr->sock[index], &packet, sizeof packet, ip, port) != static_cast<int>(sizeof packet))
            CLOUD_DEBUG("Warning!\n");
    }
}

// The media peer is who the device said it is, or who reached us from one of
// its addresses with this exchange's packets.
bool OTP2PModule::FromDevice(uint32_t ip, uint16_t port) const
{
    if (announcedEndpoint(_punch->device_info, ip, port))
        return true;
    for (const std::pair<uint32_t, uint16_t>& sender : _punch->answered) {
        if (sender.first == ip && sender.second == port)
            return true;
    }
    return false;
}

void OTP2PModule::RememberAnswer(uint32_t ip, uint16_t port)
{
    // Takes a new port on an announced address: if the device gave port 4000 and its packet comes
    // from 4012 on the same address, that pair is stored, and a success from it will be accepted.
    // The list stops at 16 pairs.
    if (!announcedAddress(_punch->device_info, ip) || FromDevice(ip, port) ||
        _punch->answered.size() >= kAnsweredLimit)
        return;
    _punch->answered.emplace_back(ip, port);
}

void OTP2PModule::OnPunchSuccess(int index, const CdUdpPunch& packet, uint32_t ip, uint16_t port)
{
    _socket_index = index == 0 ? 0 : 1;
    _peer_address = IpAddress::ipaddr_to_str(ip);
    _peer_port = port;
    CLOUD_DEBUG("p2p punch succeed....\n");
    freeEvent(_punch_heartbeat);
    _punch_heartbeat = evtimer_new(GroundMsGetBase(_ground), PunchHeartbeat, this);
    arm(_punch_heartbeat, kHeartbeatUs);
    freeEvent(_punch->punch_timer);
    CLOUD_DEBUG("event free hpunch\n");
    // From here OnPunchPacket ignores further success packets, so the first one decides.
    _punch->punching = false;
    // The sockets stay open, but the module must no longer take datagrams meant for their next
    // user.
    freeEvent(_udp_mgr->read_event[0]);
    freeEvent(_udp_mgr->read_event[1]);
    // _punch lives on after the success because the heartbeat sends its packet.
    _punch->packet.type = UDP_PUNCH_PUNCH;
    _punch->packet.device_login_id = packet.device_login_id;
    _punch->packet.app_login_id = packet.app_login_id;
    _punched = true;
    _punched_socket = _udp_mgr->sock[_socket_index];
}

void OTP2PModule::PunchHeartbeat(int, short, void* self)
{
    OTP2PModule* module = static_cast<OTP2PModule*>(self);
    // Returning without arming ends the heartbeat once the exchange or the sockets are gone.
    if (module->_punch == nullptr || module->_udp_mgr == nullptr)
        return;
    uint32_t ip = IpAddress::char_to_ipaddr(module->_peer_address.c_str());
    module->SendPacketTo(module->_socket_index, ip, module->_peer_port);
    arm(module->_punch_heartbeat, kHeartbeatUs);
}

// Replaces any earlier exchange with a new one. The mapped fields are copied as they stand, so
// mapping should have ended before.
int OTP2PModule::udp_ses_new()
{
    Run([this] {
        if (_udp_mgr == nullptr)
            return;
        ReleaseMissionInt();
        _punch = new PunchMission();
        unsigned host = 0;
        IpAddress::get_localhost_addr_int32(host);
        NetWorkInfo& info = _punch->app_info;
        info.session_id = _udp_mgr->app_login_id;
        info.type = 0;
        info.local0_port = _udp_mgr->local_port[0];
        info.local0_addr = host;
        info.local1_port = _udp_mgr->local_port[1];
        info.local1_addr = host;
        info.map0_port = _udp_mgr->mapped[0].port;
        info.map0_addr = _udp_mgr->mapped[0].addr;
        info.map1_port = _udp_mgr->mapped[1].port;
        info.map1_addr = _udp_mgr->mapped[1].addr;
    });
    return 0;
}

// Needs udp_ses_new first; without an exchange it does nothing and still returns 0. The device's
// record is copied, and the callback runs in round 5 if punching lasts that long.
int OTP2PModule::udp_ses_punch(NetWorkInfo* device_info, int device_login_id, PunchRoundCallback callback,
                               void* user)
{
    Run([&] {
        if (_punch == nullptr || _udp_mgr == nullptr || device_info == nullptr)
            return;
        _punch->device_info = *device_info;
        memset(&_punch->packet, 0, sizeof _punch->packet);
        _punch->device_login_id = static_cast<uint32_t>(device_login_id);
        _punch->app_login_id = _udp_mgr->app_login_id;
        _punch->packet.device_login_id = _punch->device_login_id;
        _punch->packet.app_login_id = _punch->app_login_id;
        _punch->callback = callback;
        _punch->user = user;
        PunchBeginInt();
    });
    return 0;
}

void OTP2PModule::punch_begin()
{
    Run([this] { PunchBeginInt(); });
}

void OTP2PModule::PunchBeginInt()
{
    if (_punch == nullptr || _udp_mgr == nullptr)
        return;
    freeEvent(_punch->punch_timer);
    _punch->packet.type = UDP_PUNCH_PUNCH;
    _punch->punching = true;
    // Senders remembered from an earlier run must not count for this one.
    _punch->answered.clear();
    const NetWorkInfo& device = _punch->device_info;
    // Socket 0 starts at once; socket 1 follows in the first timed round.
    SendPacketTo(0, device.map0_addr, device.map0_port);
    SendPacketTo(0, device.local0_addr, device.local0_port);
    _punch->punch_timer = evtimer_new(GroundMsGetBase(_ground), PunchTimer, this);
    _punch->nPunchTimes = 0;
    arm(_punch->punch_timer, kFirstRoundUs);
}

void OTP2PModule::PunchTimer(int, short, void* self) { static_cast<OTP2PModule*>(self)->PunchRound(); }

void OTP2PModule::PunchRound()
{
    if (!_alive || _punch == nullptr) {
        CLOUD_DEBUG("pPunchMission is null.\n");
        return;
    }
    const NetWorkInfo& device = _punch->device_info;
    SendPacketTo(1, device.map1_addr, device.map1_port);
    SendPacketTo(1, device.local1_addr, device.local1_port);
    _punch->nPunchTimes++;
    if (_punch->nPunchTimes > kPunchRounds) {
        CLOUD_DEBUG("pPunchMission->nPunchTimes too much times : %d\n", _punch->nPunchTimes);
        freeEvent(_punch->punch_timer);
        _punch->punching = false;
        return;
    }
    if (_punch->nPunchTimes == kCallbackRound && _punch->callback != nullptr) {
        _punch->callback(_punch->user);
        // The callback runs session code; the exchange may have ended.
        if (_punch == nullptr || _punch->punch_timer == nullptr)
            return;
    }
    // False in round 5, so `device` is not used again after the callback, which may have replaced
    // the exchange it refers to. Until round 6 the timed rounds send from socket 1 alone.
    if (_punch->nPunchTimes > kCallbackRound) {
        SendPacketTo(0, device.map0_addr, device.map0_port);
        SendPacketTo(0, device.local0_addr, device.local0_port);
    }
    arm(_punch->punch_timer, kRoundUs);
}

void OTP2PModule::SendPacketTo(int index, uint32_t ip, uint16_t port)
{
    if (_udp_mgr == nullptr || _punch == nullptr || _udp_mgr->sock[index] < 0)
        return;
    Sendto2Ms(_udp_mgr->sock[index], &_punch->packet, sizeof _punch->packet, ip, port);
}

int OTP2PModule::udp_send_punch(int index, const char* ip, uint16_t port)
{
    if (index < 0 || index > 1 || ip == nullptr)
        return -1;
    Run([&] { SendPacketTo(index, IpAddress::char_to_ipaddr(ip), port); });
    return 0;
}

void OTP2PModule::udp_ses_req_release()
{
    Run([this] { ReleaseMissionInt(); });
}

void OTP2PModule::ReleaseMissionInt()
{
    if (_punch == nullptr)
        return;
    // The timer has to go before the exchange that holds its pointer. The heartbeat belongs to the
    // module and is left alone.
    freeEvent(_punch->punch_timer);
    delete _punch;
    _punch = nullptr;
}

void OTP2PModule::device_udp_timeout()
{
    // Ends the exchange and its heartbeat but leaves the manager and its sockets in place.
    Run([this] {
        freeEvent(_punch_heartbeat);
        _socket_index = 0;
        ReleaseMissionInt();
        CLOUD_DEBUG("device_udp_timeout..\n");
    });
}

void OTP2PModule::udp_mgr_destroy()
{
    Run([this] { DestroyMgrInt(); });
}

void OTP2PModule::DestroyMgrInt()
{
    if (_udp_mgr == nullptr)
        return;
    CLOUD_DEBUG("close p2p socket......................\n");
    for (int i = 0; i < 2; ++i) {
        // The event must go before its descriptor is closed or handed on, as libevent would still
        // be watching it.
        freeEvent(_udp_mgr->read_event[i]);
        int sock = _udp_mgr->sock[i];
        if (sock <= 0)
            continue;
        // The punched socket may still carry a closing transport connection.
        if (_punched_socket == sock && GlobalResourceSingleton::Instance() != nullptr)
            GlobalResourceSingleton::Instance()->RetireUdpSocket(sock);
        else
            SocketCloseMs(sock);
    }
    freeEvent(_udp_mgr->mapping_timer);
    delete _udp_mgr;
    _udp_mgr = nullptr;
}
