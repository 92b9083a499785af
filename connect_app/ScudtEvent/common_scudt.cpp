/*
 * Does the arithmetic on numbers that wrap: when two values lie at least the threshold apart, one
 * of them is taken to have passed the wrap point. It also holds two settings, the clock and a
 * fixed start number, which are atomic so that threads can set and read them at the same time.
 */
#include "common_scudt.h"

#include <event2/util.h>

#include <atomic>

#include "TimeMs.h"

namespace {

std::atomic<int64_t (*)(void)> g_clock{nullptr};
std::atomic<int> g_fixedIsn{0};

int wrapCmp(int a, int b, int64_t threshold)
{
    // From the threshold on the sign is turned round: SeqCmp(0x7FFFFFFF, 0) is negative, so the
    // largest number comes before 0. The 64-bit difference cannot overflow.
    int64_t d = static_cast<int64_t>(a) - b;
    int64_t m = d < 0 ? -d : d;
    return static_cast<int>(m < threshold ? d : -d);
}

// The distance from a to b; beyond the threshold it is taken the other way
// round the circle of the modulus.
int wrapOff(int a, int b, int64_t threshold, int64_t modulus)
{
    int64_t d = static_cast<int64_t>(b) - a;
    int64_t m = d < 0 ? -d : d;
    // SeqOff(0x7FFFFFFF, 1) starts as -2147483646 and, with 0x80000000 added, becomes 2.
    if (m >= threshold)
        d += d > 0 ? -modulus : modulus;
    return static_cast<int>(d);
}

int wrapLen(int a, int b, uint32_t modulus)
{
    // Counts both ends: SeqLen(0x7FFFFFFF, 1) is 3, for 0x7FFFFFFF, 0 and 1.
    uint32_t len = static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + 1u;
    if (b < a)
        len += modulus;
    return static_cast<int32_t>(len);
}

}  // namespace

extern "C" {

int SeqCmp(int a, int b) { return wrapCmp(a, b, 0x3FFFFFFF); }

int SeqOff(int a, int b) { return wrapOff(a, b, 0x3FFFFFFF, 0x80000000LL); }

int SeqLen(int a, int b) { return wrapLen(a, b, 0x80000000u); }

int SeqInc(int a) { return a >= SCT_SEQ_MAX ? 0 : a + 1; }

int SeqDec(int a) { return a <= 0 ? SCT_SEQ_MAX : a - 1; }

// The mask wraps the unsigned sum: 0x7FFFFFFF plus 2 gives 1.
int SeqIncN(int a, int n) { return static_cast<int>((static_cast<uint32_t>(a) + static_cast<uint32_t>(n)) & 0x7FFFFFFFu); }

int MsgCmp(int a, int b) { return wrapCmp(a, b, 0x0FFFFFFF); }

int MsgOff(int a, int b) { return wrapOff(a, b, 0x0FFFFFFF, 0x20000000LL); }

int MsgLen(int a, int b) { return wrapLen(a, b, 0x20000000u); }

int MsgInc(int a) { return a >= SCT_MSG_MAX ? 0 : a + 1; }

int AckInc(int a) { return SeqInc(a); }

struct timeval SctMicroseconds(int64_t microseconds)
{
    if (microseconds < 0)
        microseconds = 0;
    struct timeval tv;
    tv.tv_sec = static_cast<time_t>(microseconds / 1000000);
    tv.tv_usec = static_cast<suseconds_t>(microseconds % 1000000);
    return tv;
}

int64_t SctNowNs(void)
{
    // Loaded once, so a concurrent SctSetClock cannot clear the pointer between the test and the
    // call.
    int64_t (*clock)(void) = g_clock.load();
    return clock != nullptr ? clock() : GetMonoNanoSec();
}

void SctSetClock(int64_t (*now)(void)) { g_clock.store(now); }

void SctSetInitialSeq(int isn) { g_fixedIsn.store(isn); }

int SctDrawInitialSeq(void)
{
    int fixed = g_fixedIsn.load();
    if (fixed > 0)
        return fixed & SCT_SEQ_MAX;
    // From 1: a handshake carrying 0 is never taken.
    uint32_t r = 0;
    evutil_secure_rng_get_bytes(&r, sizeof r);
    return static_cast<int>(r % 99u) + 1;
}

}
