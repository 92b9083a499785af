#include "AlarmLink.h"

#include <ConfigStore.h>
#include <QdAlarmService.h>

#include <vector>

namespace serverhost {

namespace {

int ForwardEvents(__tagQdEventInfo* events, int count, int, void*)
{
    for (int i = 0; events != nullptr && i < count; ++i)
        hostkit::InjectEvent(events[i].type, events[i].data);
    return 0;
}

} // namespace

AlarmLink::~AlarmLink()
{
    Stop();
}

int AlarmLink::Start(const hostkit::Settings& settings)
{
    using alarm_service::CQdAlarmService;
    CQdAlarmService* service = CQdAlarmService::GetInstence();
    if (service == nullptr)
        return -1;
    m_service = service;
    if (service->ConnectDatabase(settings.host.c_str(), settings.port, settings.user.c_str(),
                                 settings.password.c_str(), settings.database.c_str())
        < 0) {
        Stop();
        return -1;
    }
    service->SetEventCallback(&ForwardEvents, nullptr);
    std::vector<__tagQdDeviceParam> devices;
    std::vector<__tagQdChannelParam> channels;
    sharedata::ConfigStore::devices(nullptr, devices);
    sharedata::ConfigStore::channels(nullptr, channels);
    if (!devices.empty())
        service->StartAlarm(devices.data(), static_cast<int>(devices.size()), channels.data(),
                            static_cast<int>(channels.size()));
    return 0;
}

void AlarmLink::Stop()
{
    if (m_service == nullptr)
        return;
    m_service->SetEventCallback(nullptr, nullptr);
    m_service = nullptr;
    // The release ends the service's threads before its database link; a
    // DisConnectDatabase first would end the link under its writer thread.
    // The link and the client SDK are the process's, shared with the server
    // SDK: the host stops this after the forwarding service stopped serving.
    alarm_service::CQdAlarmService::ReleaseInstence();
}

} // namespace serverhost
