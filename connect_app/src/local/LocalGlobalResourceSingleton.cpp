/*
 * Owns the LAN-only ground, the sessions keyed by device id, and a repeating timer that removes
 * dead sessions. Work on the session map is passed to the ground through RunOnGround. A command
 * for a known device goes to its session, while one for an unknown device only supplies the
 * address and login for creating it. Teardown runs in the reverse direction: sessions and timer go
 * first, then the ground they depend on.
 */
#include "LocalGlobalResourceSingleton.h"

#include <event2/event.h>

#include <rapidjson/document.h>

#include "CloudClock.h"
#include "CloudLog.h"
#include "ConnectionHandler.h"
#include "LocalAppDevSession.h"
#include "ground_call.h"

namespace {

LocalGlobalResourceSingleton* g_instance = nullptr;
const uint64_t kSweepUs = 1000000;

// A missing member and one of another type both give an empty string, so the number 123 reads the
// same as no value.
std::string stringMember(const rapidjson::Document& doc, const char* name)
{
    auto member = doc.FindMember(name);
    if (member == doc.MemberEnd() || !member->value.IsString())
        return std::string();
    return std::string(member->value.GetString(), member->value.GetStringLength());
}

}  // namespace

LocalGlobalResourceSingleton* LocalGlobalResourceSingleton::GetInstance()
{
    if (g_instance == nullptr)
        g_instance = new LocalGlobalResourceSingleton();
    return g_instance;
}

// Unlike GetInstance, this doesn't create anything: it returns null before the first GetInstance
// and after DestroyInstance.
LocalGlobalResourceSingleton* LocalGlobalResourceSingleton::Instance() { return g_instance; }

void LocalGlobalResourceSingleton::DestroyInstance()
{
    LocalGlobalResourceSingleton* instance = g_instance;
    if (instance == nullptr)
        return;
    // The pointer is cleared only after the delete, so code reached from the session destructors
    // still finds this instance; cleared earlier, GetInstance would build a second one.
    delete instance;
    g_instance = nullptr;
}

LocalGlobalResourceSingleton::LocalGlobalResourceSingleton()
{
    _ground = GroundMsInit("newnimbrel", this, nullptr);
    RunOnGround([this] {
        _sweep = evtimer_new(GroundMsGetBase(_ground), SweepProc, this);
        struct timeval tv = CloudClock::Delay(kSweepUs);
        evtimer_add(_sweep, &tv);
    });
}

// The timer belongs to the ground's event base and the sessions live on that ground, so both must
// be gone before GroundMsDestroy.
LocalGlobalResourceSingleton::~LocalGlobalResourceSingleton()
{
    CLOUD_DEBUG("destroy instance....1\n");
    RunOnGround([this] {
        DeleteAllAppDevSession();
        CLOUD_DEBUG("destroy instance....2\n");
        if (_sweep != nullptr)
            event_free(_sweep);
        _sweep = nullptr;
    });
    CLOUD_DEBUG("destroy instance....3\n");
    GroundMsDestroy(_ground, nullptr);
    _ground = nullptr;
    CLOUD_DEBUG("destroy instance....4\n");
}

// Callers capture locals by reference and read results straight afterwards, so the work must have
// finished when this returns. It is also called from work already on the ground, as when the sweep
// deletes a session.
void LocalGlobalResourceSingleton::RunOnGround(const std::function<void()>& work) { GroundMsCall(_ground, work); }

void LocalGlobalResourceSingleton::PushMessage(const std::string& json)
{
    if (_handler != nullptr)
        _handler->LocalPushMessageOpt(json.c_str());
}

