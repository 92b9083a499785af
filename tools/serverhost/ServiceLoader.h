// The forwarding service loaded by name and driven through its four
// exports only, in their order.
#pragma once

#include <string>

namespace serverhost {

class ServiceLoader {
public:
    ServiceLoader() = default;
    ~ServiceLoader();
    ServiceLoader(const ServiceLoader&) = delete;
    ServiceLoader& operator=(const ServiceLoader&) = delete;

    // Loads the library and initialises the service; false with a message.
    bool Load(const std::string& path, std::string* error);
    int Start(const std::string& address, int port, int maxUsers);
    // Stops serving (connections closed); Cleanup then ends the service.
    // Each runs once; the library stays loaded until the process ends.
    void Stop();
    void Cleanup();

private:
    void* m_library = nullptr;
    bool m_initialized = false;
    bool m_started = false;
    int (*m_initialize)(int) = nullptr;
    int (*m_start)(int, const char*, int, int) = nullptr;
    int (*m_stop)(int) = nullptr;
    int (*m_cleanup)(int) = nullptr;
};

} // namespace serverhost
