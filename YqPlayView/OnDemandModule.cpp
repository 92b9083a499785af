/*
 * Gives out entry points of a library in this one's own folder. entry() runs load(), which on its
 * first call asks dladdr where this code lives, joins that folder with m_fileName and registers
 * the library in a plug-in table; names are then looked up in that table under kModuleId, the same
 * id it was registered with.
 */
#include "OnDemandModule.h"

#include <qd/QdContext.h>

#include <QtGlobal>

#include <dlfcn.h>

namespace {

constexpr unsigned int kModuleId = 1;

// The folder of the library this code is in: the output folder, where the
// program's plug-ins are.
std::string libraryFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&libraryFolder), &info) == 0 || info.dli_fname == nullptr)
        return ".";
    const std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

void OnDemandModule::ManagerFree::operator()(JW_PLUGIN_MANAGER* manager) const
{
    // Frees the table only: the library stays loaded.
    Free_JW_PLUGIN_MANAGER(manager);
}

OnDemandModule::OnDemandModule(std::string fileName) : m_fileName(std::move(fileName))
{
}

OnDemandModule::~OnDemandModule() = default;

bool OnDemandModule::load()
{
    if (m_tried)
        return m_manager != nullptr;
    // Set before the attempt, so a failure is remembered too: later calls find m_manager null and
    // return false at once.
    m_tried = true;
    std::unique_ptr<JW_PLUGIN_MANAGER, ManagerFree> manager(Alloc_JW_PLUGIN_MANAGER());
    const std::string path = libraryFolder() + "/" + m_fileName;
    if (manager == nullptr || RegisterPluginLibrary(manager.get(), kModuleId, path.c_str()) != 1) {
        qWarning("OnDemandModule: %s not loaded", path.c_str());
        return false;
    }
    m_manager = std::move(manager);
    return true;
}

void* OnDemandModule::entry(const char* name)
{
    if (!load())
        return nullptr;
    return FindPluginFunction(m_manager.get(), kModuleId, name);
}
