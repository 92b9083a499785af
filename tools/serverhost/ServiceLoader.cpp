#include "ServiceLoader.h"

#include <dlfcn.h>

namespace serverhost {

// The library stays loaded to the end of the process: the client SDK layer
// and the plug-ins it pulls in keep process-wide state that an unload would
// turn into leaks.
ServiceLoader::~ServiceLoader()
{
    Stop();
    Cleanup();
}

bool ServiceLoader::Load(const std::string& path, std::string* error)
{
    m_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_library == nullptr) {
        const char* text = dlerror();
        *error = text != nullptr ? text : "cannot load the service";
        return false;
    }
    m_initialize = reinterpret_cast<int (*)(int)>(dlsym(m_library, "JwServiceInitialize"));
    m_start = reinterpret_cast<int (*)(int, const char*, int, int)>(dlsym(m_library, "JwStartService"));
    m_stop = reinterpret_cast<int (*)(int)>(dlsym(m_library, "JwStopService"));
    m_cleanup = reinterpret_cast<int (*)(int)>(dlsym(m_library, "JwServiceCleanup"));
    if (m_initialize == nullptr || m_start == nullptr || m_stop == nullptr || m_cleanup == nullptr) {
        *error = "the service lacks one of its four entry points";
        return false;
    }
    if (m_initialize(0) != 0) {
        *error = "the service did not initialise";
        return false;
    }
    m_initialized = true;
    return true;
}

int ServiceLoader::Start(const std::string& address, int port, int maxUsers)
{
    if (!m_initialized)
        return -1;
    m_started = true;
    return m_start(0, address.c_str(), port, maxUsers);
}

void ServiceLoader::Stop()
{
    if (!m_started)
        return;
    m_started = false;
    m_stop(0);
}

void ServiceLoader::Cleanup()
{
    if (!m_initialized)
        return;
    m_initialized = false;
    m_cleanup(0);
}

} // namespace serverhost
