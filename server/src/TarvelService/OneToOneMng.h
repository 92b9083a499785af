// Manager of the media requests: one media task per connection, from its
// accepted request to the connection's close, and the callbacks through
// which the server SDK hands frames, pictures, states and messages straight
// to the connection; live frames go to their stream's group of viewers,
// which sends to every viewer's connection. Its operations are virtual so a
// test can install a recording manager.
#pragma once

#include "ClientKey.h"
#include "LiveGroups.h"

#include <qd/QdAccessPlugin.h>
#include <qd/QdRecords.h>

#include <ThreadLib/Event.h>
#include <ThreadLib/ReadWriteMutex.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

class TiXmlDocument;

namespace netservice_tarvel {

class NetWorkAccess;
class TokenMng;
class UserList;
class TaskInterface;

class OneToOneMng {
public:
    // The largest frame or picture that is sent.
    static constexpr int kMaxFrame = 4 * 1024 * 1024;

    OneToOneMng() = default;
    virtual ~OneToOneMng();

    static int Initialize();
    static int InitializeWith(std::unique_ptr<OneToOneMng> instance);
    static OneToOneMng* GetObject();
    static int Cleanup();

    virtual int SetServer(NetWorkAccess* network, TokenMng* tokens, UserList* users = nullptr);
    // Stops and destroys the closed connection's media task. 0.
    virtual int CloseConnection(int connid);
    // Stops and destroys the media tasks of the token's session, on any
    // connection, and closes their connections: its Logout ends its
    // streams. 0.
    virtual int CloseSession(const std::string& token);
    int SendData(int connid, const char* data, int length);

    virtual int DoneRealplay(const ClientKey& key, TiXmlDocument* document);
    virtual int DonePtz(const ClientKey& key, TiXmlDocument* document);
    virtual int DonePlaybackRecord(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneDownloadRecord(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneDownloadPicture(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneDownloadEMapPicture(const ClientKey& key, TiXmlDocument* document);
    virtual int DonePlaybackCtrl(__tagQdPlayBackCtrl* control, const std::string& channelGuid,
                                 const std::string& token, QdSvrPlaybackControlCallback callback, void* user);

    // Live frames of a stream's group of viewers; user is the group.
    static int funRealPlayCallBack(__tagQdDataParam* data, void* user);
    static int funPlaybackCallBack(__tagQdDataParam* data, void* user);
    static int funPlaybackStatusCallBack(__tagQdEventInfo* event, int count, void* user);
    static int funQdSvrPictureDownloadCallback(__tagQdRecordElementParam* items, int count, void* user);
    static int funQdSvrEMapPictureDownloadCallback(__tagQdEMapInfo* maps, int count, void* user);
    static int funSdkMessageCallback(const __tagQdMessageParam* message, void* user);
    static int funConnectionStatusCallBack(const __tagQdConnectionStatusParam* status, void* user);
    int NotifyMessageCallback(const __tagQdMessageParam* message, int connid);
    int NotifyConnectionStatusCallBack(const __tagQdConnectionStatusParam* status, int connid);

    // Waits until the connection's task has answered its request, so what
    // the server SDK delivers never goes out before that answer.
    void WaitTaskAnswered(int connid);
    // Whether the connection has a media task (tests).
    bool HasTask(int connid);

protected:
    bool KnownToken(const char* function, const ClientKey& key, const std::string& token);
    // Files a started task under the connection; a connection with a task
    // already keeps it and the new one is stopped and destroyed (-1).
    int AddTask(const ClientKey& key, std::unique_ptr<TaskInterface> task, const char* function,
                const char* refusal);
    int DealWithRecord(const ClientKey& key, TiXmlDocument* document, bool playback);
    static void StopAndDestroy(TaskInterface* task);

    NetWorkAccess* m_network = nullptr;
    TokenMng* m_tokenmng = nullptr;
    UserList* m_userlist = nullptr;
    std::map<int, TaskInterface*> m_tasks;
    ThreadLib::ReadWriteMutex m_tasklock;
    // The answer gates of the filed tasks by connection, under a lock of
    // their own: frame callbacks wait on them while the server SDK holds
    // their registration, so they never take m_tasklock, which is held
    // while tasks call into the server SDK.
    std::map<int, std::shared_ptr<ThreadLib::Event>> m_answers;
    std::mutex m_answerlock;
    // The live streams' viewers: the tasks join and leave them, and have
    // all left when the destructor's body ends.
    LiveGroups m_live;
};

} // namespace netservice_tarvel
