/*
 * Keeps the sessions and the pending requests and runs their work on one ground thread. Public
 * calls wrap an Int method in RunOnGround, while lookups, NotifyRequestFromMap and PushMessage
 * touch the state directly and so belong on the ground already. A request is registered, sent
 * through the signal, and ends by an answer, a time-out or a withdrawal, with EraseRequest as the
 * common exit. A repeating timer deletes dead sessions and closes retired sockets. DestroyInstance
 * empties the maps while the ground still runs, then stops it.
 */
#include "GlobalResourceSingleton.h"

#include <event2/event.h>
#include <rapidjson/document.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "AppDevSession.h"
#include "BasicObject.h"
#include "CloudClock.h"
#include "CloudLog.h"
#include "ConnectionHandler.h"
#include "MemeryMs.h"
#include "SockMs.h"
#include "api_scudt.h"
#include "ground_call.h"

namespace {

std::atomic<GlobalResourceSingleton*> g_instance{nullptr};
std::mutex g_lifeMutex;

// The transport keeps using a UDP socket for up to 30 s after its last
// connection was freed; a few seconds more before it is closed.
const int64_t kRetiredSocketSeconds = 35;

// Real seconds on a clock that setting the date does not move. CloudClock's divisor does not
// shorten them, so retired sockets wait the full time even when the timers run faster.
int64_t monotonicSeconds()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec;
}

void armTimer(struct event* timer, uint64_t microseconds)
{
    struct timeval tv = CloudClock::Delay(microseconds);
    evtimer_add(timer, &tv);
}

}  // namespace

GlobalResourceSingleton* GlobalResourceSingleton::GetInstance()
{
    // Once the object exists this load is enough and no lock is taken. The second load under the
    // mutex keeps two first callers from creating two objects.
    GlobalResourceSingleton* object = g_instance.load();
    if (object != nullptr)
        return object;
    std::lock_guard<std::mutex> guard(g_lifeMutex);
    object = g_instance.load();
    if (object == nullptr) {
        object = new GlobalResourceSingleton();
        g_instance.store(object);
    }
    return object;
}

GlobalResourceSingleton* GlobalResourceSingleton::Instance() { return g_instance.load(); }

GlobalResourceSingleton::GlobalResourceSingleton()
{
    _ground = GroundMsInit("quillmar", this, nullptr);
    // The constructor runs under g_lifeMutex and waits here, before the pointer is published. Work
    // done in this step must not call GetInstance, which would wait for that same mutex on the
    // ground while this thread waits for the ground.
    RunOnGround([this] {
        _session_timer = evtimer_new(GroundMsGetBase(_ground), SessionManagerProc, this);
        if (_session_timer != nullptr)
            armTimer(_session_timer, 1000000);
    });
}

GlobalResourceSingleton::~GlobalResourceSingleton() = default;

void GlobalResourceSingleton::DestroyInstance()
{
    std::lock_guard<std::mutex> guard(g_lifeMutex);
    GlobalResourceSingleton* object = g_instance.load();
    if (object == nullptr)
        return;
    // Sessions and requests go first because their deletion runs on the ground, and RunOnGround
    // does nothing once _ground is null.
    object->DeleteAllAppDevSession();
    object->DeleteAllRequestFromMap();
    CLOUD_DEBUG("destroy instance....1\n");
    object->RunOnGround([object] {
        // The timer belongs to the ground's event base, so it is freed before the ground is
        // destroyed.
        if (object->_session_timer != nullptr)
            event_free(object->_session_timer);
        object->_session_timer = nullptr;
        // Connections freed on this ground may still be closing in the
        // transport; nothing of them may outlive the ground.
        SctReleaseGround(object->_ground);
        // Closes the sockets whatever their age. It has to follow SctReleaseGround, since until
        // then the transport may still use them.
        object->CloseRetiredSockets(true);
    });
    CLOUD_DEBUG("destroy instance....2\n");
    GroundMsDestroy(object->_ground, nullptr);
    object->_ground = nullptr;
    CLOUD_DEBUG("destroy instance....3\n");
    // Cleared only now, so work that runs on the ground during the teardown still gets the object
    // from GetInstance without needing the mutex held here.
    g_instance.store(nullptr);
    delete object;
    CLOUD_DEBUG("destroy instance....4\n");
}

