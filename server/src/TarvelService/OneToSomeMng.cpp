/*
 * Keeps the table of requests that wait for an answer and runs login, logout and event
 * notification on top of it. A request is filed twice: its CoreSome object under the client key,
 * and the key under a number that travels through the callback as user data. When the answer
 * comes, the callback turns the number back into the key, removes the request and replies on that
 * connection. Removed objects are queued, and a pool task stops and deletes them, so callbacks do
 * not wait for that. One instance serves the process, and SetServer must supply the network,
 * tokens and users before logins can succeed.
 */
#include "OneToSomeMng.h"

#include "CoreSome.h"
#include "NetWorkAccess.h"
#include "ServiceClock.h"
#include "ThreadpoolImp.h"
#include "TokenMng.h"
#include "UserList.h"

#include <Logsmith/Logsmith.h>
#include <TarvelProtocol/TarvelProtocol.h>
#include <qd/QdBase.h>
#include <qd/QdServerSDK.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace netservice_tarvel {

namespace {

// Atomic because GetObject reads it without the lock. InstanceLock just keeps Initialize,
// InitializeWith and Cleanup from overlapping.
std::atomic<OneToSomeMng*> g_instance{nullptr};
// Lives outside the instance, so the numbering continues when the instance is replaced and a late
// callback of the old one does not at once match a new request.
int m_handlestatic = 0;

// A function-local static is built on first use, so the lock exists even if another static
// initializer calls Initialize early.
ThreadLib::ReadWriteMutex& InstanceLock()
{
    static ThreadLib::ReadWriteMutex lock;
    return lock;
}

void* HandleValue(int handle)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(handle));
}

} // namespace

// Repeated calls are harmless: an existing instance is kept and 0 is returned.
int OneToSomeMng::Initialize()
{
    ThreadLib::WriteGuard guard(InstanceLock());
    if (g_instance.load() == nullptr)
        g_instance.store(new OneToSomeMng());
    return 0;
}

// Takes ownership and replaces the current instance. The new one is published before the old one's
// destructor runs, and a null argument leaves no instance.
int OneToSomeMng::InitializeWith(std::unique_ptr<OneToSomeMng> instance)
{
    ThreadLib::WriteGuard guard(InstanceLock());
    delete g_instance.exchange(instance.release());
    return 0;
}

OneToSomeMng* OneToSomeMng::GetObject()
{
    return g_instance.load();
}

// The pointer is cleared before the destructor starts, so a callback that asks GetObject during
// the teardown gets null and returns.
int OneToSomeMng::Cleanup()
{
    ThreadLib::WriteGuard guard(InstanceLock());
    delete g_instance.exchange(nullptr);
    return 0;
}

// The verifier consults the throttle through two functions that capture this: one tells whether an
// address and user must wait now, the other admits an attempt. Both use m_throttle, so the
// verifier must be gone before that member is, which the destructor ensures by resetting it first.
OneToSomeMng::OneToSomeMng()
    : m_verifier(std::make_unique<LoginVerifier>(
          2, 1,
          [this](const std::string& address, const std::string& user, int64_t nowMs) {
              return m_throttle.DelayMs(address, user, nowMs) > 0;
          },
          [this](const std::string& address, const std::string& user, int64_t nowMs) {
              return m_throttle.AdmitMs(address, user, nowMs);
          }))
{
}

// The order matters: first the sources of new callbacks are stopped, then the recycling task, and
// then the objects still queued or pending are deleted.
OneToSomeMng::~OneToSomeMng()
{
    // No verification may report while the rest is taken down.
    m_verifier.reset();
    if (m_eventid >= 0) {
        QdSvrStopEvent(m_eventid);
        QdSvrUnRegisterEventCallback(m_eventid);
        m_eventid = -1;
    }
    // Must come before the wait, since OnTaskRuning leaves its loop only when the finish flag is
    // set.
    SetFinish();
    if (m_recycling)
        WaitTaskFinish(-1);
    // The task returns as soon as it sees the flag, without a last pass, so whatever is still
    // queued is deleted here.
    CleanCoreSome();
    // These three were handed in through SetServer and are just forgotten, not deleted.
    m_network = nullptr;
    m_tokenmng = nullptr;
    m_userlist = nullptr;
    std::vector<CoreSome*> left;
    {
        ThreadLib::WriteGuard guard(m_msgmutex);
        for (auto& entry : m_msgcores)
            left.push_back(entry.second);
        m_msgcores.clear();
    }
    // Stopped after the lock is released, because StopCore waits for the object's task and would
    // otherwise block users of the table for that time.
    for (CoreSome* core : left)
        StopCore(core);
    {
        ThreadLib::WriteGuard guard(m_handlemutex);
        m_handles.clear();
    }
    ThreadLib::WriteGuard guard(m_broadcastmutex);
    m_broadcasts.clear();
}

