// The access plug-ins and the display bridge, loaded through the plug-in
// registry under one id per route, each initialised once and cleaned up
// last. A route whose file cannot be loaded stays empty: its calls fail.
// The display bridge is loaded with the first stream or export file that
// asks for it, not with the access plug-ins: it links the decoders and
// encoders (more than a hundred libraries), which a program's start does
// not need.
#pragma once

#include "PluginEntries.h"
#include "Route.h"
#include "SdkSettings.h"

#include <qd/QdContext.h>

#include <mutex>
#include <string>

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
    // Loads the display bridge on the first call after load (tried once);
    // null when it cannot be loaded or lacks entries. Any thread.
    const DisplayEntries* display();

private:
    bool loadRoute(Route route, const std::string& path);
    void loadDisplay();
    void* find(unsigned id, const char* name) const;

    JW_PLUGIN_MANAGER* m_manager = nullptr;
    bool m_loaded[4] = {false, false, false, false};
    std::mutex m_displayMutex;
    std::string m_displayFile;
    bool m_displayTried = false;
    bool m_displayLoaded = false;
    AccessEntries m_access[4];
    DisplayEntries m_display;
};

} // namespace qdsdk
