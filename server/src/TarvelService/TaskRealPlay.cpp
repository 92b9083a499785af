/*
 * Connects one viewer to a shared live group in place of a registration of its own. Register joins
 * the group on the pool, and Unregister leaves it when the task stops. Ptz commands go through the
 * group and return -1 while there is none.
 */
#include "TaskRealPlay.h"

#include "LiveGroup.h"
#include "LiveGroups.h"

#include <Logsmith/Logsmith.h>
#include <TarvelProtocol/TarvelProtocol.h>

namespace netservice_tarvel {

int TaskRealPlay::SetRealPlay(const ClientKey& key, const char* channelGuid, int streamType, const std::string& token)
{
    m_key = key;
    m_channelguid = channelGuid != nullptr ? channelGuid : "";
    m_streamtype = streamType;
    m_token = token;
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
    int result = -1;
    if (m_groups != nullptr)
        m_group = m_groups->Join(m_channelguid, m_streamtype, m_key.ConnectionId(), &result);
    // The group's registration: the stop leaves the group.
    if (m_group) {
        // StopTask calls Unregister only for an id of 0 or above, so this value decides whether
        // the group is left; Leave itself goes by group and connection.
        m_id = result;
        return;
    }
    if (result == -2) {
        Respond(tarvelprotocol::GetRealPlayStartRespEncode, 23);
        Jw_Write_Log(600, "DealWithRealPlay", "resp: StartRealplay Failed!(channel_disabled) connid:%d, channelGuid:%s",
                     m_key.ConnectionId(), m_channelguid.c_str());
        return;
    }
    // Also reached without m_groups, because result then keeps its initial -1.
    Respond(tarvelprotocol::GetRealPlayStartRespEncode, 10);
    Jw_Write_Log(600, "DealWithRealPlay", "resp: StartRealplay Failed!(stream_failed) connid:%d, channelGuid:%s",
                 m_key.ConnectionId(), m_channelguid.c_str());
}

void TaskRealPlay::Unregister()
{
    if (m_groups != nullptr)
        m_groups->Leave(m_group, m_key.ConnectionId());
    m_group.reset();
}

int TaskRealPlay::Ptz(const __tagQdPtzParam* ptz)
{
    // Keeps m_group from being reset by a concurrent stop during the call.
    ThreadLib::ReadGuard guard(m_tasklock);
    return m_group ? m_group->Ptz(ptz) : -1;
}

} // namespace netservice_tarvel
