/*
 * Routes the status, start and stop calls to the matching member of one process-wide
 * ServiceManager or, where that member is empty, to a ServerService for the client's folder. Each
 * member is tested on its own, so a manager may replace one call and leave the others. The log
 * functions are independent of this.
 */
#include "ServiceControl.h"

#include "ServerService.h"

#include <cstdio>
#include <ctime>
#include <utility>

namespace {

ServiceManager& manager()
{
    static ServiceManager installed;
    return installed;
}

// Built anew for each call: nothing is remembered between calls, and the state is read from the
// host's pid file.
ServerService service()
{
    return ServerService(ServerService::clientFolder());
}

} // namespace

int CheckServiceStatus(const char* name)
{
    if (manager().status)
        return manager().status(name);
    return service().status();
}

int StartSevice(const char* name)
{
    if (manager().start)
        return manager().start(name);
    return service().start() ? 1 : 0;
}

int StopSevice(const char* name)
{
    if (manager().stop)
        return manager().stop(name);
    return service().stop() ? 1 : 0;
}

int AddService(const char*, const char*)
{
    return 1;
}

int RemoveService(const char*)
{
    return 1;
}

int get_local_time(char* buffer)
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return std::snprintf(buffer, 22, "<%04d-%02d-%02d %02d:%02d:%02d>", local.tm_year + 1900, local.tm_mon + 1,
                         local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

void write_log_file(const char* path, const char* text)
{
    std::FILE* file = std::fopen(path, "at+");
    if (file == nullptr)
        return;
    char stamp[32] = {};
    get_local_time(stamp);
    std::fputs(stamp, file);
    std::fputs(text, file);
    std::fclose(file);
}

void setServiceManager(ServiceManager manager)
{
    ::manager() = std::move(manager);
}
