// The plug-in registry of the host with the device protocol plug-in and the
// display bridge registered, every entry looked up by its plain name.
#pragma once

#include <qd/QdAccessPlugin.h>
#include <qd/QdContext.h>
#include <qd/QdDisplayPlugin.h>

namespace zul_host {

class PluginRegistry {
public:
    static constexpr unsigned kAccessId = 10;
    static constexpr unsigned kDisplayId = 11;

    static PluginRegistry& instance();
    bool loaded() const { return m_accessLoaded && m_displayLoaded; }
    void* find(unsigned id, const char* name) const { return FindPluginFunction(m_manager, id, name); }

private:
    PluginRegistry();
    JW_PLUGIN_MANAGER* m_manager;
    bool m_accessLoaded;
    bool m_displayLoaded;
};

// The 32 entries of the access plug-in. instance() starts the plug-in once
// (QdNetAccessInitialize), as a host does before any device call.
class AccessPlugin {
public:
    static AccessPlugin& instance();
    bool loaded() const { return m_loaded; }

#define ACCESS_ENTRY(name) PFN_##name name = entry<PFN_##name>(#name)
    template <typename Fn>
    static Fn entry(const char* name)
    {
        return reinterpret_cast<Fn>(PluginRegistry::instance().find(PluginRegistry::kAccessId, name));
    }
    ACCESS_ENTRY(QdNetAccessInitialize);
    ACCESS_ENTRY(QdNetAccessCleanup);
    ACCESS_ENTRY(QdSetWaitTime);
    ACCESS_ENTRY(QdConnectDevice);
    ACCESS_ENTRY(QdDisConnectDevice);
    ACCESS_ENTRY(QdLoginDevice);
    ACCESS_ENTRY(QdLogoutDevice);
    ACCESS_ENTRY(QdSetAutoConnect);
    ACCESS_ENTRY(QdStartSearchDevice);
    ACCESS_ENTRY(QdStopSearchDevice);
    ACCESS_ENTRY(QdGetVersion);
    ACCESS_ENTRY(QdOpenRealplay);
    ACCESS_ENTRY(QdCloseRealplay);
    ACCESS_ENTRY(QdPtzControl);
    ACCESS_ENTRY(QdSearchRecord);
    ACCESS_ENTRY(QdPlaybackRecord);
    ACCESS_ENTRY(QdPlaybackCtrl);
    ACCESS_ENTRY(QdPlaybackStop);
    ACCESS_ENTRY(QdDownloadRecord);
    ACCESS_ENTRY(QdDownloadStop);
    ACCESS_ENTRY(QdSetDownloadPositionCallback);
    ACCESS_ENTRY(QdDownloadPosition);
    ACCESS_ENTRY(QdEvent);
    ACCESS_ENTRY(QdCloseEvent);
    ACCESS_ENTRY(QdAddEventParam);
    ACCESS_ENTRY(QdDelEventParam);
    ACCESS_ENTRY(QdSetEventCallback);
    ACCESS_ENTRY(QdStartEvent);
    ACCESS_ENTRY(QdStopEvent);
    ACCESS_ENTRY(QdSetNetParam);
    ACCESS_ENTRY(QdGetNetParam);
    ACCESS_ENTRY(QdUpgrade);
#undef ACCESS_ENTRY

private:
    AccessPlugin();
    bool m_loaded;
};

// The display entries a host uses to show a stream.
class DisplayBridge {
public:
    static DisplayBridge& instance();

#define DISPLAY_ENTRY(name) \
    PFN_##name name = reinterpret_cast<PFN_##name>(PluginRegistry::instance().find(PluginRegistry::kDisplayId, #name))
    DISPLAY_ENTRY(QdOpenCodecObject);
    DISPLAY_ENTRY(QdCreatePlayWindow);
    DISPLAY_ENTRY(QdStartPlay);
    DISPLAY_ENTRY(QdSetPlayerPositionCallback);
    DISPLAY_ENTRY(QdInputData);
    DISPLAY_ENTRY(QdGetVideoSize);
    DISPLAY_ENTRY(QdStopPlay);
    DISPLAY_ENTRY(QdCloseCodecObject);
#undef DISPLAY_ENTRY

private:
    DisplayBridge() = default;
};

}  // namespace zul_host
