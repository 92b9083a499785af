/*
 * Drives the gateway link from a repeating timer and from socket callbacks, which share status,
 * the missed-heartbeat count and reading_body. Init starts the region query; once that has
 * succeeded, Tick opens the connection, the connect event sends the login, and a good login answer
 * lets AsyncSendToCloud through. Incoming bytes pass ReadHeader, ReadBody and DispatchPdu in turn.
 * The callbacks report trouble by setting STATUS_DOWN and leave freeing and reconnecting to Tick,
 * so a connection is not freed inside its own callback.
 */
#include "RqLongnetConnection.h"

#include <event2/event.h>
#include <sys/socket.h>

#include "AppDevSession.h"
#include "CloudClock.h"
#include "CloudLog.h"
#include "GlobalResourceSingleton.h"
#include "JsonAbout.h"
#include "RQ.BaseDefine.pb.h"
#include "RqCloudProtocol.h"
#include "RqCommonProtocol.h"
#include "RqSmartdevAppDevProtocol.h"
#include "RqnetConnection.h"

namespace {

// Ticks since a heartbeat was last sent; one counter for the process.
int heartbeat_times = 0;

// All three are compared with counters that Tick advances. Once logged in, with heartbeats sent at
// ticks 16, 32 and 48 and nothing received, tick 49 finds three missed and takes the link down.
const int kHeartbeatTicks = 16;
const int kConnectTicks = 10;
const int kMissedHeartbeats = 3;

}  // namespace

RqLongnetConnection::RqLongnetConnection()
{
    cloud_protocol = new RqCloudProtocol();
    GlobalResourceSingleton* resources = GlobalResourceSingleton::GetInstance();
    resources->_send_signal.connect(this, &RqLongnetConnection::AsyncSendToCloud);
    heartbeat_event = evtimer_new(GroundMsGetBase(resources->Ground()), AddHeartbeatCheck, this);
    ArmTick(1);
}

RqLongnetConnection::~RqLongnetConnection()
{
    // The slot goes first so that no send arrives during teardown, then the timer, so that Tick
    // cannot run on freed members.
    disconnect_all();
    if (heartbeat_event != nullptr)
        event_free(heartbeat_event);
    ClientMsFree(client_ms);
    delete region_conn;
    delete cloud_protocol;
}

// The protocol argument is not used. The result is 0 even when the query fails at once; Tick sees
// that in region_conn->status and starts a new query.
int RqLongnetConnection::Init(const std::string& host, int port, ConnectProtocol)
{
    region_host = host;
    region_port = port;
    delete region_conn;
    region_conn = new RqnetConnection();
    region_conn->Init(host, port);
    return 0;
}

void RqLongnetConnection::ArmTick(unsigned seconds)
{
    if (heartbeat_event == nullptr)
        return;
    struct timeval tv = CloudClock::Delay(static_cast<uint64_t>(seconds) * 1000000);
    // Adding a pending timer again replaces its timeout, so the last ArmTick call within a tick
    // decides the delay.
    evtimer_add(heartbeat_event, &tv);
}

void RqLongnetConnection::AsyncSendToCloud(const talk_base::ByteBuffer* pdu, int& result)
{
    if (client_ms == nullptr) {
        result = -1;
        return;
    }
    if (status.load() != STATUS_LOGGED_IN) {
        CLOUD_ERROR("****have not login in platform,please wait for a while!\n");
        result = -1;
        return;
    }
    // Set before the closure runs, so an early return inside it counts as failure. The closure
    // refers to this frame and relies on RunOnGround finishing it before returning. client_ms is
    // checked again because Tick may have cleared it since the first check. A 0 means handed to
    // the connection, not delivered.
    result = -1;
    GlobalResourceSingleton::GetInstance()->RunOnGround([&] {
        if (client_ms == nullptr || pdu == nullptr)
            return;
        ClientMsWrite(client_ms, pdu->Data(), pdu->Length());
        ClientMsEnable(client_ms, EV_READ);
        result = 0;
    });
}

