// One plug-in library: its file name, its loader handle and a cache of the
// entry points looked up in it (names not found are cached as null, so a
// missing entry point costs one loader call and one log line per load).
#pragma once

#include <ThreadLib/ReadWriteMutex.h>

#include <functional>
#include <map>
#include <string>

class CPluginObject {
public:
    CPluginObject() = default;
    ~CPluginObject();
    CPluginObject(const CPluginObject&) = delete;
    CPluginObject& operator=(const CPluginObject&) = delete;

    // Loads the library when none is held yet. 1 when a library is held, -1
    // when loading failed.
    int RegisterPlugin(const char* path);
    // Empties the cache, then closes the library. Always 1.
    int UnRegisterPlugin();
    // Address of the entry point, or null (null name, nothing loaded, or the
    // library does not export it).
    void* FindPluginFunction(const char* name);
    std::string FileName();

    // Drops the library handle without closing the library: the library stays
    // in the process, so addresses handed out from it stay callable.
    void Abandon();

private:
    std::string m_fileName;
    ThreadLib::ReadWriteMutex m_lock;
    std::map<std::string, void*, std::less<>> m_cache;
    void* m_handle = nullptr;
};
