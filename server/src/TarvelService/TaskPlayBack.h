// The playback or the record download of one connection, with its own copy
// of the playback parameters and their record elements.
#pragma once

#include "TaskInterface.h"

#include <vector>

namespace netservice_tarvel {

// One class for two kinds of request, told apart by m_playback. Setup holds the checks and copies
// both setters share, and each setter then adds its kind and task type. The request fields are
// written before StartTask and only read afterwards, whereas m_id changes under the task lock.
class TaskPlayBack : public TaskInterface {
public:
    explicit TaskPlayBack(NetWorkAccess* network);

    int StartTask() override;
    int StopTask() override;
    int SetPlayBack(const ClientKey& key, const char* channelGuid, const std::string& token,
                    const __tagQdPlayBackParam* playback, QdSvrFrameCallback frame, QdSvrMessageCallback message,
                    QdSvrConnectionStatusCallback status, QdSvrPlaybackStatusCallback playbackStatus,
                    void* user) override;
    int SetDownload(const ClientKey& key, const char* channelGuid, const std::string& token,
                    const __tagQdPlayBackParam* download, QdSvrFrameCallback frame, QdSvrMessageCallback message,
                    QdSvrConnectionStatusCallback status, void* user) override;
    int SetPlayBackPositionCallback(QdSvrPositionCallback callback, void* user) override;
    int SetDownloadPositionCallback(QdSvrPositionCallback callback, void* user) override;
    int PlayBackCtrl(__tagQdPlayBackCtrl* control, QdSvrPlaybackControlCallback callback, void* user) override;
    std::string GetChannelGuid() const override { return m_channelguid; }
    std::string GetToken() const override { return m_token; }
    std::string GetPlayBackGuid() const override { return m_playguid; }

private:
    // Returns -1 and changes nothing on a null channel or parameter, or when a channel is already
    // stored. The function name passed in serves only the log lines.
    int Setup(const char* function, const ClientKey& key, const char* channelGuid, const std::string& token,
              const __tagQdPlayBackParam* playback, QdSvrFrameCallback frame, QdSvrMessageCallback message,
              QdSvrConnectionStatusCallback status, void* user);
    void Register() override;
    void Unregister() override;
    const char* PoolRefusal() const override { return "ThreadPool Run TaskPlayBack Failed!"; }

    std::string m_channelguid;
    std::string m_playguid;
    // Its elements pointer refers to the storage of m_elements, not to the caller's array.
    __tagQdPlayBackParam m_param;
    // Must not grow or be reassigned after Setup, since that could move the storage and leave
    // m_param.elements dangling.
    std::vector<__tagQdRecordElementParam> m_elements;
    QdSvrFrameCallback m_frame = nullptr;
    QdSvrMessageCallback m_message = nullptr;
    QdSvrConnectionStatusCallback m_status = nullptr;
    QdSvrPlaybackStatusCallback m_playbackstatus = nullptr;
    // Chooses the matching register and unregister calls, so it must not change while an id is
    // held.
    bool m_playback = true;
};

} // namespace netservice_tarvel