// Stores the borrowed collaborators and starts the recycling task and the SDK events. It can be
// called again: what already runs is not started twice, and what failed before is retried. Either
// failure is logged and the method still returns 0.
int OneToSomeMng::SetServer(NetWorkAccess* network, TokenMng* tokens, UserList* users, int maxUsers)
{
    m_network = network;
    m_tokenmng = tokens;
    m_userlist = users;
    m_maxusers = maxUsers;
    if (!m_recycling) {
        ThreadpoolImp* pool = ThreadpoolImp::GetObject();
        m_recycling = pool != nullptr && pool->RunTask(this);
        if (!m_recycling)
            Jw_Write_Log(300, "SetServer", "ThreadPool Run TaskOneToSomeMng Failed!");
    }
    if (m_eventid < 0) {
        m_eventid = QdSvrRegisterEventCallback(&OneToSomeMng::funQdSvrEventCallback, this);
        if (m_eventid < 0)
            Jw_Write_Log(600, "SetServer",
                         "QdSvrRegisterEventCallback faield, It Will Run in No Event Notification Mode!");
        else
            QdSvrStartEvent(m_eventid);
    }
    return 0;
}

int OneToSomeMng::CloseConnection(int connid)
{
    return RemoveMsgCoreFromId(connid);
}

int OneToSomeMng::SendData(int connid, const char* data, int length)
{
    return m_network == nullptr ? 0 : m_network->SendData(connid, data, length);
}

// emplace does not replace an existing entry. On -1 the earlier request stays pending and the
// caller still owns core.
int OneToSomeMng::AddMsgCore(const ClientKey& key, CoreSome* core)
{
    ThreadLib::WriteGuard guard(m_msgmutex);
    return m_msgcores.emplace(key, core).second ? 0 : -1;
}

bool OneToSomeMng::ExistMsgCore(const ClientKey& key)
{
    ThreadLib::ReadGuard guard(m_msgmutex);
    return m_msgcores.count(key) != 0;
}

size_t OneToSomeMng::PendingCount()
{
    ThreadLib::ReadGuard guard(m_msgmutex);
    return m_msgcores.size();
}

// Moves the object from the table to the recycling queue under the table lock, then drops its
// handle after the lock is released. An unknown key changes nothing and also returns 0.
int OneToSomeMng::RemoveMsgCore(const ClientKey& key)
{
    {
        ThreadLib::WriteGuard guard(m_msgmutex);
        auto found = m_msgcores.find(key);
        if (found != m_msgcores.end()) {
            Recycle(found->second);
            m_msgcores.erase(found);
        }
    }
    return RemoveHandleKey(key);
}

// Drops whatever a closed connection left behind: its pending requests, their handles and its
// subscription. Answers that arrive later find no handle and are discarded.
int OneToSomeMng::RemoveMsgCoreFromId(int connid)
{
    std::vector<ClientKey> keys;
    {
        ThreadLib::WriteGuard guard(m_msgmutex);
        for (auto entry = m_msgcores.begin(); entry != m_msgcores.end();) {
            if (entry->first.ConnectionId() != connid) {
                ++entry;
                continue;
            }
            Recycle(entry->second);
            // Keys are collected so that the handle table is locked after the request table is
            // released, not inside it.
            keys.push_back(entry->first);
            entry = m_msgcores.erase(entry);
        }
    }
    for (const ClientKey& key : keys)
        RemoveHandleKey(key);
    RemoveBroadcast(connid);
    return 0;
}

