// Life, login, events and broadcast of the server SDK.
#include "DeviceRoad.h"
#include "HostkitState.h"
#include "Registry.h"
#include "UserAccess.h"

#include <Hostkit/CallRecorder.h>
#include <Logsmith/Logsmith.h>
#include <Stowbase.h>
#include <qd/QdBase.h>
#include <qd/QdServerSDK.h>

#include <map>
#include <mutex>
#include <string>

using hostkit::CallRecorder;
using hostkit::HostkitState;
using hostkit::Registry;

namespace {

// Guards the settings and the ready flag, which HostkitState hands out as copies; a caller
// therefore never holds this lock while it works with them.
std::mutex g_stateMutex;
hostkit::Settings g_settings;
bool g_databaseReady = false;
// A hold on the process's database object, given back at clean-up even when
// the connection failed, so a later start connects afresh.
bool g_databaseHeld = false;
bool g_initialized = false;

// Logged-in sessions by login id: the user name they logged in with.
std::mutex g_loginMutex;
std::map<int, std::string> g_logins;
int g_nextLogin = 0;

// Kept under the id of its registration in the Registry. A target starts out silent: InjectEvent
// passes it over until QdSvrStartEvent sets started.
struct EventTarget {
    QdSvrEventCallback callback = nullptr;
    void* user = nullptr;
    bool started = false;
};
std::mutex g_eventMutex;
std::map<int, EventTarget> g_events;

} // namespace

namespace hostkit {

hostkit::Settings HostkitState::Current()
{
    std::lock_guard<std::mutex> lock(g_stateMutex);
    return g_settings;
}

void HostkitState::Set(const Settings& settings)
{
    std::lock_guard<std::mutex> lock(g_stateMutex);
    g_settings = settings;
}

bool HostkitState::DatabaseReady()
{
    std::lock_guard<std::mutex> lock(g_stateMutex);
    return g_databaseReady;
}

void HostkitState::SetDatabaseReady(bool ready)
{
    std::lock_guard<std::mutex> lock(g_stateMutex);
    g_databaseReady = ready;
}

int Configure(const Settings& settings)
{
    HostkitState::Set(settings);
    return 0;
}

// Hands the event to each started target in turn, on the calling thread. The event record is a
// local of the loop, so a callback copies what it wants to keep; the data pointer is passed on as
// it came.
void InjectEvent(int type, void* data)
{
    std::map<int, EventTarget> targets;
    {
        // The callbacks run on a copy of the map with the mutex free, so one of them can call
        // QdSvrStartEvent or QdSvrStopEvent without deadlock. The price is that a stop made during
        // the loop does not reach the copy.
        std::lock_guard<std::mutex> lock(g_eventMutex);
        targets = g_events;
    }
    for (auto& entry : targets) {
        if (!entry.second.started)
            continue;
        __tagQdEventInfo event;
        qd::zeroFill(event);
        event.type = type;
        event.data = data;
        CallWhileOpen(Registry::Instance().Find(entry.first),
                      [&] { entry.second.callback(&event, 1, entry.second.user); });
    }
}

size_t OpenRegistrations()
{
    return Registry::Instance().OpenCount();
}

} // namespace hostkit

