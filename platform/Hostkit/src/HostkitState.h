// What the server SDK's calls share: the settings of the last Configure and
// whether the configuration database is connected.
#pragma once

#include <Hostkit/HostkitSetup.h>

namespace hostkit {

class HostkitState {
public:
    static Settings Current();
    static void Set(const Settings& settings);
    static bool DatabaseReady();
    static void SetDatabaseReady(bool ready);
};

} // namespace hostkit