unsigned GlobalResourceSingleton::GetMessageId()
{
    unsigned id = _message_id;
    // The mask makes 65535 + 1 wrap to 0. An id can therefore return while an old request to the
    // same peer is pending; InsertRequestInt then replaces the old one.
    _message_id = (_message_id + 1) & 0xFFFF;
    return id;
}

void GlobalResourceSingleton::RunOnGround(const std::function<void()>& work)
{
    // Without a ground the work is dropped, and callers return the value they set beforehand, such
    // as -1 or a count of 0.
    if (_ground == nullptr)
        return;
    GroundMsCall(_ground, work);
}

void GlobalResourceSingleton::SetHandler(ConnectionHandler* handler)
{
    // Changing the handler on the ground means it cannot switch in the middle of a push running
    // there.
    RunOnGround([this, handler] { _handler = handler; });
}

ConnectionHandler* GlobalResourceSingleton::Handler() const { return _handler; }

void GlobalResourceSingleton::PushMessage(const std::string& json)
{
    if (_handler != nullptr)
        _handler->LocalPushMessageOpt(json.c_str());
}

void GlobalResourceSingleton::SetPlatformUser(const std::string& user)
{
    RunOnGround([this, &user] { _platform_user = user; });
}

std::string GlobalResourceSingleton::PlatformUser() const { return _platform_user; }

void GlobalResourceSingleton::SetDevServer(const std::string& addr, uint32_t port)
{
    _dev_server_addr = addr;
    _dev_server_port = port;
}

void GlobalResourceSingleton::SetRelayServer(const std::string& addr, uint32_t port)
{
    _relay_server_addr = addr;
    _relay_server_port = port;
}

void GlobalResourceSingleton::SetP2PServer(const std::string& addr, uint32_t port)
{
    _p2p_server_addr = addr;
    _p2p_server_port = port;
}

std::pair<std::string, uint32_t> GlobalResourceSingleton::DevServer() const
{
    return {_dev_server_addr, _dev_server_port};
}

std::pair<std::string, uint32_t> GlobalResourceSingleton::RelayServer() const
{
    return {_relay_server_addr, _relay_server_port};
}

std::pair<std::string, uint32_t> GlobalResourceSingleton::P2PServer() const
{
    return {_p2p_server_addr, _p2p_server_port};
}

// Sessions ------------------------------------------------------------------

int GlobalResourceSingleton::InsertAppDevSession(const char* json)
{
    // Stays -1 if the work never runs. Capturing by reference is sound because RunOnGround returns
    // only after the work is done.
    int result = -1;
    RunOnGround([&] { result = InsertAppDevSessionInt(json); });
    return result;
}

int GlobalResourceSingleton::InsertAppDevSessionInt(const char* json)
{
    rapidjson::Document doc;
    if (json == nullptr || doc.Parse(json).HasParseError() || !doc.IsObject()) {
        CLOUD_ERROR("InsertAppDevSessionInt parse json error!\n");
        return -1;
    }
    auto id = doc.FindMember("device_id");
    if (id == doc.MemberEnd() || !id->value.IsString()) {
        CLOUD_ERROR("InsertAppDevSessionInt json have no device_id!\n");
        return -1;
    }
    std::string device_id(id->value.GetString(), id->value.GetStringLength());
    // A known device counts as success, but its session keeps the login it was created with, even
    // if this JSON carries another.
    if (_dev_sessions.count(device_id) != 0) {
        CLOUD_WARNING("session has created.\n");
        return 0;
    }
    std::string user;
    std::string passwd;
    auto u = doc.FindMember("dev_username");
    if (u != doc.MemberEnd() && u->value.IsString())
        user.assign(u->value.GetString(), u->value.GetStringLength());
    auto p = doc.FindMember("dev_passwd");
    if (p != doc.MemberEnd() && p->value.IsString())
        passwd.assign(p->value.GetString(), p->value.GetStringLength());
    // The login is used only when both parts are present. A user name without a password is
    // ignored and the session is created from the device id alone.
    AppDevSession* session = (!user.empty() && !passwd.empty()) ? new AppDevSession(device_id, user, passwd)
                                                                : new AppDevSession(device_id);
    _dev_sessions[device_id] = session;
    return 0;
}

