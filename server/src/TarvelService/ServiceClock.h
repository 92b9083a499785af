// The service's clock in whole seconds. Tests replace its source to step
// through time-outs and the periodic "running" lines.
#pragma once

#include <cstdint>

namespace netservice_tarvel {

class ServiceClock {
public:
    using Source = int64_t (*)();

    static int64_t NowSeconds();
    // A steady clock in milliseconds for short waits; not replaced by tests.
    static int64_t NowMs();
    // Null restores the system clock.
    static void SetSource(Source source);
};

} // namespace netservice_tarvel
