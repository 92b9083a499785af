// The client SDK's events: online and offline become status events for the
// host; alarm reports are paired per channel into a begin and an end under
// one alarm GUID and queued for the database and for the host.
#include "ServiceObject.h"

#include "ServiceClock.h"

#include <Logsmith/Logsmith.h>
#include <qd/QdEvents.h>
#include <sharedata/CSystemInfo.h>

#include <cstring>

namespace alarm_service {

int CServiceObject::SdkEventCallback(__tagQdEventInfo* event, int, int, void* user)
{
    Jw_Write_Log(600, "SdkEventCallback", "****************Alarm Service SdkEventCallback*********************\n");
    if (event == nullptr || user == nullptr)
        return 0;
    const auto* userData = static_cast<const _QD_USER_DATA_*>(user);
    CServiceObject* service = userData->service;
    if (service == nullptr)
        return 0;
    const std::string deviceGuid = qd::readText(userData->device_guid);
    switch (event->type) {
    case qd::plugin_event::DeviceOnline:
        service->PushbackOnlineStatus(deviceGuid, 1);
        break;
    case qd::plugin_event::DeviceOffline:
        service->PushbackOnlineStatus(deviceGuid, 0);
        break;
    case qd::plugin_event::Alarm:
        if (event->data != nullptr) {
            // The SDK's record stays the SDK's: the GUID goes into a copy.
            __tagQdAlarmData alarm;
            std::memcpy(&alarm, event->data, sizeof(alarm));
            service->PairAlarm(alarm);
        }
        break;
    default:
        break;
    }
    return 0;
}

// Pairs by the begin flag. A begin while the channel has an alarm open
// closes that one first; an end with none open is dropped.
void CServiceObject::PairAlarm(__tagQdAlarmData& alarm)
{
    const std::string channel = qd::readText(alarm.channelGuid);
    std::vector<__tagQdAlarmData> out;
    {
        ThreadLib::MutexGuard lock(m_mutexAlarm);
        auto open = m_mapAlarm.find(channel);
        if (alarm.state != 0) {
            if (open != m_mapAlarm.end()) {
                __tagQdAlarmData closing = *open->second;
                closing.state = 0;
                ServiceTimeText(closing.endTime, sizeof(closing.endTime));
                out.push_back(closing);
            }
            std::memset(alarm.alarmGuid, 0, sizeof(alarm.alarmGuid));
            CSystemInfo::GetGuid(alarm.alarmGuid, sizeof(alarm.alarmGuid));
            m_mapAlarm[channel] = std::make_unique<__tagQdAlarmData>(alarm);
            out.push_back(alarm);
        } else if (open != m_mapAlarm.end()) {
            std::memcpy(alarm.alarmGuid, open->second->alarmGuid, sizeof(alarm.alarmGuid));
            std::memcpy(alarm.beginTime, open->second->beginTime, sizeof(alarm.beginTime));
            m_mapAlarm.erase(open);
            out.push_back(alarm);
        }
    }
    if (out.empty()) {
        Jw_Write_Log(300, "SdkEventCallback", "alarm end of channel %s without an open alarm; dropped", channel.c_str());
        return;
    }
    for (const __tagQdAlarmData& event : out)
        QueueAlarm(event);
}

void CServiceObject::QueueAlarm(const __tagQdAlarmData& alarm)
{
    {
        ThreadLib::MutexGuard lock(m_mutexCallback);
        m_queCallback.push_back(QueuedEvent::Alarm(alarm));
    }
    ThreadLib::MutexGuard lock(m_mutexDataBase);
    m_queDataBase.push_back(QueuedEvent::Alarm(alarm));
}

// The device protocol ends an alarm silently when its subscription goes, so
// an alarm open when the device goes offline is closed here, once.
void CServiceObject::CloseOpenAlarms(const std::string& deviceGuid)
{
    std::vector<__tagQdAlarmData> closing;
    {
        ThreadLib::MutexGuard lock(m_mutexAlarm);
        for (auto it = m_mapAlarm.begin(); it != m_mapAlarm.end();) {
            if (qd::readText(it->second->deviceGuid) != deviceGuid) {
                ++it;
                continue;
            }
            closing.push_back(*it->second);
            it = m_mapAlarm.erase(it);
        }
    }
    for (__tagQdAlarmData& alarm : closing) {
        alarm.state = 0;
        ServiceTimeText(alarm.endTime, sizeof(alarm.endTime));
        QueueAlarm(alarm);
    }
}

int CServiceObject::PushbackOnlineStatus(const std::string& deviceGuid, int online)
{
    if (online == 0)
        CloseOpenAlarms(deviceGuid);
    __tagQdOnlineStatus status;
    qd::zeroFill(status);
    qd::writeText(status.device_guid, deviceGuid);
    status.status = online != 0 ? qd::alarm_service_event::StatusOnline : qd::alarm_service_event::StatusOffline;
    ThreadLib::MutexGuard lock(m_mutexCallback);
    m_queCallback.push_back(QueuedEvent::Status(status));
    return 0;
}

// Closes the channel's open alarm through the database queue, behind its
// begin: the kept begin as an end when there is one, else the end that
// carries only the channel GUID. The kept begin is dropped, so the channel's
// next alarm starts afresh.
int CServiceObject::DelChannelEventInfo(const std::string& channelGuid)
{
    __tagQdAlarmData alarm;
    qd::zeroFill(alarm);
    {
        ThreadLib::MutexGuard lock(m_mutexAlarm);
        auto open = m_mapAlarm.find(channelGuid);
        if (open != m_mapAlarm.end()) {
            alarm = *open->second;
            m_mapAlarm.erase(open);
        }
    }
    alarm.state = 0;
    qd::writeText(alarm.channelGuid, channelGuid);
    ServiceTimeText(alarm.endTime, sizeof(alarm.endTime));
    ThreadLib::MutexGuard lock(m_mutexDataBase);
    m_queDataBase.push_back(QueuedEvent::Alarm(alarm));
    return 0;
}

int CServiceObject::SdkMessageCallback(const __tagQdMessageParam*, void*)
{
    return 0;
}

} // namespace alarm_service
