// A connection task: connects one device on a worker of the pool, retrying
// every 16 seconds until it succeeds or is asked to finish.
#pragma once

#include "WatchRecords.h"

#include <ThreadLib/TaskObject.h>

#include <atomic>
#include <memory>
#include <string>

namespace alarm_service {

class CServiceObject;

class CStartEventTask : public ThreadLib::TaskObject {
public:
    explicit CStartEventTask(CServiceObject* service);
    ~CStartEventTask() override;

    // Takes the record's parameters and handles; the first attempt waits
    // until the seconds clock has moved on.
    void SetDeviceConnectInfo(const _devic_connect_info* record);
    void OnTaskRuning() override;
    void OnTaskFinish() override;
    void SetTaskFinish(bool finish);

    std::string DeviceGuid() const { return DeviceGuidOf(*m_pDeviceInfo->device_param); }

private:
    CServiceObject* m_pService;
    std::unique_ptr<_devic_connect_info> m_pDeviceInfo;
    std::atomic<bool> m_bFinish{false};
    std::atomic<bool> m_bCancel{false};
};

} // namespace alarm_service
