#include "OneToOneMng.h"

#include "LiveGroup.h"
#include "NetWorkAccess.h"
#include "OneToSomeMng.h"
#include "TarvelServer.h"
#include "TaskEMapPictureDownload.h"
#include "TaskPictureDownload.h"
#include "TaskPlayBack.h"
#include "TaskRealPlay.h"
#include "TokenMng.h"
#include "UserList.h"

#include <Logsmith/Logsmith.h>
#include <TarvelProtocol/TarvelProtocol.h>
#include <qd/QdBase.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <type_traits>
#include <vector>

namespace netservice_tarvel {

namespace {

std::atomic<OneToOneMng*> g_instance_onetoone_mng{nullptr};

ThreadLib::ReadWriteMutex& InstanceLock()
{
    static ThreadLib::ReadWriteMutex g_svic_onetoone_mng;
    return g_svic_onetoone_mng;
}

void* ConnectionValue(int connid)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(connid));
}

int ConnectionOf(void* user)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(user));
}

// The most picture items one request may name: what fits in a packet.
constexpr int64_t kMaxItemBytes = 4 * 1024 * 1024;

const TiXmlElement* Child(const TiXmlElement* parent, const char* name)
{
    return parent == nullptr ? nullptr : parent->FirstChildElement(name);
}

} // namespace

int OneToOneMng::Initialize()
{
    ThreadLib::WriteGuard guard(InstanceLock());
    if (g_instance_onetoone_mng.load() == nullptr)
        g_instance_onetoone_mng.store(new OneToOneMng());
    return 0;
}

int OneToOneMng::InitializeWith(std::unique_ptr<OneToOneMng> instance)
{
    ThreadLib::WriteGuard guard(InstanceLock());
    delete g_instance_onetoone_mng.exchange(instance.release());
    return 0;
}

OneToOneMng* OneToOneMng::GetObject()
{
    return g_instance_onetoone_mng.load();
}

int OneToOneMng::Cleanup()
{
    ThreadLib::WriteGuard guard(InstanceLock());
    delete g_instance_onetoone_mng.exchange(nullptr);
    return 0;
}

OneToOneMng::~OneToOneMng()
{
    std::map<int, TaskInterface*> tasks;
    {
        ThreadLib::WriteGuard guard(m_tasklock);
        tasks.swap(m_tasks);
        std::lock_guard<std::mutex> answers(m_answerlock);
        m_answers.clear();
    }
    // As at a logout: a frame waiting for its client ends with the close.
    for (auto& entry : tasks) {
        if (m_network != nullptr)
            m_network->CloseConnection(entry.first);
    }
    for (auto& entry : tasks)
        StopAndDestroy(entry.second);
}

int OneToOneMng::SetServer(NetWorkAccess* network, TokenMng* tokens, UserList* users)
{
    m_userlist = users;
    m_network = network;
    m_tokenmng = tokens;
    m_live.SetNetwork(network);
    return 0;
}

void OneToOneMng::StopAndDestroy(TaskInterface* task)
{
    if (task == nullptr)
        return;
    if (task->TaskStatus())
        task->StopTask();
    task->WaitTaskFinish(-1);
    delete task;
}

int OneToOneMng::CloseConnection(int connid)
{
    TaskInterface* task = nullptr;
    {
        ThreadLib::WriteGuard guard(m_tasklock);
        auto found = m_tasks.find(connid);
        if (found != m_tasks.end()) {
            task = found->second;
            m_tasks.erase(found);
        }
        std::lock_guard<std::mutex> answers(m_answerlock);
        m_answers.erase(connid);
    }
    StopAndDestroy(task);
    return 0;
}

int OneToOneMng::CloseSession(const std::string& token)
{
    if (token.empty())
        return 0;
    std::vector<TaskInterface*> ended;
    std::vector<int> connections;
    {
        ThreadLib::WriteGuard guard(m_tasklock);
        std::lock_guard<std::mutex> answers(m_answerlock);
        for (auto entry = m_tasks.begin(); entry != m_tasks.end();) {
            if (entry->second->GetToken() != token) {
                ++entry;
                continue;
            }
            ended.push_back(entry->second);
            connections.push_back(entry->first);
            m_answers.erase(entry->first);
            entry = m_tasks.erase(entry);
        }
    }
    // A connection carries one media request in its life: with its stream
    // ended it is closed, so the client learns of it at once instead of
    // waiting on a connection that never sends again. Closed first: a
    // recorded stream's frame waiting for its client ends with the close,
    // and the stop waits for that frame.
    for (int connid : connections) {
        if (m_network != nullptr)
            m_network->CloseConnection(connid);
    }
    // Stopped after the lock is released, as at a close.
    for (TaskInterface* task : ended)
        StopAndDestroy(task);
    return 0;
}

