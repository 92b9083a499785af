/*
 * Builds the three function-local singletons through which the host reaches its plug-ins. The
 * registry registers both libraries, and the two entry tables look their functions up in it while
 * their members are initialised, so the first use of either table brings the registry up.
 */
#include "AccessPlugin.h"
#include <TestPaths.h>

#include <string>

namespace zul_host {

namespace {

std::string pluginPath(const char* file)
{
    return testing_support::binDir() + "/" + file;
}

}  // namespace

PluginRegistry& PluginRegistry::instance()
{
    static PluginRegistry registry;
    return registry;
}

// m_manager is declared first, so it is set before both registrations use it.
PluginRegistry::PluginRegistry()
    : m_manager(Alloc_JW_PLUGIN_MANAGER()),
      m_accessLoaded(RegisterPluginLibrary(m_manager, kAccessId, pluginPath("libZULAccess.so").c_str()) == 1),
      m_displayLoaded(RegisterPluginLibrary(m_manager, kDisplayId, pluginPath("libQDDisplay.so").c_str()) == 1)
{
}

AccessPlugin& AccessPlugin::instance()
{
    static AccessPlugin plugin;
    return plugin;
}

// The entry members are declared before m_loaded, so the pointer tested here has already been
// looked up; a missing entry leaves the plug-in not loaded.
AccessPlugin::AccessPlugin() : m_loaded(QdNetAccessInitialize != nullptr && QdNetAccessInitialize(0) == 0) {}

DisplayBridge& DisplayBridge::instance()
{
    static DisplayBridge bridge;
    return bridge;
}

}  // namespace zul_host