// Only queues the object and wakes the task. Deleting it here would mean waiting for its task,
// possibly from a callback of that same object.
int OneToSomeMng::Recycle(CoreSome* core)
{
    if (core == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(m_recyclemutex);
    m_recycle.push_back(core);
    m_recyclewake.notify_one();
    return 0;
}

void OneToSomeMng::StopCore(CoreSome* core)
{
    if (core == nullptr)
        return;
    // Finish is requested first, then awaited, and the object is deleted last. Deleting it sooner
    // would pull it from under its running task.
    core->SetFinish();
    core->WaitTaskFinish(-1);
    delete core;
}

int OneToSomeMng::CleanCoreSome()
{
    // The whole queue each pass: one object a pass could not keep up with
    // more than a hundred answers a second.
    std::deque<CoreSome*> batch;
    {
        std::lock_guard<std::mutex> lock(m_recyclemutex);
        // Swapping empties the queue in one step, so Recycle is not blocked while the objects are
        // being stopped.
        batch.swap(m_recycle);
    }
    for (CoreSome* core : batch) {
        StopCore(core);
        Jw_Write_Log(600, "CleanCoreSome", "ThreadPool Clean CoreSome Task!");
    }
    return 0;
}

void OneToSomeMng::OnTaskRuning()
{
    Jw_Write_Log(600, "OnTaskRuning", "ThreadPool Run OneToSomeMng OnTaskRuning!");
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_recyclemutex);
            // Wakes on new work, on finish, or after 10 ms. A timeout just leads to a pass over an
            // empty queue.
            m_recyclewake.wait_for(lock, std::chrono::milliseconds(10),
                                   [this] { return m_finish || !m_recycle.empty(); });
            if (m_finish)
                return;
        }
        CleanCoreSome();
    }
}

void OneToSomeMng::SetFinish()
{
    // The flag changes under the mutex, so the task cannot miss it between testing its condition
    // and going to sleep.
    std::lock_guard<std::mutex> lock(m_recyclemutex);
    m_finish = true;
    m_recyclewake.notify_all();
}

int OneToSomeMng::FetchHandle()
{
    std::lock_guard<std::mutex> lock(m_fetchmutex);
    // Wraps through the negative numbers; 0 is never a handle.
    m_handlestatic = static_cast<int>(static_cast<unsigned int>(m_handlestatic) + 1u);
    // Only the step after -1 lands here, so the sequence runs -2, -1, 1. A handle of 0 would
    // become a null user pointer, which funLoginCallback rejects.
    if (m_handlestatic == 0)
        m_handlestatic = 1;
    return m_handlestatic;
}

// Sets the last number handed out, not the next: after SetLastHandle(5), FetchHandle returns 6.
// Without an instance it does nothing.
void OneToSomeMng::SetLastHandle(int handle)
{
    OneToSomeMng* instance = GetObject();
    if (instance == nullptr)
        return;
    std::lock_guard<std::mutex> lock(instance->m_fetchmutex);
    m_handlestatic = handle;
}

int OneToSomeMng::AddHandleKey(int handle, const ClientKey& key)
{
    ThreadLib::WriteGuard guard(m_handlemutex);
    m_handles[handle] = key;
    return 0;
}

bool OneToSomeMng::ExistHandle(int handle)
{
    ThreadLib::ReadGuard guard(m_handlemutex);
    return m_handles.count(handle) != 0;
}

// True while a request of this connection still has a handle. It scans the whole table, which is
// ordered by handle and not by connection.
bool OneToSomeMng::AnswerPending(int connid)
{
    ThreadLib::ReadGuard guard(m_handlemutex);
    for (const auto& entry : m_handles) {
        if (entry.second.ConnectionId() == connid)
            return true;
    }
    return false;
}

// Leaves the entry in place. An unknown handle yields a default key, which callers recognise with
// IsValid.
ClientKey OneToSomeMng::GetClientKey(int handle)
{
    ThreadLib::ReadGuard guard(m_handlemutex);
    auto found = m_handles.find(handle);
    return found == m_handles.end() ? ClientKey() : found->second;
}

