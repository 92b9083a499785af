/*
 * Holds the single service instance behind a mutex and a reference count, and passes the host's
 * calls on to the CServiceObject that the instance owns. The count and the pointer change only
 * under the same lock, so creation and teardown cannot overlap. The forwarding methods take no
 * lock here and return the service object's result unchanged; a caller must hold a reference while
 * it uses them.
 */
#include "QdAlarmService.h"

#include <ThreadLib/ThreadMutex.h>

namespace alarm_service {

CQdAlarmService* CQdAlarmService::m_Instence = nullptr;

namespace {

ThreadLib::ThreadMutex g_InstenceMutex;
int g_InstanceReference = 0;

} // namespace

CQdAlarmService* CQdAlarmService::GetInstence()
{
    ThreadLib::MutexGuard lock(g_InstenceMutex);
    if (m_Instence == nullptr)
        m_Instence = new CQdAlarmService();
    // Counted on every call, not only on creation: after two calls, one release leaves the count
    // at 1 and the instance alive.
    ++g_InstanceReference;
    return m_Instence;
}

// A release without a matching GetInstence leaves the count at 0, so a
// later GetInstence never sees a deleted instance.
void CQdAlarmService::ReleaseInstence()
{
    ThreadLib::MutexGuard lock(g_InstenceMutex);
    if (g_InstanceReference > 0)
        --g_InstanceReference;
    if (g_InstanceReference == 0 && m_Instence != nullptr) {
        // Deleted with the lock still held, so a GetInstence on another thread waits for the
        // teardown to end and then builds a new instance.
        delete m_Instence;
        m_Instence = nullptr;
    }
}

CQdAlarmService::CQdAlarmService() : m_pServiceObject(std::make_unique<CServiceObject>())
{
    // Runs after the initialiser list, so the service object already exists at this point.
    CServiceObject::InitService();
}

CQdAlarmService::~CQdAlarmService()
{
    m_pServiceObject.reset();
}

int CQdAlarmService::ConnectDatabase(const char* ip, int port, const char* user, const char* password,
                                     const char* database)
{
    return m_pServiceObject->ConnectDatabase(ip, port, user, password, database);
}

void CQdAlarmService::DisConnectDatabase()
{
    m_pServiceObject->DisConnectDatabase();
}

int CQdAlarmService::SetEventCallback(QdAlarmEventCallback callback, void* user)
{
    return m_pServiceObject->SetEventCallback(callback, user);
}

int CQdAlarmService::StartAlarm(__tagQdDeviceParam* devices, int deviceCount, __tagQdChannelParam* channels,
                                int channelCount)
{
    return m_pServiceObject->StartAlarm(devices, deviceCount, channels, channelCount);
}

int CQdAlarmService::StopAlarm(__tagQdDeviceParam* devices, int deviceCount, __tagQdChannelParam* channels,
                               int channelCount)
{
    return m_pServiceObject->StopAlarm(devices, deviceCount, channels, channelCount);
}

int CQdAlarmService::DelAlarm(__tagQdDeviceParam* devices, int deviceCount, __tagQdChannelParam* channels,
                              int channelCount)
{
    return m_pServiceObject->DelAlarm(devices, deviceCount, channels, channelCount);
}

} // namespace alarm_service
