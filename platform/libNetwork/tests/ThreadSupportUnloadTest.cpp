// The library is loaded and unloaded the way an access plug-in takes it in
// and out, while this program keeps libevent_core for bases of its own.
#include <TestPaths.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <event2/event.h>

namespace {

void stopLoop(evutil_socket_t, short, void* base) { event_base_loopbreak(static_cast<event_base*>(base)); }

TEST(ThreadSupport, OutlivesTheUnloadOfTheLibraryThatTurnedItOn)
{
    void* library = dlopen((testing_support::binDir() + "/libNetwork.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using PrepareFn = int (*)();
    auto prepare = reinterpret_cast<PrepareFn>(dlsym(library, "_ZN10libnetwork15LibeventRuntime7PrepareEv"));
    ASSERT_NE(prepare, nullptr) << dlerror();
    ASSERT_EQ(prepare(), 0);
    void* lockSupport = dlsym(library, "evthread_use_pthreads");
    ASSERT_NE(lockSupport, nullptr);
    ASSERT_EQ(dlclose(library), 0);

    Dl_info info;
    EXPECT_NE(dladdr(lockSupport, &info), 0) << "the lock functions libevent calls were unloaded";
    // Every base now takes its lock through those functions.
    event_base* base = event_base_new();
    ASSERT_NE(base, nullptr);
    event* timer = evtimer_new(base, stopLoop, base);
    ASSERT_NE(timer, nullptr);
    timeval soon = {0, 1000};
    evtimer_add(timer, &soon);
    EXPECT_EQ(event_base_dispatch(base), 0);
    event_free(timer);
    event_base_free(base);
}

}  // namespace
