// The alarm service as the server host runs it: connected to the
// configuration database, watching every configured device and channel,
// and handing its alarms (300) and channel states (302) to the server SDK,
// which pushes them to the subscribed clients.
#pragma once

#include <Hostkit/HostkitSetup.h>

namespace alarm_service {
class CQdAlarmService;
}

namespace serverhost {

class AlarmLink {
public:
    AlarmLink() = default;
    ~AlarmLink();
    AlarmLink(const AlarmLink&) = delete;
    AlarmLink& operator=(const AlarmLink&) = delete;

    // 0 when the service runs; the database must be reachable.
    int Start(const hostkit::Settings& settings);
    // Stops delivery and releases the service (once). The database link and
    // the client SDK go with it: call it once no request is served.
    void Stop();

private:
    alarm_service::CQdAlarmService* m_service = nullptr;
};

} // namespace serverhost
