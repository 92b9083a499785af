#include "EngineClock.h"

#include <atomic>
#include <ctime>

namespace netaccess_tarvel {

namespace {
std::atomic<long> g_offset{0};
}

long EngineClock::Now()
{
    return static_cast<long>(std::time(nullptr)) + g_offset.load();
}

void EngineClock::SetOffset(long seconds)
{
    g_offset.store(seconds);
}

long EngineClock::Offset()
{
    return g_offset.load();
}

} // namespace netaccess_tarvel