// Returns 0 only when an existing session accepts the command. For an unknown device the JSON is
// used to create the session and the command itself is not passed on, so the caller gets -1 and
// has to send it again later.
int LocalGlobalResourceSingleton::SendCommAsyncRequest(const char* device_id, const char* json)
{
    if (device_id == nullptr || json == nullptr)
        return -1;
    int result = -1;
    RunOnGround([&] {
        LocalAppDevSession* session = GetAppDevSession(device_id);
        if (session == nullptr) {
            InsertAppDevSessionInt(json);
            CLOUD_DEBUG("session have not created, waiting for session create response!\n");
            result = -1;
            return;
        }
        result = session->SendAsyncRequest(json) != 0 ? -1 : 0;
    });
    CLOUD_DEBUG("output result = %d\n", result);
    return result;
}

void LocalGlobalResourceSingleton::InsertAppDevSession(const char* json)
{
    RunOnGround([&] { InsertAppDevSessionInt(json); });
}

void LocalGlobalResourceSingleton::InsertAppDevSessionInt(const char* json)
{
    rapidjson::Document doc;
    if (doc.Parse(json).HasParseError() || !doc.IsObject()) {
        CLOUD_ERROR("InsertAppDevSessionInt parse json error!\n");
        return;
    }
    if (!doc.HasMember("device_id")) {
        CLOUD_ERROR("InsertAppDevSessionInt json have no device_id!\n");
        return;
    }
    std::string device = stringMember(doc, "device_id");
    std::string user = stringMember(doc, "dev_username");
    std::string password = stringMember(doc, "dev_passwd");
    std::string ip = stringMember(doc, "dev_local_ip");
    auto port = doc.FindMember("dev_local_port");
    // Without a port there is nothing to connect to.
    if (port == doc.MemberEnd() || !port->value.IsInt() || port->value.GetInt() <= 0 || port->value.GetInt() > 65535) {
        CLOUD_ERROR("InsertAppDevSessionInt json have no dev_local_port!\n");
        return;
    }
    // An existing session keeps its old address and login, even if the new JSON differs. A dead
    // one also blocks creation until the sweep removes it.
    if (_sessions.count(device) != 0) {
        CLOUD_DEBUG("session has created.\n");
        return;
    }
    if (user.empty() || password.empty())
        return;
    CLOUD_DEBUG("create session for %s at %s:%d\n", device.c_str(), ip.c_str(), port->value.GetInt());
    _sessions[device] = new LocalAppDevSession(device, ip, port->value.GetInt(), user, password);
}

LocalAppDevSession* LocalGlobalResourceSingleton::GetAppDevSession(const std::string& device_id)
{
    auto found = _sessions.find(device_id);
    return found != _sessions.end() ? found->second : nullptr;
}

void LocalGlobalResourceSingleton::DeleteAllAppDevSession()
{
    RunOnGround([this] {
        std::map<std::string, LocalAppDevSession*> sessions;
        // Emptying the member map first means a lookup made while a session is being destroyed
        // can't return a deleted pointer.
        sessions.swap(_sessions);
        for (auto& entry : sessions) {
            CLOUD_DEBUG("delete all app dev session.\n");
            delete entry.second;
        }
    });
}

// Removes at most one dead session per call, so three dead ones take three sweeps. Returning right
// after the delete also avoids advancing the erased iterator.
void LocalGlobalResourceSingleton::DeleteDeadAppDevSession()
{
    RunOnGround([this] {
        for (auto it = _sessions.begin(); it != _sessions.end(); ++it) {
            if (it->second->Status() != LocalAppDevSession::STATUS_DEAD)
                continue;
            LocalAppDevSession* session = it->second;
            _sessions.erase(it);
            delete session;
            return;
        }
    });
}

// Dead sessions are counted until a sweep removes them.
size_t LocalGlobalResourceSingleton::SessionCount()
{
    size_t n = 0;
    RunOnGround([&] { n = _sessions.size(); });
    return n;
}

void LocalGlobalResourceSingleton::SweepProc(int, short, void* self)
{
    LocalGlobalResourceSingleton* s = static_cast<LocalGlobalResourceSingleton*>(self);
    s->DeleteDeadAppDevSession();
    struct timeval tv = CloudClock::Delay(kSweepUs);
    // The timer fires once per add, so without this the sweeping would stop after the first pass.
    evtimer_add(s->_sweep, &tv);
}
