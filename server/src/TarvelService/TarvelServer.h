// The server: its thread takes the listener's events one per pass,
// reassembles each connection's packets in a cache of its own, dispatches
// every request by name to the managers and answers what it answers itself,
// and tears down what a closed connection leaves.
#pragma once

#include "ClientKey.h"
#include "DataQueue.h"
#include "LoginWaiting.h"
#include "NetWorkAccess.h"
#include "RequestRights.h"
#include "TokenMng.h"
#include "UserList.h"

#include <qd/QdRecords.h>

#include <ThreadLib/Thread.h>
#include <ThreadLib/ThreadMutex.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>

class TiXmlDocument;

namespace netservice_tarvel {

// One connection's reassembly cache: bytes [start, used) wait to be read.
struct __tagJwSerUserCache {
    std::unique_ptr<char[]> buffer;
    int used = 0;
    int capacity = 0;
    int start = 0;
    bool broken = false; // the stream broke; its bytes are dropped until the close
};

class TarvelServer : public ThreadLib::Thread {
public:
    // The most a cache holds: the largest packet.
    static constexpr int kMaxCache = 4 * 1024 * 1024;
    static constexpr int kFirstCache = 2048;
    // Seconds of packets one connection's data may take before the others.
    static constexpr int kPacketBudgetSeconds = 2;

    static int Initialize();
    static TarvelServer* GetObject();
    static int Cleanup();
    // Forward to the instance: ServerStart is -1 without one, ServerStop 0.
    static int ServerStart(const std::string& address, int port, int maxUsers);
    static int ServerStop();

    ~TarvelServer() override;

    int SendData(int connid, const char* data, int length);
    void Repetition() override;

    // The server thread's work; public so tests drive it without a thread.
    void Accept(int connid);
    void DealWithData(int connid, const char* data, int length);
    void PostClose(int connid);
    void DealWithDisConnect();
    // Goes on with complete packets a connection left at its budget.
    void DealWithPending();
    void DealWithAll(const ClientKey& key, TiXmlDocument* document, const char* packet, int headerLength);
    int DealWithEMapPictureData(const ClientKey& key, const char* body, int length);
    int NotifyMessage(const __tagQdMessageParam* message, int connid);
    int NotifyConnectionStatus(const __tagQdConnectionStatusParam* status, int connid);

    // Fuzz targets over the server SDK without a database, where no user's
    // rights can be read: every session's requests go to their handlers.
    void TrustAllSessions() { m_rights = std::make_unique<RequestRights>(nullptr); }
    bool HasCache(int connid) const;
    bool IsStarted() const { return m_started; }
    TokenMng* Tokens() { return m_tokens.get(); }
    UserList* Users() { return m_users.get(); }
    NetWorkAccess* Listener() { return m_listener.get(); }

private:
    enum class Progress { Incomplete, Budget, Broken };

    TarvelServer();
    int ServerStartImp(const std::string& address, int port, int maxUsers);
    int ServerStopImp();

    void Append(__tagJwSerUserCache& cache, const char* data, int length);
    Progress ReadPackets(int connid, __tagJwSerUserCache& cache, int64_t deadline, bool keepBudget);
    void Compact(__tagJwSerUserCache& cache);
    void BreakStream(int connid, __tagJwSerUserCache& cache);
    void DealWithPacket(int connid, const char* packet, int packetLength, int headerLength);

    void Answer(const ClientKey& key, const char* request, int result, const char* encoderName,
                int (*encode)(int, unsigned int, char*, int));
    void AnswerHeartbeat(const ClientKey& key);
    void DealWithLogin(const ClientKey& key, TiXmlDocument* document, const char* packet, int headerLength);
    int DealWithPlaybackRecordCtrl(const ClientKey& key, TiXmlDocument* document, __tagQdPlayBackCtrl* control);
    void BindSession(const ClientKey& key, TiXmlDocument* document);
    // Closes the connections that did not log in in time; forgets those
    // that did.
    void SweepWaiting(int64_t nowMs);
    // A login of the connection held after failures or being verified.
    bool LoginInVerification(int connid) const;
    // Hands the logins whose wait is over to the management manager.
    void ReleaseDelayedLogins(int64_t nowMs);
    void AnswerRefusal(const ClientKey& key, const std::string& name);

    std::string m_address;
    int m_port = 0;
    int m_maxUsers = -1;
    std::map<int, __tagJwSerUserCache> m_caches; // server thread only
    std::set<int> m_pending;                     // connections with packets left at their budget
    std::deque<int> m_closed;
    ThreadLib::ThreadMutex m_closedMutex;
    bool m_started = false;
    int64_t m_lastRunningLine;
    std::unique_ptr<TokenMng> m_tokens;
    std::unique_ptr<UserList> m_users;
    std::unique_ptr<RequestRights> m_rights;
    LoginWaiting m_waiting; // server thread
    struct DelayedLogin {
        int64_t dueMs = 0;
        ClientKey key;
        std::string user;
        std::string password;
    };
    std::deque<DelayedLogin> m_delayedLogins; // server thread
    int64_t m_lastSweepMs = 0;
    std::unique_ptr<DataQueue> m_queue;
    std::unique_ptr<NetWorkAccess> m_listener;
};

} // namespace netservice_tarvel
