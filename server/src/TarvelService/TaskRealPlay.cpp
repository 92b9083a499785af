#include "TaskRealPlay.h"

#include <Logsmith/Logsmith.h>
#include <TarvelProtocol/TarvelProtocol.h>
#include <qd/QdServerSDK.h>

namespace netservice_tarvel {

int TaskRealPlay::SetRealPlay(const ClientKey& key, const char* channelGuid, int streamType, const std::string& token,
                              QdSvrFrameCallback frame, QdSvrMessageCallback message,
                              QdSvrConnectionStatusCallback status, void* user)
{
    m_key = key;
    m_channelguid = channelGuid != nullptr ? channelGuid : "";
    m_streamtype = streamType;
    m_token = token;
    m_frame = frame;
    m_message = message;
    m_status = status;
    m_user = user;
    return 0;
}

int TaskRealPlay::StartTask()
{
    SetTaskType(task_realplay);
    return TaskInterface::StartTask();
}

int TaskRealPlay::StopTask()
{
    return TaskInterface::StopTask();
}

void TaskRealPlay::Register()
{
    m_id = QdSvrRegisterRealplay(m_channelguid.c_str(), m_streamtype, m_frame, m_user, m_status, m_message);
    if (m_id >= 0) {
        QdSvrStartRealplay(m_id);
        return;
    }
    if (m_id == -2) {
        Respond(tarvelprotocol::GetRealPlayStartRespEncode, 23);
        Jw_Write_Log(600, "DealWithRealPlay", "resp: StartRealplay Failed!(channel_disabled) connid:%d, channelGuid:%s",
                     m_key.ConnectionId(), m_channelguid.c_str());
        return;
    }
    Respond(tarvelprotocol::GetRealPlayStartRespEncode, 10);
    Jw_Write_Log(600, "DealWithRealPlay", "resp: StartRealplay Failed!(stream_failed) connid:%d, channelGuid:%s",
                 m_key.ConnectionId(), m_channelguid.c_str());
}

void TaskRealPlay::Unregister()
{
    Jw_Write_Log(600, "StopTask", "QdSvrUnRegisterRealplay1 id:%d", m_id);
    QdSvrUnRegisterRealplay(m_id);
    Jw_Write_Log(600, "StopTask", "QdSvrUnRegisterRealplay2 id:%d", m_id);
}

int TaskRealPlay::Ptz(const __tagQdPtzParam* ptz)
{
    ThreadLib::ReadGuard guard(m_tasklock);
    return m_id < 0 ? -1 : QdSvrPtzControl(m_id, ptz);
}

} // namespace netservice_tarvel
