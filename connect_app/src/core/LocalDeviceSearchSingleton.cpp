/*
 * Gives the process one LAN search and answers questions from its device table. The search itself
 * fills the table from its ground; the methods here take the search's lock for each table access
 * and copy results out before releasing it, so no device pointer leaves the class. With no search
 * the queries find nothing.
 */
#include "LocalDeviceSearchSingleton.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <atomic>
#include <mutex>

#include "CloudLog.h"
#include "GlobalResourceSingleton.h"
#include "Lock.h"
#include "LocalSearchObj.h"

namespace {

std::atomic<LocalDeviceSearchSingleton*> g_instance{nullptr};
std::mutex g_lifeMutex;

}  // namespace

LocalDeviceSearchSingleton* LocalDeviceSearchSingleton::get_instance()
{
    LocalDeviceSearchSingleton* object = g_instance.load();
    // The common path takes no lock; the second load under the mutex keeps two threads that both
    // saw null from creating two searches.
    if (object != nullptr)
        return object;
    std::lock_guard<std::mutex> guard(g_lifeMutex);
    object = g_instance.load();
    if (object == nullptr) {
        object = new LocalDeviceSearchSingleton();
        object->_search = LocalSearchCreate(GlobalResourceSingleton::GetInstance()->Ground(), "Local Search",
                                            SEARCH_ALL, nullptr, nullptr);
        // Published last, so a thread on the lock-free path cannot get an object whose _search is
        // still unset.
        g_instance.store(object);
    }
    return object;
}

void LocalDeviceSearchSingleton::destroy_instance()
{
    std::lock_guard<std::mutex> guard(g_lifeMutex);
    LocalDeviceSearchSingleton* object = g_instance.load();
    if (object == nullptr)
        return;
    // Cleared first, so get_instance stops handing out the object before it is deleted; a pointer
    // fetched earlier must not be used after this.
    g_instance.store(nullptr);
    LocalSearchStop(object->_search);
    delete object;
}

int LocalDeviceSearchSingleton::get_local_tcp_conn_addr(const char* device_id, std::string& ip, int& port)
{
    if (_search == nullptr || device_id == nullptr)
        return -1;
    talk_base::Lock guard(_search->lock);
    CLOUD_DEBUG("total nums = %d get local device %s\n", static_cast<int>(_search->devices.size()), device_id);
    auto found = _search->devices.find(device_id);
    if (found == _search->devices.end())
        return -1;
    ip = found->second->lan_ip;
    port = found->second->port;
    return 0;
}

// Returns 0 whether or not the device was listed. The map holds plain pointers, so the device is
// deleted explicitly before its entry is erased.
int LocalDeviceSearchSingleton::delete_local_device(const char* device_id)
{
    if (_search == nullptr || device_id == nullptr)
        return 0;
    talk_base::Lock guard(_search->lock);
    auto found = _search->devices.find(device_id);
    if (found != _search->devices.end()) {
        delete found->second;
        _search->devices.erase(found);
    }
    return 0;
}

void LocalDeviceSearchSingleton::get_local_all_devices(std::string& out)
{
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> w(text);
    w.StartObject();
    w.Key("devices");
    w.StartArray();
    if (_search != nullptr) {
        talk_base::Lock guard(_search->lock);
        for (const auto& entry : _search->devices) {
            w.StartObject();
            w.Key("device_id");
            w.String(entry.second->serial.c_str(), static_cast<rapidjson::SizeType>(entry.second->serial.size()));
            w.Key("dev_local_ip");
            w.String(entry.second->lan_ip.c_str());
            w.Key("dev_local_port");
            w.Int(entry.second->port);
            w.EndObject();
        }
    }
    w.EndArray();
    w.EndObject();
    out.append(text.GetString(), text.GetSize());
}

uint16_t LocalDeviceSearchSingleton::search_port() const { return _search != nullptr ? _search->local_port : 0; }