// Overwrites client_ms, so the caller must have freed the old connection first, as Tick does. A
// connect that fails at once ends in STATUS_DOWN and is tried again on a later tick.
void RqLongnetConnection::ConnectToGateway()
{
    GlobalResourceSingleton* resources = GlobalResourceSingleton::GetInstance();
    std::pair<std::string, uint32_t> gateway = resources->DevServer();
    CLOUD_DEBUG("gateway ip :%s:%d\n", gateway.first.c_str(), static_cast<int>(gateway.second));
    status = STATUS_CONNECTING;
    reading_body = false;
    client_ms = ClientMsNew(resources->Ground(), -1, CLIENT_MS_TCP);
    if (client_ms == nullptr) {
        status = STATUS_DOWN;
        return;
    }
    ClientMsSetCb(client_ms, RecvHeadCallback, nullptr, CommonEventCallback, this);
    struct timeval forever = {0x7fffff, 0};
    ClientMsSetTimeouts(client_ms, &forever, nullptr);
    ClientMsSetWaterMark(client_ms, EV_READ | EV_WRITE, PDU_HEADER_LENGTH, PDU_MAX_BODY);
    uint16_t port = static_cast<uint16_t>(gateway.second);
    int result;
    if (resources->IsIPv6())
        result = ClientMsConnectV6(client_ms, gateway.first.c_str(), port, AF_INET6, nullptr);
    else
        result = ClientMsConnect(client_ms, gateway.first.c_str(), port);
    if (result != 0)
        status = STATUS_DOWN;
}

void RqLongnetConnection::AddHeartbeatCheck(int, short, void* self) { static_cast<RqLongnetConnection*>(self)->Tick(); }

void RqLongnetConnection::DropSessions() { GlobalResourceSingleton::GetInstance()->DeleteAllAppDevSession(); }

void RqLongnetConnection::Tick()
{
    ArmTick(1);
    int t = heartbeat_times;
    heartbeat_times = t + 1;
    if (t >= kConnectTicks && status.load() == STATUS_CONNECTING) {
        status = STATUS_DOWN;
        DropSessions();
    }
    if (status.load() == STATUS_LOGGED_IN && heartbeat_timeout_times >= kMissedHeartbeats) {
        status = STATUS_DOWN;
        heartbeat_timeout_times = 0;
        DropSessions();
    }
    // A region status of 1 means the query is still running: neither branch applies and the link
    // waits for a later tick.
    if (status.load() == STATUS_DOWN && region_conn != nullptr) {
        if (region_conn->status == 2) {
            delete region_conn;
            region_conn = new RqnetConnection();
            region_conn->Init(region_host, region_port);
        } else if (region_conn->status == 0) {
            ArmTick(3);
            ClientMsFree(client_ms);
            client_ms = nullptr;
            int n = reconnect_times;
            reconnect_times = n + 1;
            // n counts the attempts since the last login answer: 0 to 3 ask for a 3 second delay,
            // the fifth attempt (n = 4) and later ones for 10.
            if (n >= 4)
                ArmTick(10);
            CLOUD_DEBUG("connect  init..\n");
            DropSessions();
            ConnectToGateway();
        }
    }
    // Needs a connection but no login. heartbeat_timeout_times rises with each heartbeat sent and
    // returns to zero when a valid PDU header comes in, whatever its command.
    if (client_ms != nullptr && heartbeat_times >= kHeartbeatTicks) {
        talk_base::ByteBuffer pdu;
        RqCloudProtocol::GenerateHeartbeatReqBuf(pdu);
        ClientMsWrite(client_ms, pdu.Data(), pdu.Length());
        ClientMsEnable(client_ms, EV_READ);
        heartbeat_times = 0;
        heartbeat_timeout_times++;
        CLOUD_DEBUG("send heart beat info..heartbeat_timeout_times = %d\n", heartbeat_timeout_times);
    }
}

void RqLongnetConnection::CommonEventCallback(ClientMs* connection, short events, void* self)
{
    RqLongnetConnection* gateway = static_cast<RqLongnetConnection*>(self);
    // A late event from a connection that Tick has replaced must not change the state of the new
    // one.
    if (connection != gateway->client_ms)
        return;
    if (events & 0x80) {
        CLOUD_DEBUG("longet connected.\n");
        talk_base::ByteBuffer pdu;
        // Written directly because AsyncSendToCloud refuses until the login is through. If the
        // request cannot be built, status stays STATUS_CONNECTING until Tick gives up on it.
        if (gateway->cloud_protocol->GenerateLoginReqBuf(pdu) == 0)
            ClientMsWrite(connection, pdu.Data(), pdu.Length());
        ClientMsEnable(connection, EV_READ);
        return;
    }
    gateway->status = STATUS_DOWN;
}

void RqLongnetConnection::RecvHeadCallback(ClientMs* connection, void* self)
{
    RqLongnetConnection* gateway = static_cast<RqLongnetConnection*>(self);
    if (connection != gateway->client_ms)
        return;
    if (gateway->reading_body)
        gateway->ReadBody();
    else
        gateway->ReadHeader();
}