// Finds and erases under one write lock, so if a callback fires twice for a handle, just the first
// gets the key.
ClientKey OneToSomeMng::TakeClientKey(int handle)
{
    ThreadLib::WriteGuard guard(m_handlemutex);
    auto found = m_handles.find(handle);
    if (found == m_handles.end())
        return ClientKey();
    ClientKey key = found->second;
    m_handles.erase(found);
    return key;
}

int OneToSomeMng::RemoveHandleKey(const ClientKey& key)
{
    ThreadLib::WriteGuard guard(m_handlemutex);
    for (auto entry = m_handles.begin(); entry != m_handles.end(); ++entry) {
        if (entry->second == key) {
            m_handles.erase(entry);
            break;
        }
    }
    return 0;
}

int OneToSomeMng::RemoveHandle(int handle)
{
    ThreadLib::WriteGuard guard(m_handlemutex);
    m_handles.erase(handle);
    return 0;
}

// Keeps each connection listed once, so a repeated subscription does not make it receive every
// event twice. RemoveBroadcast relies on this and stops at the first match.
int OneToSomeMng::AddBroadcast(int connid)
{
    ThreadLib::WriteGuard guard(m_broadcastmutex);
    for (int listed : m_broadcasts) {
        if (listed == connid)
            return 0;
    }
    m_broadcasts.push_back(connid);
    return 0;
}

int OneToSomeMng::RemoveBroadcast(int connid)
{
    ThreadLib::WriteGuard guard(m_broadcastmutex);
    for (auto entry = m_broadcasts.begin(); entry != m_broadcasts.end(); ++entry) {
        if (*entry == connid) {
            m_broadcasts.erase(entry);
            break;
        }
    }
    return 0;
}

bool OneToSomeMng::ExistBroadcast(int connid)
{
    ThreadLib::ReadGuard guard(m_broadcastmutex);
    for (int listed : m_broadcasts) {
        if (listed == connid)
            return true;
    }
    return false;
}

int64_t OneToSomeMng::LoginDelayMs(int connid, const std::string& user)
{
    std::string address = m_network != nullptr ? m_network->PeerAddress(connid) : "";
    return m_throttle.DelayMs(address, user, ServiceClock::NowMs());
}

// Returns 0 when the check has been started, and funLoginCallback then sends the answer. Otherwise
// it answers at once with result, 1 for a refusal or 2 for too many sessions, and returns -1.
int OneToSomeMng::DoneLogin(const std::string& user, const std::string& password, const ClientKey& key,
                            TiXmlDocument*)
{
    Jw_Write_Log(600, "DoneLogin", "OneToSomeMng::DoneLogin 1");
    __tagQdDeviceParam credentials;
    qd::zeroFill(credentials);
    int result = 0;
    // An over-long name or password is refused: emptied, it could still
    // meet an account whose field is empty.
    if (user.size() > kMaxCredential) {
        Jw_Write_Log(300, "DoneLogin", "UserName:[%.64s] too long >%d, connid:%d,seqnum:%u!", user.c_str(),
                     static_cast<int>(kMaxCredential), key.ConnectionId(), key.SeqNumber());
        result = 1;
    } else if (password.size() > kMaxCredential) {
        Jw_Write_Log(300, "DoneLogin", "Password too long >%d, connid:%d,seqnum:%u!", static_cast<int>(kMaxCredential),
                     key.ConnectionId(), key.SeqNumber());
        result = 1;
    } else {
        std::memcpy(credentials.userName, user.data(), user.size());
        std::memcpy(credentials.password, password.data(), password.size());
    }
    // Only sessions count: maxUsers of them may exist at once.
    if (result == 0 && m_userlist != nullptr && m_maxusers >= 0 && m_userlist->UserCounter() >= m_maxusers) {
        // A negative m_maxusers switches the limit off. With a limit of 5, the login is refused
        // once five sessions exist.
        Jw_Write_Log(300, "DoneLogin", "Too Many Users have Logined!");
        result = 2;
    }
    if (result == 0) {
        auto core = std::make_unique<CoreSome>(coremsg_query_login);
        if (AddMsgCore(key, core.get()) < 0) {
            Jw_Write_Log(600, "DoneLogin", "ClientKey has been in the request, connid:%d,seqnum:%u!",
                         key.ConnectionId(), key.SeqNumber());
            result = 1;
        } else {
            CoreSome* started = core.release();
            int handle = FetchHandle();
            AddHandleKey(handle, key);
            std::string address = m_network != nullptr ? m_network->PeerAddress(key.ConnectionId()) : "";
            // Dropped unverified once the connection that waits for it
            // has gone.
            auto wanted = [this, handle] { return ExistHandle(handle); };
            if (started->CoreLogin(&credentials, 1, &OneToSomeMng::funLoginCallback, HandleValue(handle),
                                   m_verifier.get(), address, wanted)
                == 0)
                return 0;
            // The check did not start, so no callback will answer. The request is withdrawn and
            // the refusal is sent below.
            RemoveMsgCore(key);
            result = 1;
        }
    }
    char answer[4096] = {};
    int length = tarvelprotocol::GetLoginRespEncode(result, "", key.SeqNumber(), answer, sizeof(answer));
    if (length < 1)
        Jw_Write_Log(300, "DoneLogin", "resp: Login--tarvelprotocol::GetLoginRespEncode failed!(%.64s), seq:%u",
                     user.c_str(), key.SeqNumber());
    else
        SendData(key.ConnectionId(), answer, length);
    return -1;
}

