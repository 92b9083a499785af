#include "EngineClock.h"

#include <atomic>
#include <ctime>

namespace netaccess_tarvel {

namespace {
std::atomic<long> g_offset{0};
std::atomic<bool> g_held{false};
std::atomic<long> g_heldAt{0};

// Whole seconds are all the engine reads, and the receive loop reads them
// for every packet: the coarse clock is cheaper and exact enough.
long steadySeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<long>(now.tv_sec);
}
} // namespace

long EngineClock::Now()
{
    if (g_held.load())
        return g_heldAt.load();
    return steadySeconds() + g_offset.load();
}

void EngineClock::SetOffset(long seconds)
{
    g_offset.store(seconds);
}

long EngineClock::Offset()
{
    return g_offset.load();
}

void EngineClock::Hold(long seconds)
{
    g_heldAt.store(seconds);
    g_held.store(true);
}

void EngineClock::Release()
{
    g_held.store(false);
}

} // namespace netaccess_tarvel
