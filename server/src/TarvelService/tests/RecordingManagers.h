// Managers that record what the dispatcher hands them and return what the
// test sets, in place of the real ones.
#pragma once

#include "OneToOneMng.h"
#include "OneToSomeMng.h"
#include "TarvelServer.h"
#include "TokenMng.h"
#include "UserList.h"

#include <Hostkit/CallRecorder.h>
#include <TarvelProtocol/TarvelProtocol.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace servicetest {

using netservice_tarvel::ClientKey;

struct ManagerCall {
    std::string operation;
    int connid = 0;
    unsigned int seq = 0;
    // Holds the login's user name, or the map's GUID for EMapPictureData; empty for other
    // operations.
    std::string user;
    // Holds the login's password, or the raw image bytes for EMapPictureData.
    std::string password;
    // Filled by DonePlayBackControl alone; zeroed for every other operation.
    __tagQdPlayBackCtrl control{};
    bool cacheExisted = false;     // close calls: the connection's cache was still there
    size_t serverSdkCalls = 0;     // close calls: server SDK calls made so far
};

// One mutex guards both the calls and the results, so a test may set results or read calls while a
// manager records on another thread.
class CallLog {
public:
    void Add(ManagerCall call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    // Returns a copy, so the caller can walk the list without the lock while further calls are
    // being added.
    std::vector<ManagerCall> Calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    // Forgets the calls but keeps the results, so a test can clear the log between steps without
    // setting its results again.
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
    }
    // What an operation returns; -1 unless set.
    void SetResult(const std::string& operation, int result)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_results[operation] = result;
    }
    int ResultOf(const std::string& operation)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Looks up with find rather than operator[], which would insert 0 for an unknown operation
        // and turn the default of -1 into a success.
        auto found = m_results.find(operation);
        return found == m_results.end() ? -1 : found->second;
    }

private:
    std::mutex m_mutex;
    std::vector<ManagerCall> m_calls;
    std::map<std::string, int> m_results;
};

// The key's values are copied out, so the entry does not depend on the key after the call returns.
inline ManagerCall MakeCall(const char* operation, const ClientKey& key)
{
    ManagerCall call;
    call.operation = operation;
    call.connid = key.ConnectionId();
    call.seq = key.SeqNumber();
    return call;
}

// Takes the server's state at the moment of the close, before the entry is logged. A test can then
// tell whether the cache or the SDK sessions went before or after the managers were told.
inline ManagerCall CloseCall(const char* operation, int connid)
{
    ManagerCall call;
    call.operation = operation;
    call.connid = connid;
    auto* server = netservice_tarvel::TarvelServer::GetObject();
    // With no server object the flag is false, the same as for a connection whose cache is gone.
    call.cacheExisted = server != nullptr && server->HasCache(connid);
    // A position in the recorder's list: if it is 1 here and the list later holds 3 calls, the
    // last two were made after this close began.
    call.serverSdkCalls = hostkit::CallRecorder::Calls().size();
    return call;
}

class RecordingSome : public netservice_tarvel::OneToSomeMng {
public:
    // The log is shared with the test and the other manager, so it lives as long as any of them
    // holds it, and calls to both managers appear in one sequence.
    explicit RecordingSome(std::shared_ptr<CallLog> log) : m_log(std::move(log)) {}

    int CloseConnection(int connid) override
    {
        // The prefix tells this close from the other manager's in the shared log. Close calls
        // return 0 whatever SetResult was given.
        m_log->Add(CloseCall("some.CloseConnection", connid));
        return 0;
    }

    // Logs in as the management manager will: a token, a session for the
    // connection, and the answer.
    int DoneLogin(const std::string& user, const std::string& password, const ClientKey& key,
                  TiXmlDocument*) override
    {
        ManagerCall call = MakeCall("Login", key);
        call.user = user;
        call.password = password;
        // Logged before the result is looked at, so a refused login is recorded too.
        m_log->Add(call);
        int result = m_log->ResultOf("Login");
        // A refusal leaves no token, no session and no answer. This is also the path when the test
        // has set nothing, since the result is then -1. Any other value goes on, and the method
        // returns 0 even if the value set was positive.
        if (result < 0)
            return result;
        __tagQdDeviceParam credentials{};
        qd::writeText(credentials.userName, user);
        qd::writeText(credentials.password, password);
        std::string token = m_tokenmng->GetToken();
        // The last argument gives each connection a login id of its own that a test can predict:
        // connection 1 gets 501, the id later expected in the SDK logout call. The session is
        // added before the answer goes out, so a client that presents the token at once finds it
        // in place.
        m_userlist->AddUser(token, key.ConnectionId(), &credentials, 500 + key.ConnectionId());
        char answer[4096];
        int length = tarvelprotocol::GetLoginRespEncode(0, token, key.SeqNumber(), answer, sizeof(answer));
        SendData(key.ConnectionId(), answer, length);
        return 0;
    }

