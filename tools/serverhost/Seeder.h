// A first configuration for a fresh database: an administrator, the
// simulated device with its channel, the administrator's rights on it, and
// one view that shows it.
#pragma once

#include "HostOptions.h"

#include <string>

namespace serverhost {

class Seeder {
public:
    // Seeds only a database without users; true when it is usable after.
    // The administrator's password comes from WARDEX_ADMIN_PASSWORD, or is
    // generated into the options' password file (mode 0600); it is never
    // printed or logged. *message says what was done.
    static bool SeedIfEmpty(const HostOptions& options, std::string* message);
};

} // namespace serverhost