void OneToOneMng::WaitTaskAnswered(int connid)
{
    std::shared_ptr<ThreadLib::Event> gate;
    {
        std::lock_guard<std::mutex> answers(m_answerlock);
        auto found = m_answers.find(connid);
        if (found != m_answers.end())
            gate = found->second;
    }
    // Bounded: a task the pool never ran has no answer to wait for.
    if (gate)
        gate->TimeWaitEvent(2000);
}

bool OneToOneMng::HasTask(int connid)
{
    ThreadLib::ReadGuard guard(m_tasklock);
    return m_tasks.count(connid) != 0;
}

int OneToOneMng::SendData(int connid, const char* data, int length)
{
    return m_network == nullptr ? 0 : m_network->SendData(connid, data, length);
}

bool OneToOneMng::KnownToken(const char* function, const ClientKey& key, const std::string& token)
{
    // A token counts only on a connection of its own session.
    bool bound = m_userlist == nullptr || m_userlist->IsBound(token, key.ConnectionId());
    if (m_tokenmng != nullptr && !token.empty() && m_tokenmng->ExistToken(token) && bound)
        return true;
    Jw_Write_Log(300, function, "Client token error! Not Foune the token!");
    return false;
}

int OneToOneMng::AddTask(const ClientKey& key, std::unique_ptr<TaskInterface> task, const char* function,
                         const char* refusal)
{
    // Filed before it starts, so a second request on the connection never
    // starts a task of its own.
    {
        ThreadLib::WriteGuard guard(m_tasklock);
        if (m_tasks.count(key.ConnectionId()) == 0) {
            TaskInterface* filed = task.release();
            m_tasks[key.ConnectionId()] = filed;
            {
                std::lock_guard<std::mutex> answers(m_answerlock);
                m_answers[key.ConnectionId()] = filed->Answered();
            }
            filed->StartTask();
            return 0;
        }
    }
    Jw_Write_Log(600, function, "%s", refusal);
    return -1;
}

int OneToOneMng::DoneRealplay(const ClientKey& key, TiXmlDocument* document)
{
    int tokenError = -1;
    int channelError = -1;
    std::string token = tarvelprotocol::GetRealPlayStartReqTokenDecode(document, &tokenError);
    std::string channel = tarvelprotocol::GetRealPlayStartReqChannelGuidDecode(document, &channelError);
    int streamType = tarvelprotocol::GetRealPlayStartReqStreamTypeDecode(document);
    if (!KnownToken("DoneRealplay", key, token) || tokenError < 0 || channelError < 0)
        return -1;
    Jw_Write_Log(600, "DoneRealplay", "OneToOneMng::DoneRealplay chlguid:%s", channel.c_str());
    auto task = std::make_unique<TaskRealPlay>(m_network, &m_live);
    task->SetRealPlay(key, channel.c_str(), streamType, token);
    return AddTask(key, std::move(task), "DoneRealplay", "Connid Is RealPlaying! error!");
}

int OneToOneMng::DonePtz(const ClientKey& key, TiXmlDocument* document)
{
    std::string token = tarvelprotocol::GetTokenDecode(document);
    if (!KnownToken("DonePtz", key, token))
        return -1;
    const TiXmlElement* request = tarvelprotocol::GetRequestElement(document);
    char channel[48] = {};
    tarvelprotocol::GetStringValue(request, "request", "ChannelGuid", channel, sizeof(channel));
    int error = -1;
    __tagQdPtzParam ptz = tarvelprotocol::GetPtzReqDecode(Child(request, "Ptz"), &error);
    if (channel[0] == '\0' || error != 0)
        return -1;
    int result = -1;
    ThreadLib::ReadGuard guard(m_tasklock);
    for (auto& entry : m_tasks) {
        TaskInterface* task = entry.second;
        if (task->GetTaskType() != task_realplay || task->GetChannelGuid() != channel || task->GetToken() != token)
            continue;
        Jw_Write_Log(600, "DonePtz", "Ptz1");
        result = task->Ptz(&ptz);
        Jw_Write_Log(600, "DonePtz", "Ptz2");
    }
    return result;
}

