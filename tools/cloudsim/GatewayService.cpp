/*
 * Runs a gateway on the simulator's loop that logs in apps and devices, answers their requests and
 * relays messages between them by login id. OnAccept wraps each socket in a PduLink, whose
 * messages all enter through OnPdu. A login gives the link its role, name and id, which the
 * lookups behind basic information and relaying then match. Links and fault settings are touched
 * inside loop calls or callbacks, while the recorded logins, counts and reports sit behind
 * _records_mutex so that getters can read them without going through the loop.
 */
#include "GatewayService.h"

#include <event2/event.h>
#include <stdlib.h>
#include <time.h>

#include "RQ.BaseDefine.pb.h"
#include "RQ.Cloud.pb.h"

namespace cloudsim {

namespace {

// The monotonic clock keeps differences between login times right when the wall clock is changed.
// For example, 12 s and 345678901 ns give 12345.
int64_t nowMs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The gate type a device announces in its login's client version
// ("... gate=N").
int gateTypeOf(const std::string& version)
{
    // Without the marker the type is 2, the same default as DeviceConfig::gate_type. The 5 skips
    // the length of "gate=", so "gate=3" gives 3; atoi stops at the first character that is no
    // digit and gives 0 when no number follows.
    size_t at = version.find("gate=");
    if (at == std::string::npos)
        return 2;
    return atoi(version.c_str() + at + 5);
}

}  // namespace

GatewayService::GatewayService(SimLoop& loop) : _loop(loop) {}

GatewayService::~GatewayService() { Stop(); }

bool GatewayService::Start(const std::string& address, uint16_t port)
{
    bool ok = false;
    // The lambda writes ok and reads address by reference, so this relies on Call finishing it
    // before returning. The address and the listener's port are kept because RestartCb binds to
    // them again.
    _loop.Call([&] {
        _address = address;
        ok = _listener.Start(_loop.Base(), address, port, [this](int fd) { OnAccept(fd); });
        if (ok)
            _port = _listener.Port();
    });
    return ok;
}

void GatewayService::Stop()
{
    _loop.Call([this] {
        _listener.Stop();
        _links.clear();
        // A pending restart must go too, or RestartCb would reopen the listener after the stop.
        // Clearing the pointer lets Stop run again from the destructor without freeing the event
        // twice.
        if (_restart_timer != nullptr)
            event_free(_restart_timer);
        _restart_timer = nullptr;
    });
}

void GatewayService::QueueLoginResults(const std::vector<uint32_t>& codes)
{
    _loop.Call([&] { _login_results.insert(_login_results.end(), codes.begin(), codes.end()); });
}

void GatewayService::SetLoginMode(LoginMode mode)
{
    _loop.Call([this, mode] { _login_mode = mode; });
}

void GatewayService::SetHeartbeatSilent(bool silent)
{
    _loop.Call([this, silent] { _heartbeat_silent = silent; });
}

void GatewayService::SilenceBasicInfo(int count)
{
    _loop.Call([this, count] { _silent_basic_info = count; });
}

void GatewayService::SetNotifyContent(const std::string& text)
{
    _loop.Call([&] { _notify_content = text; });
}

void GatewayService::DropAll()
{
    _loop.Call([this] {
        // Close first and Reap afterwards: Reap erases list entries, which must not happen while
        // this loop is iterating over them.
        for (auto& link : _links)
            link->Close();
        Reap();
    });
}

void GatewayService::Restart(int down_ms)
{
    _loop.Call([this, down_ms] {
        _listener.Stop();
        for (auto& link : _links)
            link->Close();
        Reap();
        if (_restart_timer == nullptr)
            _restart_timer = evtimer_new(_loop.Base(), RestartCb, this);
        // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us.
        // Adding a timer that is still pending replaces its timeout, so a second Restart begins
        // the wait anew.
        struct timeval tv = {down_ms / 1000, (down_ms % 1000) * 1000};
        evtimer_add(_restart_timer, &tv);
    });
}

void GatewayService::RestartCb(int, short, void* self)
{
    GatewayService* gateway = static_cast<GatewayService*>(self);
    gateway->_listener.Start(gateway->_loop.Base(), gateway->_address, gateway->_port,
                             [gateway](int fd) { gateway->OnAccept(fd); });
}

void GatewayService::SendToApps(const std::string& bytes)
{
    _loop.Call([&] {
        for (auto& link : _links) {
            if (link->role == 0 && !link->Closed())
                link->Send(bytes);
        }
    });
}

std::vector<int64_t> GatewayService::AppLoginTimes()
{
    std::lock_guard<std::mutex> guard(_records_mutex);
    return _app_attempts;
}

int GatewayService::Count(uint16_t command)
{
    std::lock_guard<std::mutex> guard(_records_mutex);
    // Indexing inserts a zero for a command not seen yet, so even this read changes the map and
    // needs the lock.
    return _counts[command];
}

std::vector<std::string> GatewayService::Reports()
{
    std::lock_guard<std::mutex> guard(_records_mutex);
    return _reports;
}

uint32_t GatewayService::AppLoginId(int index)
{
    std::lock_guard<std::mutex> guard(_records_mutex);
    // Negative indexes count from the newest login: with three ids, -1 becomes 2 and gives the
    // last one, while -4 becomes -1 and gives 0. Ids are assigned from 1000 up, so 0 can stand for
    // no such login.
    if (index < 0)
        index += static_cast<int>(_app_ids.size());
    return index >= 0 && index < static_cast<int>(_app_ids.size()) ? _app_ids[static_cast<size_t>(index)] : 0;
}

bool GatewayService::DeviceOnline(const std::string& device_id)
{
    bool online = false;
    _loop.Call([&] { online = FindDevice(device_id) != nullptr; });
    return online;
}

// Destroys the closed links, so pointers from Find or FindDevice must not be held across it. It
// must not be called from OnPdu or its handlers, which are still working with a link; they only
// close, and the next accept cleans up.
void GatewayService::Reap()
{
    _links.remove_if([](const std::unique_ptr<PduLink>& link) { return link->Closed(); });
}

void GatewayService::OnAccept(int fd)
{
    Reap();
    _links.emplace_back(new PduLink(
        _loop.Base(), fd,
        [this](PduLink* link, const WireHeader& header, const std::string& body) { OnPdu(link, header, body); },
        nullptr));
}

PduLink* GatewayService::Find(int role, uint32_t login_id)
{
    for (auto& link : _links) {
        if (!link->Closed() && link->role == role && link->login_id == login_id)
            return link.get();
    }
    return nullptr;
}

PduLink* GatewayService::FindDevice(const std::string& name)
{
    for (auto& link : _links) {
        if (!link->Closed() && link->role == 1 && link->name == name)
            return link.get();
    }
    return nullptr;
}

void GatewayService::OnPdu(PduLink* link, const WireHeader& header, const std::string& body)
{
    {
        std::lock_guard<std::mutex> guard(_records_mutex);
        // Tested before the message is handled, so a login is counted by the role the link had
        // before it. Traffic from logged-in devices stays out of the counts.
        if (link->role != 1)
            _counts[header.command]++;
    }
    switch (header.command) {
    case 261:
        OnLogin(link, header, body);
        break;
    case 1793:
        // Silence applies to apps only; devices still get their heartbeat answers and so can stay
        // online during the fault. The answer is a bare header with the request's sequence number.
        if (!_heartbeat_silent || link->role == 1)
            link->Send(EncodeHeader(WIRE_HEADER, 7, 1793, header.seq));
        break;
    case 1027:
        OnBasicInfo(link, header, body);
        break;
    case 1281: {
        RQ::Cloud::ReportSessionStatus report;
        if (report.ParseFromString(body)) {
            std::lock_guard<std::mutex> guard(_records_mutex);
            _reports.push_back(report.client_name());
        }
        break;
    }
    case 1025: {
        RQ::BaseDefine::GetNotifyMsgRsp answer;
        answer.set_notify_content(_notify_content);
        link->Send(EncodePdu(2, 1026, header.seq, answer.SerializeAsString()));
        break;
    }
    case 769:
        OnTransmit(link, header, body);
        break;
    default:
        break;
    }
}

void GatewayService::OnLogin(PduLink* link, const WireHeader& header, const std::string& body)
{
    RQ::Cloud::RQLoginReq request;
    if (!request.ParseFromString(body)) {
        link->Close();
        return;
    }
    if (request.client_role() == RQ::BaseDefine::CLIENT_ROLE_DEVICE) {
        // A device that logs in again replaces its older connection.
        if (PduLink* old = FindDevice(request.user_name()))
            old->Close();
        link->role = 1;
        link->name = request.user_name();
        link->gate_type = gateTypeOf(request.client_version());
        link->login_id = _next_id++;
        // Derived from the id, so each device login gets a different cookie: id 1000 (0x3e8) gives
        // 0x5a0003e8. OnBasicInfo hands it to the asking app.
        link->cookie = 0x5a000000u + link->login_id;
        RQ::Cloud::RQLoginRes answer;
        answer.set_client_id(link->login_id);
        answer.set_result_code(0);
        link->Send(EncodePdu(1, 262, header.seq, answer.SerializeAsString()));
        return;
    }
    {
        std::lock_guard<std::mutex> guard(_records_mutex);
        // Recorded before the login mode is looked at, so attempts that are hung up on or left
        // unanswered are listed too. Those two modes also leave the queued results untouched for
        // later logins.
        _app_attempts.push_back(nowMs());
    }
    if (_login_mode == LOGIN_HANG_UP) {
        link->Close();
        return;
    }
    if (_login_mode == LOGIN_SILENT)
        return;
    uint32_t code = 0;
    if (!_login_results.empty()) {
        code = _login_results.front();
        _login_results.pop_front();
    }
    // This happens for a non-zero result code as well: a refused app still gets an id, counts as a
    // login and can be found by Find.
    link->role = 0;
    link->name = request.user_name();
    link->login_id = _next_id++;
    RQ::Cloud::RQLoginRes answer;
    answer.set_client_id(link->login_id);
    answer.set_result_code(code);
    link->Send(EncodePdu(1, 262, header.seq, answer.SerializeAsString()));
    _app_logins++;
    std::lock_guard<std::mutex> guard(_records_mutex);
    _app_ids.push_back(link->login_id);
}

void GatewayService::OnBasicInfo(PduLink* link, const WireHeader& header, const std::string& body)
{
    RQ::Cloud::RQGetDevBasicInfoReq request;
    if (!request.ParseFromString(body))
        return;
    // Only requests that parse use up the silence count.
    if (_silent_basic_info > 0) {
        _silent_basic_info--;
        return;
    }
    RQ::Cloud::RQGetDevBasicInfoRsp answer;
    answer.set_client_name(request.user_name());
    PduLink* device = FindDevice(request.user_name());
    if (device == nullptr) {
        answer.set_result_code(RQ::BaseDefine::REFUSE_REASON_NO_THIS_CLIENT);
        answer.set_gate_type(0);
    } else {
        answer.set_result_code(0);
        answer.set_client_id(device->login_id);
        answer.set_client_loginip(device->PeerIp());
        answer.set_client_loginport(device->PeerPort());
        answer.set_cookie(device->cookie);
        answer.set_gate_type(static_cast<uint32_t>(device->gate_type));
    }
    link->Send(EncodePdu(2, 1028, header.seq, answer.SerializeAsString()));
}

void GatewayService::OnTransmit(PduLink* link, const WireHeader& header, const std::string& body)
{
    RQ::BaseDefine::TransmitMsgHeader envelope;
    if (!envelope.ParseFromString(body))
        return;
    // The envelope is parsed only to find the recipient. What is forwarded is the received body
    // under a header rebuilt from the same fields, so the sequence number survives for matching
    // answers to requests. If the recipient is not connected, the message is dropped without an
    // answer.
    std::string whole = EncodeHeader(header.length, header.service, header.command, header.seq) + body;
    if (link->role == 1) {
        if (PduLink* app = Find(0, envelope.to_clientid()))
            app->Send(whole);
        return;
    }
    // Applies to apps only, since device messages have returned above: command 254 is echoed here,
    // 255 goes on to the device.
    if (envelope.cmd_id() <= 254) {
        // A transparent request: answered by the gateway itself, its text
        // handed back.
        RQ::BaseDefine::TransmitMsgHeader answer;
        answer.set_msg_id(envelope.msg_id());
        answer.set_from_clientid(0);
        answer.set_to_clientid(link->login_id);
        answer.set_cmd_id(envelope.cmd_id());
        answer.set_msg_data(envelope.msg_data());
        link->Send(EncodePdu(2, 769, header.seq, answer.SerializeAsString()));
        return;
    }
    if (PduLink* device = Find(1, envelope.to_clientid()))
        device->Send(whole);
}

}  // namespace cloudsim
