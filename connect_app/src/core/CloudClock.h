// Every delay of the cloud SDK (request time-outs, the gateway tick, the
// mapping and punching rounds, the media checks) passes through here, so a
// test can run them all faster by one divisor and keep their proportions.
#pragma once

#include <stdint.h>
#include <sys/time.h>

class CloudClock {
public:
    // 1 runs in real time (the default).
    static void SetDivisor(unsigned divisor);
    static unsigned Divisor();
    static uint64_t Scale(uint64_t microseconds);
    static struct timeval Delay(uint64_t microseconds);
    static struct timeval DelayMs(uint64_t milliseconds) { return Delay(milliseconds * 1000); }
};
