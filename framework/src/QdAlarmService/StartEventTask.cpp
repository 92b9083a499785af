/*
 * Connects one device in the background, working on its own copy of the record. OnTaskRuning drops
 * any old connection and retries until StartEvent succeeds or a finish is requested. OnTaskFinish
 * then offers the new connection to the service, or ends it if the task was cancelled or the
 * record refuses it.
 */
#include "StartEventTask.h"

#include "ServiceClock.h"
#include "ServiceObject.h"

#include <Logsmith/Logsmith.h>

namespace alarm_service {

namespace {

constexpr int kRetrySeconds = 15;

} // namespace

CStartEventTask::CStartEventTask(CServiceObject* service)
    : m_pService(service), m_pDeviceInfo(std::make_unique<_devic_connect_info>())
{
    m_pDeviceInfo->device_param = std::make_unique<__tagQdDeviceParam>();
    qd::zeroFill(*m_pDeviceInfo->device_param);
}

CStartEventTask::~CStartEventTask() = default;

void CStartEventTask::SetDeviceConnectInfo(const _devic_connect_info* record)
{
    *m_pDeviceInfo->device_param = *record->device_param;
    m_pDeviceInfo->connect_handle = record->connect_handle;
    m_pDeviceInfo->event_handle = record->event_handle;
    // Backdated so that the first attempt need not wait a full interval. Set at 100, the value is
    // 85; the strict comparison passes at 101, and after a failure at 101 the next attempt comes
    // at 117.
    m_pDeviceInfo->last_connect_time = ServiceSeconds() - kRetrySeconds;
}

void CStartEventTask::OnTaskRuning()
{
    const std::string guid = DeviceGuid();
    while (!m_bFinish.load()) {
        if (m_pDeviceInfo->connect_handle != -1) {
            Jw_Write_Log(600, "OnTaskRuning", "******OnTaskRuning StopEvent:%s******\n", guid.c_str());
            m_pService->StopEvent(m_pDeviceInfo.get());
            m_pDeviceInfo->last_connect_time = ServiceSeconds();
            // The old connection is gone: whatever it showed, the device is
            // offline until this task connects it again.
            m_pService->PushbackOnlineStatus(guid, 0);
        }
        if (ServiceSeconds() - m_pDeviceInfo->last_connect_time > kRetrySeconds) {
            if (m_pService->StartEvent(m_pDeviceInfo.get()) == 0)
                return;
            m_pService->PushbackOnlineStatus(guid, 0);
            m_pDeviceInfo->last_connect_time = ServiceSeconds();
        }
        ServiceSleep(10);
    }
}

void CStartEventTask::OnTaskFinish()
{
    const bool connected = m_pDeviceInfo->connect_handle != -1;
    if (m_bCancel.load() || !connected) {
        // Asked to finish as it connected: the session it opened is its own
        // and would otherwise stay open.
        if (connected)
            m_pService->StopEvent(m_pDeviceInfo.get());
        return;
    }
    // Online is reported only after the watched record has taken the handles; a refused connection
    // is closed here because no one else holds it.
    if (!m_pService->RecordConnected(m_pDeviceInfo.get())) {
        m_pService->StopEvent(m_pDeviceInfo.get());
        return;
    }
    m_pService->PushbackOnlineStatus(DeviceGuid(), 1);
}

void CStartEventTask::SetTaskFinish(bool finish)
{
    // Set whatever finish is, and first, so a task that sees m_bFinish true also sees the cancel.
    m_bCancel.store(true);
    m_bFinish.store(finish);
}

} // namespace alarm_service
