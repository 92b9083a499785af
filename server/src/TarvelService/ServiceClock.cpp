#include "ServiceClock.h"

#include <atomic>
#include <ctime>

namespace netservice_tarvel {

namespace {

std::atomic<ServiceClock::Source> g_source{nullptr};

} // namespace

int64_t ServiceClock::NowSeconds()
{
    Source source = g_source.load();
    if (source != nullptr)
        return source();
    return static_cast<int64_t>(std::time(nullptr));
}

void ServiceClock::SetSource(Source source)
{
    g_source.store(source);
}

} // namespace netservice_tarvel
