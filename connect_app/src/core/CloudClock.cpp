/*
 * Divides delays by one process-wide atomic divisor, so a change from another thread takes effect
 * at the next conversion.
 */
#include "CloudClock.h"

#include <atomic>

namespace {

std::atomic<unsigned> g_divisor{1};

}  // namespace

// Zero is stored as 1, because Scale divides by this value.
void CloudClock::SetDivisor(unsigned divisor) { g_divisor.store(divisor == 0 ? 1 : divisor); }

unsigned CloudClock::Divisor() { return g_divisor.load(); }

uint64_t CloudClock::Scale(uint64_t microseconds) { return microseconds / g_divisor.load(); }

struct timeval CloudClock::Delay(uint64_t microseconds)
{
    // With divisor 10, 25000000 becomes 2500000, so tv is 2 s and 500000 us.
    uint64_t scaled = Scale(microseconds);
    struct timeval tv;
    tv.tv_sec = static_cast<time_t>(scaled / 1000000);
    tv.tv_usec = static_cast<suseconds_t>(scaled % 1000000);
    return tv;
}