// Finishes a login: maps the handle to its client, opens a session or counts the failure, and
// sends the answer.
int OneToSomeMng::funLoginCallback(int result, const __tagQdDeviceParam* device, int loginId, void* user)
{
    if (user == nullptr)
        return -1;
    OneToSomeMng* self = GetObject();
    int handle = static_cast<int>(reinterpret_cast<intptr_t>(user));
    if (self == nullptr)
        return 0;
    // Taking the key claims the answer. If the connection closed meanwhile, RemoveMsgCoreFromId
    // has removed the handle, the key is invalid, and no session is opened.
    ClientKey key = self->TakeClientKey(handle);
    if (!key.IsValid()) {
        Jw_Write_Log(600, "funLoginCallback", "the object has been released but callback! return, handle:%d\n",
                     handle);
        return 0;
    }
    // Removed before the answer leaves: a client may reuse the sequence
    // number as soon as it has the answer.
    self->RemoveMsgCore(key);
    std::string name = device != nullptr ? qd::readText(device->userName) : std::string();
    std::string address = self->m_network != nullptr ? self->m_network->PeerAddress(key.ConnectionId()) : "";
    std::string token;
    int answerCode = 0;
    if (loginId == QD_SVR_LOGIN_UNVERIFIED) {
        // Not the user's fault: no throttling, and the client is told apart.
        answerCode = tarvelprotocol::kLoginServerFailure;
        Jw_Write_Log(300, "funLoginCallback", "resp: Login not verified, the user database is unreachable! seq:%u",
                     key.SeqNumber());
    } else if (result < 0 || loginId < 0) {
        answerCode = 1;
        // Only a real refusal counts against the address and name. The unverified case above skips
        // this, and a success clears the count.
        self->m_throttle.Failed(address, name, ServiceClock::NowMs());
        if (device != nullptr)
            Jw_Write_Log(300, "funLoginCallback", "resp: Login failed!(%s), seq:%u", name.c_str(), key.SeqNumber());
        else
            Jw_Write_Log(300, "funLoginCallback", "resp: Login failed!, seq:%u", key.SeqNumber());
    } else if (self->m_tokenmng != nullptr && self->m_userlist != nullptr) {
        self->m_throttle.Succeeded(address, name);
        // The session is stored before the answer is sent, so the client's next request already
        // finds its token bound to this connection.
        token = self->m_tokenmng->GetToken();
        std::string peer = self->m_network != nullptr ? self->m_network->PeerAddress(key.ConnectionId()) : "";
        // A system account stays one for its session: what it may send is
        // decided once, at its login.
        self->m_userlist->AddUser(token, key.ConnectionId(), device, loginId, peer,
                                  QdSvrLoginUserType(loginId) == QD_USER_SYSTEM);
        Jw_Write_Log(600, "funLoginCallback", "after login Clinets:%d", self->m_userlist->UserCounter());
    } else {
        // The account was accepted, but without a token manager or user list no session can exist,
        // so the client is refused.
        answerCode = 1;
    }
    char answer[8192] = {};
    int length = tarvelprotocol::GetLoginRespEncode(answerCode, token, key.SeqNumber(), answer, sizeof(answer));
    if (length < 1) {
        Jw_Write_Log(300, "funLoginCallback", "resp: Login--tarvelprotocol::GetLoginRespEncode failed!(%s), seq:%u",
                     name.c_str(), key.SeqNumber());
    } else {
        self->SendData(key.ConnectionId(), answer, length);
        if (answerCode == 0)
            Jw_Write_Log(300, "funLoginCallback", "resp: Login success! seq:%u", key.SeqNumber());
    }
    return 0;
}