int GlobalResourceSingleton::InsertAppDevSession(unsigned loginid, AppDevSession* session)
{
    auto found = _loginid_sessions.find(loginid);
    if (found != _loginid_sessions.end()) {
        CLOUD_ERROR("there have same device loginid insert!\n");
        return -1;
    }
    _loginid_sessions[loginid] = session;
    return -1;
}

AppDevSession* GlobalResourceSingleton::GetAppDevSession(const std::string& device_id)
{
    // The map keeps ownership of the session. The sweep may delete it later, so the pointer should
    // not be kept beyond the current step on the ground.
    auto found = _dev_sessions.find(device_id);
    return found != _dev_sessions.end() ? found->second : nullptr;
}

AppDevSession* GlobalResourceSingleton::GetAppDevSession(unsigned loginid)
{
    auto found = _loginid_sessions.find(loginid);
    return found != _loginid_sessions.end() ? found->second : nullptr;
}

void GlobalResourceSingleton::DeleteAllAppDevSession()
{
    RunOnGround([this] { DeleteAllAppDevSessionInt(); });
}

void GlobalResourceSingleton::DeleteAllAppDevSessionInt()
{
    CLOUD_DEBUG("11 delete all app dev session.\n");
    // Taken out of the maps first: a session's destructor must not find
    // itself (or a half-destroyed neighbour) through them.
    std::map<std::string, AppDevSession*> sessions;
    sessions.swap(_dev_sessions);
    // This map only refers to sessions owned through _dev_sessions, so clearing it deletes
    // nothing.
    _loginid_sessions.clear();
    for (auto& entry : sessions) {
        CLOUD_DEBUG("delete all app dev session.\n");
        delete entry.second;
    }
}

void GlobalResourceSingleton::DeleteDeadAppDevSession()
{
    RunOnGround([this] { DeleteDeadAppDevSessionInt(); });
}

void GlobalResourceSingleton::DeleteDeadAppDevSessionInt()
{
    for (auto it = _dev_sessions.begin(); it != _dev_sessions.end(); ++it) {
        AppDevSession* session = it->second;
        // Status 2 marks a session that can be removed; others are left alone.
        if (session->SessionStatus() != 2)
            continue;
        auto byLogin = _loginid_sessions.find(session->DevLoginId());
        // Registration refuses a login id that is already taken, so this entry may belong to
        // another session and is erased only when it points to this one.
        if (byLogin != _loginid_sessions.end() && byLogin->second == session)
            _loginid_sessions.erase(byLogin);
        // Both map entries are gone before the destructor runs, so it cannot find itself through
        // them. The erase also invalidates the iterator, hence the return: one call removes one
        // session, and three dead ones take three sweeps.
        _dev_sessions.erase(it);
        delete session;
        return;
    }
}

int GlobalResourceSingleton::SendCommAsyncRequest(const char* device_id, const char* json)
{
    int result = -1;
    RunOnGround([&] { result = SendCommAsyncRequestInt(device_id, json); });
    return result;
}

int GlobalResourceSingleton::SendCommAsyncRequestInt(const char* device_id, const char* json)
{
    bool failed = true;
    AppDevSession* session = GetAppDevSession(std::string(device_id != nullptr ? device_id : ""));
    if (session == nullptr) {
        // The session is created from the JSON's own device_id, not from the argument. The request
        // itself is not sent, so the call still returns -1 and the caller has to send it again.
        InsertAppDevSessionInt(json);
        CLOUD_ERROR("session have not created, waiting for session create response!\n");
    } else {
        failed = session->SendAsyncRequest(json != nullptr ? json : "") != 0;
    }
    CLOUD_DEBUG("output result = %d\n", failed ? 1 : 0);
    return failed ? -1 : 0;
}

