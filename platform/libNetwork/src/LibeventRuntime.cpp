#include "LibeventRuntime.h"

#include <dlfcn.h>
#include <event2/thread.h>

#include <csignal>
#include <mutex>

namespace libnetwork {

namespace {

// evthread_use_pthreads stores pointers to libevent_pthreads' lock functions
// inside libevent_core, and nothing can take them out again. Whoever loaded
// this library may unload it (an access plug-in), while libevent_core stays
// with another user whose bases keep calling those functions: the library
// holding them must stay loaded for the rest of the process.
bool PinThreadSupport()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&evthread_use_pthreads), &info) == 0 || info.dli_fname == nullptr)
        return false;
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}

} // namespace

int LibeventRuntime::Prepare()
{
    static std::once_flag once;
    static int result = 0;
    std::call_once(once, [] {
        std::signal(SIGPIPE, SIG_IGN);
        if (!PinThreadSupport()) {
            result = -1;
            return;
        }
        result = evthread_use_pthreads() == 0 ? 0 : -1;
    });
    return result;
}

} // namespace libnetwork