    // This and the handlers below differ only in the operation text. That text does not always
    // follow the method's name: DoneGetAllDevice, for instance, logs GetAllDeviceList and takes
    // its result from there.
    int DoneLogout(const ClientKey& key, TiXmlDocument* document) override { return Record("Logout", key, document); }
    int DoneNotification(const ClientKey& key, TiXmlDocument* document) override { return Record("Notification", key, document); }
    int DoneGetServerInfo(const ClientKey& key, TiXmlDocument* document) override { return Record("GetServerInfo", key, document); }
    int DoneGetAllDevice(const ClientKey& key, TiXmlDocument* document) override { return Record("GetAllDeviceList", key, document); }
    int DoneGetUserDevice(const ClientKey& key, TiXmlDocument* document) override { return Record("GetUserDeviceList", key, document); }
    int DoneGetUserInfo(const ClientKey& key, TiXmlDocument* document) override { return Record("GetUserInfo", key, document); }
    int DoneGetChannelRightsInfo(const ClientKey& key, TiXmlDocument* document) override { return Record("GetChannelRightsInfo", key, document); }
    int DoneGetViewGroups(const ClientKey& key, TiXmlDocument* document) override { return Record("GetViewGroups", key, document); }
    int DoneGetViewGroupData(const ClientKey& key, TiXmlDocument* document) override { return Record("GetViewGroupData", key, document); }
    int DoneSetViewGroupData(const ClientKey& key, TiXmlDocument* document) override { return Record("SetViewGroupData", key, document); }
    int DoneAddDevice(const ClientKey& key, TiXmlDocument* document) override { return Record("AddDevice", key, document); }
    int DoneUpdateDevice(const ClientKey& key, TiXmlDocument* document) override { return Record("UpdateDevice", key, document); }
    int DoneDeleteDevice(const ClientKey& key, TiXmlDocument* document) override { return Record("DeleteDevice", key, document); }
    int DoneAddStorage(const ClientKey& key, TiXmlDocument* document) override { return Record("AddStorage", key, document); }
    int DoneUpdateStorage(const ClientKey& key, TiXmlDocument* document) override { return Record("UpdateStorage", key, document); }
    int DoneDeleteStorage(const ClientKey& key, TiXmlDocument* document) override { return Record("DeleteStorage", key, document); }
    int DoneAddSchedule(const ClientKey& key, TiXmlDocument* document) override { return Record("AddSchedule", key, document); }
    int DoneUpdateSchedule(const ClientKey& key, TiXmlDocument* document) override { return Record("UpdateSchedule", key, document); }
    int DoneDeleteSchedule(const ClientKey& key, TiXmlDocument* document) override { return Record("DeleteSchedule", key, document); }
    int DoneSearchRecord(const ClientKey& key, TiXmlDocument* document) override { return Record("SearchRecord", key, document); }
    int DoneManualRecord(const ClientKey& key, TiXmlDocument* document) override { return Record("ManualRecord", key, document); }
    int DoneAddArchive(const ClientKey& key, TiXmlDocument* document) override { return Record("AddArchiveInfo", key, document); }
    int DoneUpdateArchive(const ClientKey& key, TiXmlDocument* document) override { return Record("UpdateArchiveInfo", key, document); }
    int DoneDeleteArchive(const ClientKey& key, TiXmlDocument* document) override { return Record("DeleteArchiveInfo", key, document); }
    int DoneGetEMap(const ClientKey& key, TiXmlDocument* document) override { return Record("GetEMapInfo", key, document); }
    int DoneSetEMap(const ClientKey& key, TiXmlDocument* document) override { return Record("SetEMapInfo", key, document); }
    int DoneSearchHistoryAlarm(const ClientKey& key, TiXmlDocument* document) override { return Record("SearchHistoryAlarm", key, document); }

    int DonePlayBackControl(const ClientKey& key, TiXmlDocument*, __tagQdPlayBackCtrl* control,
                            netservice_tarvel::OneToOneMng*) override
    {
        ManagerCall call = MakeCall("PlaybackControl", key);
        // Copies the structure, so the entry stays valid after the caller's control is gone. The
        // pointer must not be null.
        call.control = *control;
        m_log->Add(call);
        return m_log->ResultOf("PlaybackControl");
    }

    int DoneEMapPictureData(const ClientKey& key, __tagQdEMapInfo* map) override
    {
        ManagerCall call = MakeCall("EMapPictureData", key);
        call.user = qd::readText(map->mapGuid);
        // Built from pointer and size, so zero bytes inside the picture are kept and the test can
        // compare the whole content.
        call.password.assign(reinterpret_cast<const char*>(map->imageData), static_cast<size_t>(map->imageSize));
        m_log->Add(call);
        return m_log->ResultOf("EMapPictureData");
    }

private:
    // The document is not kept; the entry shows only which operation was reached, for which
    // connection and sequence number.
    int Record(const char* operation, const ClientKey& key, TiXmlDocument*)
    {
        m_log->Add(MakeCall(operation, key));
        return m_log->ResultOf(operation);
    }

    std::shared_ptr<CallLog> m_log;
};

// Counterpart for the per-connection manager. It shares the log with RecordingSome, so the order
// in which the two are called can be checked, and its requests are all recorded the same way,
// without their documents.
class RecordingOne : public netservice_tarvel::OneToOneMng {
public:
    explicit RecordingOne(std::shared_ptr<CallLog> log) : m_log(std::move(log)) {}

    int CloseConnection(int connid) override
    {
        m_log->Add(CloseCall("one.CloseConnection", connid));
        return 0;
    }
    int DoneRealplay(const ClientKey& key, TiXmlDocument*) override { return Record("StartRealplay", key); }
    int DonePtz(const ClientKey& key, TiXmlDocument*) override { return Record("PtzControl", key); }
    int DonePlaybackRecord(const ClientKey& key, TiXmlDocument*) override { return Record("PlaybackRecord", key); }
    int DoneDownloadRecord(const ClientKey& key, TiXmlDocument*) override { return Record("DownloadRecord", key); }
    int DoneDownloadPicture(const ClientKey& key, TiXmlDocument*) override { return Record("DownloadPicture", key); }
    int DoneDownloadEMapPicture(const ClientKey& key, TiXmlDocument*) override { return Record("DownloadEMapPicture", key); }

private:
    int Record(const char* operation, const ClientKey& key)
    {
        m_log->Add(MakeCall(operation, key));
        return m_log->ResultOf(operation);
    }

    std::shared_ptr<CallLog> m_log;
};

} // namespace servicetest
