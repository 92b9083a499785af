// One accepted media request of a connection: run once on the service
// pool, where it registers with the server SDK and answers the client, and
// stopped (its registration ended) when the connection closes. The fields
// every task kind has live here; each kind adds its registration.
#pragma once

#include "ClientKey.h"

#include <qd/QdAccessPlugin.h>
#include <qd/QdRecords.h>

#include <ThreadLib/Event.h>
#include <ThreadLib/ReadWriteMutex.h>
#include <ThreadLib/TaskObject.h>

#include <atomic>
#include <memory>
#include <string>

namespace netservice_tarvel {

class NetWorkAccess;

enum __enumTask {
    task_none = 0,
    task_realplay = 1,
    task_playback = 2,
    task_download = 3,
    task_picture_download = 4,
    task_emap_picture_download = 5,
};

class TaskInterface : public ThreadLib::TaskObject {
public:
    explicit TaskInterface(NetWorkAccess* network) : m_network(network) {}
    ~TaskInterface() override = default;

    // Hands the task to the pool; started whether the pool took it or not.
    virtual int StartTask();
    // Ends the registration (after a running one has finished).
    virtual int StopTask();
    bool TaskStatus() const { return m_started; }
    // Opened once the task's run has sent its answer (or it was stopped).
    std::shared_ptr<ThreadLib::Event> Answered() const { return m_answered; }

    virtual int Ptz(const __tagQdPtzParam*) { return 0; }
    virtual int SetPlayBack(const ClientKey&, const char*, const std::string&, const __tagQdPlayBackParam*,
                            QdSvrFrameCallback, QdSvrMessageCallback, QdSvrConnectionStatusCallback,
                            QdSvrPlaybackStatusCallback, void*)
    {
        return 0;
    }
    virtual int SetPlayBackPositionCallback(QdSvrPositionCallback, void*) { return 0; }
    virtual int PlayBackCtrl(__tagQdPlayBackCtrl*, QdSvrPlaybackControlCallback, void*) { return 0; }
    virtual int SetPictureDownload(const ClientKey&, const std::string&, const __tagQdRecordElementParam*, int,
                                   QdSvrPictureDownloadCallback, QdSvrMessageCallback, void*)
    {
        return 0;
    }
    virtual int SetEMapPictureDownload(const ClientKey&, const std::string&, const __tagQdEMapInfo*, int,
                                       QdSvrEMapPictureDownloadCallback, QdSvrMessageCallback, void*)
    {
        return 0;
    }
    virtual int SetDownload(const ClientKey&, const char*, const std::string&, const __tagQdPlayBackParam*,
                            QdSvrFrameCallback, QdSvrMessageCallback, QdSvrConnectionStatusCallback, void*)
    {
        return 0;
    }
    virtual int SetDownloadPositionCallback(QdSvrPositionCallback, void*) { return 0; }
    virtual std::string GetChannelGuid() const { return {}; }
    virtual std::string GetToken() const { return {}; }
    virtual std::string GetPlayBackGuid() const { return {}; }

    __enumTask GetTaskType() const { return m_type; }
    void SetTaskType(__enumTask type) { m_type = type; }

    void OnTaskRuning() override;

protected:
    // The kind's server SDK registration, under the task lock; keeps m_id.
    virtual void Register() = 0;
    // The kind's release of m_id, under the task lock.
    virtual void Unregister() = 0;
    virtual const char* PoolRefusal() const = 0;
    // Sends one answer encoded with the request's sequence number, then
    // lets the connection's frames go.
    void Respond(int (*encode)(int, unsigned int, char*, int), int result);

    ClientKey m_key;
    std::string m_token;
    void* m_user = nullptr;
    int m_id = -1;
    bool m_finish = false;
    ThreadLib::ReadWriteMutex m_tasklock;
    NetWorkAccess* m_network;

private:
    const std::shared_ptr<ThreadLib::Event> m_answered = std::make_shared<ThreadLib::Event>();
    std::atomic<__enumTask> m_type{task_none};
    std::atomic<bool> m_started{false};
};

} // namespace netservice_tarvel
