// The registry and the system's real plug-ins leave the process when they are
// unregistered, and a new registration starts from fresh static state. The
// program links none of them: the registry itself is loaded by name, as its
// callers outside the system load it.
#include <TestPaths.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <fstream>
#include <string>

namespace {

struct JW_PLUGIN_MANAGER;
using AllocFn = JW_PLUGIN_MANAGER* (*)();
using FreeFn = void (*)(JW_PLUGIN_MANAGER*);
using RegisterFn = int (*)(JW_PLUGIN_MANAGER*, unsigned int, const char*);
using UnRegisterFn = int (*)(JW_PLUGIN_MANAGER*, unsigned int);
using FindFn = void* (*)(JW_PLUGIN_MANAGER*, unsigned int, const char*);
using GenIdFn = unsigned int (*)();

// Whether a library of this file name is mapped into the process.
bool mapped(const std::string& fileName)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.size() >= fileName.size() + 1 &&
            line.compare(line.size() - fileName.size() - 1, std::string::npos, "/" + fileName) == 0)
            return true;
    }
    return false;
}

std::string binPath(const std::string& fileName)
{
    return testing_support::binDir() + "/" + fileName;
}

// The registry loaded by name, with the entry points the test calls.
class Registry {
public:
    Registry()
    {
        m_library = dlopen(binPath("libBasedefs.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_library == nullptr)
            return;
        alloc = reinterpret_cast<AllocFn>(dlsym(m_library, "Alloc_JW_PLUGIN_MANAGER"));
        free = reinterpret_cast<FreeFn>(dlsym(m_library, "Free_JW_PLUGIN_MANAGER"));
        add = reinterpret_cast<RegisterFn>(dlsym(m_library, "RegisterPluginLibrary"));
        remove = reinterpret_cast<UnRegisterFn>(dlsym(m_library, "UnRegisterPluginLibrary"));
        find = reinterpret_cast<FindFn>(dlsym(m_library, "FindPluginFunction"));
        genDeviceId = reinterpret_cast<GenIdFn>(dlsym(m_library, "_Z13JwGenDeviceIDv"));
    }
    ~Registry() { close(); }
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    bool complete() const { return m_library && alloc && free && add && remove && find && genDeviceId; }
    void close()
    {
        if (m_library != nullptr)
            dlclose(m_library);
        m_library = nullptr;
    }

    AllocFn alloc = nullptr;
    FreeFn free = nullptr;
    RegisterFn add = nullptr;
    UnRegisterFn remove = nullptr;
    FindFn find = nullptr;
    GenIdFn genDeviceId = nullptr;

private:
    void* m_library = nullptr;
};

const char kWaitTimeSymbol[] = "_ZN13netaccess_zul11nMsWaitTimeE";

// Libraries that the display plug-in pulls in (the codec and graphics
// stack) keep what their constructors allocate in their static state; once
// they are unloaded nothing points to it any more, which the leak checker
// would report at exit. What is allocated while loading is not counted.
struct LoadTimeAllocationsAreNotLeaks {
#if defined(__SANITIZE_ADDRESS__)
    LoadTimeAllocationsAreNotLeaks() { __lsan_disable(); }
    ~LoadTimeAllocationsAreNotLeaks() { __lsan_enable(); }
#endif
};

// The race detector is told to look past calls from inside FFmpeg's
// libraries (the test defaults), and it stops the program when one of them
// is unloaded: under it they stay for the program's life, while the display
// plug-in that pulls them in still leaves.
struct FfmpegStaysForTheRaceDetector {
#if defined(__SANITIZE_THREAD__)
    FfmpegStaysForTheRaceDetector()
    {
        for (const char* name : {"libavutil.so", "libavcodec.so"})
            dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    }
#endif
};

const FfmpegStaysForTheRaceDetector g_ffmpegStays;

}  // namespace

TEST(PluginUnload, RealPluginsLeaveTheProcessAndComeBackFresh)
{
    ASSERT_FALSE(mapped("libBasedefs.so")) << "the program must not link the registry";
    Registry registry;
    ASSERT_TRUE(registry.complete()) << dlerror();
    JW_PLUGIN_MANAGER* manager = registry.alloc();
    ASSERT_NE(manager, nullptr);

    const std::string display = "libQDDisplay.so";
    const std::string device = "libQDZULAccess.so";
    {
        [[maybe_unused]] LoadTimeAllocationsAreNotLeaks loading;
        ASSERT_EQ(registry.add(manager, 1, binPath(display).c_str()), 1);
    }
    ASSERT_EQ(registry.add(manager, 2, binPath(device).c_str()), 1);
    EXPECT_TRUE(mapped(display));
    EXPECT_TRUE(mapped("libQdAvPlayerOSX.so"));
    EXPECT_TRUE(mapped(device));
    EXPECT_NE(registry.find(manager, 1, "QdCodecOutputInitialize"), nullptr);
    auto* waitTime = static_cast<int*>(registry.find(manager, 2, kWaitTimeSymbol));
    ASSERT_NE(waitTime, nullptr);
    ASSERT_EQ(*waitTime, 10000);
    *waitTime = 1;

    EXPECT_EQ(registry.remove(manager, 1), 1);
    EXPECT_EQ(registry.remove(manager, 2), 1);
    EXPECT_FALSE(mapped(display));
    EXPECT_FALSE(mapped("libQdAvPlayerOSX.so"));
    EXPECT_FALSE(mapped(device));

    ASSERT_EQ(registry.add(manager, 2, binPath(device).c_str()), 1);
    waitTime = static_cast<int*>(registry.find(manager, 2, kWaitTimeSymbol));
    ASSERT_NE(waitTime, nullptr);
    EXPECT_EQ(*waitTime, 10000) << "a new registration starts from the library's own start values";
    EXPECT_EQ(registry.remove(manager, 2), 1);
    EXPECT_FALSE(mapped(device));
    registry.free(manager);

    // The registry itself: its id generators start again at 0.
    EXPECT_EQ(registry.genDeviceId(), 0u);
    EXPECT_EQ(registry.genDeviceId(), 1u);
    registry.close();
    EXPECT_FALSE(mapped("libBasedefs.so"));
    EXPECT_FALSE(mapped("libLogsmith.so"));
    Registry again;
    ASSERT_TRUE(again.complete()) << dlerror();
    EXPECT_EQ(again.genDeviceId(), 0u);
}
