/*
 * Runs the cloud session with one device, from looking the device up to carrying out the
 * application's JSON commands. Construction requests the device's basic info, whose answer
 * supplies the login id and gate type; depending on the type the session is then ready at once or
 * a create request goes to the device. Requests carry the session as user pointer, so the static
 * callbacks find their way back to it, and results reach the application as pushed JSON. Commands
 * are accepted only while _session_status is ready. Video and record streams live in sub-sessions,
 * at most one per channel.
 */
#include "AppDevSession.h"

#include <event2/event.h>
#include <string.h>

#include "AppDevSubSession.h"
#include "BasicStream.h"
#include "CloudClock.h"
#include "CloudLog.h"
#include "CloudSettings.h"
#include "DeviceCommand.h"
#include "GlobalResourceSingleton.h"
#include "IpAddress.h"
#include "JsonAbout.h"
#include "NetWorkInfo.h"
#include "OTP2PModule.h"
#include "RQ.BaseDefine.pb.h"
#include "RQ.Cloud.pb.h"
#include "RQ.CmdMessage.pb.h"
#include "RSHash.h"
#include "RqCommonProtocol.h"

namespace {

// CMD_FILE_END is matched on messages coming from the device in GetDeviceNotifyMsg; the others are
// sent through SendDeviceCommand.
enum : uint32_t {
    CMD_P2P_INFO = 0x20000001,
    CMD_CREATE_SESSION = 0x20000010,
    CMD_CLOSE_SESSION = 0x20000014,
    CMD_STREAM_INFO = 0x2000001E,
    CMD_AUDIO_PLAY = 0x20000024,
    CMD_AUDIO_STOP = 0x2000002C,
    CMD_FILE_END = 0x20000046,
    CMD_PTZ = 0x2000005C,
};

// Timeouts are in microseconds: 10 s here, and 15 s below for live audio and PTZ, which pass no
// callback and so are neither retried nor reported by this class.
const unsigned kSessionTimeoutUs = 10000000;
const unsigned kCommandTimeoutUs = 15000000;
const uint64_t kMapPollUs = 100000;
// The counter is incremented and then compared with <, so from 0 three timeouts lead to a resend
// and the fourth gives up. Basic info and create requests share that counter, so timeouts of the
// first leave fewer tries for the second.
const uint32_t kCreateRetries = 4;
// Compared with <=, so this one counts resends: two after the first send, three sends in all.
const uint32_t kP2PInfoRetries = 2;

GlobalResourceSingleton* resources() { return GlobalResourceSingleton::GetInstance(); }

// Writes the four bytes in the machine's own order, without conversion. memcpy allows a target
// that is not aligned for uint32_t.
void putU32(char* at, uint32_t value) { memcpy(at, &value, sizeof value); }

// Does no bounds check: the caller must know that offset + 4 bytes exist, as CreateSessionRsp does
// by asking for 12 before it reads at 8.
uint32_t getU32(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Builds the eight-byte body of the audio and PTZ commands, with first at offset 0 and second at
// offset 4.
std::string u32Pair(uint32_t first, uint32_t second)
{
    std::string body(8, '\0');
    putU32(&body[0], first);
    putU32(&body[4], second);
    return body;
}

// A text in a fixed field of `width` bytes: NUL-padded, no terminator when
// it fills the field, cut before a UTF-8 character that does not fit whole.
void copyField(char* field, size_t width, const std::string& text)
{
    memset(field, 0, width);
    size_t length = text.size() < width ? text.size() : width;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back until the first byte
    // left out starts one. With width 32 and a two-byte character at 31 and 32, text[32] is a
    // continuation, length drops to 31 and byte 31 stays NUL.
    if (length < text.size()) {
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    memcpy(field, text.data(), length);
}

// Fails for a missing key, a negative or quoted number and one beyond 32 bits, leaving out
// unchanged. The document must be an object, which SendAsyncRequest checks before it calls a
// handler.
bool readUint(const rapidjson::Document& doc, const char* name, unsigned& out)
{
    auto member = doc.FindMember(name);
    if (member == doc.MemberEnd() || !member->value.IsUint())
        return false;
    out = member->value.GetUint();
    return true;
}

// Like readUint but for signed 32-bit numbers, so a negative time_zone is accepted.
bool readInt(const rapidjson::Document& doc, const char* name, int& out)
{
    auto member = doc.FindMember(name);
    if (member == doc.MemberEnd() || !member->value.IsInt())
        return false;
    out = member->value.GetInt();
    return true;
}

// Small numbers pass too: the test is whether the value fits 64 unsigned bits, not whether it
// needs them.
bool readUint64(const rapidjson::Document& doc, const char* name, uint64_t& out)
{
    auto member = doc.FindMember(name);
    if (member == doc.MemberEnd() || !member->value.IsUint64())
        return false;
    out = member->value.GetUint64();
    return true;
}

// Logs the failure itself, so callers just return.
bool readChannel(const rapidjson::Document& doc, unsigned& channel)
{
    if (readUint(doc, "channel_id", channel))
        return true;
    CLOUD_ERROR("no required param.\n");
    return false;
}

// The keys of a record play or skip.
struct RecordRange {
    unsigned channel = 0;
    int time_zone = 0;
    uint64_t start_time = 0;
    uint64_t end_time = 0;
    unsigned duration = 0;
};

// Stops at the first key that is missing or of the wrong type, so on false the range may be partly
// filled and must not be used. A search passes withDuration as false and leaves duration at 0.
bool readRange(const rapidjson::Document& doc, RecordRange& range, bool withDuration)
{
    if (readUint(doc, "channel_id", range.channel) && readInt(doc, "time_zone", range.time_zone) &&
        readUint64(doc, "start_time", range.start_time) && readUint64(doc, "end_time", range.end_time) &&
        (!withDuration || readUint(doc, "duration", range.duration)))
        return true;
    CLOUD_ERROR("no required param.\n");
    return false;
}

// Expects answer to point to a ByteBuffer, the form in which the request callbacks here receive
// it. Null gives false, as does an envelope that lacks a required field.
bool parseEnvelope(void* answer, RQ::BaseDefine::TransmitMsgHeader& envelope)
{
    const talk_base::ByteBuffer* in = static_cast<const talk_base::ByteBuffer*>(answer);
    return in != nullptr && envelope.ParseFromArray(in->Data(), static_cast<int>(in->Length()));
}

}  // namespace

// Uses the device credentials from the current settings, where the other constructor takes them
// from the caller. They are stored before Start because the request it sends leads on to
// CreateSession, which puts them in its body.
AppDevSession::AppDevSession(std::string device_id) : _devid(std::move(device_id))
{
    CloudSettings settings = CloudSettings::Current();
    _dev_username = settings.device_user;
    _dev_passwd = settings.device_password;
    Start();
}

AppDevSession::AppDevSession(std::string device_id, std::string user, std::string passwd)
    : _devid(std::move(device_id)), _dev_username(std::move(user)), _dev_passwd(std::move(passwd))
{
    Start();
}

void AppDevSession::Start()
{
    // Must be set before the next call, which files its request under this hash.
    _hashid = static_cast<uint32_t>(RSHash(_devid.c_str()));
    GetClientBasicInfoReq();
    GlobalResourceSingleton* r = resources();
    // The module gets the server's address and the login id while the basic info request is still
    // open, so its work overlaps with session set-up; WaitP2PMappedProc looks at the outcome
    // later.
    _p2p_module = new OTP2PModule(this, r->Ground());
    std::pair<std::string, uint32_t> server = r->P2PServer();
    StunAddress4 address;
    address.port = static_cast<uint16_t>(server.second);
    address.addr = IpAddress::char_to_ipaddr(server.first.c_str());
    _p2p_module->udp_mgr_init(&address, static_cast<int>(r->AppLoginId()));
}

AppDevSession::~AppDevSession()
{
    CLOUD_DEBUG("app dev session relealse :%s\n", _devid.c_str());
    CloseSession();
    CLOUD_DEBUG("free p2p map event.\n");
    // The timer goes before the module because its callback uses the module; event_free also
    // cancels a pending timer.
    if (_p2pMapEvent != nullptr)
        event_free(_p2pMapEvent);
    _p2pMapEvent = nullptr;
    CLOUD_DEBUG("free p2p map event okey.\n");
    delete _p2p_module;
    _p2p_module = nullptr;
    CLOUD_DEBUG("map session size = %d\n", static_cast<int>(_subsessions.size()));
    std::map<int, AppDevSubSession*> subs;
    // Emptying the member first means that a lookup made during the deletions finds no sub-session
    // instead of a deleted one.
    subs.swap(_subsessions);
    for (auto& entry : subs)
        delete entry.second;
    CLOUD_DEBUG("clear subsession ok...\n");
}

AppDevSubSession* AppDevSession::SubSession(int channel) const
{
    auto found = _subsessions.find(channel);
    return found != _subsessions.end() ? found->second : nullptr;
}

void AppDevSession::Push(const std::string& json) { resources()->PushMessage(json); }

// The code is 0 when the session becomes ready, 200 when the retries are used up, and otherwise
// the code the device gave in its create answer.
void AppDevSession::PushSessionStatus(int code)
{
    std::string push;
    JsonAbout::JsonSessionStatus(push, _devid.c_str(), code);
    Push(push);
}

// Addresses the device by _dev_loginid, so it is of use only after basic info has arrived. A null
// body is allowed; CreateSession passes one for gate types other than 2 and 4. With remember the
// session is also handed over as the request's last pointer and _cur_msgid takes the new id; on
// failure _cur_msgid keeps its old value.
int AppDevSession::SendDeviceCommand(uint32_t cmd_id, const std::string* body,
                                     int (*callback)(char, void*, unsigned long, void*), bool remember,
                                     unsigned timeout_us)
{
    unsigned msg = 0;
    if (DeviceCommand::Send(_dev_loginid, _devid, cmd_id, body, callback, this, timeout_us,
                            remember ? this : nullptr, &msg) != 0)
        return -1;
    CLOUD_DEBUG("to clientid = %d msgid = %d, fromid= %d\n", static_cast<int>(_dev_loginid), static_cast<int>(msg),
                static_cast<int>(resources()->AppLoginId()));
    if (remember)
        _cur_msgid = msg;
    return 0;
}

// Establishment ---------------------------------------------------------------

int AppDevSession::GetClientBasicInfoReq()
{
    CLOUD_DEBUG("***********_create_sesssion_retry_times = %d\n", static_cast<int>(_create_sesssion_retry_times));
    GlobalResourceSingleton* r = resources();
    unsigned msg = r->GetMessageId();
    CLOUD_DEBUG("devid = %s hashid = %d, cur msg id = %d\n", _devid.c_str(), static_cast<int>(_hashid),
                static_cast<int>(msg));
    RQ::Cloud::RQGetDevBasicInfoReq request;
    request.set_user_name(_devid);
    request.set_client_role(RQ::BaseDefine::CLIENT_ROLE_DEVICE);
    PduHeader_t header;
    // The length field covers header and payload together, so the payload size is computed before
    // anything is serialized.
    RqCommonProtocol::GeneratePduHeader(&header, static_cast<uint16_t>(msg),
                                        static_cast<uint32_t>(PDU_HEADER_LENGTH + request.ByteSizeLong()),
                                        RQ::BaseDefine::SID_CMD_MSG, RQ::BaseDefine::CID_GET_CLIENT_INFO_REQ);
    talk_base::ByteBuffer pdu;
    if (RqCommonProtocol::SerializeToPBMsg(&header, &request, pdu) != 0) {
        _session_status = STATUS_DEAD;
        return -1;
    }
    // Set only once serializing has worked, so a failure leaves the previous id in place. The
    // request is then filed with GetClientBasicInfoRsp as its callback, which also runs on a
    // timeout.
    _cur_msgid = msg;
    r->InsertRequestMap(_hashid, static_cast<int>(msg), &pdu, static_cast<unsigned>(pdu.Length()),
                        GetClientBasicInfoRsp, this, kSessionTimeoutUs, this);
    return 0;
}

// A timeout is retried and, at the limit, pushes status 200. An answer that does not parse or
// carries an error code ends the session at once without a push, so the application learns of it
// from what SendAsyncRequest returns.
int AppDevSession::GetClientBasicInfoRsp(char timed_out, void* answer, unsigned long, void* user)
{
    AppDevSession* s = static_cast<AppDevSession*>(user);
    if (timed_out) {
        CLOUD_WARNING("get client basic info response timeout.\n");
        CLOUD_DEBUG("create session retry times = %d\n", static_cast<int>(s->_create_sesssion_retry_times));
        if (++s->_create_sesssion_retry_times < kCreateRetries) {
            s->GetClientBasicInfoReq();
        } else {
            s->_session_status = STATUS_DEAD;
            s->PushSessionStatus(200);
        }
        return 0;
    }
    const talk_base::ByteBuffer* in = static_cast<const talk_base::ByteBuffer*>(answer);
    RQ::Cloud::RQGetDevBasicInfoRsp info;
    if (in == nullptr || !info.ParseFromArray(in->Data(), static_cast<int>(in->Length()))) {
        CLOUD_WARNING("parse basic info response error!\n");
        s->_session_status = STATUS_DEAD;
        return 0;
    }
    if (info.result_code() != 0) {
        CLOUD_WARNING("get client basic info response error, code = %d\n", static_cast<int>(info.result_code()));
        s->_session_status = STATUS_DEAD;
        return 0;
    }
    s->_dev_loginid = info.client_id();
    s->_cookie = info.cookie();
    s->_login_ip = info.client_loginip();
    s->_login_port = info.client_loginport();
    s->_gate_type = info.gate_type();
    // From here the session can be looked up by the device's login id, which was unknown until
    // this answer.
    resources()->InsertAppDevSession(s->_dev_loginid, s);
    CLOUD_WARNING("===devid = %s get basic info success, _dev_loginid = %d, _cookie = %d\n", s->_devid.c_str(),
                  static_cast<int>(s->_dev_loginid), static_cast<int>(s->_cookie));
    // This gate type needs no create request: the session is ready straight away, with no session
    // report and no P2P timer.
    if (s->_gate_type == 3) {
        s->_session_status = STATUS_READY;
        s->PushSessionStatus(0);
        return 0;
    }
    s->CreateSession();
    return 0;
}

// Picks the body by gate type: a packed record for 2, a protobuf message for 4, none for the rest.
// It runs after basic info, again after a timeout, and again when the device answers with code 4.
int AppDevSession::CreateSession()
{
    GlobalResourceSingleton* r = resources();
    CLOUD_DEBUG("app client login id = %d\n", static_cast<int>(r->AppLoginId()));
    std::string body;
    const std::string* data = nullptr;
    if (_gate_type == 2) {
        // The layout is platform user at 0, login id at 32, a zero word at 36, device user at 40
        // and password at 72, so 32 + 4 + 4 + 32 + 32 = 104. Names longer than 32 bytes are cut by
        // copyField.
        body.assign(104, '\0');
        copyField(&body[0], 32, r->PlatformUser());
        putU32(&body[32], r->AppLoginId());
        putU32(&body[36], 0);
        copyField(&body[40], 32, _dev_username);
        copyField(&body[72], 32, _dev_passwd);
        data = &body;
    } else if (_gate_type == 4) {
        RQ::CmdMessage::TransmitCreateSessionReq request;
        request.set_app_login_id(r->AppLoginId());
        request.set_username(r->PlatformUser());
        request.set_cookie_check_or_not(0);
        // Taken from the basic info answer; the packed record for gate type 2 does not carry it.
        request.set_cookie(_cookie);
        request.set_dev_user_name(_dev_username);
        request.set_dev_passwd(_dev_passwd);
        if (!request.SerializeToString(&body)) {
            CLOUD_ERROR("Serialize to protobuf failed.\n");
            _session_status = STATUS_DEAD;
            return -1;
        }
        data = &body;
    }
    if (_gate_type == 2 || _gate_type == 4)
        CLOUD_DEBUG("device user name = %s\n", _dev_username.c_str());
    if (SendDeviceCommand(CMD_CREATE_SESSION, data, CreateSessionRsp, true, kSessionTimeoutUs) != 0) {
        _session_status = STATUS_DEAD;
        return -1;
    }
    return 0;
}

int AppDevSession::CreateSessionRsp(char timed_out, void* answer, unsigned long, void* user)
{
    AppDevSession* s = static_cast<AppDevSession*>(user);
    CLOUD_DEBUG("CreateSessionRsp\n");
    if (timed_out) {
        CLOUD_WARNING("create session response timeout.\n");
        CLOUD_DEBUG("create session retry times = %d\n", static_cast<int>(s->_create_sesssion_retry_times));
        if (++s->_create_sesssion_retry_times < kCreateRetries) {
            s->CreateSession();
        } else {
            s->_session_status = STATUS_DEAD;
            s->PushSessionStatus(200);
        }
        return 0;
    }
    CLOUD_DEBUG("get create session response..\n");
    RQ::BaseDefine::TransmitMsgHeader envelope;
    if (!parseEnvelope(answer, envelope) || s->_gate_type != 2)
        return 0;
    // A result shorter than the code's position is ignored like one that
    // does not parse.
    const std::string& data = envelope.msg_data();
    if (data.size() < 12)
        return 0;
    // The code fills bytes 8 to 11, hence the minimum of 12 above.
    uint32_t code = getU32(data, 8);
    CLOUD_DEBUG("session code = %d\n", static_cast<int>(code));
    // The one non-zero code that does not end the session: a close goes out, then a new create
    // whose answer comes back to this function. No status is pushed in between.
    if (code == 4) {
        s->CloseSession();
        s->CreateSession();
        return 0;
    }
    if (code != 0) {
        s->_session_status = STATUS_DEAD;
        s->PushSessionStatus(static_cast<int>(code));
        return 0;
    }
    // The state changes before the push, so an application that reacts with a command at once is
    // not turned away by SendAsyncRequest.
    s->_session_status = STATUS_READY;
    s->PushSessionStatus(0);
    s->ReportAppDevSession();
    // The timer runs on the event base of the shared ground and first fires after the poll delay.
    // If it cannot be created the session stays ready, only without the P2P exchange.
    s->_p2pMapEvent = evtimer_new(GroundMsGetBase(resources()->Ground()), WaitP2PMappedProc, s);
    if (s->_p2pMapEvent == nullptr) {
        CLOUD_DEBUG("create _p2pMapEvent failed.\n");
        return 0;
    }
    struct timeval tv = CloudClock::Delay(kMapPollUs);
    evtimer_add(s->_p2pMapEvent, &tv);
    return 0;
}

// Reports success only, which is why the result code is fixed at 0: CreateSessionRsp calls it
// after the device has accepted. It travels like the basic info request, not as a device command,
// and with a null callback nothing here acts on an answer.
int AppDevSession::ReportAppDevSession()
{
    CLOUD_DEBUG("reponse app dev session\n");
    GlobalResourceSingleton* r = resources();
    unsigned msg = r->GetMessageId();
    RQ::Cloud::ReportSessionStatus report;
    report.set_result_code(0);
    report.set_client_name(_devid);
    report.set_client_id(_dev_loginid);
    PduHeader_t header;
    RqCommonProtocol::GeneratePduHeader(&header, static_cast<uint16_t>(msg),
                                        static_cast<uint32_t>(PDU_HEADER_LENGTH + report.ByteSizeLong()),
                                        RQ::BaseDefine::SID_CMD_MSG, RQ::BaseDefine::CID_REPORT_SESSION);
    talk_base::ByteBuffer pdu;
    if (RqCommonProtocol::SerializeToPBMsg(&header, &report, pdu) != 0) {
        _session_status = STATUS_DEAD;
        return -1;
    }
    _cur_msgid = msg;
    r->InsertRequestMap(_hashid, static_cast<int>(msg), &pdu, static_cast<unsigned>(pdu.Length()), nullptr, this,
                        kSessionTimeoutUs, this);
    return 0;
}

// Does nothing unless the gate type is 2. The body equals the first 36 bytes of the create record,
// platform user and login id. A successful send leaves _session_status as it was.
int AppDevSession::CloseSession()
{
    if (_gate_type != 2)
        return 0;
    GlobalResourceSingleton* r = resources();
    std::string body(36, '\0');
    copyField(&body[0], 32, r->PlatformUser());
    putU32(&body[32], r->AppLoginId());
    CLOUD_DEBUG("send close session...\n");
    if (SendDeviceCommand(CMD_CLOSE_SESSION, &body, nullptr, true, kSessionTimeoutUs) != 0) {
        _session_status = STATUS_DEAD;
        return -1;
    }
    return 0;
}

// Polls the P2P module until the mapping has settled. Failure simply ends the polling and leaves
// the session usable; success opens the P2P session and sends this side's addresses.
void AppDevSession::WaitP2PMappedProc(int, short, void* session)
{
    CLOUD_DEBUG("Wait p2p mapped proc..\n");
    AppDevSession* s = static_cast<AppDevSession*>(session);
    if (s == nullptr || s->_p2p_module == nullptr)
        return;
    if (s->_p2p_module->is_udp_mapping()) {
        // A libevent timer fires once, so each further look needs it added again.
        struct timeval tv = CloudClock::Delay(kMapPollUs);
        evtimer_add(s->_p2pMapEvent, &tv);
        return;
    }
    if (s->_p2p_module->is_udp_mapped_failed())
        return;
    CLOUD_DEBUG("is udp mapped success.\n");
    s->_p2p_module->udp_ses_new();
    s->SendAppP2PInfo();
}

int AppDevSession::SendAppP2PInfo()
{
    CLOUD_DEBUG("Send App P2P Info...\n");
    const NetWorkInfo* record = _p2p_module != nullptr ? _p2p_module->app_record() : nullptr;
    // Without a module or a record there is nothing to send, and neither the session's state nor
    // the retry count changes.
    if (record == nullptr)
        return -1;
    // The struct's memory is the message itself, so both ends must agree on the size, padding and
    // byte order of NetWorkInfo; a change to its fields changes the protocol.
    std::string body(reinterpret_cast<const char*>(record), sizeof *record);
    return SendDeviceCommand(CMD_P2P_INFO, &body, GetDeviceP2PInfoRsp, true, kSessionTimeoutUs);
}

// Failures here concern the P2P path alone: after the last resend, or on an answer that cannot be
// used, it returns without a push and without touching _session_status.
int AppDevSession::GetDeviceP2PInfoRsp(char timed_out, void* answer, unsigned long, void* user)
{
    AppDevSession* s = static_cast<AppDevSession*>(user);
    if (timed_out) {
        if (++s->_p2p_info_retry_times <= kP2PInfoRetries) {
            CLOUD_WARNING("GetDeviceP2PInfoRsp timeout.\n");
            s->SendAppP2PInfo();
        }
        return 0;
    }
    RQ::BaseDefine::TransmitMsgHeader envelope;
    if (!parseEnvelope(answer, envelope))
        return 0;
    const std::string& data = envelope.msg_data();
    // Shorter data could not fill the struct and is ignored; longer data is accepted and the
    // excess left unread.
    if (data.size() < sizeof(NetWorkInfo))
        return 0;
    NetWorkInfo device;
    memcpy(&device, data.data(), sizeof device);
    CLOUD_DEBUG("session id = %d, type = %d\n", static_cast<int>(device.session_id), static_cast<int>(device.type));
    CLOUD_DEBUG("device local0 addr = %s:%d\n", IpAddress::ipaddr_to_str(device.local0_addr).c_str(),
                device.local0_port);
    CLOUD_DEBUG("device local1 addr = %s:%d\n", IpAddress::ipaddr_to_str(device.local1_addr).c_str(),
                device.local1_port);
    CLOUD_DEBUG("device map0 addr = %s:%d\n", IpAddress::ipaddr_to_str(device.map0_addr).c_str(), device.map0_port);
    CLOUD_DEBUG("device map1 addr = %s:%d\n", IpAddress::ipaddr_to_str(device.map1_addr).c_str(), device.map1_port);
    // P2PAppSendLast is passed along with the session as its argument, so the module can have this
    // side's record sent once more.
    if (s->_p2p_module != nullptr)
        s->_p2p_module->udp_ses_punch(&device, static_cast<int>(s->_dev_loginid), P2PAppSendLast, s);
    return 0;
}

// Sends the record as it stands at the time of the call, not the copy sent earlier. It passes no
// callback and does not remember the message, so _cur_msgid goes on naming the request before it.
void AppDevSession::P2PAppSendLast(void* session)
{
    AppDevSession* s = static_cast<AppDevSession*>(session);
    if (s == nullptr || s->_p2p_module == nullptr)
        return;
    const NetWorkInfo* record = s->_p2p_module->app_record();
    if (record == nullptr)
        return;
    std::string body(reinterpret_cast<const char*>(record), sizeof *record);
    s->SendDeviceCommand(CMD_AUDIO_PLAY, &body, nullptr, false, kSessionTimeoutUs);
}

// Commands --------------------------------------------------------------------

int AppDevSession::SendAsyncRequest(const std::string& json)
{
    // Returns the status itself, not -1, so the caller can tell a session still being set up from
    // a dead one.
    if (_session_status != STATUS_READY) {
        CLOUD_ERROR("session not ready.\n");
        return _session_status;
    }
    rapidjson::Document doc;
    // The object check has to come before FindMember, which is defined for objects only; the
    // handlers' read helpers depend on it as well.
    if (doc.Parse(json.c_str(), json.size()).HasParseError() || !doc.IsObject()) {
        CLOUD_ERROR("parse json error!\n");
        return -1;
    }
    auto cmd = doc.FindMember("cmd");
    if (cmd == doc.MemberEnd()) {
        CLOUD_DEBUG("json break out.....\n");
        return -1;
    }
    // A cmd that is not a string becomes an empty name, matches no row and ends as an unknown
    // command.
    std::string name = cmd->value.IsString() ? std::string(cmd->value.GetString(), cmd->value.GetStringLength())
                                             : std::string();
    CLOUD_DEBUG("cmd: %s\n", name.c_str());
    using Handler = int (AppDevSession::*)(const rapidjson::Document&);
    // The handlers share one signature, so a new command takes a method and a row here. Names are
    // compared whole and with regard to case.
    static const struct {
        const char* name;
        Handler handler;
    } table[] = {
        {"cmd_get_stream_info", &AppDevSession::GetDeviceStreamInfo},
        {"cmd_play_live_video", &AppDevSession::PlayLiveVideoStream},
        {"cmd_stop_live_video", &AppDevSession::StopLiveVideoStream},
        {"cmd_play_live_audio", &AppDevSession::PlayLiveAudioStream},
        {"cmd_stop_live_audio", &AppDevSession::StopLiveAudioStream},
        {"cmd_start_record_search", &AppDevSession::RecordSearch},
        {"cmd_play_record_stream", &AppDevSession::PlayRecordStream},
        {"cmd_skip_record_stream", &AppDevSession::SkipRecordStream},
        {"cmd_continue_record_stream", &AppDevSession::ContinueRecordStream},
        {"cmd_stop_record_stream", &AppDevSession::StopRecordStream},
        {"cmd_ptz_control", &AppDevSession::PTZControl},
    };
    for (const auto& entry : table) {
        if (name != entry.name)
            continue;
        if (entry.handler == &AppDevSession::PlayRecordStream)
            CLOUD_DEBUG("gate_type = %d\n", static_cast<int>(_gate_type));
        (this->*entry.handler)(doc);
        // Zero says that the command was recognised, not that it worked: the handler's result is
        // dropped, and outcomes reach the application as pushed messages.
        return 0;
    }
    CLOUD_ERROR("error cmd id.\n");
    return -1;
}

int AppDevSession::GetDeviceStreamInfo(const rapidjson::Document& doc)
{
    unsigned channel = 0;
    if (!readChannel(doc, channel))
        return -1;
    std::string push;
    // Answered without asking the device, with fixed flags: HD and BD on, fluent off. So only
    // channels 0 and 1 lead to a request.
    if (channel >= 2 || _gate_type == 3) {
        JsonAbout::JsonStreamInfo(push, _devid.c_str(), static_cast<int>(channel), 0, true, true, false);
        Push(push);
        return 0;
    }
    // An earlier answer is reused and no request goes out. The flags are not kept per channel, so
    // one answer serves both channels that get this far.
    if (_stream_info_valid) {
        JsonAbout::JsonStreamInfo(push, _devid.c_str(), static_cast<int>(channel), 0, _stream_hd, _stream_bd,
                                  _stream_fluent);
        Push(push);
        return 0;
    }
    std::string body(4, '\0');
    putU32(&body[0], channel);
    CLOUD_DEBUG("send len = %d header len = %d\n", _gate_type == 2 ? 4 : 0, static_cast<int>(PDU_HEADER_LENGTH));
    // Only gate type 2 is sent the channel number. A failed send marks the whole session dead,
    // whereas a failed audio or PTZ command just returns -1.
    if (SendDeviceCommand(CMD_STREAM_INFO, _gate_type == 2 ? &body : nullptr, GetDeviceStreamInfoRsp, true,
                          kSessionTimeoutUs) != 0) {
        _session_status = STATUS_DEAD;
        return -1;
    }
    return 0;
}

int AppDevSession::GetDeviceStreamInfoRsp(char timed_out, void* answer, unsigned long, void* user)
{
    AppDevSession* s = static_cast<AppDevSession*>(user);
    std::string push;
    if (timed_out) {
        CLOUD_WARNING("GetDeviceStreamInfoRsp timeout. %s\n", s->_devid.c_str());
        // Pushes code 200 with all flags off but stores nothing, so the next query asks the device
        // again.
        JsonAbout::JsonStreamInfo(push, s->_devid.c_str(), 0, 200, false, false, false);
        s->Push(push);
        return 0;
    }
    RQ::BaseDefine::TransmitMsgHeader envelope;
    if (!parseEnvelope(answer, envelope) || s->_gate_type != 2)
        return 0;
    const std::string& data = envelope.msg_data();
    // The flags sit in the fifth byte, index 4, so anything shorter cannot hold them.
    if (data.size() < 5)
        return 0;
    // One bit per quality: 0x05, for example, means HD and fluent but not BD.
    uint8_t bits = static_cast<uint8_t>(data[4]);
    s->_stream_info_valid = true;
    s->_stream_hd = (bits & 0x01) != 0;
    s->_stream_bd = (bits & 0x02) != 0;
    s->_stream_fluent = (bits & 0x04) != 0;
    CLOUD_DEBUG("HD:%d BD:%d fluent:%d\n", s->_stream_hd ? 1 : 0, s->_stream_bd ? 1 : 0, s->_stream_fluent ? 1 : 0);
    JsonAbout::JsonStreamInfo(push, s->_devid.c_str(), 0, 0, s->_stream_hd, s->_stream_bd, s->_stream_fluent);
    s->Push(push);
    return 0;
}

// The entry leaves the map before the object is deleted, so the map never holds a pointer to a
// dead sub-session. An unknown channel is ignored, which makes a repeated stop harmless.
void AppDevSession::DeleteSubSession(int channel)
{
    auto found = _subsessions.find(channel);
    if (found == _subsessions.end())
        return;
    AppDevSubSession* sub = found->second;
    _subsessions.erase(found);
    delete sub;
}

// The map takes ownership of sub. The old entry has to be deleted first, since assigning over it
// would lose the only pointer to it.
void AppDevSession::ReplaceSubSession(int channel, AppDevSubSession* sub)
{
    DeleteSubSession(channel);
    _subsessions[channel] = sub;
}

int AppDevSession::PlayLiveVideoStream(const rapidjson::Document& doc)
{
    unsigned channel = 0;
    unsigned stream_id = 0;
    if (!readUint(doc, "channel_id", channel) || !readUint(doc, "stream_id", stream_id)) {
        CLOUD_ERROR("no required param.\n");
        return -1;
    }
    int ch = static_cast<int>(channel);
    // Ends whatever the channel was running, live or record, before the new sub-session is
    // constructed.
    DeleteSubSession(ch);
    AppDevSubSession* sub = new AppDevSubSession(this, SUB_MISSION_LIVE, _devid, static_cast<int>(_dev_loginid));
    _subsessions[ch] = sub;
    std::string push;
    // The sub-session stays in the map even without a stream, until a stop, a new play or search
    // on the channel, or the session's destructor deletes it. Code that looks one up must
    // therefore check Stream() too.
    if (sub->Stream() == nullptr) {
        // Nothing can play on a session whose gate type has no live stream.
        JsonAbout::JsonLivePlayerStatus(push, _devid.c_str(), ch, 200, 0);
        Push(push);
        return -1;
    }
    sub->Stream()->play_video_stream(ch, static_cast<int>(stream_id));
    JsonAbout::JsonLivePlayerStatus(push, _devid.c_str(), ch, 0, 10);
    Push(push);
    return 0;
}

// Stopping means deleting the sub-session. Live and record share the channel's slot, so this also
// ends a record running there.
int AppDevSession::StopLiveVideoStream(const rapidjson::Document& doc)
{
    unsigned channel = 0;
    if (!readChannel(doc, channel))
        return -1;
    DeleteSubSession(static_cast<int>(channel));
    return 0;
}

int AppDevSession::PlayLiveAudioStream(const rapidjson::Document& doc)
{
    unsigned channel = 0;
    if (!readChannel(doc, channel))
        return -1;
    // Live audio uses no sub-session, just a command to the device. Channel 3 gives a zero word
    // followed by a word holding 3.
    std::string body = u32Pair(0, channel);
    return SendDeviceCommand(CMD_AUDIO_PLAY, &body, nullptr, false, kCommandTimeoutUs);
}

int AppDevSession::StopLiveAudioStream(const rapidjson::Document& doc)
{
    unsigned channel = 0;
    if (!readChannel(doc, channel))
        return -1;
    // The same body as for play; only the command id tells the two apart.
    std::string body = u32Pair(0, channel);
    return SendDeviceCommand(CMD_AUDIO_STOP, &body, nullptr, false, kCommandTimeoutUs);
}

int AppDevSession::RecordSearch(const rapidjson::Document& doc)
{
    RecordRange range;
    if (!readRange(doc, range, false))
        return -1;
    CLOUD_DEBUG("=====> starttime = %llu endtime = %llu\n", static_cast<unsigned long long>(range.start_time),
                static_cast<unsigned long long>(range.end_time));
    int ch = static_cast<int>(range.channel);
    // Creates the sub-session that play, skip and continue later find by channel, so a search has
    // to come before them. It is constructed while the channel's old one still exists;
    // ReplaceSubSession then deletes the old one.
    AppDevSubSession* sub = new AppDevSubSession(this, SUB_MISSION_RECORD, _devid, static_cast<int>(_dev_loginid));
    ReplaceSubSession(ch, sub);
    if (sub->Stream() == nullptr) {
        // No record stream for this gate type: the search fails at once.
        std::string push;
        JsonAbout::JsonRecordSearchFailedStatus(push, _devid.c_str(), ch, 200);
        Push(push);
        return -1;
    }
    sub->Stream()->search_record_file(ch, 1, range.time_zone, range.start_time, range.end_time);
    return 0;
}

int AppDevSession::PlayRecordStream(const rapidjson::Document& doc)
{
    RecordRange range;
    if (!readRange(doc, range, true))
        return -1;
    AppDevSubSession* sub = SubSession(static_cast<int>(range.channel));
    // With no sub-session or no stream on the channel there is nothing to play, and the request is
    // dropped without a push.
    if (sub == nullptr || sub->Stream() == nullptr)
        return 0;
    sub->Stream()->play_video_stream(static_cast<int>(range.channel), range.time_zone, range.start_time,
                                     range.end_time, static_cast<int>(range.duration));
    return 0;
}

int AppDevSession::SkipRecordStream(const rapidjson::Document& doc)
{
    RecordRange range;
    if (!readRange(doc, range, true))
        return -1;
    AppDevSubSession* sub = SubSession(static_cast<int>(range.channel));
    if (sub == nullptr || sub->Stream() == nullptr) {
        CLOUD_WARNING("invalid cmd.\n");
        return 0;
    }
    // No channel is passed, as the stream was looked up by it; the range and duration are given
    // anew, so a skip does not rely on those of the last play.
    sub->Stream()->skip_play_video_stream(range.time_zone, range.start_time, range.end_time,
                                          static_cast<int>(range.duration));
    return 0;
}

int AppDevSession::ContinueRecordStream(const rapidjson::Document& doc)
{
    unsigned channel = 0;
    if (!readChannel(doc, channel))
        return -1;
    AppDevSubSession* sub = SubSession(static_cast<int>(channel));
    if (sub == nullptr || sub->Stream() == nullptr) {
        CLOUD_WARNING("invalid cmd.\n");
        return 0;
    }
    // Takes no range or position from the request: whatever is needed to go on must already be
    // held by the stream.
    sub->Stream()->continue_stream();
    return 0;
}

int AppDevSession::StopRecordStream(const rapidjson::Document& doc)
{
    unsigned channel = 0;
    if (!readChannel(doc, channel))
        return -1;
    // Removes the sub-session that the search created, so a new search is needed before records on
    // this channel can be played again.
    DeleteSubSession(static_cast<int>(channel));
    return 0;
}

int AppDevSession::PTZControl(const rapidjson::Document& doc)
{
    unsigned channel = 0;
    unsigned ptz = 0;
    if (!readUint(doc, "channel_id", channel) || !readUint(doc, "ptz_cmd", ptz)) {
        CLOUD_ERROR("no required param.\n");
        return -1;
    }
    // The command comes first and the channel second: command 2 on channel 1 puts 2 at offset 0
    // and 1 at offset 4.
    std::string body = u32Pair(ptz, channel);
    return SendDeviceCommand(CMD_PTZ, &body, nullptr, false, kCommandTimeoutUs);
}

// Handles device messages that reach the session outside the request callbacks. Only an envelope
// that does not parse gives -1.
int AppDevSession::GetDeviceNotifyMsg(const talk_base::ByteBuffer& body)
{
    RQ::BaseDefine::TransmitMsgHeader envelope;
    if (!envelope.ParseFromArray(body.Data(), static_cast<int>(body.Length()))) {
        CLOUD_ERROR("parse from protobuf failed.\n");
        return -1;
    }
    // Other commands are ignored with 0, as is a file end with fewer than the four bytes that
    // getU32 reads below.
    if (envelope.cmd_id() != CMD_FILE_END || envelope.msg_data().size() < 4)
        return 0;
    std::string push;
    JsonAbout::JsonRecordFileEnd(push, _devid.c_str(), static_cast<int>(getU32(envelope.msg_data(), 0)));
    Push(push);
    CLOUD_DEBUG("play record video stream..\n");
    return 0;
}