int OneToOneMng::DealWithRecord(const ClientKey& key, TiXmlDocument* document, bool playback)
{
    const char* function = playback ? "DonePlaybackRecord" : "DoneDownloadRecord";
    std::string token = tarvelprotocol::GetRealPlayStartReqTokenDecode(document);
    std::string channel = tarvelprotocol::GetRealPlayStartReqChannelGuidDecode(document);
    std::string playGuid = tarvelprotocol::GetPlayBackReqPlayGuidDecode(document);
    if (!KnownToken(function, key, token) || channel.empty() || playGuid.empty())
        return -1;
    const TiXmlElement* request = tarvelprotocol::GetRequestElement(document);
    const TiXmlElement* param = Child(request, "PlaybackParam");
    if (param == nullptr)
        return -1;
    int error = -1;
    __tagQdPlayBackParam record = tarvelprotocol::GetPlayBackParamDecode(request, param, &error);
    if (error != 0 || record.startTime == 0 || record.stopTime == 0) {
        tarvelprotocol::ReleasePlaybackParam(&record);
        return -1;
    }
    qd::writeText(record.playGuid, playGuid);
    auto task = std::make_unique<TaskPlayBack>(m_network);
    void* user = ConnectionValue(key.ConnectionId());
    if (playback)
        task->SetPlayBack(key, channel.c_str(), token, &record, &funPlaybackCallBack, &funSdkMessageCallback,
                          &funConnectionStatusCallBack, &funPlaybackStatusCallBack, user);
    else
        task->SetDownload(key, channel.c_str(), token, &record, &funPlaybackCallBack, &funSdkMessageCallback,
                          &funConnectionStatusCallBack, user);
    tarvelprotocol::ReleasePlaybackParam(&record);
    return AddTask(key, std::move(task), function,
                   playback ? "Connid Is PlayBacking! error!" : "Connid Is Downloading! error!");
}

int OneToOneMng::DonePlaybackRecord(const ClientKey& key, TiXmlDocument* document)
{
    return DealWithRecord(key, document, true);
}

int OneToOneMng::DoneDownloadRecord(const ClientKey& key, TiXmlDocument* document)
{
    return DealWithRecord(key, document, false);
}

int OneToOneMng::DoneDownloadPicture(const ClientKey& key, TiXmlDocument* document)
{
    std::string token = tarvelprotocol::GetRealPlayStartReqTokenDecode(document);
    if (!KnownToken("DoneDownloadPicture", key, token))
        return -1;
    const TiXmlElement* request = tarvelprotocol::GetRequestElement(document);
    int count = -1;
    tarvelprotocol::GetIntValueAtt(request, "request", "Counter", &count);
    if (request == nullptr || count <= 0
        || static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(__tagQdRecordElementParam)) > kMaxItemBytes)
        return -1;
    std::vector<__tagQdRecordElementParam> items(static_cast<size_t>(count));
    for (auto& item : items)
        qd::zeroFill(item);
    const TiXmlElement* element = Child(request, "PictureItem");
    for (int i = 0; i < count && element != nullptr; ++i, element = element->NextSiblingElement("PictureItem"))
        items[static_cast<size_t>(i)] = tarvelprotocol::GetPictureParamDecode(element);
    auto task = std::make_unique<TaskPictureDownload>(m_network);
    task->SetPictureDownload(key, token, items.data(), count, &funQdSvrPictureDownloadCallback,
                             &funSdkMessageCallback, ConnectionValue(key.ConnectionId()));
    return AddTask(key, std::move(task), "DoneDownloadPicture", "Connid Is PictureDownloading! error!");
}