size_t GlobalResourceSingleton::SessionCount()
{
    size_t count = 0;
    RunOnGround([&] { count = _dev_sessions.size(); });
    return count;
}

void GlobalResourceSingleton::SessionManagerProc(int, short, void* self)
{
    GlobalResourceSingleton* object = static_cast<GlobalResourceSingleton*>(self);
    object->DeleteDeadAppDevSessionInt();
    object->CloseRetiredSockets(false);
    // The timer fires once per arming. Setting it again at the end counts the next second from the
    // end of this sweep, so sweeps never overlap.
    armTimer(object->_session_timer, 1000000);
}

void GlobalResourceSingleton::RetireUdpSocket(int fd)
{
    if (fd < 0)
        return;
    RunOnGround([this, fd] { _retired_sockets.emplace_back(fd, monotonicSeconds()); });
}

void GlobalResourceSingleton::CloseRetiredSockets(bool all)
{
    int64_t now = monotonicSeconds();
    for (size_t i = 0; i < _retired_sockets.size();) {
        if (all || now - _retired_sockets[i].second >= kRetiredSocketSeconds) {
            SocketCloseMs(_retired_sockets[i].first);
            // The next entry moves into this place, so the index stays. After erasing entry 0 of
            // three, the former entry 1 is examined as entry 0.
            _retired_sockets.erase(_retired_sockets.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

// Requests ------------------------------------------------------------------

uint64_t GlobalResourceSingleton::InsertRequestMap(unsigned peer_id, int msg_id, void* pdu, unsigned length,
                                                   TransReqCallback callback, void* user, unsigned timeout_us,
                                                   BasicObject* owner)
{
    CLOUD_DEBUG("insert reqst from = %d , num = %d\n", static_cast<int>(peer_id), msg_id);
    // Zeroed memory leaves timeout_event null until the ground creates the timer, and EraseRequest
    // relies on that test.
    TransReqRsp* record = static_cast<TransReqRsp*>(MsCalloc(1, sizeof(TransReqRsp)));
    if (record == nullptr)
        return 0;
    record->peer_id = peer_id;
    record->msg_id = static_cast<uint32_t>(msg_id);
    record->pdu = static_cast<talk_base::ByteBuffer*>(pdu);
    record->length = length;
    record->callback = callback;
    record->user = user;
    record->timeout_us = timeout_us;
    record->owner = owner;
    // Computed before the hand-over: by the time RunOnGround returns, an answer may already have
    // ended the request and freed the record.
    uint64_t key = TransReqKey(peer_id, record->msg_id);
    RunOnGround([this, record] { InsertRequestInt(record); });
    return key;
}

void GlobalResourceSingleton::InsertRequestInt(TransReqRsp* record)
{
    // The timer is armed before the send but cannot fire until this step returns to the event
    // loop, as both run on the ground. The delay is scaled, so 5000000 us with divisor 10 lasts
    // half a second.
    record->timeout_event = evtimer_new(GroundMsGetBase(_ground), RequestTimeout, record);
    if (record->timeout_event != nullptr)
        armTimer(record->timeout_event, record->timeout_us);
    uint64_t key = TransReqKey(record->peer_id, record->msg_id);
    // An older request under the same key is removed without calling its callback. This must come
    // before InsertRecords: if both have the same owner, erasing later would make it forget the
    // new key.
    auto old = _request_map.find(key);
    if (old != _request_map.end())
        EraseRequest(old);
    _request_map[key] = record;
    if (record->owner != nullptr)
        record->owner->InsertRecords(record->peer_id, record->msg_id);
    int result = 0;
    talk_base::ByteBuffer* pdu = record->pdu;
    // The buffer belongs to the caller and is only good during this call, so the record must not
    // keep it.
    record->pdu = nullptr;
    // The record is registered before sending, so an answer can find it at once. It stays even
    // when the slot reports -1, and its callback then learns of the failure through the time-out.
    _send_signal(pdu, result);
}

void GlobalResourceSingleton::EraseRequest(std::map<uint64_t, TransReqRsp*>::iterator it)
{
    TransReqRsp* record = it->second;
    // The key is copied because the erase below destroys the map entry that holds it.
    uint64_t key = it->first;
    _request_map.erase(it);
    if (record->timeout_event != nullptr)
        event_free(record->timeout_event);
    // The owner is called through a plain pointer, so it must withdraw its requests before it is
    // destroyed. The map entry is already gone when it hears of this.
    if (record->owner != nullptr)
        record->owner->DropRecord(key);
    MsFree(record);
}

int GlobalResourceSingleton::DeleteRequestFromMap(unsigned long long key)
{
    int result = -1;
    RunOnGround([&] { result = DeleteRequestMapInt(key); });
    return result;
}

int GlobalResourceSingleton::DeleteRequestMapInt(uint64_t key)
{
    // Withdrawing a request does not call its callback; -1 means that it had already ended or
    // never existed.
    auto found = _request_map.find(key);
    if (found == _request_map.end())
        return -1;
    EraseRequest(found);
    return 0;
}

void GlobalResourceSingleton::DeleteAllRequestFromMap()
{
    RunOnGround([this] { DeleteAllRequestInt(); });
}

void GlobalResourceSingleton::DeleteAllRequestInt()
{
    // Takes the first entry afresh each time, because EraseRequest invalidates the iterator it was
    // given.
    while (!_request_map.empty())
        EraseRequest(_request_map.begin());
}

int GlobalResourceSingleton::NotifyRequestFromMap(unsigned peer_id, unsigned msg_id, void* answer,
                                                  unsigned long length)
{
    uint64_t key = TransReqKey(peer_id, msg_id);
    // An answer that arrives after the time-out finds no record and gets -1.
    auto found = _request_map.find(key);
    if (found == _request_map.end())
        return -1;
    TransReqRsp* record = found->second;
    if (record->callback == nullptr)
        return 0;
    // Status 0 means an answer and 1 a time-out. TRANS_REQ_KEEP leaves the record waiting for more
    // answers, but its timer is not set again and still counts from the insertion.
    int result = record->callback(0, answer, length, record->user);
    if (result == TRANS_REQ_KEEP)
        return 0;
    CLOUD_DEBUG("Delete request from map. from = %d id = %d\n", static_cast<int>(peer_id), static_cast<int>(msg_id));
    // The callback may have ended the request itself (or its owner).
    found = _request_map.find(key);
    // The old pointer is only compared, never followed, since the callback may have freed the
    // record or put a new one under the same key.
    if (found != _request_map.end() && found->second == record)
        EraseRequest(found);
    return 0;
}

void GlobalResourceSingleton::RequestTimeout(int, short, void* argument)
{
    TransReqRsp* record = static_cast<TransReqRsp*>(argument);
    CLOUD_DEBUG("time out..... from = %d, id = %d\n", static_cast<int>(record->peer_id),
                static_cast<int>(record->msg_id));
    if (record->callback == nullptr)
        return;
    // Instance is used because a late time-out must not create a new object.
    GlobalResourceSingleton* object = Instance();
    // Worked out before the callback, which may free the record.
    uint64_t key = TransReqKey(record->peer_id, record->msg_id);
    // The result is ignored, so TRANS_REQ_KEEP cannot prolong a request that has timed out.
    record->callback(1, nullptr, 0, record->user);
    if (object == nullptr)
        return;
    auto found = object->_request_map.find(key);
    // Erasing also frees the event whose callback is running, which libevent permits.
    if (found != object->_request_map.end() && found->second == record)
        object->EraseRequest(found);
}

bool GlobalResourceSingleton::HasRequest(unsigned long long key)
{
    bool found = false;
    // For a caller on another thread this is a snapshot; the request may end before the result is
    // used.
    RunOnGround([&] { found = _request_map.count(key) != 0; });
    return found;
}

size_t GlobalResourceSingleton::RequestCount()
{
    size_t count = 0;
    RunOnGround([&] { count = _request_map.size(); });
    return count;
}
