// Manager of the management requests of every connection: the registry of
// pending requests by key, the handles that carry them to the server SDK and
// back, login, logout and notifications, the event push, and the recycler
// (a pool task of its own) that stops and deletes answered requests. Its
// request operations are virtual so a test can install a recording manager.
#pragma once

#include "ClientKey.h"
#include "LoginVerifier.h"
#include "LoginThrottle.h"

#include <qd/QdRecords.h>

#include <ThreadLib/ReadWriteMutex.h>
#include <ThreadLib/TaskObject.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TiXmlDocument;

namespace netservice_tarvel {

class NetWorkAccess;
class OneToOneMng;
class TokenMng;
class UserList;
class CoreSome;

class OneToSomeMng : public ThreadLib::TaskObject {
public:
    // The longest user name and password a login takes.
    static constexpr size_t kMaxCredential = 64;

    OneToSomeMng();
    ~OneToSomeMng() override;

    // The process-wide instance: Initialize makes one when there is none,
    // InitializeWith installs the given one in its place (tests), Cleanup
    // destroys it.
    static int Initialize();
    static int InitializeWith(std::unique_ptr<OneToSomeMng> instance);
    static OneToSomeMng* GetObject();
    static int Cleanup();

    // Stores the links; the first call starts the recycler and the event
    // delivery, a later one (a restart) keeps both.
    virtual int SetServer(NetWorkAccess* network, TokenMng* tokens, UserList* users, int maxUsers);
    // Drops what the closed connection left pending. 0.
    virtual int CloseConnection(int connid);
    // Through the listener when it is set, else 0.
    int SendData(int connid, const char* data, int length);

    int AddMsgCore(const ClientKey& key, CoreSome* core);
    bool ExistMsgCore(const ClientKey& key);
    int RemoveMsgCore(const ClientKey& key);
    int RemoveMsgCoreFromId(int connid);
    int Recycle(CoreSome* core);
    // Stops and deletes every queued request object.
    int CleanCoreSome();
    int FetchHandle();
    int AddHandleKey(int handle, const ClientKey& key);
    bool ExistHandle(int handle);
    // True while a request of the connection waits for its answer.
    bool AnswerPending(int connid);
    ClientKey GetClientKey(int handle);
    // The handle's key, taken out of the handle map in the same step, so of
    // two reports for one handle only one finds it.
    ClientKey TakeClientKey(int handle);
    int RemoveHandleKey(const ClientKey& key);
    int RemoveHandle(int handle);
    int AddBroadcast(int connid);
    int RemoveBroadcast(int connid);
    bool ExistBroadcast(int connid);
    void SetFinish();
    // Pending requests (tests).
    size_t PendingCount();

    void OnTaskRuning() override;

    static int funLoginCallback(int result, const __tagQdDeviceParam* device, int loginId, void* user);
    static int funQdSvrEventCallback(__tagQdEventInfo* event, int count, void* user);
    static int funQdSdkDeviceParamCallback(__tagQdDeviceOperResult result, __tagQdCallbackData* data, void* user);
    static int funQdSvrRecordSearchCallback(int result, __tagQdRecordParam* records, void* user);
    static int funSvrPlaybackControlCallback(const __tagQdPlayBackCtrl* control, int value, void* user);
    static int funQdSvrPlaybackPositionCallback(__tagQdPositionParam* position, void* user);

    // The handle number of 0 is never handed out; for the wrap-around test.
    static void SetLastHandle(int handle);

    // How long a login of the user from the connection's address must wait
    // for the failures before it; 0 at once.
    int64_t LoginDelayMs(int connid, const std::string& user);
    virtual int DoneLogin(const std::string& user, const std::string& password, const ClientKey& key,
                          TiXmlDocument* document);
    virtual int DoneLogout(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneNotification(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneGetServerInfo(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneGetAllDevice(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneGetUserDevice(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneGetUserInfo(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneGetChannelRightsInfo(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneGetViewGroups(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneGetViewGroupData(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneSetViewGroupData(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneAddDevice(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneUpdateDevice(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneDeleteDevice(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneAddStorage(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneUpdateStorage(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneDeleteStorage(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneAddSchedule(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneUpdateSchedule(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneDeleteSchedule(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneSearchRecord(const ClientKey& key, TiXmlDocument* document);
    virtual int DonePlayBackControl(const ClientKey& key, TiXmlDocument* document, __tagQdPlayBackCtrl* control,
                                    OneToOneMng* media);
    virtual int DoneManualRecord(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneAddArchive(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneUpdateArchive(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneDeleteArchive(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneGetEMap(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneSetEMap(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneSearchHistoryAlarm(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneEMapPictureData(const ClientKey& key, __tagQdEMapInfo* map);

protected:
    // The common course of a handler once its records are decoded: register,
    // take a handle, start. start gets the handle as the user value.
    template <typename Start>
    int Register(const char* function, const ClientKey& key, CoreSome* core, Start start);
    bool KnownToken(const char* function, const ClientKey& key, TiXmlDocument* document,
                    std::string* token = nullptr);
    bool LoginRecord(const std::string& token, __tagQdDeviceParam* login);
    int DealWithDevice(__enumQdDeviceReqType type, int kind, const ClientKey& key, TiXmlDocument* document);
    int DealWithStorage(__enumQdDeviceReqType type, int kind, const ClientKey& key, TiXmlDocument* document);
    int DealWithArchive(__enumQdDeviceReqType type, int kind, const ClientKey& key, TiXmlDocument* document);
    int DealWithSchedule(__enumQdDeviceReqType type, int kind, const ClientKey& key, TiXmlDocument* document);
    int DealWithDeviceList(__enumQdDeviceReqType type, int kind, const ClientKey& key, TiXmlDocument* document);
    void AnnounceChannels(int type, const __tagQdChannelParam* channels, int count);
    void StopCore(CoreSome* core);

    NetWorkAccess* m_network = nullptr;
    TokenMng* m_tokenmng = nullptr;
    UserList* m_userlist = nullptr;
    bool m_finish = false;
    bool m_recycling = false;
    int m_eventid = -1;
    int m_maxusers = -1;
    std::map<ClientKey, CoreSome*> m_msgcores;
    ThreadLib::ReadWriteMutex m_msgmutex;
    std::map<int, ClientKey> m_handles;
    ThreadLib::ReadWriteMutex m_handlemutex;
    std::vector<int> m_broadcasts;
    ThreadLib::ReadWriteMutex m_broadcastmutex;
    std::deque<CoreSome*> m_recycle;
    std::mutex m_recyclemutex;
    std::condition_variable m_recyclewake;
    std::mutex m_fetchmutex;
    LoginThrottle m_throttle;
    // Each verification is a deliberately slow hash: two at once, one of
    // them for any one address; throttled ones only while no other runs,
    // let through one at a time.
    std::unique_ptr<LoginVerifier> m_verifier;
};

} // namespace netservice_tarvel
