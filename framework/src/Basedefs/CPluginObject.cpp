#include "CPluginObject.h"

#include <Logsmith/Logsmith.h>

#include <dlfcn.h>

namespace {

// dlerror() can answer null (no error recorded); the log lines always carry
// a text.
const char* loaderError()
{
    const char* text = dlerror();
    return text != nullptr ? text : "unknown error";
}

}  // namespace

CPluginObject::~CPluginObject()
{
    UnRegisterPlugin();
}

int CPluginObject::RegisterPlugin(const char* path)
{
    {
        ThreadLib::WriteGuard guard(m_lock);
        if (path != nullptr)
            m_fileName = path;
        if (m_handle != nullptr)
            return 1;
    }
    // The loader runs outside the lock: loading may take long (the library's
    // constructors run), and lookups must not wait for it.
    dlerror();
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        Jw_Write_Log(300, __FUNCTION__, "Cannot Load Plugin:%s, Error:%s\n", path != nullptr ? path : "", loaderError());
        return -1;
    }
    ThreadLib::WriteGuard guard(m_lock);
    if (m_handle != nullptr) {
        // Loaded meanwhile by another call: keep one reference only.
        dlclose(handle);
        return 1;
    }
    m_handle = handle;
    return 1;
}

int CPluginObject::UnRegisterPlugin()
{
    ThreadLib::WriteGuard guard(m_lock);
    // The cache goes first: no cached address may outlive its library.
    m_cache.clear();
    if (m_handle == nullptr)
        return 1;
    dlerror();
    if (dlclose(m_handle) != 0)
        Jw_Write_Log(300, __FUNCTION__, "Cannot UnLoad Plugin:%s, Error:%s\n", m_fileName.c_str(), loaderError());
    m_handle = nullptr;
    return 1;
}

void* CPluginObject::FindPluginFunction(const char* name)
{
    if (name == nullptr)
        return nullptr;
    void* handle = nullptr;
    {
        ThreadLib::ReadGuard guard(m_lock);
        if (m_handle == nullptr)
            return nullptr;
        auto cached = m_cache.find(name);
        if (cached != m_cache.end())
            return cached->second;
        handle = m_handle;
    }
    // A reader may not take the write side, so the loader is asked between
    // the two. The caller keeps the library loaded meanwhile (the manager
    // holds its table read lock across this call).
    dlerror();
    void* address = dlsym(handle, name);
    std::string error = address == nullptr ? loaderError() : "";
    bool first = false;
    {
        ThreadLib::WriteGuard guard(m_lock);
        if (m_handle != handle)
            return nullptr;
        auto stored = m_cache.emplace(name, address);
        first = stored.second;
        address = stored.first->second;
    }
    // Two threads missing the same name at once both asked the loader; only
    // the one that filled the cache reports it.
    if (address == nullptr && first)
        Jw_Write_Log(300, __FUNCTION__, "Cannot Found Function:%s, Error:%s\n", name, error.c_str());
    return address;
}

std::string CPluginObject::FileName()
{
    ThreadLib::ReadGuard guard(m_lock);
    return m_fileName;
}

void CPluginObject::Abandon()
{
    ThreadLib::WriteGuard guard(m_lock);
    m_cache.clear();
    m_handle = nullptr;
}
