// The alarm service a server host loads: a process-wide, reference-counted
// instance that watches devices and channels, stores their alarms in the
// configuration database and reports alarms (300) and channel status (302)
// through one callback.
//
// Calling order: GetInstence, ConnectDatabase, SetEventCallback, StartAlarm
// (as often as needed), StopAlarm or DelAlarm, DisConnectDatabase, and one
// ReleaseInstence per GetInstence; the last one tears the service down, and
// no callback runs once it has returned. The event handed to the callback
// belongs to the service and lives only during the call.
#pragma once

#include "ServiceObject.h"

#include <qd/QdRecords.h>

#include <memory>

namespace alarm_service {

class CQdAlarmService {
public:
    static CQdAlarmService* GetInstence();
    static void ReleaseInstence();

    int ConnectDatabase(const char* ip, int port, const char* user, const char* password, const char* database);
    void DisConnectDatabase();
    // A null callback switches delivery off; events then are freed
    // undelivered, while alarms are still stored.
    int SetEventCallback(QdAlarmEventCallback callback, void* user);
    int StartAlarm(__tagQdDeviceParam* devices, int deviceCount, __tagQdChannelParam* channels, int channelCount);
    int StopAlarm(__tagQdDeviceParam* devices, int deviceCount, __tagQdChannelParam* channels, int channelCount);
    int DelAlarm(__tagQdDeviceParam* devices, int deviceCount, __tagQdChannelParam* channels, int channelCount);

    static CQdAlarmService* m_Instence;

private:
    CQdAlarmService();
    ~CQdAlarmService();
    CQdAlarmService(const CQdAlarmService&) = delete;
    CQdAlarmService& operator=(const CQdAlarmService&) = delete;

    std::unique_ptr<CServiceObject> m_pServiceObject;
};

} // namespace alarm_service
