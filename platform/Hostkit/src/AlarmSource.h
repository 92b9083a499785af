// The source of device alarms (300) and channel states (302): the alarm
// service, loaded by the host with the database settings and the
// configured devices. Its events reach the event callbacks through
// InjectEvent.
#pragma once

#include <Hostkit/HostkitSetup.h>

namespace hostkit {

class AlarmSource {
public:
    // 0 when it runs; -1 when no alarm service is available (then only
    // injected events are delivered).
    static int Start(const Settings& settings);
    static void Stop();
};

} // namespace hostkit
