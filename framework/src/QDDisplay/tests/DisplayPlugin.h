// The display bridge loaded by name through the plug-in registry, as the
// client SDK loads it, with every entry looked up by its plain name.
#pragma once

#include <TestPaths.h>
#include <qd/QdContext.h>
#include <qd/QdDisplayPlugin.h>

#include <string>

namespace display_test {

// Loads the display library once for the whole test process and hands the tests its functions as
// typed pointers. Construction allocates the plug-in manager, registers the library with it under
// a fixed id, then fills the pointers by looking up their names there. That sequence rests on the
// order in which the members are declared. Tests reach the single object through instance() and
// check loaded() before calling through the pointers.
class DisplayPlugin {
    static constexpr unsigned kId = 11;
    // Declared first: the entries below are looked up while constructing.
    JW_PLUGIN_MANAGER* m_manager;
    // Sits between the manager and the pointers, so registration runs after the first exists and
    // before any lookup.
    bool m_loaded;

public:
    static DisplayPlugin& instance()
    {
        // A function-local static is constructed on the first call, and later calls return the
        // same object.
        static DisplayPlugin plugin;
        return plugin;
    }

    bool loaded() const { return m_loaded; }

    template <typename Fn>
    Fn entry(const char* name) const
    {
        return reinterpret_cast<Fn>(FindPluginFunction(m_manager, kId, name));
    }

// One name gives the type, member and lookup string: QdStartPlay becomes a PFN_QdStartPlay member
// looked up as "QdStartPlay".
#define DISPLAY_ENTRY(name) PFN_##name name = entry<PFN_##name>(#name)
    DISPLAY_ENTRY(QdCodecOutputInitialize);
    DISPLAY_ENTRY(QdCodecOutputCleanup);
    DISPLAY_ENTRY(QdOpenCodecObject);
    DISPLAY_ENTRY(QdSetCodecVolume);
    DISPLAY_ENTRY(QdCreatePlayWindow);
    DISPLAY_ENTRY(QdCaptureWindowScreen);
    DISPLAY_ENTRY(QdStartPlay);
    DISPLAY_ENTRY(QdSetCodecCallback);
    DISPLAY_ENTRY(QdSetVideoDrawCallback);
    DISPLAY_ENTRY(QdSetPlayerPositionCallback);
    DISPLAY_ENTRY(QdSetPlayerMessageCallback);
    DISPLAY_ENTRY(QdInputData);
    DISPLAY_ENTRY(QdGetVideoSize);
    DISPLAY_ENTRY(QdStopPlay);
    DISPLAY_ENTRY(QdDestoryPlayWindow);
    DISPLAY_ENTRY(QdCloseCodecObject);
    DISPLAY_ENTRY(QdPaintShape);
    DISPLAY_ENTRY(QdPaintClean);
    DISPLAY_ENTRY(QdSnapshotFromFile);
    DISPLAY_ENTRY(QdShowRect);
    DISPLAY_ENTRY(QdOpenSound);
    DISPLAY_ENTRY(QdCloseSound);
    DISPLAY_ENTRY(QdStartRecord);
    DISPLAY_ENTRY(QdStopRecord);
    DISPLAY_ENTRY(QdSnapshot);
    DISPLAY_ENTRY(QdRefreshWindow);
    DISPLAY_ENTRY(QdPlayerCtrl);
    DISPLAY_ENTRY(QdCreateRecordObject);
    DISPLAY_ENTRY(QdInputRecordData);
    DISPLAY_ENTRY(QdCloseRecordObject);
    DISPLAY_ENTRY(QdSetDisplayMode);
    DISPLAY_ENTRY(QdAddFisheyeWindow);
    DISPLAY_ENTRY(QdRemoveFisheyeWindow);
    DISPLAY_ENTRY(QdSetFishEyeMode);
    DISPLAY_ENTRY(QdSetViewport);
    DISPLAY_ENTRY(QdSetFisheyeLookAt);
#undef DISPLAY_ENTRY

private:
    DisplayPlugin()
        : m_manager(Alloc_JW_PLUGIN_MANAGER()),
          m_loaded(RegisterPluginLibrary(m_manager, kId, (testing_support::binDir() + "/libQDDisplay.so").c_str()) == 1)
    {
    }
};

} // namespace display_test
