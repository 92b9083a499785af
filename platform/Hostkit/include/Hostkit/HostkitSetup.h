// Set-up of the server SDK, called by its host before QdSvrInitialize: the
// configuration database it answers from, how it reports, and where e-map
// pictures are kept. Also the hooks a host or a test uses to push events.
#pragma once

#include <qd/QdRecords.h>

#include <cstddef>
#include <string>

namespace hostkit {

struct Settings {
    // Without a database every configuration request fails and logins are
    // refused.
    bool useDatabase = false;
    std::string host = "127.0.0.1";
    int port = 0;
    std::string user;
    std::string password;
    std::string database;
    // true: management reports come inside the registration call; false:
    // on the server SDK's own reporting thread.
    bool reportInline = false;
    // Folder of the uploaded e-map pictures (one file per map GUID).
    std::string pictureFolder = ".";
};

// 0; takes effect at the next QdSvrInitialize.
int Configure(const Settings& settings);

// Hands one event to every started event callback, on the caller's thread
// (the alarm service's alarms and channel states, or a test's).
void InjectEvent(int type, void* data);

// Registrations not yet released (management and media).
size_t OpenRegistrations();

} // namespace hostkit
