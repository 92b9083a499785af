#include "CPluginManager.h"

#include "LookupCache.h"

#include <Logsmith/Logsmith.h>

namespace {

uint64_t nextSerial()
{
    static std::atomic<uint64_t> serial{0};
    return ++serial;
}

}  // namespace

CPluginManager::CPluginManager() : m_serial(nextSerial())
{
}

CPluginManager::~CPluginManager()
{
    ThreadLib::WriteGuard guard(m_lock);
    for (auto& entry : m_plugins)
        entry.second->Abandon();
    m_plugins.clear();
}

int CPluginManager::RegisterPluginLibrary(unsigned int id, const char* path)
{
    PluginPtr created;
    {
        ThreadLib::WriteGuard guard(m_lock);
        auto existing = m_plugins.find(id);
        if (existing != m_plugins.end()) {
            Jw_Write_Log(300, __FUNCTION__, "Register Failed ID has existed %d %s\n", static_cast<int>(id),
                         existing->second->FileName().c_str());
            return -1;
        }
        created = std::make_shared<CPluginObject>();
        m_plugins.emplace(id, created);
        m_generation.fetch_add(1, std::memory_order_release);
    }
    int result = created->RegisterPlugin(path);
    if (result >= 0)
        return result;
    // Free the id again, unless another thread has unregistered it meanwhile
    // (and perhaps registered a new library under it, which stays).
    PluginPtr failed = take(id, created.get());
    if (failed)
        failed->UnRegisterPlugin();
    return result;
}

int CPluginManager::UnRegisterPluginLibrary(unsigned int id)
{
    PluginPtr plugin = take(id, nullptr);
    if (!plugin)
        return -1;
    return plugin->UnRegisterPlugin();
}

void* CPluginManager::FindPluginFunction(unsigned int id, const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Read before the table: an answer found after a change is kept under
    // the older count and so is not used again.
    uint64_t generation = m_generation.load(std::memory_order_acquire);
    void* address = nullptr;
    if (LookupCache::find(m_serial, generation, id, name, address))
        return address;
    address = findInTable(id, name);
    if (address != nullptr)
        LookupCache::store(m_serial, generation, id, name, address);
    return address;
}

void* CPluginManager::findInTable(unsigned int id, const char* name)
{
    ThreadLib::ReadGuard guard(m_lock);
    auto found = m_plugins.find(id);
    if (found == m_plugins.end())
        return nullptr;
    return found->second->FindPluginFunction(name);
}

// Removes the entry of `id` from the table and hands it over; with `only`
// set, only when the entry holds that object.
CPluginManager::PluginPtr CPluginManager::take(unsigned int id, const CPluginObject* only)
{
    ThreadLib::WriteGuard guard(m_lock);
    auto found = m_plugins.find(id);
    if (found == m_plugins.end())
        return nullptr;
    if (only != nullptr && found->second.get() != only)
        return nullptr;
    PluginPtr plugin = std::move(found->second);
    m_plugins.erase(found);
    m_generation.fetch_add(1, std::memory_order_release);
    return plugin;
}
