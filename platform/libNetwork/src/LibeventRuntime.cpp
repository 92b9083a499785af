#include "LibeventRuntime.h"

#include <event2/thread.h>

#include <csignal>
#include <mutex>

namespace libnetwork {

int LibeventRuntime::Prepare()
{
    static std::once_flag once;
    static int result = 0;
    std::call_once(once, [] {
        std::signal(SIGPIPE, SIG_IGN);
        result = evthread_use_pthreads() == 0 ? 0 : -1;
    });
    return result;
}

} // namespace libnetwork
