// The access plug-ins and the display bridge, loaded through the plug-in
// registry under one id per route, each initialised once and cleaned up
// last. A route whose file cannot be loaded stays empty: its calls fail.
#pragma once

#include "PluginEntries.h"
#include "Route.h"
#include "SdkSettings.h"

#include <qd/QdContext.h>

namespace qdsdk {

class PluginHost {
public:
    PluginHost() = default;
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    void load(const SdkSettings& settings);
    void unload();

    // Null for a route without a loaded plug-in.
    const AccessEntries* access(Route route) const;
    // Null without a loaded display bridge.
    const DisplayEntries* display() const;

private:
    bool loadRoute(Route route, const std::string& path);
    void* find(unsigned id, const char* name) const;

    JW_PLUGIN_MANAGER* m_manager = nullptr;
    bool m_loaded[4] = {false, false, false, false};
    bool m_displayLoaded = false;
    AccessEntries m_access[4];
    DisplayEntries m_display;
};

} // namespace qdsdk
