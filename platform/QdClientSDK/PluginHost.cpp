/*
 * Opens the access plug-ins and the display bridge through the plug-in registry and hands out
 * tables of function pointers to call them by. load registers one library per route and fills its
 * table at once, but only notes the display bridge's path; the first display() call after it does
 * the rest under m_displayMutex. Pointers are looked up by name, so an entry the lookup does not
 * find stays null. unload runs the cleanup entries, drops the libraries and then frees the
 * registry, so table pointers handed out earlier must no longer be used by then.
 */
#include "PluginHost.h"

#include <Logsmith/Logsmith.h>

namespace qdsdk {

namespace {

// The number is both the plug-in's id in the registry and the index into m_loaded and m_access, so
// it has to stay within 0 to 3.
unsigned idOf(Route route)
{
    return static_cast<unsigned>(route);
}

// Takes the target type from the slot. The cast checks nothing, so the signature declared in the
// table has to match the library's function.
template <typename Fn>
void bind(Fn& slot, void* address)
{
    slot = reinterpret_cast<Fn>(address);
}

// Every display entry the SDK calls is needed: a bridge without one is not
// used at all.
bool complete(const DisplayEntries& d)
{
    // QdCodecOutputInitialize, QdCodecOutputCleanup and QdPlayerCtrl are bound by loadDisplay but
    // not asked for here, so their users must test them for null. An entry that is to be called
    // without such a test belongs in this list.
    const void* entries[] = {
        reinterpret_cast<const void*>(d.QdOpenCodecObject), reinterpret_cast<const void*>(d.QdCreatePlayWindow),
        reinterpret_cast<const void*>(d.QdStartPlay), reinterpret_cast<const void*>(d.QdSetVideoDrawCallback),
        reinterpret_cast<const void*>(d.QdSetPlayerPositionCallback),
        reinterpret_cast<const void*>(d.QdSetPlayerMessageCallback), reinterpret_cast<const void*>(d.QdInputData),
        reinterpret_cast<const void*>(d.QdGetVideoSize), reinterpret_cast<const void*>(d.QdStopPlay),
        reinterpret_cast<const void*>(d.QdCloseCodecObject), reinterpret_cast<const void*>(d.QdPaintShape),
        reinterpret_cast<const void*>(d.QdPaintClean), reinterpret_cast<const void*>(d.QdShowRect),
        reinterpret_cast<const void*>(d.QdOpenSound), reinterpret_cast<const void*>(d.QdCloseSound),
        reinterpret_cast<const void*>(d.QdStartRecord), reinterpret_cast<const void*>(d.QdStopRecord),
        reinterpret_cast<const void*>(d.QdSnapshot), reinterpret_cast<const void*>(d.QdRefreshWindow),
        reinterpret_cast<const void*>(d.QdCreateRecordObject), reinterpret_cast<const void*>(d.QdInputRecordData),
        reinterpret_cast<const void*>(d.QdCloseRecordObject), reinterpret_cast<const void*>(d.QdSetDisplayMode),
        reinterpret_cast<const void*>(d.QdSetFishEyeMode), reinterpret_cast<const void*>(d.QdSetFisheyeLookAt)};
    for (const void* entry : entries) {
        if (entry == nullptr)
            return false;
    }
    return true;
}

} // namespace

void PluginHost::load(const SdkSettings& settings)
{
    // A manager left from an earlier load is used again.
    if (m_manager == nullptr)
        m_manager = Alloc_JW_PLUGIN_MANAGER();
    if (m_manager == nullptr)
        return;
    // The results are not looked at: a route that fails to load does not keep the next ones from
    // loading.
    for (Route route : {Route::Device, Route::Server, Route::P2P})
        loadRoute(route, settings.pluginFile(route));
    std::lock_guard<std::mutex> lock(m_displayMutex);
    // Clearing m_displayTried together with setting the path gives the next display() call a new
    // try, even after an earlier one failed.
    m_displayFile = settings.displayFile();
    m_displayTried = false;
}

// Runs with m_displayMutex held by display(). On failure it leaves m_displayLoaded false, which
// display() turns into null.
void PluginHost::loadDisplay()
{
    const std::string& display = m_displayFile;
    if (RegisterPluginLibrary(m_manager, kDisplayPluginId, display.c_str()) != 1) {
        Jw_Write_Log(300, __FUNCTION__, "display bridge %s not loaded", display.c_str());
        return;
    }
    m_displayLoaded = true;
    DisplayEntries& d = m_display;
// The name serves twice, as the field of the table and, through #name, as the text looked up, so a
// field must be spelled exactly like the exported function.
#define QDSDK_DISPLAY(name) bind(d.name, find(kDisplayPluginId, #name))
    QDSDK_DISPLAY(QdCodecOutputInitialize);
    QDSDK_DISPLAY(QdCodecOutputCleanup);
    QDSDK_DISPLAY(QdOpenCodecObject);
    QDSDK_DISPLAY(QdCreatePlayWindow);
    QDSDK_DISPLAY(QdStartPlay);
    QDSDK_DISPLAY(QdSetVideoDrawCallback);
    QDSDK_DISPLAY(QdSetPlayerPositionCallback);
    QDSDK_DISPLAY(QdSetPlayerMessageCallback);
    QDSDK_DISPLAY(QdInputData);
    QDSDK_DISPLAY(QdGetVideoSize);
    QDSDK_DISPLAY(QdStopPlay);
    QDSDK_DISPLAY(QdCloseCodecObject);
    QDSDK_DISPLAY(QdPaintShape);
    QDSDK_DISPLAY(QdPaintClean);
    QDSDK_DISPLAY(QdShowRect);
    QDSDK_DISPLAY(QdOpenSound);
    QDSDK_DISPLAY(QdCloseSound);
    QDSDK_DISPLAY(QdStartRecord);
    QDSDK_DISPLAY(QdStopRecord);
    QDSDK_DISPLAY(QdSnapshot);
    QDSDK_DISPLAY(QdRefreshWindow);
    QDSDK_DISPLAY(QdCreateRecordObject);
    QDSDK_DISPLAY(QdInputRecordData);
    QDSDK_DISPLAY(QdCloseRecordObject);
    QDSDK_DISPLAY(QdSetDisplayMode);
    QDSDK_DISPLAY(QdSetFishEyeMode);
    QDSDK_DISPLAY(QdSetFisheyeLookAt);
    QDSDK_DISPLAY(QdPlayerCtrl);
#undef QDSDK_DISPLAY
    // Checked before the initialise entry runs, so a rejected bridge is unregistered without a
    // cleanup call. The table is emptied as well, or its pointers would lead into a library that
    // is no longer registered.
    if (!complete(d)) {
        Jw_Write_Log(300, __FUNCTION__, "display bridge %s lacks entries", display.c_str());
        UnRegisterPluginLibrary(m_manager, kDisplayPluginId);
        m_displayLoaded = false;
        m_display = DisplayEntries();
        return;
    }
    if (d.QdCodecOutputInitialize != nullptr)
        d.QdCodecOutputInitialize(0);
}

// Unlike the display bridge, an access plug-in that lacks entries is kept and counts as loaded.
// Its callers test the entry they need, as searchRecordList does with QdSearchRecord.
bool PluginHost::loadRoute(Route route, const std::string& path)
{
    unsigned id = idOf(route);
    if (RegisterPluginLibrary(m_manager, id, path.c_str()) != 1) {
        Jw_Write_Log(300, __FUNCTION__, "%s plug-in %s not loaded", routeName(route), path.c_str());
        return false;
    }
    m_loaded[id] = true;
    AccessEntries& a = m_access[id];
#define QDSDK_ACCESS(name) bind(a.name, find(id, #name))
    QDSDK_ACCESS(QdNetAccessInitialize);
    QDSDK_ACCESS(QdNetAccessCleanup);
    QDSDK_ACCESS(QdConnectDevice);
    QDSDK_ACCESS(QdDisConnectDevice);
    QDSDK_ACCESS(QdLoginDevice);
    QDSDK_ACCESS(QdLogoutDevice);
    QDSDK_ACCESS(QdSetAutoConnect);
    QDSDK_ACCESS(QdStartSearchDevice);
    QDSDK_ACCESS(QdStopSearchDevice);
    QDSDK_ACCESS(QdOpenRealplay);
    QDSDK_ACCESS(QdCloseRealplay);
    QDSDK_ACCESS(QdPtzControl);
    QDSDK_ACCESS(QdSearchRecord);
    QDSDK_ACCESS(QdPlaybackRecord);
    QDSDK_ACCESS(QdPlaybackCtrl);
    QDSDK_ACCESS(QdPlaybackStop);
    QDSDK_ACCESS(QdDownloadRecord);
    QDSDK_ACCESS(QdDownloadStop);
    QDSDK_ACCESS(QdEvent);
    QDSDK_ACCESS(QdCloseEvent);
    QDSDK_ACCESS(QdAddEventParam);
    QDSDK_ACCESS(QdDelEventParam);
    QDSDK_ACCESS(QdSetEventCallback);
    QDSDK_ACCESS(QdStartEvent);
    QDSDK_ACCESS(QdStopEvent);
    QDSDK_ACCESS(QdGetNetParam);
    QDSDK_ACCESS(QdGetServerParam);
    QDSDK_ACCESS(QdSetStorageParam);
    QDSDK_ACCESS(QdGetDeviceParam);
    QDSDK_ACCESS(QdGetUserParam);
    QDSDK_ACCESS(QdGetChannelRightsParam);
    QDSDK_ACCESS(QdGetViewGroupInfo);
    QDSDK_ACCESS(QdGetViewGroupData);
    QDSDK_ACCESS(QdGetEMap);
    QDSDK_ACCESS(QdDownloadPicture2);
    QDSDK_ACCESS(QdDownloadEMapPicture);
    QDSDK_ACCESS(QdSendHeartbeat);
#undef QDSDK_ACCESS
    if (a.QdNetAccessInitialize != nullptr)
        a.QdNetAccessInitialize(0);
    return true;
}

// Each library is cleaned up before it is unregistered, because the cleanup function lives in it,
// and the manager is freed last because unregistering needs it. A second call finds no manager and
// returns.
void PluginHost::unload()
{
    if (m_manager == nullptr)
        return;
    for (Route route : {Route::Device, Route::Server, Route::P2P}) {
        unsigned id = idOf(route);
        if (!m_loaded[id])
            continue;
        if (m_access[id].QdNetAccessCleanup != nullptr)
            m_access[id].QdNetAccessCleanup(0);
        UnRegisterPluginLibrary(m_manager, id);
        m_loaded[id] = false;
        m_access[id] = AccessEntries();
    }
    // Held to the end of the method, so a display() call on another thread either finishes its
    // load first or finds m_manager null.
    std::lock_guard<std::mutex> lock(m_displayMutex);
    m_displayTried = false;
    if (m_displayLoaded) {
        if (m_display.QdCodecOutputCleanup != nullptr)
            m_display.QdCodecOutputCleanup(0);
        UnRegisterPluginLibrary(m_manager, kDisplayPluginId);
        m_displayLoaded = false;
        m_display = DisplayEntries();
    }
    Free_JW_PLUGIN_MANAGER(m_manager);
    m_manager = nullptr;
}

// Takes no lock, so load and unload must not run while other threads ask for a route or use its
// table.
const AccessEntries* PluginHost::access(Route route) const
{
    unsigned id = idOf(route);
    if (route == Route::None || !m_loaded[id])
        return nullptr;
    return &m_access[id];
}

const DisplayEntries* PluginHost::display()
{
    // Held across loadDisplay: threads that ask at the same moment wait for the one load and do
    // not see a half-filled table.
    std::lock_guard<std::mutex> lock(m_displayMutex);
    if (m_manager == nullptr)
        return nullptr;
    if (!m_displayTried) {
        // Set before the result is known, so a bridge that failed is not loaded again on every
        // call.
        m_displayTried = true;
        loadDisplay();
    }
    return m_displayLoaded ? &m_display : nullptr;
}

void* PluginHost::find(unsigned id, const char* name) const
{
    return FindPluginFunction(m_manager, id, name);
}

} // namespace qdsdk