extern "C" {

// Returns 0 even when the database cannot be reached. The server then runs on without it: logins
// are answered with QD_SVR_LOGIN_UNVERIFIED and the user type and rights queries with -1, because
// each of them asks DatabaseReady first.
int QdSvrInitialize()
{
    CallRecorder::Record("QdSvrInitialize", 0);
    hostkit::Settings settings = HostkitState::Current();
    if (settings.useDatabase) {
        stowbase::DB_CONNECTION_PROPERTY property(settings.host, settings.port, settings.user, settings.password,
                                        settings.database, 5, 10, true, true);
        bool ready = stowbase::Stowbase::AcquireShared(property) == 1;
        g_databaseHeld = true;
        HostkitState::SetDatabaseReady(ready);
        if (!ready)
            Jw_Write_Log(300, "QdSvrInitialize", "the configuration database is not reachable");
        // The users' own accounts match the users again (after an import,
        // or users deleted behind the pages' back).
        stowbase::Stowbase* db = stowbase::Stowbase::GetStowbaseObject();
        if (ready && db != nullptr && db->SyncAccounts() < 0)
            Jw_Write_Log(300, "QdSvrInitialize", "the users' database accounts could not be matched with the users");
    }
    Registry::Instance().Start(settings.reportInline);
    hostkit::DeviceRoad::Initialize();
    g_initialized = true;
    Jw_Write_Log(600, "QdSvrInitialize", "server SDK initialised");
    return 0;
}

// Undoes QdSvrInitialize in reverse: the device streams end before the Registry stops, and the
// ready flag falls before the database object is given back, so later calls that test the flag
// turn away. Without a start before it, or when called a second time, it does nothing and returns
// 0.
int QdSvrCleanup()
{
    CallRecorder::Record("QdSvrCleanup", 0);
    if (!g_initialized)
        return 0;
    g_initialized = false;
    hostkit::DeviceRoad::Cleanup();
    Registry::Instance().Stop();
    HostkitState::SetDatabaseReady(false);
    if (g_databaseHeld) {
        g_databaseHeld = false;
        stowbase::Stowbase::ReleaseShared();
    }
    Jw_Write_Log(600, "QdSvrCleanup", "server SDK cleaned up");
    return 0;
}

// Returns a login id of 0 or more, -1 for a refusal, or QD_SVR_LOGIN_UNVERIFIED when the password
// could not be checked, so the caller can tell a wrong password from a missing database. Only the
// first credentials record is read.
int QdRegisterSvrLogin(const __tagQdDeviceParam* credentials, int count)
{
    if (credentials == nullptr || count < 1)
        return -1;
    std::string user = qd::readText(credentials->userName);
    std::string password = qd::readText(credentials->password);
    // Refusing empty names also keeps "" free as LoginUser's answer for an unknown login.
    if (user.empty())
        return -1;
    stowbase::Stowbase* db = stowbase::Stowbase::GetStowbaseObject();
    if (!HostkitState::DatabaseReady() || db == nullptr)
        return QD_SVR_LOGIN_UNVERIFIED;
    int verdict = db->Login(user, password);
    if (verdict == stowbase::Stowbase::kLoginUnverified)
        return QD_SVR_LOGIN_UNVERIFIED;
    if (verdict != 0)
        return -1;
    // The verified password now opens the user's own database account, the
    // one his client uses after the login. The login stands without it; the
    // client's load then fails.
    if (db->LoginAccount(user, password) < 0)
        Jw_Write_Log(300, "QdRegisterSvrLogin", "the database account of user %.64s could not be set up",
                     user.c_str());
    // Taken only after the database calls, so a slow password check does not hold up other
    // sessions.
    std::lock_guard<std::mutex> lock(g_loginMutex);
    int id = g_nextLogin;
    // After 2147483647 the count goes back to 0, since a negative id would read as a failure.
    g_nextLogin = g_nextLogin == 0x7fffffff ? 0 : g_nextLogin + 1;
    g_logins[id] = user;
    CallRecorder::Record("QdRegisterSvrLogin", id);
    return id;
}

int QdSvrLogout(int loginId)
{
    CallRecorder::Record("QdSvrLogout", loginId);
    if (loginId < 0)
        return -1;
    std::lock_guard<std::mutex> lock(g_loginMutex);
    g_logins.erase(loginId);
    return 0;
}

// The login stays usable until its QdSvrLogout: the service releases a
// login's request object while the session still runs.
int QdSvrUnRegisterLogin(int loginId)
{
    CallRecorder::Record("QdSvrUnRegisterLogin", loginId);
    return loginId >= 0 ? 0 : -1;
}

namespace {

// The user name of a running login, "" for none.
std::string LoginUser(int loginId)
{
    std::lock_guard<std::mutex> lock(g_loginMutex);
    auto found = g_logins.find(loginId);
    return found == g_logins.end() ? std::string() : found->second;
}

} // namespace

int QdSvrLoginUserType(int loginId)
{
    std::string user = LoginUser(loginId);
    if (user.empty() || !HostkitState::DatabaseReady())
        return -1;
    return hostkit::UserAccess::TypeOf(user);
}

int QdSvrLoginChannelRights(int loginId, const char* channelGuid, __tagQdUserChannelRights* rights)
{
    if (rights == nullptr)
        return -1;
    // Cleared before the checks, so a caller that overlooks the -1 finds no rights left over from
    // an earlier call.
    qd::zeroFill(*rights);
    std::string user = LoginUser(loginId);
    if (user.empty() || channelGuid == nullptr || !HostkitState::DatabaseReady())
        return -1;
    return hostkit::UserAccess::ChannelRights(user, channelGuid, rights) ? 0 : -1;
}

int QdSvrRegisterEventCallback(QdSvrEventCallback callback, void* user)
{
    if (callback == nullptr)
        return -1;
    // The Registry is called before the lock is taken, as it is in the other event functions:
    // g_eventMutex is not held across a Registry call.
    int id = Registry::Instance().Open()->id;
    std::lock_guard<std::mutex> lock(g_eventMutex);
    g_events[id] = EventTarget{callback, user, false};
    return id;
}

int QdSvrStartEvent(int eventId)
{
    std::lock_guard<std::mutex> lock(g_eventMutex);
    auto found = g_events.find(eventId);
    if (found == g_events.end())
        return -1;
    found->second.started = true;
    return 0;
}

int QdSvrStopEvent(int eventId)
{
    std::lock_guard<std::mutex> lock(g_eventMutex);
    auto found = g_events.find(eventId);
    if (found == g_events.end())
        return -1;
    found->second.started = false;
    return 0;
}

int QdSvrUnRegisterEventCallback(int eventId)
{
    {
        std::lock_guard<std::mutex> lock(g_eventMutex);
        // Erasing first keeps later events from the target, and a second call with the same id
        // ends here with -1 without closing anything. The block ends the lock before Close.
        if (g_events.erase(eventId) == 0)
            return -1;
    }
    return Registry::Instance().Close(eventId);
}

int QdSvrRegisterBroadcast()
{
    return Registry::Instance().Open()->id;
}

// A broadcast has no entry besides its registration, so closing that is all there is to release.
int QdSvrUnRegisterBroadcast(int broadcastId)
{
    return Registry::Instance().Close(broadcastId);
}

} // extern "C"