void RqLongnetConnection::ReadHeader()
{
    int n = ClientMsRead(client_ms, &pdu_header, sizeof pdu_header);
    // The lower bound is tested before the subtraction so that it cannot wrap. A length of
    // PDU_HEADER_LENGTH + 20 leaves a 20-byte body. A short read is a failure and is not resumed,
    // so the read mark has to hold the callback back until the header is complete.
    if (n != static_cast<int>(sizeof pdu_header) || pdu_header.length < PDU_HEADER_LENGTH ||
        pdu_header.length - PDU_HEADER_LENGTH > PDU_MAX_BODY) {
        if (n == static_cast<int>(sizeof pdu_header))
            CLOUD_ERROR("read header too large, length = %d\n", static_cast<int>(pdu_header.length));
        status = STATUS_DOWN;
        return;
    }
    heartbeat_timeout_times = 0;
    uint32_t body = pdu_header.length - PDU_HEADER_LENGTH;
    reading_body = true;
    if (body == 0) {
        ReadBody();
        return;
    }
    ClientMsSetWaterMark(client_ms, EV_READ, body, PDU_MAX_BODY);
}

void RqLongnetConnection::ReadBody()
{
    uint32_t length = pdu_header.length - PDU_HEADER_LENGTH;
    std::string bytes(length, '\0');
    int n = length > 0 ? ClientMsRead(client_ms, &bytes[0], length) : 0;
    if (n < static_cast<int>(length)) {
        status = STATUS_DOWN;
        CLOUD_ERROR("read body failed, need read length = %d, have read length = %d\n", static_cast<int>(length), n);
        return;
    }
    heartbeat_timeout_times = 0;
    // Back to expecting a header before the dispatch, which works on copies of the header and the
    // body and so does not depend on the read state.
    reading_body = false;
    ClientMsSetWaterMark(client_ms, EV_READ, PDU_HEADER_LENGTH, PDU_MAX_BODY);
    talk_base::ByteBuffer body(bytes.data(), bytes.size());
    PduHeader_t header = pdu_header;
    DispatchPdu(header, body);
}

void RqLongnetConnection::DispatchPdu(const PduHeader_t& header, talk_base::ByteBuffer& body)
{
    GlobalResourceSingleton* resources = GlobalResourceSingleton::GetInstance();
    switch (header.command_id) {
    case RQ::BaseDefine::CID_LOGIN_RES_CLIENTLOGIN: {
        // A refused or unreadable login answer leads to STATUS_DOWN, and Tick reconnects. Either
        // way the reconnect count starts again.
        if (cloud_protocol->ParseLoginResp(body) == 0 && cloud_protocol->logged_in) {
            status = STATUS_LOGGED_IN;
            std::string push;
            JsonAbout::JsonPlatformStatus(push, 0);
            resources->PushMessage(push);
        } else {
            status = STATUS_DOWN;
        }
        reconnect_times = 0;
        break;
    }
    case RQ::BaseDefine::CID_TRANSMIT_CMD_MSG_DATA: {
        int64_t cmd = RqCommonProtocol::GetTransmitMsgCmdId(body);
        // Ids up to 254 go to the SDK user, 255 and above to a device session. The -1 of an
        // unreadable envelope lands here too, and SmartdevProcAsyncResp drops it when its own
        // parse fails.
        if (cmd <= 254) {
            RqSmartdevAppDevProtocol::SmartdevProcAsyncResp(body);
            break;
        }
        uint32_t from = 0;
        RqCloudProtocol::ParseTransmitHeader(body, from);
        AppDevSession* session = resources->GetAppDevSession(from);
        if (session == nullptr) {
            CLOUD_ERROR("cannot find this session client clientid = %d\n", static_cast<int>(from));
            break;
        }
        // On a negative result the body goes to the session as a device notification instead.
        if (resources->NotifyRequestFromMap(from, header.seq_num, &body, body.Length()) < 0)
            session->GetDeviceNotifyMsg(body);
        break;
    }
    case RQ::BaseDefine::CID_GET_NOTIFY_MSG_RSP: {
        RQ::BaseDefine::GetNotifyMsgRsp answer;
        bool parsed = answer.ParseFromArray(body.Data(), static_cast<int>(body.Length()));
        RqSmartdevAppDevProtocol::SmartdevNotifyAsyncResp(parsed ? answer.notify_content() : std::string());
        break;
    }
    case RQ::BaseDefine::CID_GET_CLIENT_INFO_RSP: {
        std::string name;
        uint32_t id = 0;
        int code = 0;
        uint32_t cookie = 0;
        AppDevSession* session = nullptr;
        if (RqCloudProtocol::ParseGetDevBasicInfoResp(body, name, id, code, cookie) == 0)
            session = resources->GetAppDevSession(name);
        if (session == nullptr) {
            CLOUD_ERROR("cannot find this session client name = %s\n", name.c_str());
            break;
        }
        resources->NotifyRequestFromMap(session->HashId(), header.seq_num, &body, body.Length());
        break;
    }
    default:
        break;
    }
}
