/*
 * Gives wall-clock seconds, which an installed source can replace, and steady milliseconds that
 * ignore both the source and changes of the system time.
 */
#include "ServiceClock.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace netservice_tarvel {

namespace {

std::atomic<ServiceClock::Source> g_source{nullptr};

} // namespace

int64_t ServiceClock::NowSeconds()
{
    // Loaded once, so a concurrent SetSource(nullptr) cannot null the pointer between check and
    // call.
    Source source = g_source.load();
    if (source != nullptr)
        return source();
    return static_cast<int64_t>(std::time(nullptr));
}

int64_t ServiceClock::NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ServiceClock::SetSource(Source source)
{
    g_source.store(source);
}

} // namespace netservice_tarvel
