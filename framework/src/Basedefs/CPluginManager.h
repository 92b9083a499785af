// The plug-in libraries loaded under caller-chosen ids. Register and
// unregister write the id table, lookups read it; each plug-in object guards
// its own cache (lock order: manager, then object).
#pragma once

#include "CPluginObject.h"

#include <ThreadLib/ReadWriteMutex.h>

#include <cstdint>
#include <map>
#include <memory>

class CPluginManager {
public:
    CPluginManager() = default;
    // Releases the table only: libraries still registered stay loaded, so
    // entry points handed out earlier stay callable.
    ~CPluginManager();
    CPluginManager(const CPluginManager&) = delete;
    CPluginManager& operator=(const CPluginManager&) = delete;

    int RegisterPluginLibrary(unsigned int id, const char* path);
    int UnRegisterPluginLibrary(unsigned int id);
    void* FindPluginFunction(unsigned int id, const char* name);

private:
    // Shared so that a registration still loading keeps its object alive
    // when another thread unregisters the id meanwhile.
    using PluginPtr = std::shared_ptr<CPluginObject>;

    PluginPtr take(unsigned int id, const CPluginObject* only);

    ThreadLib::ReadWriteMutex m_lock;
    std::map<uint32_t, PluginPtr> m_plugins;
};