int OneToSomeMng::DoneLogout(const ClientKey& key, TiXmlDocument* document)
{
    std::string token = tarvelprotocol::GetLogoutReqTokenDecode(document);
    if (token.empty())
        return -1;
    // Only a connection of the session ends it.
    if (m_userlist != nullptr && !m_userlist->IsBound(token, key.ConnectionId()))
        return -1;
    if (m_userlist != nullptr)
        m_userlist->DelUserToken(token);
    if (m_tokenmng != nullptr)
        m_tokenmng->DelToken(token);
    return 0;
}

// Checks that the request's token exists and is bound to this connection. Without a token manager
// everything is refused, while without a user list the binding is not tested. *token is written
// only on success.
bool OneToSomeMng::KnownToken(const char* function, const ClientKey& key, TiXmlDocument* document,
                              std::string* token)
{
    std::string presented = tarvelprotocol::GetTokenDecode(document);
    // A token counts only on a connection of its own session.
    bool bound = m_userlist == nullptr || m_userlist->IsBound(presented, key.ConnectionId());
    if (m_tokenmng == nullptr || presented.empty() || !m_tokenmng->ExistToken(presented) || !bound) {
        // The token itself stays out of the log: it is a credential.
        Jw_Write_Log(300, function, "Client token error! Not Foune the token!");
        return false;
    }
    if (token != nullptr)
        *token = presented;
    return true;
}

int OneToSomeMng::DoneNotification(const ClientKey& key, TiXmlDocument* document)
{
    if (!KnownToken("DoneNotification", key, document))
        return -1;
    // This entry is what makes funQdSvrEventCallback send events to the connection. It lasts until
    // the connection closes.
    AddBroadcast(key.ConnectionId());
    Jw_Write_Log(300, "DoneNotification", "QdSvrRegisterBroadcast -------------------- --------!");
    int id = QdSvrRegisterBroadcast();
    if (id >= 0)
        QdSvrUnRegisterBroadcast(id);
    return 0;
}

// Encodes an event once and sends the same packet to each subscribed connection. It is called by
// the SDK and directly by AnnounceChannels.
int OneToSomeMng::funQdSvrEventCallback(__tagQdEventInfo* event, int count, void*)
{
    if (event == nullptr || count <= 0) {
        Jw_Write_Log(600, "funQdSvrEventCallback", "OneToSomeMng::funQdSvrEventCallback !!!2");
        return 0;
    }
    OneToSomeMng* self = GetObject();
    if (self == nullptr)
        return 0;
    char packet[4096] = {};
    int length = tarvelprotocol::GetNotificationContentReqEncode(0, 1, event->type, event->data, packet,
                                                                 sizeof(packet));
    if (length < 1) {
        Jw_Write_Log(600, "funQdSvrEventCallback", "GetNotificationContentReqEncode error");
        return 0;
    }
    // Held during the sends, so a closing connection waits in RemoveBroadcast until this round is
    // over.
    ThreadLib::ReadGuard guard(self->m_broadcastmutex);
    for (int connid : self->m_broadcasts)
        self->SendData(connid, packet, length);
    return 0;
}

} // namespace netservice_tarvel
