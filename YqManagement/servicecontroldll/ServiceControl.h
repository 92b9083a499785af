// Control of the server service that runs beside the client: the plain C
// functions the client's pages call by name. Every call concerns the server
// host in the client's folder, whatever name is passed, and blocks the
// calling thread until it is done.
#pragma once

#include "YqManagementGlobal.h"

#include <functional>

extern "C" {

// 3 running, 4 stopped, 1 no server host in the client's folder, 0 when it
// cannot tell. Callers start the service only on 4.
YQMANAGEMENT_EXPORT int CheckServiceStatus(const char* name);
// 1 once the service runs (also when it ran already), 0 on failure.
YQMANAGEMENT_EXPORT int StartSevice(const char* name);
// 1 once the service has stopped (also when it was not running), 0 on
// failure.
YQMANAGEMENT_EXPORT int StopSevice(const char* name);
// 1; there is nothing to register.
YQMANAGEMENT_EXPORT int AddService(const char* name, const char* program);
YQMANAGEMENT_EXPORT int RemoveService(const char* name);
// "<YYYY-MM-DD hh:mm:ss>" of the local time into buffer (at least 22 bytes);
// the number of characters, 21.
YQMANAGEMENT_EXPORT int get_local_time(char* buffer);
// Appends the time stamp and the text, nothing else, to the file.
YQMANAGEMENT_EXPORT void write_log_file(const char* path, const char* text);

} // extern "C"

// The system's service manager as the three service calls above reach it:
// each member answers for its call, with the call's name and results; an
// empty member leaves that call to the server host in the client's folder.
struct ServiceManager {
    std::function<int(const char*)> status;
    std::function<int(const char*)> start;
    std::function<int(const char*)> stop;
};

// Puts a service manager in place of the system's; an empty one restores it.
YQMANAGEMENT_EXPORT void setServiceManager(ServiceManager manager);
