// A first configuration for a fresh database: an administrator, the storage
// account the client's recording connection logs in with (a system account,
// which the server takes storage pushes from and nothing else), the simulated
// devices with their channels, the administrator's rights on them, and the
// views that show them.
#pragma once

#include "HostOptions.h"

#include <string>

namespace serverhost {

class Seeder {
public:
    // The account the client's storage connection logs in with.
    static constexpr const char* kStorageUser = "hhyxkyccyf";

    // Seeds only a database without users; true when it is usable after.
    // The administrator's password comes from WARDEX_ADMIN_PASSWORD, or is
    // generated into the options' password file (mode 0600); the storage
    // account's likewise from WARDEX_STORAGE_PASSWORD (14 lower-case
    // letters, as the client's setting holds it) or its own file. Neither is
    // ever printed or logged. *message says what was done. In a database
    // seeded before the storage account became a system account, it is
    // made one (no rights: its password file must not open an
    // administrator's login).
    static bool SeedIfEmpty(const HostOptions& options, std::string* message);
};

} // namespace serverhost
