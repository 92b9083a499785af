/*
 * Serves both playback and record download, with m_playback choosing the SDK calls, the answer
 * encoder and the log texts. SetPlayBack or SetDownload copies the request through Setup,
 * StartTask queues the task, and Register runs on the pool and stores m_id. Position and control
 * calls work only between that registration and StopTask, and only for the matching kind;
 * otherwise they return -1.
 */
#include "TaskPlayBack.h"

#include <Logsmith/Logsmith.h>
#include <TarvelProtocol/TarvelProtocol.h>
#include <qd/QdBase.h>
#include <qd/QdServerSDK.h>

namespace netservice_tarvel {

TaskPlayBack::TaskPlayBack(NetWorkAccess* network) : TaskInterface(network)
{
    // The parameter struct has no initializer of its own, so it is cleared here and holds no stray
    // pointer before Setup.
    qd::zeroFill(m_param);
}

int TaskPlayBack::Setup(const char* function, const ClientKey& key, const char* channelGuid, const std::string& token,
                        const __tagQdPlayBackParam* playback, QdSvrFrameCallback frame, QdSvrMessageCallback message,
                        QdSvrConnectionStatusCallback status, void* user)
{
    if (channelGuid == nullptr || playback == nullptr) {
        Jw_Write_Log(600, function, "%s Input Parameter Error!", function);
        return -1;
    }
    // A stored channel marks the task as taken, and StopTask doesn't clear it, so one object
    // serves one request. The refusal comes before any field changes, which leaves the first
    // request intact.
    if (!m_channelguid.empty()) {
        Jw_Write_Log(600, function, "%s RealPlay Has Been Playing!", function);
        return -1;
    }
    m_key = key;
    m_channelguid = channelGuid;
    m_token = token;
    m_frame = frame;
    m_message = message;
    m_status = status;
    m_user = user;
    m_playguid = qd::readText(playback->playGuid);
    m_param = *playback;
    m_elements.clear();
    if (playback->elements != nullptr && playback->elementCount > 0)
        m_elements.assign(playback->elements, playback->elements + playback->elementCount);
    // The struct copy above still points at the caller's elements, so pointer and count are
    // redirected to the task's own vector. A null pointer with a count of 3, for example, ends up
    // as null and 0, never as a count without data.
    m_param.elements = m_elements.empty() ? nullptr : m_elements.data();
    m_param.elementCount = static_cast<int32_t>(m_elements.size());
    return 0;
}

int TaskPlayBack::SetPlayBack(const ClientKey& key, const char* channelGuid, const std::string& token,
                              const __tagQdPlayBackParam* playback, QdSvrFrameCallback frame,
                              QdSvrMessageCallback message, QdSvrConnectionStatusCallback status,
                              QdSvrPlaybackStatusCallback playbackStatus, void* user)
{
    if (Setup("SetPlayBack", key, channelGuid, token, playback, frame, message, status, user) < 0)
        return -1;
    m_playbackstatus = playbackStatus;
    m_playback = true;
    // Set here and not in StartTask as the other kinds do, because only the setter knows which of
    // the two kinds this is.
    SetTaskType(task_playback);
    return 0;
}

int TaskPlayBack::SetDownload(const ClientKey& key, const char* channelGuid, const std::string& token,
                              const __tagQdPlayBackParam* download, QdSvrFrameCallback frame,
                              QdSvrMessageCallback message, QdSvrConnectionStatusCallback status, void* user)
{
    if (Setup("SetDownload", key, channelGuid, token, download, frame, message, status, user) < 0)
        return -1;
    m_playback = false;
    SetTaskType(task_download);
    return 0;
}

int TaskPlayBack::StartTask()
{
    return TaskInterface::StartTask();
}

int TaskPlayBack::StopTask()
{
    return TaskInterface::StopTask();
}

void TaskPlayBack::Register()
{
    const char* function = m_playback ? "DealWithPlayBack" : "DealWithDownload";
    const char* request = m_playback ? "PlaybackRecord" : "DownloadRecord";
    auto respond = m_playback ? tarvelprotocol::GetPlaybackRecordRespEncode : tarvelprotocol::GetDownloadRecordRespEncode;
    m_id = m_playback ? QdSvrRegisterPlayback(m_channelguid.c_str(), &m_param, m_frame, m_user, m_status, m_message)
                      : QdSvrRegisterDownload(m_channelguid.c_str(), &m_param, m_frame, m_user, m_status, m_message);
    // Maps the SDK's id to the answer code: id 0 or above gives 9, -2 gives 23, -4 gives 12, and
    // any other negative such as -1 gives 10. The log text below tests the same values and has to
    // change along with it.
    int result = m_id >= 0 ? 9 : m_id == -2 ? 23 : m_id == -4 ? 12 : 10;
    const char* outcome = m_id >= 0 ? "Success" : m_id == -2 ? "Failed(channel_disabled)"
                        : m_id == -4                          ? "Failed(no_data)"
                                                              : "Failed";
    Respond(respond, result);
    // Needs a valid id and applies to playback only; it comes after Respond, so the client's
    // answer is sent before this callback is set.
    if (m_id >= 0 && m_playback)
        QdSvrSetPlaybackStatusCallback(m_id, m_playbackstatus, m_user);
    Jw_Write_Log(600, function, "resp: %s %s! connid:%d", request, outcome, m_key.ConnectionId());
}

void TaskPlayBack::Unregister()
{
    if (m_playback)
        QdSvrUnRegisterPlayback(m_id);
    else
        QdSvrUnRegisterDownload(m_id);
}

int TaskPlayBack::SetPlayBackPositionCallback(QdSvrPositionCallback callback, void* user)
{
    // The read lock keeps StopTask from releasing m_id during the SDK call, while several such
    // calls may run side by side.
    ThreadLib::ReadGuard guard(m_tasklock);
    return m_playback && m_id >= 0 ? QdSvrSetPlaybackPositionCallback(m_id, callback, user) : -1;
}

int TaskPlayBack::SetDownloadPositionCallback(QdSvrPositionCallback callback, void* user)
{
    ThreadLib::ReadGuard guard(m_tasklock);
    return !m_playback && m_id >= 0 ? QdSvrSetDownloadPositionCallback(m_id, callback, user) : -1;
}

int TaskPlayBack::PlayBackCtrl(__tagQdPlayBackCtrl* control, QdSvrPlaybackControlCallback callback, void* user)
{
    ThreadLib::ReadGuard guard(m_tasklock);
    return m_playback && m_id >= 0 ? QdSvrPlaybackControl(m_id, control, callback, user) : -1;
}

} // namespace netservice_tarvel