int OneToOneMng::DoneDownloadEMapPicture(const ClientKey& key, TiXmlDocument* document)
{
    std::string token = tarvelprotocol::GetRealPlayStartReqTokenDecode(document);
    if (!KnownToken("DoneDownloadEMapPicture", key, token))
        return -1;
    const TiXmlElement* request = tarvelprotocol::GetRequestElement(document);
    int count = -1;
    tarvelprotocol::GetIntValueAtt(request, "request", "Counter", &count);
    if (request == nullptr || count <= 0
        || static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(__tagQdEMapInfo)) > kMaxItemBytes)
        return -1;
    std::vector<__tagQdEMapInfo> maps(static_cast<size_t>(count));
    for (auto& map : maps)
        qd::zeroFill(map);
    const TiXmlElement* element = Child(request, "PictureItem");
    for (int i = 0; i < count && element != nullptr; ++i, element = element->NextSiblingElement("PictureItem")) {
        __tagQdRecordElementParam item = tarvelprotocol::GetPictureParamDecode(element);
        qd::writeText(maps[static_cast<size_t>(i)].mapGuid, qd::readText(item.mapId));
        qd::writeText(maps[static_cast<size_t>(i)].imagePath, qd::readText(item.picturePath));
    }
    auto task = std::make_unique<TaskEMapPictureDownload>(m_network);
    task->SetEMapPictureDownload(key, token, maps.data(), count, &funQdSvrEMapPictureDownloadCallback,
                                 &funSdkMessageCallback, ConnectionValue(key.ConnectionId()));
    return AddTask(key, std::move(task), "DoneDownloadEMapPicture", "Connid Is PictureDownloading! error!");
}

int OneToOneMng::DonePlaybackCtrl(__tagQdPlayBackCtrl* control, const std::string& channelGuid,
                                  const std::string& token, QdSvrPlaybackControlCallback callback, void* user)
{
    if (channelGuid.empty() || control == nullptr)
        return -1;
    std::string playGuid = qd::readText(control->playbackId);
    int result = -1;
    ThreadLib::ReadGuard guard(m_tasklock);
    for (auto& entry : m_tasks) {
        TaskInterface* task = entry.second;
        if (task->GetTaskType() != task_playback || task->GetChannelGuid() != channelGuid
            || task->GetToken() != token || task->GetPlayBackGuid() != playGuid)
            continue;
        if (control->code == qd::playback_ctrl::Position) {
            // A position subscription: the reports go through the position
            // callback under this request's handle.
            result = task->SetPlayBackPositionCallback(&OneToSomeMng::funQdSvrPlaybackPositionCallback, user);
            if (result >= 0 && callback != nullptr)
                callback(control, 0, user);
        } else {
            result = task->PlayBackCtrl(control, callback, user);
        }
    }
    return result;
}

int OneToOneMng::funRealPlayCallBack(__tagQdDataParam* data, void* user)
{
    if (user == nullptr)
        return -1;
    if (data == nullptr || data->length <= 0 || data->data == nullptr)
        return 0;
    // Dropped like a playback frame: a packet above the largest the client
    // reassembles would break its stream.
    if (data->length > kMaxFrame) {
        std::printf("funRealPlayCallBack DataSize[0] too long, len:%d\n", data->length);
        return 0;
    }
    static_cast<LiveGroup*>(user)->Deliver(*data);
    return 0;
}

int OneToOneMng::funPlaybackCallBack(__tagQdDataParam* data, void* user)
{
    if (user == nullptr)
        return -1;
    if (data == nullptr || data->length < 0)
        return 0;
    if (data->length > kMaxFrame) {
        std::printf("funPlaybackCallBack DataSize[0] too long, len:%d\n", data->length);
        return 0;
    }
    OneToOneMng* self = GetObject();
    if (self == nullptr)
        return 0;
    self->WaitTaskAnswered(ConnectionOf(user));
    std::vector<char> buffer(static_cast<size_t>(data->length) + 2048);
    int length = tarvelprotocol::GetVideoDataEncode(data->header, data->data, data->length, buffer.data(),
                                                    static_cast<int>(buffer.size()));
    if (length <= 0)
        return -1;
    if (self->m_network == nullptr)
        return 0;
    // A recorded stream goes at its client's pace: while the client is
    // behind, this device thread waits, and the device's connection for the
    // stream is read no further until the client has caught up.
    return self->m_network->SendPaced(ConnectionOf(user), buffer.data(), length);
}

