// The plug-in libraries loaded under caller-chosen ids. Register and
// unregister write the id table, lookups read it; each plug-in object guards
// its own cache (lock order: manager, then object). A thread's repeated
// lookups are answered from its own cache without a lock (LookupCache),
// while the table stays as it was when they were first answered.
#pragma once

#include "CPluginObject.h"

#include <ThreadLib/ReadWriteMutex.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

class CPluginManager {
public:
    CPluginManager();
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

    void* findInTable(unsigned int id, const char* name);

    const uint64_t m_serial;                 // tells this registry's thread caches from others'
    std::atomic<uint64_t> m_generation{0};   // changes of the table
    ThreadLib::ReadWriteMutex m_lock;
    std::map<uint32_t, PluginPtr> m_plugins;
};
