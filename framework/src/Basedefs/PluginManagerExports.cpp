// The plain entry points over the manager handle.
#include "BasedefsExport.h"
#include "CPluginManager.h"

#include <qd/QdContext.h>

#include <cstdlib>

namespace {

// Null for a null handle, and also for a handle whose manager is null, so the callers below need
// one check for both.
CPluginManager* managerOf(JW_PLUGIN_MANAGER* handle)
{
    if (handle == nullptr)
        return nullptr;
    return static_cast<CPluginManager*>(handle->manager);
}

}  // namespace

extern "C" {

BASEDEFS_EXPORT JW_PLUGIN_MANAGER* Alloc_JW_PLUGIN_MANAGER()
{
    // The handle is a C cell that C callers hold; the manager behind it lives
    // until Free_JW_PLUGIN_MANAGER.
    auto* handle = static_cast<JW_PLUGIN_MANAGER*>(std::malloc(sizeof(JW_PLUGIN_MANAGER)));
    if (handle == nullptr)
        return nullptr;
    // The cell comes from malloc with undefined content, so manager must be set before the handle
    // is given out.
    handle->manager = new CPluginManager();
    return handle;
}

BASEDEFS_EXPORT void Free_JW_PLUGIN_MANAGER(JW_PLUGIN_MANAGER* handle)
{
    if (handle == nullptr)
        return;
    // The manager goes first, as its pointer is read from the cell. Its destructor leaves
    // libraries that are still registered loaded.
    delete managerOf(handle);
    std::free(handle);
}

BASEDEFS_EXPORT int RegisterPluginLibrary(JW_PLUGIN_MANAGER* handle, unsigned int id, const char* path)
{
    CPluginManager* manager = managerOf(handle);
    // The same -1 also reports an id already taken or a library that did not load.
    if (manager == nullptr)
        return -1;
    return manager->RegisterPluginLibrary(id, path);
}

BASEDEFS_EXPORT int UnRegisterPluginLibrary(JW_PLUGIN_MANAGER* handle, unsigned int id)
{
    CPluginManager* manager = managerOf(handle);
    // An id that is not registered gives -1 as well.
    if (manager == nullptr)
        return -1;
    return manager->UnRegisterPluginLibrary(id);
}

BASEDEFS_EXPORT void* FindPluginFunction(JW_PLUGIN_MANAGER* handle, unsigned int id, const char* name)
{
    CPluginManager* manager = managerOf(handle);
    if (manager == nullptr)
        return nullptr;
    return manager->FindPluginFunction(id, name);
}

}  // extern "C"
