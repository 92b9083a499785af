// The process-wide owner of the LAN device search.
#pragma once

#include <stdint.h>

#include <string>

struct LocalSearchObj;

class LocalDeviceSearchSingleton {
public:
    // Creates the singleton and starts its search on the cloud ground.
    static LocalDeviceSearchSingleton* get_instance();
    static void destroy_instance();

    int get_local_tcp_conn_addr(const char* device_id, std::string& ip, int& port);
    int delete_local_device(const char* device_id);
    // Appends {"devices":[{"device_id","dev_local_ip","dev_local_port"},...]}.
    void get_local_all_devices(std::string& out);
    // The search socket's port (59612, or another when that was taken).
    uint16_t search_port() const;

private:
    LocalDeviceSearchSingleton() = default;
    ~LocalDeviceSearchSingleton() = default;

    LocalSearchObj* _search = nullptr;
};