int OneToOneMng::funPlaybackStatusCallBack(__tagQdEventInfo* event, int count, void* user)
{
    if (user == nullptr || event == nullptr || count < 1)
        return -1;
    Jw_Write_Log(600, "funPlaybackStatusCallBack", "funPlaybackStatusCallBack command:%d", event->type);
    OneToOneMng* self = GetObject();
    char answer[2048] = {};
    int length = tarvelprotocol::GetPlaybackRecordRespEncode(event->type, 1, answer, sizeof(answer));
    if (length < 1 || self == nullptr)
        return 0;
    return self->SendData(ConnectionOf(user), answer, length);
}

namespace {

// One picture packet per item: the item's picture at its offset and size.
template <typename Record, typename Encoder>
void SendPictures(OneToOneMng* self, int connid, Record* items, int count, Encoder encode)
{
    self->WaitTaskAnswered(connid);
    for (int i = 0; i < count; ++i) {
        const Record& item = items[i];
        const uint8_t* picture = nullptr;
        int size = 0;
        if constexpr (std::is_same_v<Record, __tagQdEMapInfo>) {
            picture = item.imageData;
            size = item.imageSize;
        } else {
            picture = item.PictureInfo.PictureData;
            size = item.PictureInfo.PictureSize;
        }
        // A negative size is no picture.
        if (size < 0 || size > OneToOneMng::kMaxFrame || (size > 0 && picture == nullptr))
            size = 0;
        std::vector<char> buffer(static_cast<size_t>(size) + 1024);
        int length = encode(count, i, &item, picture, size, buffer.data(), static_cast<int>(buffer.size()));
        if (length > 0)
            self->SendData(connid, buffer.data(), length);
    }
}

} // namespace

int OneToOneMng::funQdSvrPictureDownloadCallback(__tagQdRecordElementParam* items, int count, void* user)
{
    if (user == nullptr)
        return -1;
    OneToOneMng* self = GetObject();
    if (items == nullptr || count <= 0 || self == nullptr)
        return 0;
    SendPictures(self, ConnectionOf(user), items, count, tarvelprotocol::GetDownloadPictureDataEncode);
    Jw_Write_Log(600, "funQdSvrPictureDownloadCallback", "resp: DownloadPicture Success! connid:%d",
                 ConnectionOf(user));
    return 0;
}

int OneToOneMng::funQdSvrEMapPictureDownloadCallback(__tagQdEMapInfo* maps, int count, void* user)
{
    if (user == nullptr)
        return -1;
    OneToOneMng* self = GetObject();
    if (maps == nullptr || count <= 0 || self == nullptr)
        return 0;
    SendPictures(self, ConnectionOf(user), maps, count, tarvelprotocol::GetDownloadEMapPictureDataEncode);
    Jw_Write_Log(600, "funQdSvrEMapPictureDownloadCallback", "resp: DownloadPicture Success! connid:%d",
                 ConnectionOf(user));
    return 0;
}

int OneToOneMng::funSdkMessageCallback(const __tagQdMessageParam* message, void* user)
{
    if (OneToOneMng* self = GetObject())
        self->NotifyMessageCallback(message, ConnectionOf(user));
    return 0;
}

int OneToOneMng::funConnectionStatusCallBack(const __tagQdConnectionStatusParam* status, void* user)
{
    if (OneToOneMng* self = GetObject())
        self->NotifyConnectionStatusCallBack(status, ConnectionOf(user));
    return 0;
}

int OneToOneMng::NotifyMessageCallback(const __tagQdMessageParam* message, int connid)
{
    if (message == nullptr) {
        Jw_Write_Log(600, "NotifyMessageCallback", "OneToOneMng::NotifyMessageCallback msgParam Is NULL");
        return -1;
    }
    if (message->messageType == 9)
        Jw_Write_Log(600, "NotifyMessageCallback", "resp: StartRealplay Success! connid:%d, channelGuid:%s", connid,
                     qd::readText(message->channelGuid).c_str());
    char answer[4096] = {};
    int length = tarvelprotocol::GetRealPlayStartRespEncode(message->messageType, 1, answer, sizeof(answer));
    if (length > 0 && m_network != nullptr)
        SendData(connid, answer, length);
    if (TarvelServer* server = TarvelServer::GetObject())
        server->NotifyMessage(message, connid);
    return 0;
}

int OneToOneMng::NotifyConnectionStatusCallBack(const __tagQdConnectionStatusParam* status, int connid)
{
    if (TarvelServer* server = TarvelServer::GetObject())
        server->NotifyConnectionStatus(status, connid);
    return 0;
}

} // namespace netservice_tarvel
